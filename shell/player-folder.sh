# player-folder.sh: sourced by the launcher and by scripts/play.sh, finds the player's folder and puts the cues in it.
# POSIX sh, for the launcher's /bin/sh; no other file keeps a copy of these rules.

# Sets data_dir to the folder that keeps gravola.ini and the cues, made if missing; else says why on stderr and
# returns 1. A relative XDG_DATA_HOME or HOME is not used, by the XDG base directory rules: it would name a folder
# below wherever the game happens to be started, or, starting with a dash, an option. HOME is not made: a missing
# one is no home (as root it would be made where no user lives).
gravola_find_data_dir() {
    case "${XDG_DATA_HOME:-}" in
    /*) data_dir=$XDG_DATA_HOME/gravola ;;
    *)
        case "${HOME:-}" in
        /*) ;;
        *)
            echo "gravola: neither HOME nor XDG_DATA_HOME names a folder to keep the best score in" \
                "(a relative one is not used)" >&2
            return 1
            ;;
        esac
        if [ ! -d "$HOME" ]; then
            echo "gravola: the home folder $HOME does not exist" >&2
            return 1
        fi
        data_dir=$HOME/.local/share/gravola
        ;;
    esac
    if ! mkdir -p -- "$data_dir" 2>/dev/null || [ ! -d "$data_dir" ]; then
        echo "gravola: cannot make the folder $data_dir" >&2
        return 1
    fi
}

# Puts the four cues from the folder $1 into the player's folder $2. A regular file already there is the player's
# and stays; a link to nothing is no cue and is replaced; anything else (a link to elsewhere, a FIFO, a device, a
# directory) is left alone, and the game plays its default sound for it. Nothing there is followed or opened: the
# cue is written into a fresh file of its own, then linked into place, which fails on any entry already there.
# Says why on stderr and returns 1 when a cue cannot be put in place.
gravola_put_cues() {
    for cue in aha.wav dn.wav down.wav end.wav; do
        target=$2/$cue
        if [ -L "$target" ] && [ ! -e "$target" ]; then
            rm -f -- "$target"
        fi
        if [ -e "$target" ] || [ -L "$target" ]; then
            continue
        fi
        if ! fresh=$(mktemp -- "$2/.$cue.XXXXXX" 2>/dev/null); then
            echo "gravola: cannot put the sound cue $cue into $2" >&2
            return 1
        fi
        if ! cat -- "$1/$cue" >"$fresh" 2>/dev/null || ! chmod 644 -- "$fresh"; then
            rm -f -- "$fresh"
            echo "gravola: cannot put the sound cue $cue into $2" >&2
            return 1
        fi
        # A folder without hard links (FAT) takes the rename, which replaces only what appeared meanwhile.
        if ! ln -- "$fresh" "$target" 2>/dev/null && [ ! -e "$target" ] && [ ! -L "$target" ]; then
            mv -f -- "$fresh" "$target"
        fi
        rm -f -- "$fresh"
    done
}
