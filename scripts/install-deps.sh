#!/usr/bin/env bash
# Installs the Debian 12 packages one purpose needs, without what they merely recommend; does nothing when all are
# there.
#
#   install-deps.sh play | play-wine | web | package | test
set -euo pipefail

# Building and playing the native program: its compiler, window, text, faces and the resource compiler.
play=(
    cmake make g++ pkg-config
    binutils-mingw-w64-i686                       # windres, which compiles the resource script for both programs
    libsdl2-dev libx11-dev libfreetype-dev fonts-wine
    zlib1g-dev                                    # deflating the icon pictures (mkpng)
    libxi-dev                                     # leaving SDL's pointer to the core X events, which a flood's bound holds
    libwayland-dev                                # asking a Wayland compositor what it offers before SDL does
    libdecor-0-plugin-1-cairo                     # the frame of SDL's window on Wayland (libdecor only recommends it)
)
# Building gravola.exe and playing it under Wine. Wine's X11 driver loads the X extensions it draws, sizes the
# screen, shows the cursor and reads the keyboard with only where they are installed; libwine recommends them.
play_wine=(
    g++-mingw-w64-i686
    wine wine32:i386
    libxrender1:i386 libxrandr2:i386 libxcursor1:i386 libxi6:i386 libxfixes3:i386 libxcomposite1:i386
    libxinerama1:i386 libxxf86vm1:i386
)
# Building the browser's page over a native host build.
web=(
    emscripten dpkg-dev                           # the compiler, and fetching FreeType's source to build it for wasm
    python3                                       # serving the page on 127.0.0.1
)
# What scripts/package.sh uses to make the .deb and the Windows zip (the web zip needs `web` besides).
package=(
    g++-mingw-w64-i686                            # gravola.exe
    dpkg-dev                                      # the version, the hardening flags and the library dependencies
    git                                           # the last commit's time, stamped into every archive
    zip
)
# Everything the tests, the benchmarks and the pictures use besides.
test=(
    libgtest-dev googletest                       # unit and white-box tests
    clang libclang-rt-14-dev                      # sanitizer build and the fuzz targets
    clang-format                                  # the layout of the C++, which test.sh checks
    xvfb x11-utils                                # a headless X server for the scenarios
    openbox                                       # a window manager on that server, for the desktop scenarios
    weston xwayland                               # a Wayland compositor, for starting the native program there
    libxtst-dev                                   # the test driver's X11 input
    desktop-file-utils libpng-dev                 # checking the installed desktop entry and icon pictures
    libbenchmark-dev                              # the paint benchmark of scripts/bench.sh
    chromium                                      # playing the page in a headless browser
    firefox-esr                                   # and in Firefox, headless, over WebDriver BiDi
    webkit2gtk-driver                             # and in WebKitGTK's MiniBrowser, on Xvfb, through WebKitWebDriver
    fonts-dejavu-core                             # the face the page's own text falls back to after Tahoma
    pulseaudio pulseaudio-utils                   # a private sound server with a null sink, and its recorder
    appstream unzip man-db                        # checking what scripts/package.sh makes
    lintian                                       # the packages test's check of the .deb
    python3                                       # reading gravola.exe's manifest and version out of the built exe
)

usage="usage: bash scripts/install-deps.sh play | play-wine | web | package | test"
[[ $# -eq 1 ]] || { echo "$usage" >&2; exit 2; }
purpose=$1
case $purpose in
play) packages=("${play[@]}") ;;
play-wine) packages=("${play[@]}" "${play_wine[@]}") ;;
web) packages=("${play[@]}" "${web[@]}") ;;
package) packages=("${play[@]}" "${package[@]}") ;;
test) packages=("${play[@]}" "${play_wine[@]}" "${web[@]}" "${package[@]}" "${test[@]}") ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac

# A name without an architecture means the machine's own (or all): the same library installed for i386 alone does
# not count.
native_arch=$(dpkg --print-architecture)
installed() {
    dpkg-query -W -f='${binary:Package} ${Status}\n' "$1" 2>/dev/null |
        awk -v name="$1" -v native="$1:$native_arch" '($1 == name || $1 == native) && / install ok installed$/ { found = 1 }
                                                      END { exit !found }'
}
missing=()
for package in "${packages[@]}"; do
    installed "$package" || [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
done
# Node runs the browser build's compiler and npm the browser tests; a node from elsewhere (it may bring its own npm)
# serves as well as Debian's.
if [[ $purpose == web || $purpose == test ]]; then
    command -v node >/dev/null || missing+=(nodejs)
fi
if [[ $purpose == test ]]; then
    command -v npm >/dev/null || missing+=(npm)
fi
if [[ ${#missing[@]} -eq 0 ]]; then
    echo "== Debian packages for $purpose: all installed"
    exit 0
fi
echo "== Debian packages for $purpose: installing ${missing[*]}"

# sudo keeps only the variables it is given on its command line: env passes apt's on.
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps.sh: installing needs root: run this again as root, or install sudo, or install these" \
             "yourself: ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o Dpkg::Use-Pty=0)
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${apt_get[@]}" update
# apt's download lines stay; of dpkg's four lines for each package only "Setting up" does.
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" 2>&1 |
    awk '!/^(Selecting previously unselected package|Preparing to unpack|Unpacking |\(Reading database)/ { print; fflush() }'
