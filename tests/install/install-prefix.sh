#!/bin/sh
# Installs the build into a fresh prefix for the installed-program tests.
# Usage: install-prefix.sh CMAKE BUILD_DIR PREFIX
set -eu
cmake=$1
build=$2
prefix=$3
rm -rf "$prefix"
mkdir -p "$prefix"
"$cmake" --install "$build" --prefix "$prefix" > "$prefix.log"
echo "installed into $prefix"
