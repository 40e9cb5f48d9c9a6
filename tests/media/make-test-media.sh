#!/bin/sh
# Makes the small media files the tests convert and probe, once per build tree.
# Usage: make-test-media.sh OUTPUT_FOLDER
set -eu

out=$1
stamp="$out/.complete-v10"
[ -f "$stamp" ] && exit 0
mkdir -p "$out"

ff() {
    ffmpeg -hide_banner -loglevel error -nostdin -y "$@"
}

# 2 s, 320x240 H.264 + stereo AAC, index at the front so a truncated copy stays readable.
ff -f lavfi -i testsrc=size=320x240:rate=25:duration=2 \
   -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \
   -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k \
   -movflags +faststart "$out/sample.mp4"

# 2 s, 720x480 MPEG-2 + AC-3 at 29.97 fps in an MPEG program stream, as on an NTSC DVD.
ff -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=2 \
   -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 \
   -ac 2 -target ntsc-dvd -aspect 4:3 "$out/dvd_ntsc.mpg"

# Audio only: MP3, and a 48 kHz stereo WAV.
ff -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a libmp3lame -b:a 128k \
   "$out/audio.mp3"
ff -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 2 -c:a pcm_s16le \
   "$out/audio.wav"

# Video only.
ff -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v libx264 -preset veryfast \
   -pix_fmt yuv420p "$out/video_only.mp4"

# One video and two audio streams of different tones.
ff -f lavfi -i testsrc=size=320x240:rate=25:duration=2 \
   -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \
   -f lavfi -i sine=frequency=880:sample_rate=48000:duration=2 \
   -map 0:v -map 1:a -map 2:a -c:v libx264 -preset veryfast -pix_fmt yuv420p \
   -c:a aac -b:a 96k "$out/two_audio.mp4"

# 2 s of one colour (red 32, green 80, blue 200) at 160x120 with a tone: colours survive the
# round trip exactly enough to tell channels apart.
ff -f lavfi -i color=c=0x2050C8:size=160x120:rate=25:duration=2 \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
   -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k "$out/solid.mp4"

# The first half of sample.mp4: a file cut off in the middle of its data.
size=$(wc -c < "$out/sample.mp4")
head -c $((size / 2)) "$out/sample.mp4" > "$out/truncated.mp4"

# Pictures of many shapes, white, for the zoom modes: portrait, square, cinema, 4:3, 16:9, odd.
for size in 360x640 480x480 840x360 320x240 640x360 353x287; do
    ff -f lavfi -i "color=c=white:size=$size:rate=25:duration=1" -c:v libx264 -preset veryfast \
       -pix_fmt yuv420p "$out/shape-$size.mp4"
done

# Three seconds at three frame rates, as MP4 and as WebM (VP9 + Opus: a millisecond time base
# and audio that starts 7 ms before the picture).
for rate in 25 24000/1001 30; do
    name=$(echo "$rate" | tr / _)
    ff -f lavfi -i "testsrc=size=320x240:rate=$rate:duration=3" \
       -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 \
       -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$out/rate-$name.mp4"
    ff -f lavfi -i "testsrc=size=320x240:rate=$rate:duration=3" \
       -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 \
       -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus -output_ts_offset -0.007 \
       "$out/rate-$name.webm"
done

# A DVD: title 1 of three one-second chapters, title 2 of two seconds; both with an English
# AC-3 track at 440 Hz (stream 128) and a German one at 1500 Hz (stream 129). Title 1 carries a
# French subpicture (stream 32): a white bar at 200,380 of 320x60, shown from 1 s to 2 s.
make_title() {
    ff -f lavfi -i "$1=size=720x480:rate=30000/1001:duration=$2" \
       -f lavfi -i sine=frequency=440:sample_rate=48000:duration=$2 \
       -f lavfi -i sine=frequency=1500:sample_rate=48000:duration=$2 \
       -map 0:v -map 1:a -map 2:a -target ntsc-dvd -aspect 4:3 "$3"
}
make_title testsrc 3 "$out/dvd-title1.mpg"
make_title testsrc2 2 "$out/dvd-title2.mpg"
ff -f lavfi -i color=c=white:size=720x480 -frames:v 1 \
   -vf "format=rgba,geq=r=255:g=255:b=255:a='255*between(X,200,519)*between(Y,380,439)'" \
   "$out/dvd-sub.png"
cat > "$out/dvd-sub.xml" <<XML
<subpictures><stream>
  <spu start="00:00:01.00" end="00:00:02.00" image="$out/dvd-sub.png" />
