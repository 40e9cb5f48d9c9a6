#!/bin/sh
# Compiles a German locale (comma as decimal point) into the build tree, so tests can check that
# number texts never depend on the user's locale. Usage: make-test-locale.sh OUTPUT_FOLDER
set -eu
out=$1
[ -d "$out/de_DE.UTF-8" ] && exit 0
mkdir -p "$out"
localedef -i de_DE -f UTF-8 "$out/de_DE.UTF-8"
echo "test locale ready in $out"
