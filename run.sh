#!/usr/bin/env bash
# Sets up, builds and runs Zechbold on Debian 12.
#   ./run.sh play   install what is missing, build, start the game
#   ./run.sh test   install what is missing, build, run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins
                libqt6svg6 fonts-liberation fonts-dejavu-core)
test_packages=(clang libclang-rt-14-dev desktop-file-utils appstream locales)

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
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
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
    build build -DZECHBOLD_WERROR=$werror
    ctest --test-dir build --output-on-failure --timeout 300
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
