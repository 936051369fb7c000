#!/usr/bin/env bash
# Builds the static Qt 6.4.2 the Windows build of the game links against:
# qtbase and qtsvg for x86_64-w64-mingw32, cross-compiled on Debian 12 with
# the build machine's Qt 6.4.2 as host tools (moc, rcc, uic).
#
#   tools/windows/build-qt.sh PREFIX SOURCE_DIR...
#   tools/windows/build-qt.sh --current PREFIX
#       exits with 0 when PREFIX holds a finished build of this recipe
#
# PREFIX is where Qt is installed; keep it outside the checkout, as it is
# meant to outlive it. If PREFIX already holds a finished build of the same
# recipe (this script, the toolchain file, the patch and the checksums), the
# script does nothing. The tarballs are looked up in the SOURCE_DIRs:
#   qt6-base_6.4.2+dfsg.orig.tar.xz  Debian's qt6-base source package
#   qtsvg-6.4.2.tar.xz               Qt Svg's source
# Each is checked against qt-sources.sha256 before it is unpacked.
#
# Needs cmake, ninja-build, g++-mingw-w64-x86-64-posix and
# qt6-base-dev-tools/qt6-base-dev 6.4.2 on the build machine. About half an
# hour on two cores; the build tree (2 GB) is removed afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
check_only=false
if [ "${1:-}" = "--current" ]; then
    check_only=true
    shift
fi
if [ $# -lt 1 ] || { ! $check_only && [ $# -lt 2 ]; }; then
    sed -n '6,9p' "$0" >&2
    exit 2
fi
prefix=$1; shift
source_dirs=("$@")

# Comments do not change the recipe.
recipe=$(cat <(grep -v '^ *#' "$here/build-qt.sh") "$here/mingw-w64-x86_64.cmake" \
             "$here/qtbase-6.4.2-mingw-no-opengl-no-direct2d.patch" \
             "$here/qt-sources.sha256" | sha256sum | cut -c1-16)
stamp=$prefix/zechbold-qt-recipe
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    echo "Qt for Windows is up to date in $prefix"
    exit 0
fi
$check_only && exit 1

# Finds a tarball in the source folders and checks its checksum.
tarball() {
    local name=$1 dir want have
    want=$(awk -v n="$name" '$2 == n { print $1 }' "$here/qt-sources.sha256")
    for dir in "${source_dirs[@]}"; do
        [ -f "$dir/$name" ] || continue
        have=$(sha256sum "$dir/$name" | cut -d' ' -f1)
        if [ "$have" != "$want" ]; then
            echo "$dir/$name: sha256 $have, expected $want" >&2
            exit 1
        fi
        echo "$dir/$name"
        return 0
    done
    echo "$name is in none of: ${source_dirs[*]}" >&2
    exit 1
}
qtbase_tar=$(tarball qt6-base_6.4.2+dfsg.orig.tar.xz)
qtsvg_tar=$(tarball qtsvg-6.4.2.tar.xz)

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
case "$host_version" in
6.4.2*) ;;
*)
    echo "the host tools must be Qt 6.4.2 (qt6-base-dev-tools), found '${host_version:-none}'" >&2
    exit 1
    ;;
esac

work=$prefix.build
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
start=$SECONDS

# The installed Qt's own toolchain file chain-loads this one by its path, so
# it is kept inside the prefix rather than referred to in the checkout.
cp "$here/mingw-w64-x86_64.cmake" "$prefix/mingw-w64-x86_64.cmake"

echo "Unpacking $qtbase_tar"
tar -xJf "$qtbase_tar" -C "$work"
patch -d "$work/qtbase-everywhere-src-6.4.2" -p1 --forward \
    < "$here/qtbase-6.4.2-mingw-no-opengl-no-direct2d.patch"

# Only what the game uses: widgets, SVG, local sockets, Qt Test, the Windows,
# offscreen and minimal platform plugins. Debian's source has no tablet
# support for Windows (its headers are not free), so tablet events are off.
# Qt 6.4 builds its Schannel plugin even without SSL, and then fails on it.
features_off=(pkg_config sql printsupport dbus concurrent xml opengl vulkan direct2d zstd icu glib
              jpeg gif tabletevent ssl schannel)
feature_args=()
for feature in "${features_off[@]}"; do
    feature_args+=("-DFEATURE_$feature=OFF")
done

cmake -S "$work/qtbase-everywhere-src-6.4.2" -B "$work/qtbase" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DFEATURE_network=ON -DFEATURE_localserver=ON -DFEATURE_testlib=ON \
    "${feature_args[@]}"
cmake --build "$work/qtbase" --parallel "$(nproc)"
cmake --install "$work/qtbase"
echo "qtbase built after $((SECONDS - start)) s"

echo "Unpacking $qtsvg_tar"
tar -xJf "$qtsvg_tar" -C "$work"
qtsvg_src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qtsvg*' | head -n1)
cmake -S "$qtsvg_src" -B "$work/qtsvg" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
cmake --build "$work/qtsvg" --parallel "$(nproc)"
cmake --install "$work/qtsvg"

# The licences of Qt and of the libraries it carries, which go out with
# every copy of the game.
licenses=$prefix/share/licenses
mkdir -p "$licenses/qtbase/3rdparty" "$licenses/qtsvg"
cp "$work/qtbase-everywhere-src-6.4.2/LICENSES/"*.txt "$licenses/qtbase/"
cp "$qtsvg_src/LICENSES/"*.txt "$qtsvg_src/src/svg/XSVG_LICENSE.txt" \
    "$qtsvg_src/src/svg/qt_attribution.json" "$licenses/qtsvg/"
(
    cd "$work/qtbase-everywhere-src-6.4.2/src/3rdparty"
    # Only what the Windows build links in.
    for library in blake2 double-conversion easing freetype harfbuzz-ng icc libpng libpsl md4 \
                   md4c md5 pcre2 rfc6234 sha1 sha3 tinycbor zlib; do
        find "$library" -maxdepth 1 \( -iname '*licen*' -o -iname 'copying*' \
            -o -name qt_attribution.json \) -exec cp --parents {} "$licenses/qtbase/3rdparty/" \;
    done
)

rm -rf "$work"
echo "$recipe" > "$stamp"
echo "Qt for Windows built in $((SECONDS - start)) s into $prefix"
