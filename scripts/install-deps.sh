#!/usr/bin/env bash
# Installs the Debian 12 packages one purpose needs; does nothing when all are there.
#
#   install-deps.sh play | play-wine | web | test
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
# Building the browser's page over a native host build.
web=(
    emscripten dpkg-dev                           # the compiler, and fetching FreeType's source to build it for wasm
    python3                                       # serving the page on 127.0.0.1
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
    chromium                                      # playing the page in a headless browser
    pulseaudio pulseaudio-utils                   # a private sound server with a null sink, and its recorder
    lintian appstream zip unzip man-db            # scripts/package.sh and the checks of what it makes
)

case ${1:-} in
play) packages=("${play[@]}") ;;
play-wine) packages=("${play[@]}" "${play_wine[@]}") ;;
web) packages=("${play[@]}" "${web[@]}") ;;
test) packages=("${play[@]}" "${play_wine[@]}" "${web[@]}" "${test[@]}") ;;
*)
    echo "usage: bash scripts/install-deps.sh play | play-wine | web | test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
# Node runs the browser build's compiler and npm the browser tests; a node from elsewhere (it may bring its own npm)
# serves as well as Debian's.
if [[ $1 == web || $1 == test ]]; then
    command -v node >/dev/null || missing+=(nodejs)
fi
if [[ $1 == test ]]; then
    command -v npm >/dev/null || missing+=(npm)
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
