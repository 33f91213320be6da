#!/usr/bin/env bash
# Builds FreeType for wasm from Debian's source package of the FreeType this machine has, with only the modules the
# program's two bitmap faces need (TrueType, SFNT, the monochrome rasteriser) and without the options they never
# use; the result is kept, by version and by the choice of modules and options.
#
#   bash cmake/web/build-freetype.sh CACHE_DIR    (prints the install prefix: CACHE_DIR/<version>-<choice>/install)
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: bash cmake/web/build-freetype.sh CACHE_DIR" >&2; exit 2; }
cache=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)

version=$(dpkg-query -W -f='${Version}' "libfreetype6:$(dpkg --print-architecture)" 2>/dev/null || true)
if [[ -z $version ]]; then
    echo "build-freetype.sh: libfreetype6 is not installed, so there is no FreeType version to match" >&2
    exit 1
fi
# The faces are bitmap strikes of one TrueType file each, with a Unicode cmap of format 4 and a Macintosh one of
# format 6, no hinting program, no variations, no colour, nothing compressed: what reads anything else is left out,
# over a quarter of the page's wasm after gzip. The embedded bitmaps and the outline rasteriser stay.
options_off=(FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES FT_CONFIG_OPTION_SUBPIXEL_RENDERING FT_CONFIG_OPTION_USE_LZW
    FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
    FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL
    FT_CONFIG_OPTION_SVG TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_SFNT_NAMES
    TT_CONFIG_CMAP_FORMAT_2 TT_CONFIG_CMAP_FORMAT_8 TT_CONFIG_CMAP_FORMAT_10 TT_CONFIG_CMAP_FORMAT_12
    TT_CONFIG_CMAP_FORMAT_13 TT_CONFIG_CMAP_FORMAT_14 TT_CONFIG_OPTION_BYTECODE_INTERPRETER
    TT_CONFIG_OPTION_SUBPIXEL_HINTING TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF)
# Built for size, as the page is.
build_type=MinSizeRel
choice=$( (cat "$here/ftmodule.h"; echo "${options_off[*]} $build_type") | sha256sum | cut -c1-12)
prefix=$cache/$version-$choice/install
if [[ -f $prefix/lib/libfreetype.a ]]; then
    echo "$prefix"
    exit 0
fi
work=$cache/$version-$choice
rm -rf "$work"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
# What apt and the build print goes to a log beside the result, shown only when a step fails: a first build of the
# page says in one line what it fetches and where it builds, and nothing more.
log=$work/build.log
: >"$log"
echo "build-freetype.sh: fetching Debian's FreeType $version source (apt-get source) and building it for wasm in" \
    "$work (log: $log)" >&2
logged() {
    echo "\$ $*" >>"$log"
    "$@" >>"$log" 2>&1 && return 0
    echo "build-freetype.sh: $1 failed; its log, $log:" >&2
    cat "$log" >&2
    exit 1
}

# A private source list: the machine's own archives, for source packages, so no archive host lives in the tree.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $list ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$work/apt/sources.list.d/source.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    [[ -f $sources ]] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$work/apt/sources.list.d/$(basename "$sources")"
done
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o Debug::NoLocking=true)
logged apt-get "${apt_options[@]}" -q update
(cd "$work" && logged apt-get "${apt_options[@]}" -q source "freetype=$version")
source_dir=$(find "$work" -maxdepth 1 -type d -name 'freetype-*' | head -n1)
if [[ -z $source_dir ]]; then
    echo "build-freetype.sh: apt-get source unpacked nothing; its log, $log:" >&2
    cat "$log" >&2
    exit 1
fi

# Only the modules the faces need: the TrueType loader, its SFNT tables and the monochrome rasteriser.
cp "$here/ftmodule.h" "$source_dir/include/freetype/config/ftmodule.h"
options_file=$source_dir/include/freetype/config/ftoption.h
for option in "${options_off[@]}"; do
    grep -q "^#define $option\b" "$options_file" ||
        { echo "build-freetype.sh: $option is not an option of this FreeType" >&2; exit 1; }
    sed -i "s|^#define $option\b.*|/* & (off in the browser build) */|" "$options_file"
done

export NODE_PATH=/usr/share/nodejs
logged emcmake cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=$build_type \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
logged cmake --build "$work/build" -j4
logged cmake --install "$work/build"
rm -rf "$work/apt" "$work/build"
echo "$prefix"
