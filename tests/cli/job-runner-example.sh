#!/bin/sh
# Runs the README's job-runner example as written, on two generated clips, with this build's
# kestrel-cli: usage: job-runner-example.sh README KESTREL_CLI
set -eu
readme=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Videos/a b" "$work/home/out" "$work/bin" "$work/config"
for name in one "a b/two"; do
    ffmpeg -v error -nostdin -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
        -f lavfi -i sine=duration=1 -c:v libx264 -c:a aac "$work/home/Videos/$name.mp4"
done
ln -s "$cli" "$work/bin/kestrel-cli"
example=$(sed -n '/<!-- job-runner-example -->/,/<!-- \/job-runner-example -->/p' "$readme" |
    grep -v '<!--' | sed 's/^    //')
[ -n "$example" ] || { echo "no example in $readme"; exit 1; }
HOME="$work/home" KESTREL_CONFIG_DIR="$work/config" PATH="$work/bin:$PATH" sh -c "$example"
outputs=$(find "$work/home/out" -name '*_(new).mp4' | wc -l)
finished=$(grep -c '"state":"finished"' "$work/home/out/progress.jsonl")
failed=$(awk 'NR > 1 && $7 != 0' "$work/home/out/jobs.log" | wc -l)
echo "outputs $outputs, finished lines $finished, failed jobs $failed"
[ "$outputs" -eq 2 ] && [ "$finished" -eq 2 ] && [ "$failed" -eq 0 ]
