#!/bin/sh
# Makes the benchmark clips: a 60-second 720x480 MPEG-2 + AC-3 NTSC program stream.
# Usage: make-bench-media.sh OUTPUT_FOLDER
set -eu
out=$1
mkdir -p "$out"
[ -f "$out/ntsc60.mpg" ] && exit 0
ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=60 \
    -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=60 \
    -ac 2 -target ntsc-dvd -aspect 4:3 "$out/ntsc60.mpg"
