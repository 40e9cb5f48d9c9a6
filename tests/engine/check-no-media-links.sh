#!/bin/sh
# Fails when a program or project library names an FFmpeg or SDL library as a link dependency:
# those are loaded at run time only.
set -eu
status=0
for binary in "$@"; do
    if [ ! -f "$binary" ]; then
        echo "missing: $binary"
        status=1
        continue
    fi
    linked=$(readelf -d "$binary" | grep NEEDED |
        grep -E 'lib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample|SDL2)' || true)
    if [ -n "$linked" ]; then
        echo "$binary links a media library:"
        echo "$linked"
        status=1
    fi
done
[ $status -eq 0 ] && echo "no media library linked by: $*"
exit $status
