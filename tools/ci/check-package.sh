#!/usr/bin/env bash
# Checks the Debian package that a build directory made (./run.sh package):
# its file list, its fields, its desktop entry, and lintian --pedantic.
#   tools/ci/check-package.sh <build-dir>
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
deb=$(ls "$build"/zechbold_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Section Depends Recommends
# The renderings made at build time are named by what they hold: listed
# once, as RENDERING, and counted apart (the main window's first paint has
# six pictures, at five scales).
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' \
    | sed 's|^\(usr/share/games/zechbold/renderings\)/[0-9a-f]\{16\}/[0-9a-f]\{40\}\.tiles$|\1/RENDERING|' \
    | LC_ALL=C sort >"$build/package-files-named.txt"
renderings=$(grep -c '/RENDERING$' "$build/package-files-named.txt" || true)
if [ "$renderings" -ne 30 ]; then
    echo "the package holds $renderings renderings made at build time, not 30" >&2
    exit 1
fi
LC_ALL=C sort -u "$build/package-files-named.txt" >"$build/package-files.txt"
if ! diff -u "$here/package-files.txt" "$build/package-files.txt"; then
    echo "the package's file list differs from tools/ci/package-files.txt" >&2
    exit 1
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' \
    || { echo "the package's dependencies were not computed" >&2; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
grep -qx 'Exec=/usr/games/zechbold' "$unpacked/usr/share/applications/de.brezelwerk.Zechbold.desktop" \
    || { echo "the desktop entry does not start /usr/games/zechbold" >&2; exit 1; }
file "$unpacked/usr/games/zechbold" | grep -q ', stripped' \
    || { echo "the game is not stripped" >&2; exit 1; }
# Errors and warnings fail; the remaining pedantic and info tags are listed
# in lintian-expected.txt with the reason each stays.
lintian --pedantic --display-info --tag-display-limit 0 "$deb" | LC_ALL=C sort >"$build/lintian.txt" || true
cat "$build/lintian.txt"
if grep -q '^[EW]: ' "$build/lintian.txt"; then
    echo "lintian: errors or warnings" >&2
    exit 1
fi
# A line starting with "maybe " names a tag that may or may not be given.
maybe=$(sed -n 's/^maybe //p' "$here/lintian-expected.txt")
if ! diff -u <(grep -v -e '^#' -e '^maybe ' "$here/lintian-expected.txt") \
    <(sed 's/^\([A-Z]\): zechbold: \([^ ]*\).*/\1: \2/' "$build/lintian.txt" | LC_ALL=C sort -u \
        | grep -vxF -e "${maybe:-#}"); then
    echo "lintian's remarks differ from tools/ci/lintian-expected.txt" >&2
    exit 1
fi
echo "package: file list, fields, desktop entry and lintian as expected"
