#!/usr/bin/env bash
# Builds, in release mode, what a player downloads into dist/: the Debian package, the Windows zip, the web zip
# where Emscripten is installed, and their SHA256SUMS; twice the same bytes from the same commit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/common.sh
bash scripts/install-deps.sh package

# Every stamp inside the archives is the last commit's time, so a rebuild can be checked against a download.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C.UTF-8
umask 022

deb_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
version=${deb_version%-*}
cmake_version=$(sed -n 's/^project(Gravola VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [[ $version != "$cmake_version" ]]; then
    echo "package.sh: packaging/changelog says $version, CMakeLists.txt says $cmake_version" >&2
    exit 1
fi

# The presets package-native, package-windows and package-browser build in these folders.
native=build/package-native
windows=build/package-windows
dist=dist
mkdir -p "$dist"

# Debian's hardening flags, all of them; the prefix map keeps this folder's path out of the programs. CMake takes
# CXXFLAGS and LDFLAGS from the environment only into an empty cache entry, so the entries are emptied first.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
flag_entries=(-U CMAKE_C_FLAGS -U CMAKE_CXX_FLAGS -U CMAKE_EXE_LINKER_FLAGS)
echo "== Release build, native"
# Debian keeps the commands of games in /usr/games; the launcher finds the rest relative to itself.
CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS="$LDFLAGS" \
    cmake --preset package-native "${flag_entries[@]}" >/dev/null
cmake --build --preset package-native -j"$jobs"

echo "== Release build, Windows"
# MinGW's linker stamps the link time into the exe unless told not to; the toolchain adds its static runtimes.
CFLAGS="-ffile-prefix-map=$root=." CXXFLAGS="-ffile-prefix-map=$root=." LDFLAGS="-Wl,--no-insert-timestamp" \
    cmake --preset package-windows --no-warn-unused-cli "${flag_entries[@]}" >/dev/null
cmake --build --preset package-windows -j"$jobs"

# Gives every file and folder under the tree the epoch's time, as links too.
stamp_tree() { find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# Zips the contents of a folder into an archive: sorted names, fixed times, no owners or extra fields.
zip_tree() {
    local folder=$1 archive=$2
    rm -f "$archive"
    stamp_tree "$folder"
    (cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort | zip -q -X -D -9 "$root/$archive" -@)
}

echo "== $dist/gravola_${deb_version}_amd64.deb"
stage=build/package-deb
rm -rf "$stage"
DESTDIR="$root/$stage/root" cmake --install "$native" >/dev/null
tree=$stage/root
doc=$tree/usr/share/doc/gravola
# As dh_strip and dh_compress would: no symbols, man page and changelog compressed without a name or a time.
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$tree/usr/libexec/gravola/gravola"
gzip -9n "$tree/usr/share/man/man6/gravola.6"
install -d "$doc"
install -m 644 packaging/copyright "$doc/copyright"
gzip -9n <packaging/changelog >"$doc/changelog.Debian.gz"
find "$tree" -type d -exec chmod 755 {} +
find "$tree" -type f -exec chmod 644 {} +
chmod 755 "$tree/usr/games/gravola" "$tree/usr/libexec/gravola/gravola"

# dpkg-shlibdeps reads the package's name from a debian/control of its own.
mkdir -p "$stage/debian"
printf 'Source: gravola\n\nPackage: gravola\nArchitecture: amd64\n' >"$stage/debian/control"
shlibs=$(cd "$stage" && dpkg-shlibdeps -O -e"root/usr/libexec/gravola/gravola" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
# The launcher's game reads the classic bitmap faces of fonts-wine at run time. On a Wayland compositor SDL 2.26
# opens more than dpkg-shlibdeps can see (Debian's libSDL2 links the Wayland client libraries, which come with
# libsdl2-2.0-0): it makes no window without libEGL (libegl1) and an EGL vendor to drive it (Mesa's, or another
# one's), and libdecor, without a plugin to draw the frame, never shows the window's picture.
depends="$shlibs, fonts-wine, libegl1, libegl-mesa0 | libegl-vendor, libdecor-0-plugin-1-cairo | libdecor-0-plugin-1"
# Mesa's EGL draws through a driver of libgl1-mesa-dri (swrast where there is no GPU); an EGL vendor of the GPU's
# maker draws without it, so it is recommended, not depended on.
recommends="libgl1-mesa-dri"
# As dpkg-gencontrol counts it: a kibibyte started by each file, one for each folder and link.
installed_size=$(find "$tree" -printf '%s %y\n' | awk '{ n += ($2 == "f") ? int(($1 + 1023) / 1024) : 1 } END { print n }')
install -d "$tree/DEBIAN"
sed -e "s/@VERSION@/$deb_version/" -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    -e "s/@RECOMMENDS@/$recommends/" \
    packaging/control.in >"$tree/DEBIAN/control"
(cd "$tree" && find usr -type f | sort | xargs md5sum) >"$tree/DEBIAN/md5sums"
chmod 644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
stamp_tree "$tree"
deb=$dist/gravola_${deb_version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null

echo "== $dist/gravola-$version-win32.zip"
win_stage=build/package-win32
rm -rf "$win_stage"
install -d "$win_stage"
install -m 644 "$windows/shell/gravola.exe" "$win_stage/gravola.exe"
for cue in "${cue_files[@]}"; do install -m 644 "$native/assets/$cue" "$win_stage/$cue"; done
# Text for Notepad: CR LF, the readme with its version filled in. The program draws with the faces Windows has, but
# carries the MinGW-w64 runtime's start-up code and GCC's runtime routines: the copyright file names them, and holds
# the notice of MinGW-w64's licence, which a program in binary form must carry.
sed -e "s/@PROJECT_VERSION@/$version/g" -e 's/$/\r/' packaging/readme-win32.txt.in >"$win_stage/readme.txt"
sed 's/$/\r/' LICENSE >"$win_stage/license.txt"
sed 's/$/\r/' packaging/copyright >"$win_stage/copyright.txt"
chmod 644 "$win_stage/readme.txt" "$win_stage/license.txt" "$win_stage/copyright.txt"
zip_tree "$win_stage" "$dist/gravola-$version-win32.zip"

# The browser build's static site, built here where Emscripten is installed (scripts/install-deps.sh web).
browser=build/package-browser
if command -v emcc >/dev/null; then
    echo "== Release build, browser"
    CFLAGS="-ffile-prefix-map=$root=." CXXFLAGS="-ffile-prefix-map=$root=." CPPFLAGS="" LDFLAGS="" \
        cmake --preset package-browser "${flag_entries[@]}" >/dev/null
    cmake --build --preset package-browser -j"$jobs"
fi
web_site=${GRAVOLA_WEB_SITE:-$browser/site}
archives=("gravola_${deb_version}_amd64.deb" "gravola-$version-win32.zip")
if [[ -d $web_site ]]; then
    echo "== $dist/gravola-$version-web.zip"
    # One folder, as unpacked: the site, our licence, and, since gravola.data packs two of fonts-wine's bitmap
    # faces, their licence and the copyright file that says which file is under which.
    web_stage=build/package-web
    web_folder=$web_stage/gravola-$version-web
    rm -rf "$web_stage"
    mkdir -p "$web_stage"
    cp -r "$web_site" "$web_folder"
    install -m 644 LICENSE "$web_folder/LICENSE"
    install -m 644 /usr/share/common-licenses/LGPL-2.1 "$web_folder/LGPL-2.1"
    install -m 644 packaging/copyright "$web_folder/copyright"
    # The site's files keep the modes the build gave them (644), so that the zip shows the build's.
    find "$web_stage" -type d -exec chmod 755 {} +
    zip_tree "$web_stage" "$dist/gravola-$version-web.zip"
    archives+=("gravola-$version-web.zip")
else
    rm -f "$dist/gravola-$version-web.zip"
    echo "== skipped gravola-$version-web.zip: no browser build's site in $web_site"
fi

(cd "$dist" && sha256sum "${archives[@]}") >"$dist/SHA256SUMS"
echo "== $dist/SHA256SUMS"
cat "$dist/SHA256SUMS"
