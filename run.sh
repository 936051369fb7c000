#!/usr/bin/env bash
# Sets up, builds and runs Zechbold on Debian 12.
#   ./run.sh play      install what is missing, build in build/, start the game
#   ./run.sh test      install what is missing, build everything in build-test/ and run
#                      the whole suite, check the formatting, the desktop files and the
#                      Debian package, and run the suite again under the address and
#                      UB sanitizers (build-sanitize/)
#   ./run.sh package   install what is missing, build the release package in
#                      build-release/ and print its name
#   ./run.sh desktops  install what is missing (sway, GNOME Shell, KWin, Weston), build
#                      in build-test/ and play the real game on each desktop, headless,
#                      at the scales 1, 1.5 and 2 (tools/desktops/check.py); the
#                      screenshots land in build-test/desktops/
#   ./run.sh windows   install what is missing, cross-build the game for Windows with
#                      its zip and installer in build-windows/dist/, and test it under
#                      Wine (tools/windows/build.sh)
# Each command has its own build directory and sets every option it relies
# on, so no command depends on what ran before it.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD

play_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins
               qt6-wayland libqt6svg6 libxcb1-dev libwayland-dev zlib1g-dev fonts-liberation)
package_packages=(dpkg-dev file lintian)
test_packages=(clang clang-format libclang-rt-14-dev desktop-file-utils appstream
               weston xvfb openbox xdotool dbus at-spi2-core python3-pyatspi
               qt6-gtk-platformtheme orca speech-dispatcher speech-dispatcher-espeak-ng locales
               "${package_packages[@]}")
desktops_packages=(sway grim xwayland gnome-shell kwin-wayland kwin-style-breeze weston
                   xdotool x11-utils imagemagick dbus at-spi2-core python3-pyatspi python3-dbus)
windows_packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev qt6-base-dev-tools
                  g++-mingw-w64-x86-64-posix wine wine64 fonts-wine fonts-liberation
                  fonts-dejavu-core nsis xvfb x11-xkb-utils openbox xdotool imagemagick xz-utils
                  patch)

say() { echo "run.sh: $*" >&2; }

# Installs the Debian packages that are missing: as root directly, else
# through sudo. Who can do neither is told the one command to run as root.
install_missing() {
    local missing=() name
    for name in "$@"; do
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed" \
            || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! can_sudo; then
            say "Debian packages are missing and installing them needs root. Run this as root" \
                "(e.g. after 'su -'), then './run.sh ${command}' again:"
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        root=(sudo)
    fi
    # sudo resets the environment, so the front end is set behind it.
    echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
    "${root[@]}" apt-get update -qq
    "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}"
}

# True when sudo lets this user run commands as root, asking for the
# password on a terminal if it must.
can_sudo() {
    command -v sudo >/dev/null || return 1
    sudo -n true 2>/dev/null && return 0
    [ -t 0 ] || return 1
    sudo -v
}

# A build directory someone else wrote (usually root, once, in this
# checkout) cannot be configured again by this user.
check_owner() {
    local dir=$1 foreign
    [ -e "$dir" ] && [ "$(id -u)" -ne 0 ] || return 0
    foreign=$(find "$dir" ! -user "$(id -u)" -print -quit 2>/dev/null || true)
    [ -z "$foreign" ] && return 0
    say "$dir/ holds files of another user ($(stat -c %U "$foreign")), probably from a run as root;"
    say "remove it as that user, e.g. 'sudo rm -rf $here/$dir', then run './run.sh ${command}' again."
    exit 1
}

# build DIR [CMAKE OPTIONS...]: configures and builds DIR.
build() {
    local dir=$1; shift
    check_owner "$dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

werror() { [ "${CI:-}" = "true" ] && echo ON || echo OFF; }

# The game alone, optimised, with its debugging symbols.
play_command() {
    install_missing "${play_packages[@]}"
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DZECHBOLD_BENCH=OFF \
        -DZECHBOLD_ARTCHECK=ON
    exec ./build/src/desktop/zechbold
}

# The release package as a distribution would build it: optimised with
# Debian's hardening flags, stripped, without tests or benchmarks.
make_package() {
    install_missing "${play_packages[@]}" "${package_packages[@]}"
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now" \
        build build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DZECHBOLD_BENCH=OFF -DZECHBOLD_ARTCHECK=OFF -DZECHBOLD_WERROR="$(werror)"
    rm -f build-release/zechbold_*.deb
    (cd build-release && cpack -G DEB >/dev/null)
}

package_command() {
    make_package
    echo "package: $(ls "$here"/build-release/zechbold_*.deb)"
}

# Everything, tests and benchmarks included.
build_test() {
    build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZECHBOLD_BENCH=ON \
        -DZECHBOLD_ARTCHECK=ON -DZECHBOLD_WERROR="$(werror)"
}

test_command() {
    install_missing "${play_packages[@]}" "${test_packages[@]}"
    local start=$SECONDS
    build_test
    ctest --test-dir build-test --output-on-failure --no-tests=error --timeout 300
    tools/ci/check-format.sh
    tools/ci/check-desktop-files.sh build-test
    make_package
    tools/ci/check-package.sh build-release
    # The whole suite once more under AddressSanitizer and
    # UndefinedBehaviorSanitizer: any report fails the run.
    build build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        -DZECHBOLD_BENCH=OFF -DZECHBOLD_ARTCHECK=OFF -DZECHBOLD_WERROR="$(werror)" -DZECHBOLD_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$here/tools/ci/asan.supp \
    LSAN_OPTIONS=suppressions=$here/tools/ci/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-sanitize --output-on-failure --no-tests=error --timeout 600
    echo "all stages passed in $((SECONDS - start)) s"
}

# The real game on the desktops its players use, each started headless
# here; heavy to install, so apart from the test command.
desktops_command() {
    install_missing "${play_packages[@]}" "${test_packages[@]}" "${desktops_packages[@]}"
    local start=$SECONDS
    build_test
    rm -rf build-test/desktops
    /usr/bin/python3 tools/desktops/check.py build-test/src/desktop/zechbold build-test/desktops
    echo "desktops: passed in $((SECONDS - start)) s"
}

windows_command() {
    install_missing "${play_packages[@]}" "${windows_packages[@]}"
    check_owner build-windows
    exec tools/windows/build.sh
}

command=${1:-}
case "$command" in
play) play_command ;;
test) test_command ;;
package) package_command ;;
desktops) desktops_command ;;
windows) windows_command ;;
*)
    echo "usage: $0 play|test|package|desktops|windows" >&2
    exit 2
    ;;
esac
