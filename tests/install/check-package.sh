#!/bin/sh
# Builds the Debian package and inspects it: the installed layout is in it, its control fields
# are filled, and it depends on the package of every library the program links or opens at run
# time, each a package this system knows.
# Usage: check-package.sh CPACK BUILD_DIR [GUI]
set -eu
cpack=$1
build=$(cd "$2" && pwd)
gui=${3:-}
out=$build/package-test
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

rm -rf "$out"
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" > "$out.log" 2>&1 || {
    cat "$out.log"
    exit 1
}
deb=$(ls "$out"/kestrel_*.deb)
dpkg-deb -I "$deb" > "$out/info.txt"
dpkg-deb -c "$deb" | awk '{print $6}' > "$out/contents.txt"

expected="
./usr/bin/kestrel-cli
./usr/lib/kestrel/libdvddec.so
./usr/share/kestrel/kestrelformat.ini
./usr/share/kestrel/kestrel-default.ini
./usr/share/applications/org.example.kestrel.desktop
./usr/share/metainfo/org.example.kestrel.metainfo.xml
./usr/lib/mime/packages/org.example.kestrel
./usr/share/icons/hicolor/scalable/apps/kestrel.svg
./usr/share/icons/hicolor/16x16/apps/kestrel.png
./usr/share/icons/hicolor/256x256/apps/kestrel.png
./usr/share/man/man1/kestrel-cli.1.gz
"
[ -n "$gui" ] && expected="$expected ./usr/bin/kestrel ./usr/share/man/man1/kestrel.1.gz"
for file in $expected; do
    grep -qx "$file" "$out/contents.txt" || fail "the package lacks $file"
done

field() {
    sed -n "s/^ $1: //p" "$out/info.txt"
}
for name in Package Version Architecture Maintainer Description Section Homepage; do
    [ -n "$(field "$name")" ] || fail "the control field $name is empty"
done
depends=$(field Depends)
echo "Depends: $depends"
# Package names alone, one per line.
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep -v '^$')
for name in $names; do
    dpkg-query -W "$name" > /dev/null 2>&1 || fail "Depends names $name, a package this system lacks"
done

# The package owning each library: those the programs link, and those they open at run time
# under the names the loader derives from the FFmpeg headers' major versions.
owner() {
    path=$(ldconfig -p | awk -v lib="$1" '$1 == lib { print $NF; exit }')
    [ -n "$path" ] || {
        echo "?$1"
        return
    }
    # On a merged /usr, dpkg knows a file under the name it was shipped with, /lib or /usr/lib.
    for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
        found=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1)
        if [ -n "$found" ]; then
            echo "$found"
            return
        fi
    done
}
major() {
    pkg-config --modversion "$1" | cut -d. -f1
}
libraries="libavcodec.so.$(major libavcodec) libavformat.so.$(major libavformat)
libavutil.so.$(major libavutil) libavfilter.so.$(major libavfilter)
libswscale.so.$(major libswscale) libswresample.so.$(major libswresample) libSDL2-2.0.so.0"
root=$out/root
dpkg-deb -x "$deb" "$root"
for binary in "$root"/usr/bin/* "$root"/usr/lib/kestrel/*.so; do
    libraries="$libraries $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
done
for library in $(echo "$libraries" | tr ' ' '\n' | sort -u); do
    package=$(owner "$library")
    case $package in
    "?"*) fail "no $library on this system" ;;
    "") fail "no package owns $library" ;;
    *)
        echo "$names" | grep -qx "$package" || fail "Depends lacks $package (for $library)"
        ;;
    esac
done
if [ -n "$gui" ]; then
    echo "$names" | grep -qx qt6-qpa-plugins || fail "Depends lacks qt6-qpa-plugins"
fi

# Debian's own checks: no errors (warnings are shown).
if command -v lintian > /dev/null; then
    lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings in the package"
else
    fail "lintian is not installed"
fi
grep -qx "./usr/share/doc/kestrel/copyright" "$out/contents.txt" || fail "the package lacks its copyright file"
field Recommends | grep -q xdg-utils || [ -z "$gui" ] || fail "Recommends lacks xdg-utils"

if [ $status -eq 0 ]; then
    echo "package $(basename "$deb") holds the install and lists its dependencies"
fi
exit $status
