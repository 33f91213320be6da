#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need; does nothing when all are there.
set -euo pipefail

packages=(
    cmake make g++ libgtest-dev googletest        # native build and unit tests
    clang libclang-rt-14-dev                      # sanitizer build and the fuzz target
    g++-mingw-w64-i686 binutils-mingw-w64-i686    # the Windows build and its resource compiler
    wine wine32:i386                              # running the Windows program
    xvfb x11-utils                                # a headless X server for the Windows tests
    openbox                                       # a window manager on that server, for the desktop scenarios
    weston xwayland                               # a Wayland compositor, for starting the native program there
    libx11-dev libxtst-dev                        # the test driver's X11 access
    libsdl2-dev libfreetype-dev fonts-wine        # the native program: its window, text and faces
    libwayland-dev                                # asking a Wayland compositor what it offers before SDL does
    desktop-file-utils libpng-dev                 # checking the installed desktop entry and icon pictures
    libbenchmark-dev                              # the paint benchmark of scripts/bench.sh
    emscripten dpkg-dev                           # the browser build, and fetching FreeType's source for it
    chromium                                      # playing the page in a headless browser
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
# Node and npm drive the browser tests; a node from elsewhere (it may bring its own npm) serves as well as Debian's.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
