#!/usr/bin/env bash
# Builds FreeType for wasm from Debian's source package of the FreeType this machine has, with only the modules the
# program's two bitmap faces need (TrueType, SFNT, the monochrome rasteriser); the result is kept, by version.
#
#   bash cmake/web/build-freetype.sh CACHE_DIR    (prints the install prefix: CACHE_DIR/<version>/install)
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: bash cmake/web/build-freetype.sh CACHE_DIR" >&2; exit 2; }
cache=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)

version=$(dpkg-query -W -f='${Version}' "libfreetype6:$(dpkg --print-architecture)" 2>/dev/null || true)
if [[ -z $version ]]; then
    echo "build-freetype.sh: libfreetype6 is not installed, so there is no FreeType version to match" >&2
    exit 1
fi
prefix=$cache/$version/install
if [[ -f $prefix/lib/libfreetype.a ]]; then
    echo "$prefix"
    exit 0
fi
work=$cache/$version
rm -rf "$work"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# A private source list: the machine's own archives, for source packages, so no archive host lives in the tree.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $list ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$work/apt/sources.list.d/source.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    [[ -f $sources ]] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$work/apt/sources.list.d/$(basename "$sources")"
done
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o Debug::NoLocking=true)
echo "== Fetching Debian's FreeType $version source" >&2
apt-get "${apt_options[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_options[@]}" -qq source "freetype=$version" >&2)
source_dir=$(find "$work" -maxdepth 1 -type d -name 'freetype-*' | head -n1)
[[ -n $source_dir ]] || { echo "build-freetype.sh: apt-get source unpacked nothing" >&2; exit 1; }

# Only the modules the faces need: the TrueType loader, its SFNT tables and the monochrome rasteriser.
cp "$here/ftmodule.h" "$source_dir/include/freetype/config/ftmodule.h"

echo "== Building FreeType for wasm" >&2
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    >&2
NODE_PATH=/usr/share/nodejs cmake --build "$work/build" -j4 >&2
cmake --install "$work/build" >&2
rm -rf "$work/apt" "$work/build"
echo "$prefix"