</stream></subpictures>
XML
VIDEO_FORMAT=NTSC spumux -s 0 "$out/dvd-sub.xml" < "$out/dvd-title1.mpg" \
    > "$out/dvd-title1-sub.mpg" 2> "$out/spumux.log"
cat > "$out/dvd.xml" <<XML
<dvdauthor dest="$out/dvd">
  <vmgm />
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3" />
      <audio lang="en" />
      <audio lang="de" />
      <subpicture lang="fr" />
      <pgc><vob file="$out/dvd-title1-sub.mpg" chapters="0,1,2" /></pgc>
      <pgc><vob file="$out/dvd-title2.mpg" /></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
rm -rf "$out/dvd"
VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd.xml" > "$out/dvdauthor.log" 2>&1
rm -f "$out/dvd-title1.mpg" "$out/dvd-title1-sub.mpg" "$out/dvd-title2.mpg"
# The same disc as an ISO image.
genisoimage -quiet -dvd-video -o "$out/dvd.iso" "$out/dvd"

# Pictures with non-square pixels: white, with a black square in the middle whose displayed
# sides are half the picture's height, so a picture that keeps its shape keeps a square. A 16:9
# PAL disc, a 4:3 NTSC disc (one title each) and a 16:9 NTSC file; and a square-pixel file.
square_picture() { # size, stored width of the square, extra ffmpeg arguments, output
    size=$1
    square=$2
    shift 2
    width=${size%x*}
    height=${size#*x}
    ff -f lavfi -i "color=c=white:size=$size:rate=25:duration=1" \
       -vf "drawbox=x=$(( (width - square) / 2 )):y=$((height / 4)):w=$square:h=$((height / 2)):c=black:t=fill" \
       "$@"
}
square_picture 720x576 202 -target pal-dvd -aspect 16:9 -an "$out/square-pal-wide.mpg"
square_picture 720x480 270 -r 30000/1001 -target ntsc-dvd -aspect 4:3 -an "$out/square-ntsc.mpg"
square_picture 720x480 202 -c:v libx264 -preset veryfast -pix_fmt yuv420p -aspect 16:9 \
    "$out/square-anamorphic.mp4"
square_picture 640x360 180 -c:v libx264 -preset veryfast -pix_fmt yuv420p "$out/square-640x360.mp4"
make_square_disc() { # norm, aspect, picture, disc folder
    cat > "$out/square.xml" <<XML
<dvdauthor dest="$4">
  <vmgm />
  <titleset><titles>
    <video format="$1" aspect="$2" />
    <pgc><vob file="$3" /></pgc>
  </titles></titleset>
</dvdauthor>
XML
    rm -rf "$4"
    VIDEO_FORMAT=$(echo "$1" | tr a-z A-Z) dvdauthor -x "$out/square.xml" >> "$out/dvdauthor.log" 2>&1
    rm -f "$3" "$out/square.xml"
}
make_square_disc pal 16:9 "$out/square-pal-wide.mpg" "$out/dvd-pal-wide"
make_square_disc ntsc 4:3 "$out/square-ntsc.mpg" "$out/dvd-ntsc-43"
# A disc whose subtitle is on screen across a chapter start: one title of three one-second
# chapters, the same white bar shown from 0.3 s to 2.6 s.
make_title testsrc 3 "$out/dvd-longsub.mpg"
cat > "$out/dvd-longsub.xml" <<XML
<subpictures><stream>
  <spu start="00:00:00.30" end="00:00:02.60" image="$out/dvd-sub.png" />
</stream></subpictures>
XML
VIDEO_FORMAT=NTSC spumux -s 0 "$out/dvd-longsub.xml" < "$out/dvd-longsub.mpg" \
    > "$out/dvd-longsub-sub.mpg" 2>> "$out/spumux.log"
cat > "$out/dvd-longsub-author.xml" <<XML
<dvdauthor dest="$out/dvd-longsub">
  <vmgm />
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3" />
      <audio lang="en" />
      <audio lang="de" />
      <subpicture lang="fr" />
      <pgc><vob file="$out/dvd-longsub-sub.mpg" chapters="0,1,2" /></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
rm -rf "$out/dvd-longsub"
VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd-longsub-author.xml" >> "$out/dvdauthor.log" 2>&1
rm -f "$out/dvd-longsub.mpg" "$out/dvd-longsub-sub.mpg"

# A 16:9 disc of whole-title tracks: one title of three one-second chapters with an English
# stereo AC-3 track at 440 Hz (128) and a German mono one at 1500 Hz (129), a French subpicture
# (32, a red bar at 100,380 of 200x60, 0.5 s to 2.5 s) and a Spanish one (33, a blue bar at
# 400,380, 1 s to 2 s). spumux gives the disc the bars' colours as its palette.
ff -f lavfi -i "testsrc=size=720x480:rate=30000/1001:duration=3" \
   -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 \
   -f lavfi -i sine=frequency=1500:sample_rate=48000:duration=3 \
   -map 0:v -map 1:a -map 2:a -ac:a:0 2 -ac:a:1 1 -target ntsc-dvd -aspect 16:9 \
   "$out/dvd-tracks.mpg"
bar_picture() { # colour, left edge, output
    ff -f lavfi -i color=c=black:size=720x480 -frames:v 1 \
       -vf "format=rgba,geq=$1:a='255*between(X,$2,$(($2 + 199)))*between(Y,380,439)'" "$3"
}
bar_picture "r=255:g=0:b=0" 100 "$out/dvd-red.png"
bar_picture "r=0:g=0:b=255" 400 "$out/dvd-blue.png"
cat > "$out/dvd-tracks-fr.xml" <<XML
<subpictures><stream>
  <spu start="00:00:00.50" end="00:00:02.50" image="$out/dvd-red.png" />
</stream></subpictures>
XML
cat > "$out/dvd-tracks-es.xml" <<XML
<subpictures><stream>
  <spu start="00:00:01.00" end="00:00:02.00" image="$out/dvd-blue.png" />
</stream></subpictures>
XML
VIDEO_FORMAT=NTSC spumux -s 0 "$out/dvd-tracks-fr.xml" < "$out/dvd-tracks.mpg" \
    > "$out/dvd-tracks-fr.mpg" 2>> "$out/spumux.log"
VIDEO_FORMAT=NTSC spumux -s 1 "$out/dvd-tracks-es.xml" < "$out/dvd-tracks-fr.mpg" \
    > "$out/dvd-tracks-sub.mpg" 2>> "$out/spumux.log"
cat > "$out/dvd-tracks-author.xml" <<XML
<dvdauthor dest="$out/dvd-tracks">
  <vmgm />
  <titleset>
    <titles>
      <video format="ntsc" aspect="16:9" widescreen="nopanscan" />
      <audio lang="en" />
      <audio lang="de" />
      <subpicture lang="fr" />
      <subpicture lang="es" />
      <pgc><vob file="$out/dvd-tracks-sub.mpg" chapters="0,1,2" /></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
rm -rf "$out/dvd-tracks"
VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd-tracks-author.xml" >> "$out/dvdauthor.log" 2>&1
rm -f "$out/dvd-tracks.mpg" "$out/dvd-tracks-fr.mpg" "$out/dvd-tracks-sub.mpg"

# A title made of two programme streams that each start their clock again: its time stamps jump
# back at the second one's first sector.
for part in 1 2; do
    ff -f lavfi -i "testsrc=size=720x480:rate=30000/1001:duration=2" \
       -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
       -target ntsc-dvd -aspect 4:3 "$out/dvd-jump-$part.mpg"
done
cat > "$out/dvd-jump.xml" <<XML
<dvdauthor dest="$out/dvd-jump">
  <vmgm />
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3" />
      <pgc><vob file="$out/dvd-jump-1.mpg" /><vob file="$out/dvd-jump-2.mpg" /></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
rm -rf "$out/dvd-jump"
VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd-jump.xml" >> "$out/dvdauthor.log" 2>&1
rm -f "$out"/dvd-jump-*.mpg

# A disc of three titles, 5 s, 60 s and 12 s long: the middle one is the main feature.
for length in 5 60 12; do
    ff -f lavfi -i "color=c=gray:size=720x480:rate=30000/1001:duration=$length" \
       -f lavfi -i sine=frequency=440:sample_rate=48000:duration=$length \
       -target ntsc-dvd -b:v 500k -aspect 4:3 "$out/dvd-main-$length.mpg"
done
cat > "$out/dvd-main.xml" <<XML
<dvdauthor dest="$out/dvd-main">
  <vmgm />
  <titleset>
    <titles>
      <video format="ntsc" aspect="4:3" />
      <pgc><vob file="$out/dvd-main-5.mpg" /></pgc>
      <pgc><vob file="$out/dvd-main-60.mpg" /></pgc>
      <pgc><vob file="$out/dvd-main-12.mpg" /></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
rm -rf "$out/dvd-main"
VIDEO_FORMAT=NTSC dvdauthor -x "$out/dvd-main.xml" >> "$out/dvdauthor.log" 2>&1
rm -f "$out"/dvd-main-*.mpg

for file in sample.mp4 solid.mp4 dvd_ntsc.mpg audio.mp3 audio.wav video_only.mp4 two_audio.mp4; do
    ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/$file" > /dev/null
done
touch "$stamp"
echo "test media ready in $out"
