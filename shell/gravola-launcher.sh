#!/bin/sh
# gravola: starts the installed game from the player's own folder, which keeps the best score and the sound cues.
set -eu

say() { echo "gravola: $*" >&2; }

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    say "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it from a desktop session"
    exit 1
fi

# Only a real display will do: without one SDL would fall back to drawing off screen, and the game would run
# unseen. A player's own choice of driver stands.
if [ -z "${SDL_VIDEODRIVER:-}" ]; then
    if [ -n "${DISPLAY:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ]; then
        SDL_VIDEODRIVER=x11,wayland
    elif [ -n "${DISPLAY:-}" ]; then
        SDL_VIDEODRIVER=x11
    else
        SDL_VIDEODRIVER=wayland
    fi
    export SDL_VIDEODRIVER
fi

# Found from where this script lies, so the whole installed tree may move.
here=$(dirname "$(readlink -f "$0")")
program="$here/@GRAVOLA_LAUNCHER_TO_PROGRAM@"
cue_source="$here/@GRAVOLA_LAUNCHER_TO_CUES@"
. "$(dirname "$program")/player-folder.sh"

gravola_find_data_dir || exit 1
gravola_put_cues "$cue_source" "$data_dir" || exit 1

# The game reads and writes gravola.ini and finds its cues in its current directory.
cd "$data_dir"
exec "$program" "$@"
