#!/usr/bin/env bash
# Builds the Debian package in a build directory and checks what it holds.
#   tools/ci/check-package.sh <build-dir>
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$build"/zechbold_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/zechbold_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Section Depends
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort >"$build/package-files.txt"
cat "$build/package-files.txt"
if ! diff -u "$here/package-files.txt" "$build/package-files.txt"; then
    echo "the package's file list differs from tools/ci/package-files.txt" >&2
    exit 1
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' \
    || { echo "the package's dependencies were not computed" >&2; exit 1; }
echo "package: file list and dependencies as expected"
