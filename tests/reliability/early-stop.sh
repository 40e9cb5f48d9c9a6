#!/bin/sh
# Stops conversions at random moments from their very start, ROUNDS times: a file under the
# output's own name must be complete with picture and sound, and the message must say whether
# anything was kept.
# Usage: early-stop.sh KESTREL_CLI MEDIA_DIR [ROUNDS]
set -u
cli=$1
media=$2
rounds=${3:-${RELIABILITY_ROUNDS:-12}}
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-early-stop-XXXXXX")
trap 'rm -rf "$work"' EXIT
export KESTREL_CONFIG_DIR="$work/config" HOME="$work/home"
failures=0
round=0
while [ "$round" -lt "$rounds" ]; do
    out="$work/out$round"
    "$cli" convert -p 104 -o "$out" "$media/sample.mp4" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    # 0 to 0.55 s: from before the first packet to the middle of the conversion.
    sleep "0.$(( (round * 37) % 11 ))5"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    final="$out/sample_(new).avi"
    if [ -e "$final" ]; then
        streams=$(ffprobe -v error -count_packets -show_entries stream=codec_type,nb_read_packets \
            -of csv=p=0 "$final" | sort)
        video=$(echo "$streams" | grep -c '^video,[1-9]')
        audio=$(echo "$streams" | grep -c '^audio,[1-9]')
        if [ "$video" -ne 1 ] || [ "$audio" -ne 1 ]; then
            echo "round $round: $final kept without picture and sound: $streams"
            failures=$((failures + 1))
        fi
        if [ "$status" -ne 0 ] && ! grep -q "the partial output is kept: $final\\|the output is incomplete: $final" "$work/stderr"; then
            echo "round $round: a file is kept but the message does not say so:"
            cat "$work/stderr"
            failures=$((failures + 1))
        fi
    else
        if [ "$status" -eq 0 ]; then
            echo "round $round: success reported without an output"
            failures=$((failures + 1))
        elif ! grep -q "nothing is kept\|nothing is written" "$work/stderr"; then
            echo "round $round: nothing is kept but the message does not say so:"
            cat "$work/stderr"
            failures=$((failures + 1))
        fi
    fi
    if ls "$out" 2>/dev/null | grep -q '\.part$'; then
        echo "round $round: a partial file stays: $(ls "$out")"
        failures=$((failures + 1))
    fi
    round=$((round + 1))
done
echo "$rounds rounds, $failures failures"
[ "$failures" -eq 0 ]
