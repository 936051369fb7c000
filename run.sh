#!/usr/bin/env bash
# Sets up, builds and runs Zechbold on Debian 12.
#   ./run.sh play   install what is missing, build, start the game
#   ./run.sh test   install what is missing, build, run the whole test suite,
#                   check the desktop files and the Debian package, and run
#                   the suite again under the address and UB sanitizers
#   ./run.sh windows  install what is missing, cross-build the game for
#                   Windows with its zip and installer, test it under Wine
#                   (tools/windows/build.sh)
set -euo pipefail
cd "$(dirname "$0")"

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins
                libqt6svg6 libxcb1-dev fonts-liberation fonts-dejavu-core)
test_packages=(clang clang-format libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis xvfb openbox xdotool imagemagick
                  xz-utils patch)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

build() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

case "${1:-}" in
play)
    install_missing "${build_packages[@]}"
    build build -DZECHBOLD_TESTS=OFF -DZECHBOLD_BENCH=OFF
    exec ./build/src/desktop/zechbold
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    start=$SECONDS
    build build -DZECHBOLD_WERROR=$werror
    ctest --test-dir build --output-on-failure --timeout 300
    tools/ci/check-format.sh
    tools/ci/check-desktop-files.sh
    tools/ci/check-package.sh build
    # The whole suite once more under AddressSanitizer and
    # UndefinedBehaviorSanitizer: any report fails the run.
    build build-sanitize -DZECHBOLD_WERROR=$werror -DZECHBOLD_SANITIZE=ON -DZECHBOLD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
    LSAN_OPTIONS=suppressions=$PWD/tools/ci/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-sanitize --output-on-failure --timeout 600
    echo "all stages passed in $((SECONDS - start)) s"
    ;;
windows)
    install_missing "${build_packages[@]}" "${windows_packages[@]}"
    exec tools/windows/build.sh
    ;;
*)
    echo "usage: $0 play|test|windows" >&2
    exit 2
    ;;
esac
