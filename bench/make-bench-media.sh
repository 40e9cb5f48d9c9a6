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

# The same title with a subtitle stream: a caption every ten seconds, shown for five.
if [ ! -d "$out/dvd60sub/VIDEO_TS" ]; then
    ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=white:size=720x480 \
        -frames:v 1 \
        -vf "format=rgba,geq=r=255:g=255:b=255:a='255*between(X,160,559)*between(Y,380,439)'" \
        "$out/caption.png"
    {
        echo "<subpictures><stream>"
        for start in 0 10 20 30 40 50; do
            echo "  <spu start=\"00:00:$(printf %02d $((start + 1))).00\"" \
                "end=\"00:00:$(printf %02d $((start + 6))).00\" image=\"$out/caption.png\" />"
        done
        echo "</stream></subpictures>"
    } > "$out/captions.xml"
    VIDEO_FORMAT=NTSC spumux -s 0 "$out/captions.xml" < "$out/ntsc60.mpg" \
        > "$out/ntsc60-sub.mpg" 2> "$out/spumux.log"
    cat > "$out/dvd60sub.xml" <<XML
<dvdauthor dest="$out/dvd60sub">
  <vmgm />
  <titleset><titles>
    <video format="ntsc" aspect="4:3" />
    <subpicture lang="en" />
    <pgc><vob file="$out/ntsc60-sub.mpg" /></pgc>
  </titles></titleset>
</dvdauthor>
XML
    VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd60sub.xml" >> "$out/dvdauthor.log" 2>&1
fi
