#!/usr/bin/env bash
# Builds and plays Gravola from a per-user folder that keeps gravola.ini: the native program, or gravola.exe under
# Wine with --wine. Both keep the same record.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

usage() {
    echo "usage: bash scripts/play.sh [--wine]   (the native program, or gravola.exe under Wine)" >&2
    exit 2
}
mode=native
case $# in
0) ;;
1) [[ $1 == --wine ]] && mode=wine || usage ;;
*) usage ;;
esac

# Said before anything is installed or built, so a session without a desktop learns it in one line.
if [[ $mode == wine && -z ${DISPLAY:-} ]]; then
    echo "play.sh: no X display (DISPLAY is not set), which Wine needs: run this from a desktop session" >&2
    exit 1
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "play.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run this from a desktop session" >&2
    exit 1
fi

# The installed launcher keeps the record in the same folder, so either way of playing sees one best score.
if [[ ${XDG_DATA_HOME:-} == /* ]]; then
    data_dir=$XDG_DATA_HOME/gravola
else
    data_dir=$HOME/.local/share/gravola
fi

# Only what playing needs: no test library, and Wine and the cross compiler only to play gravola.exe.
if [[ $mode == native ]]; then
    bash scripts/install-deps.sh play
else
    bash scripts/install-deps.sh play-wine
fi

cores=$(nproc)
jobs=$((cores < 4 ? cores : 4))

# The game is played optimised, from builds of its own without the tests; gravola.exe takes its icon and cues from
# the native one.
host_build=build/release
cmake -S . -B "$host_build" -DCMAKE_BUILD_TYPE=Release -DGRAVOLA_TESTS=OFF
cues=$source_dir/$host_build/assets
if [[ $mode == native ]]; then
    echo "== Building the native gravola"
    cmake --build "$host_build" -j"$jobs" --target gravola gravola_assets
    program=$source_dir/$host_build/gravola
else
    echo "== Building the host tools (icon and sound cues)"
    cmake --build "$host_build" -j"$jobs" --target gravola_assets
    echo "== Building gravola.exe"
    cmake -S . -B build/windows-release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
        -DGRAVOLA_TESTS=OFF -DGRAVOLA_HOST_BUILD="$source_dir/$host_build"
    cmake --build build/windows-release -j"$jobs" --target gravola
    program=$source_dir/build/windows-release/shell/gravola.exe
fi
if [[ ! -f $program ]]; then
    echo "play.sh: the build made no $program" >&2
    exit 1
fi

# The game reads and writes gravola.ini and finds its sounds in the current directory; the cues follow the build.
mkdir -p "$data_dir"
for cue in aha.wav dn.wav down.wav end.wav; do
    cp "$cues/$cue" "$data_dir/$cue"
done
cd "$data_dir"

if [[ $mode == native ]]; then
    # Only a real display will do: without one SDL would draw off screen, and the game would run unseen.
    if [[ -z ${SDL_VIDEODRIVER:-} ]]; then
        drivers=()
        [[ -n ${DISPLAY:-} ]] && drivers+=(x11)
        [[ -n ${WAYLAND_DISPLAY:-} ]] && drivers+=(wayland)
        SDL_VIDEODRIVER=$(IFS=,; echo "${drivers[*]}")
        export SDL_VIDEODRIVER
    fi
    echo "== Playing the native gravola; the best score is kept in $data_dir/gravola.ini"
    exec "$program"
fi

# A prefix of its own, reporting Windows 98, so the program's warning about Windows NT does not greet every start.
export WINEPREFIX="$data_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "== Preparing the Wine prefix $WINEPREFIX (once)"
    wineboot -i
fi
# The classic bitmap faces, so the program's text looks as on Windows rather than in an anti-aliased stand-in.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [[ ! -f $fonts/system.ttf ]]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
    wineserver -k || true  # a running wineserver keeps the font list it read at boot
    wineserver -w
fi
winecfg -v win98
echo "== Playing gravola.exe under Wine; the best score is kept in $data_dir/gravola.ini"
exec wine "$program"
