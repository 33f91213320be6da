#!/usr/bin/env bash
# Builds gravola.exe and plays it under Wine from a per-user folder that keeps gravola.ini between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

bash scripts/install-deps.sh

cores=$(nproc)
jobs=$((cores < 4 ? cores : 4))

echo "== Building the host tools (icon and sound cues)"
cmake -S . -B build/native
cmake --build build/native -j"$jobs" --target gravola_assets

echo "== Building gravola.exe"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DGRAVOLA_HOST_BUILD="$source_dir/build/native"
cmake --build build/windows -j"$jobs" --target gravola

exe="$source_dir/build/windows/shell/gravola.exe"
if [ ! -f "$exe" ]; then
    echo "play.sh: the build made no $exe" >&2
    exit 1
fi

# The game reads and writes gravola.ini and finds its sounds in the current directory.
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/gravola"
mkdir -p "$data_dir"
for cue in aha.wav dn.wav down.wav end.wav; do
    cp "$source_dir/build/native/assets/$cue" "$data_dir/$cue"
done

if [ -z "${DISPLAY:-}" ]; then
    echo "play.sh: gravola.exe is built, but there is no DISPLAY to show it on; run this from a desktop session." >&2
    exit 1
fi

# A prefix of its own, reporting Windows 98, so the program's warning about Windows NT does not greet every start.
export WINEPREFIX="$data_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Preparing the Wine prefix $WINEPREFIX (once)"
    wineboot -i
fi
winecfg -v win98

cd "$data_dir"
echo "== Playing; the best score is kept in $data_dir/gravola.ini"
exec wine "$exe"
