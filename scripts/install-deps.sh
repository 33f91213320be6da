#!/usr/bin/env bash
# Installs the Debian 12 packages one purpose needs; does nothing when all are there.
#
#   install-deps.sh play | play-wine | test
set -euo pipefail

# Building and playing the native program: its compiler, window, text, faces and the resource compiler.
play=(
    cmake make g++ pkg-config
    binutils-mingw-w64-i686                       # windres, which compiles the resource script for both programs
    libsdl2-dev libx11-dev libfreetype-dev fonts-wine
    libwayland-dev                                # asking a Wayland compositor what it offers before SDL does
)
# Building gravola.exe and playing it under Wine.
play_wine=(
    g++-mingw-w64-i686
    wine wine32:i386
)
# Everything the tests, the benchmarks and the pictures use besides.
test=(
    libgtest-dev googletest                       # unit and white-box tests
    clang libclang-rt-14-dev                      # sanitizer build and the fuzz target
    xvfb x11-utils                                # a headless X server for the scenarios
    openbox                                       # a window manager on that server, for the desktop scenarios
    weston xwayland                               # a Wayland compositor, for starting the native program there
    libxtst-dev                                   # the test driver's X11 input
    desktop-file-utils libpng-dev                 # checking the installed desktop entry and icon pictures
    libbenchmark-dev                              # the paint benchmark of scripts/bench.sh
    dpkg-dev lintian appstream zip unzip man-db   # scripts/package.sh and the checks of what it makes
)

case ${1:-} in
play) packages=("${play[@]}") ;;
play-wine) packages=("${play[@]}" "${play_wine[@]}") ;;
test) packages=("${play[@]}" "${play_wine[@]}" "${test[@]}") ;;
*)
    echo "usage: bash scripts/install-deps.sh play | play-wine | test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
