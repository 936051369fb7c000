#!/usr/bin/env bash
# Builds Zechbold for 64-bit Windows on Debian 12 and checks it under Wine:
# the static Qt (once, into a cache), the game, its tests under Wine, the
# zip and the installer, and an end-to-end check of the installed game.
# `./run.sh windows` installs the packages this needs and then runs it.
#
#   ZECHBOLD_CACHE    where Qt and its Debian source are kept
#                     (default ~/.cache/zechbold)
#   ZECHBOLD_SOURCES  the folder with qtsvg-6.4.2.tar.xz
#                     (default ../shared/sources beside the checkout)
#
# Results: build-windows/dist/Zechbold-<version>-windows-x64.zip and
# build-windows/dist/Zechbold-<version>-setup.exe; the end-to-end check's
# screenshots in build-windows/e2e.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

cache=${ZECHBOLD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zechbold}
qt=$cache/qt-6.4.2-mingw64
debian_sources=$cache/debian-sources
sources=${ZECHBOLD_SOURCES:-$root/../shared/sources}
build=$root/build-windows
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
start=$SECONDS

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Debian's qt6-base source package, fetched through the archive's deb-src
# entries, which are added next to the binary ones where they are missing.
fetch_qtbase_source() {
    [ -f "$debian_sources/qt6-base_6.4.2+dfsg.orig.tar.xz" ] && return 0
    if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        echo "Adding deb-src entries for the Debian archive"
        local list=/etc/apt/sources.list.d/zechbold-deb-src.sources
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                | "${sudo[@]}" tee "$list" >/dev/null
        else
            grep -h '^deb .*debian' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
                | "${sudo[@]}" tee /etc/apt/sources.list.d/zechbold-deb-src.list >/dev/null
        fi
        "${sudo[@]}" apt-get update -qq
    fi
    mkdir -p "$debian_sources"
    (cd "$debian_sources" && apt-get source --download-only -qq qt6-base)
}

step() {
    echo "== $1 ($((SECONDS - start)) s)"
}

step "Qt for Windows"
if ! tools/windows/build-qt.sh --current "$qt"; then
    fetch_qtbase_source
    tools/windows/build-qt.sh "$qt" "$sources" "$debian_sources"
fi

step "the game"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DZECHBOLD_BENCH=OFF \
    -DZECHBOLD_WERROR=$werror
cmake --build "$build" --parallel "$(nproc)"

step "the tests under Wine"
ctest --test-dir "$build" --output-on-failure --timeout 300 --no-tests=error

step "the Linux game, to compare the save files with"
cmake -S . -B "$build/linux-game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DZECHBOLD_BENCH=OFF -DZECHBOLD_WERROR=$werror >/dev/null
cmake --build "$build/linux-game" --parallel "$(nproc)" --target zechbold

step "the installed game under Wine"
tools/windows/e2e-wine.sh "$build" "$build/linux-game/src/desktop/zechbold"

step "done"
ls -l "$build"/dist/*.zip "$build"/dist/*.exe
echo "windows: all stages passed in $((SECONDS - start)) s"
