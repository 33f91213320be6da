#!/usr/bin/env bash
# Builds and plays Gravola from a per-user folder that keeps gravola.ini: the native program, or gravola.exe under
# Wine with --wine. Both keep the same record. With --web it builds the browser's page and serves it on 127.0.0.1,
# where the browser keeps the record of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

usage_line="usage: bash scripts/play.sh [--wine | --web]   (the native program, gravola.exe under Wine, or the page)"
usage() {
    echo "$usage_line" >&2
    exit 2
}
mode=native
case $# in
0) ;;
1) case $1 in --wine) mode=wine ;; --web) mode=web ;; -h | --help) echo "$usage_line"; exit 0 ;; *) usage ;; esac ;;
*) usage ;;
esac

# Said before anything is installed or built, so a session without a desktop learns it in one line.
if [[ $mode == wine && -z ${DISPLAY:-} ]]; then
    echo "play.sh: no X display (DISPLAY is not set), which Wine needs: run this from a desktop session" >&2
    exit 1
fi
if [[ $mode != web && -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "play.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run this from a desktop session" >&2
    exit 1
fi

# The installed launcher finds the player's folder and puts the cues there by the same rules, from the same file,
# so either way of playing sees one best score and keeps the player's own cues.
source shell/player-folder.sh

# Only what playing needs: no test library, Wine and the cross compiler only for gravola.exe, Emscripten for the page.
case $mode in
native) bash scripts/install-deps.sh play ;;
wine) bash scripts/install-deps.sh play-wine ;;
web) bash scripts/install-deps.sh web ;;
esac

source scripts/common.sh

# The game is played optimised, from builds of its own without the tests (the presets release, windows-release and
# web-release); gravola.exe and the page take their icon and cues from the native one.
host_build=build/release
cmake --preset release

# The page is served from where it was built; any browser may open it.
if [[ $mode == web ]]; then
    web_port=8731
    echo "== Building the host tools (icon and sound cues)"
    cmake --build --preset release-assets -j"$jobs"
    echo "== Building the page"
    cmake --preset web-release >/dev/null
    cmake --build --preset web-release -j"$jobs"
    # Our own server: the site's files only, on 127.0.0.1, on the next free port when this one is taken.
    open_browser=()
    if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && command -v xdg-open >/dev/null; then
        open_browser=(--open)
    fi
    exec python3 scripts/serve-page.py --port "$web_port" "${open_browser[@]}" build/web-release/site
fi
cue_folder=$source_dir/$host_build/assets
if [[ $mode == native ]]; then
    echo "== Building the native gravola"
    cmake --build --preset release -j"$jobs"
    program=$source_dir/$host_build/gravola
else
    echo "== Building the host tools (icon and sound cues)"
    cmake --build --preset release-assets -j"$jobs"
    echo "== Building gravola.exe"
    cmake --preset windows-release
    cmake --build --preset windows-release -j"$jobs"
    program=$source_dir/build/windows-release/shell/gravola.exe
fi
if [[ ! -f $program ]]; then
    echo "play.sh: the build made no $program" >&2
    exit 1
fi

# The game reads and writes gravola.ini and finds its sounds in the current directory.
gravola_find_data_dir || exit 1
gravola_put_cues "$cue_folder" "$data_dir" || exit 1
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
