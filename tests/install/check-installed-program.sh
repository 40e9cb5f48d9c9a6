#!/bin/sh
# The installed program on its own: every file in its place, and kestrel-cli finding its data and
# its DVD plug-in from the prefix while the build tree's programs, plug-in and data are hidden.
# Usage: check-installed-program.sh BUILD_DIR PREFIX TEST_MEDIA_DIR [GUI]
set -eu
build=$(cd "$1" && pwd)
prefix=$(cd "$2" && pwd)
media=$(cd "$3" && pwd)
gui=${4:-}
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

expected="
bin/kestrel-cli
lib/kestrel/libdvddec.so
share/kestrel/kestrelformat.ini
share/kestrel/kestrel-default.ini
share/applications/org.example.kestrel.desktop
share/metainfo/org.example.kestrel.metainfo.xml
share/icons/hicolor/scalable/apps/kestrel.svg
share/man/man1/kestrel-cli.1.gz
"
for size in 16 22 24 32 48 64 128 256; do
    expected="$expected share/icons/hicolor/${size}x${size}/apps/kestrel.png"
done
[ -n "$gui" ] && expected="$expected bin/kestrel share/man/man1/kestrel.1.gz share/kestrel/translations/kestrel_de.qm"
for file in $expected; do
    [ -s "$prefix/$file" ] || fail "missing in the install: $file"
done
for program in kestrel kestrel-cli; do
    [ -f "$prefix/bin/$program" ] || continue
    [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
    if ldd "$prefix/bin/$program" | grep -q "not found"; then
        fail "$program misses a library: $(ldd "$prefix/bin/$program" | grep "not found")"
    fi
done
for page in kestrel kestrel-cli; do
    [ -f "$prefix/bin/$page" ] || continue
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
        "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null || echo "man failed")
    [ -z "$warnings" ] || fail "the $page manual page: $warnings"
done
for size in 16 256; do
    actual=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/kestrel.png")
    [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
done

# The run: a private home and settings, no inherited Kestrel variables, and the build tree's
# bin, lib and share folders covered by empty ones in a mount namespace of its own.
work=$(mktemp -d "$build/installed-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/out"
cp "$media/sample.mp4" "$work/clip.mp4"
cat > "$work/run.sh" <<SCRIPT
set -eu
for folder in bin lib share; do
    if [ -d "$build/\$folder" ]; then
        mount -t tmpfs hidden "$build/\$folder"
    fi
done
[ ! -e "$build/bin/kestrel-cli" ] && [ ! -e "$build/share/kestrel/kestrelformat.ini" ]
cd "$work"
cli="$prefix/bin/kestrel-cli"
"\$cli" --version
"\$cli" profiles > profiles.txt
"\$cli" convert -p 103 -o "$work/out" --length 1 clip.mp4 > converted.txt
"\$cli" probe "\$(cat converted.txt)" > probe.txt
"\$cli" convert -p 103 -o "$work/out" --length 1 --progress=json clip.mp4 > progress.jsonl
"\$cli" convert -p 103 --skip-existing --progress=json \\
    --output "\$(cat converted.txt)" clip.mp4 >> progress.jsonl
"\$cli" probe --json "\$(cat converted.txt)" > probe.json
"\$cli" dvd titles "$media/dvd" > titles.txt
SCRIPT
if ! env -i PATH=/usr/bin:/bin HOME="$work/home" KESTREL_CONFIG_DIR="$work/home/config" \
    unshare --user --map-root-user --mount sh "$work/run.sh" > "$work/run.log" 2>&1; then
    cat "$work/run.log"
    fail "the installed kestrel-cli did not run through"
fi
grep -q "^103	" "$work/profiles.txt" 2>/dev/null ||
    fail "the installed kestrel-cli lists no profiles: it did not find its data"
[ -s "$work/home/config/kestrel.ini" ] ||
    fail "no settings file written from the installed kestrel-default.ini"
converted=$(cat "$work/converted.txt" 2>/dev/null || true)
case $converted in
"$work/out/"*.mp4) [ -s "$converted" ] || fail "the conversion's output is empty" ;;
*) fail "the conversion named no output in $work/out: '$converted'" ;;
esac
grep -q "^Stream .*: Video: h264" "$work/probe.txt" 2>/dev/null || fail "the converted file holds no video"
grep -q "^1" "$work/titles.txt" 2>/dev/null ||
    fail "the installed kestrel-cli listed no DVD title: $(cat "$work/titles.txt" "$work/run.log" 2>/dev/null)"

# Every field the JSON reports carry is described in the manual page, which is made from the
# program's --help at build time and so names every option it shows.
manual=$(MANWIDTH=200 man -l "$prefix/share/man/man1/kestrel-cli.1.gz" 2>/dev/null)
fields=$(python3 -c '
import json, sys
keys = set()
def walk(value):
    if isinstance(value, dict):
        for key, item in value.items():
            if key != "metadata":
                keys.add(key)
                walk(item)
    elif isinstance(value, list):
        for item in value:
            walk(item)
for line in open(sys.argv[1]):
    walk(json.loads(line))
walk(json.load(open(sys.argv[2])))
for line in open(sys.argv[1]):
    keys.add(json.loads(line)["state"])
print("\n".join(sorted(keys)))
' "$work/progress.jsonl" "$work/probe.json" 2>&1) || fail "the JSON reports do not parse: $fields"
for field in $fields; do
    echo "$manual" | grep -qw -- "$field" || fail "the manual page does not describe \"$field\""
done
for option in $("$prefix/bin/kestrel-cli" --help | grep -o -- '--[a-z-]*' | sort -u); do
    echo "$manual" | grep -q -- "$option" || fail "the manual page misses $option"
done

if [ $status -eq 0 ]; then
    echo "installed program complete and working from $prefix"
fi
exit $status
