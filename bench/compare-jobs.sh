#!/bin/sh
# Converts a batch of eight 10-second 320x240 clips with kestrel-cli --jobs 1 and --jobs 2,
# alternating, and prints each pair and the median ratio of wall times (jobs 2 / jobs 1).
# usage: bench/compare-jobs.sh [KESTREL_CLI] [PAIRS]
set -eu
cli=${1:-build/bin/kestrel-cli}
pairs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clips" "$work/config"
for i in 1 2 3 4 5 6 7 8; do
    ffmpeg -v error -nostdin -f lavfi -i "testsrc2=size=320x240:rate=25:duration=10" \
        -f lavfi -i "sine=frequency=$((200 * i)):duration=10" -c:v libx264 -preset veryfast \
        -c:a aac "$work/clips/clip$i.mp4"
done
run() { # jobs -> wall seconds
    rm -rf "$work/out"
    start=$(date +%s.%N)
    KESTREL_CONFIG_DIR="$work/config" "$cli" convert -p 103 --jobs "$1" -o "$work/out" \
        "$work"/clips/*.mp4 >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}
ratios=""
i=1
while [ "$i" -le "$pairs" ]; do
    one=$(run 1)
    two=$(run 2)
    ratio=$(awk -v a="$one" -v b="$two" 'BEGIN {print b / a}')
    printf 'pair %d: --jobs 1 %.2f s, --jobs 2 %.2f s, ratio %.3f\n' "$i" "$one" "$two" "$ratio"
    ratios="$ratios $ratio"
    i=$((i + 1))
done
median=$(printf '%s\n' $ratios | sort -n |
    awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
printf 'median ratio (--jobs 2 / --jobs 1): %.3f; load average: %s\n' "$median" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
