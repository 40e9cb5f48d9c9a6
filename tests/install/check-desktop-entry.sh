#!/bin/sh
# The installed desktop entry and AppStream metadata: valid for their tools, and pointing at what
# the install holds (the program, the icon, MIME types the system knows).
# Usage: check-desktop-entry.sh PREFIX SCREENSHOT_DIR [GUI]
set -eu
prefix=$1
screenshots=$2
gui=${3:-}
desktop=$prefix/share/applications/org.example.kestrel.desktop
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate-tree --no-net --pedantic "$prefix" ||
    fail "appstreamcli rejects the metadata under $prefix"

value() {
    sed -n "s/^$1=//p" "$desktop"
}
exec_line=$(value Exec)
[ "$exec_line" = "kestrel %F" ] || fail "Exec is '$exec_line'"
if [ -n "$gui" ] && [ ! -x "$prefix/bin/$(echo "$exec_line" | cut -d' ' -f1)" ]; then
    fail "Exec names a program the install lacks"
fi
icon=$(value Icon)
[ -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "Icon=$icon has no scalable icon in the install"
[ -s "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] ||
    fail "Icon=$icon has no 48x48 icon in the install"
for category in AudioVideo Video; do
    case ";$(value Categories)" in
    *";$category;"*) ;;
    *) fail "Categories lack $category" ;;
    esac
done

# A misspelt MIME type is valid syntax yet never matches a file, so each must be one the
# shared MIME database knows, as a type or an alias.
mime_types=$(value MimeType | tr ';' ' ')
for type in $mime_types; do
    [ -f "/usr/share/mime/$type.xml" ] || grep -q "^$type " /usr/share/mime/aliases ||
        fail "unknown MIME type $type"
done
for wanted in x-content/video-dvd application/x-iso9660-image video/mp4 audio/mpeg; do
    case " $mime_types " in
    *" $wanted "*) ;;
    *) fail "MimeType lacks $wanted" ;;
    esac
done
# Kestrel would be offered as the opener of every folder.
case " $mime_types " in
*" inode/directory "*) fail "MimeType claims inode/directory" ;;
esac

# The screenshots named in the metadata are the ones kept in the sources, at the size stated.
metainfo=$prefix/share/metainfo/org.example.kestrel.metainfo.xml
images=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\3:\1x\2|p' "$metainfo")
[ -n "$images" ] || fail "the metadata names no screenshot"
for image in $images; do
    file=$screenshots/${image%%:*}
    if [ ! -f "$file" ]; then
        fail "no screenshot $file"
    elif [ "$(identify -format '%wx%h' "$file")" != "${image#*:}" ]; then
        fail "$file is not ${image#*:}"
    fi
done

if [ $status -eq 0 ]; then
    echo "desktop entry and metadata valid: $(echo "$mime_types" | wc -w) MIME types"
fi
exit $status
