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

# A relative XDG_DATA_HOME is not to be used, by the XDG base directory rules.
case "${XDG_DATA_HOME:-}" in
/*) data_home=$XDG_DATA_HOME ;;
*)
    if [ -z "${HOME:-}" ]; then
        say "neither HOME nor XDG_DATA_HOME names a folder to keep the best score in"
        exit 1
    fi
    data_home=$HOME/.local/share
    ;;
esac
data_dir=$data_home/gravola

if ! mkdir -p "$data_dir" 2>/dev/null; then
    say "cannot make the folder $data_dir"
    exit 1
fi
# A cue already there is the player's to keep. A link to nothing is no cue: it goes, and ours takes its place
# (cp would refuse to write through it).
for cue in aha.wav dn.wav down.wav end.wav; do
    if [ -L "$data_dir/$cue" ] && [ ! -e "$data_dir/$cue" ]; then
        rm -f "$data_dir/$cue"
    fi
    if [ ! -e "$data_dir/$cue" ] && ! cp "$cue_source/$cue" "$data_dir/$cue" 2>/dev/null; then
        say "cannot put the sound cue $cue into $data_dir"
        exit 1
    fi
done

# The game reads and writes gravola.ini and finds its cues in its current directory.
cd "$data_dir"
exec "$program" "$@"
