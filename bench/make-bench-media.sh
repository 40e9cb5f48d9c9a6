#!/bin/sh
# Makes the benchmark clips: a 60-second 720x480 MPEG-2 + AC-3 NTSC program stream, and a DVD
# holding it as its one title.
# Usage: make-bench-media.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
if [ ! -f "$out/ntsc60.mpg" ]; then
    ffmpeg -hide_banner -loglevel error -nostdin -y \
        -f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=60 \
        -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=60 \
        -ac 2 -target ntsc-dvd -aspect 4:3 "$out/ntsc60.mpg"
fi

# The same clip authored as a one-title DVD.
if [ ! -d "$out/dvd60/VIDEO_TS" ]; then
    cat > "$out/dvd60.xml" <<XML
<dvdauthor dest="$out/dvd60">
  <vmgm />
  <titleset><titles>
    <video format="ntsc" aspect="4:3" />
    <pgc><vob file="$out/ntsc60.mpg" /></pgc>
  </titles></titleset>
</dvdauthor>
XML
    VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd60.xml" > "$out/dvdauthor.log" 2>&1
fi
