#!/bin/sh
# Installs the Debian packages Kestrel needs to build, run and test; quick when all are present.
set -eu

PACKAGES="
cmake
ninja-build
g++
pkg-config
qt6-base-dev
qt6-tools-dev
qt6-l10n-tools
qt6-translations-l10n
libgl-dev
libavcodec-dev
libavformat-dev
libavutil-dev
libavfilter-dev
libswscale-dev
libswresample-dev
ffmpeg
libsdl2-dev
libdvdread-dev
dvdauthor
genisoimage
locales
libgtest-dev
libgmock-dev
nlohmann-json3-dev
parallel
xvfb
dbus-daemon
xdotool
openbox
imagemagick
librsvg2-bin
desktop-file-utils
appstream
shared-mime-info
man-db
help2man
openssh-server
openssh-client
rsync
dpkg-dev
lintian
clang
libclang-rt-14-dev
"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086 # the package list is meant to split
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
