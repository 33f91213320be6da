#!/usr/bin/env bash
# The installed launcher makes the player's folder, puts the cues there, starts the game from it and hands on its
# exit code; without a display, the fonts or a usable home the player reads one line saying why, and the exit code
# is 1. The cases of the cues and of the home run against scripts/play.sh too, which must do the same.
# Usage: launcher_test.sh <build dir>
set -uo pipefail
build_dir=$1

source "$(dirname "$0")/../support/shell_test.sh"
title=$(window_title_of "$build_dir") || exit 1
xvfb_pid=""
game_pid=""
stop_programs() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
}
on_exit stop_programs

if ! cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install did not finish"
fi
launcher=$work/prefix/bin/gravola
cues=(aha.wav dn.wav down.wav end.wav)

# A copy of the install whose game only notes where it was started from, to see what the launcher does on its own.
cp -r "$work/prefix" "$work/stubbed"
stub_note=$work/stub-started-in
cat >"$work/stubbed/libexec/gravola/gravola" <<STUB
#!/bin/sh
pwd >"$stub_note"
exit 7
STUB

source "$(dirname "$0")/../support/clean_env.sh"

# Runs a launcher in a clean environment of the given variables; sets rc, out and err.
run_launcher() {
    local which=$1
    shift
    rm -f "$stub_note"
    "${clean_env[@]}" "$@" timeout 30 "$which" >"$work/out" 2>"$work/err"
    rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# Says what is wrong unless the player saw exactly one line, on stderr, matching the pattern, and exit code 1.
expect_one_line_and_exit_1() {
    local what=$1 pattern=$2
    [[ $rc -eq 1 ]] || fail "$what: expected exit code 1, got $rc"
    [[ -z $out ]] || fail "$what: expected nothing on stdout, got \"$out\""
    [[ $(wc -l <"$work/err") -eq 1 && $err =~ $pattern ]] ||
        fail "$what: expected one line matching \"$pattern\" on stderr, got \"$err\""
}

expect_cues_in() {
    local what=$1 folder=$2
    for cue in "${cues[@]}"; do
        cmp -s "$work/prefix/share/gravola/$cue" "$folder/$cue" || fail "$what: $folder/$cue is not the installed cue"
    done
}

# --- The launcher alone, over the stubbed game.
run_launcher "$work/stubbed/bin/gravola" HOME="$work/home-none"
expect_one_line_and_exit_1 "no DISPLAY nor WAYLAND_DISPLAY" '^gravola: no display'
[[ ! -e $stub_note ]] || fail "no display: the game was started all the same"
[[ ! -e $work/home-none ]] || fail "no display: the launcher made folders all the same"

# The players' homes exist, as a real one does; the launcher makes only the folders below it.
mkdir -p "$work"/home-{a,b,c,dead,x,f}
# name | environment | folder the game must start in
started_cases=(
    "XDG_DATA_HOME names the data folder|HOME=$work/home-a XDG_DATA_HOME=$work/data-a DISPLAY=:0|$work/data-a/gravola"
    "without XDG_DATA_HOME, HOME's is used|HOME=$work/home-b WAYLAND_DISPLAY=wayland-0|$work/home-b/.local/share/gravola"
    "a relative XDG_DATA_HOME is not used|HOME=$work/home-c XDG_DATA_HOME=data DISPLAY=:0|$work/home-c/.local/share/gravola"
)
for row in "${started_cases[@]}"; do
    IFS='|' read -r what environment folder <<<"$row"
    read -ra assignments <<<"$environment"
    run_launcher "$work/stubbed/bin/gravola" "${assignments[@]}"
    [[ $rc -eq 7 ]] || fail "$what: expected the game's exit code 7, got $rc"
    [[ -z $out && -z $err ]] || fail "$what: expected a quiet start, got \"$out$err\""
    [[ $(cat "$stub_note" 2>/dev/null) == "$folder" ]] ||
        fail "$what: expected the game to start in $folder, got \"$(cat "$stub_note" 2>/dev/null)\""
    expect_cues_in "$what" "$folder"
done

# play.sh from a copy of the source tree whose build, installs and game are stubbed: it must set up the player's
# folder exactly as the launcher does.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/shell" "$tree/build/release/assets" "$work/stub-commands"
cp "$(dirname "$0")/../../scripts/play.sh" "$(dirname "$0")/../../scripts/common.sh" "$tree/scripts/"
cp "$(dirname "$0")/../../shell/player-folder.sh" "$tree/shell/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/stub-commands/cmake"
chmod +x "$work/stub-commands/cmake"
cp "$work/stubbed/libexec/gravola/gravola" "$tree/build/release/gravola"
for cue in "${cues[@]}"; do cp "$work/prefix/share/gravola/$cue" "$tree/build/release/assets/"; done

# Runs the launcher or play.sh ("launcher" or "play.sh") in a clean environment of the given variables.
run_starter() {
    local starter=$1
    shift
    if [[ $starter == launcher ]]; then
        run_launcher "$work/stubbed/bin/gravola" "$@"
    else
        rm -f "$stub_note"
        "${clean_env[@]}" "$@" work="$work" tree="$tree" timeout 30 \
            bash -c 'PATH="$work/stub-commands:$PATH" exec bash "$tree/scripts/play.sh"' >"$work/out" 2>"$work/err"
        rc=$?
        out=$(cat "$work/out")
        err=$(cat "$work/err")
    fi
}

# What sits at a cue's name in the player's folder before the start, and what must be there after it:
# name | how it is made in folder $1 | what must hold after, in folder $1 (the installed cues are in $2)
cue_cases=(
    "nothing: ours is put in|true|cmp -s \$2/aha.wav \$1/aha.wav && [[ ! -L \$1/aha.wav ]]"
    "the player's own file stays|echo mine >\$1/aha.wav|[[ \$(cat \$1/aha.wav) == mine ]]"
    "a link to nothing is replaced by ours|ln -s \$1/../nowhere.wav \$1/aha.wav|[[ -f \$1/aha.wav && ! -L \$1/aha.wav && ! -e \$1/../nowhere.wav ]] && cmp -s \$2/aha.wav \$1/aha.wav"
    "a link to the player's notes is left alone|echo notes >\$1/../notes && ln -s \$1/../notes \$1/dn.wav|[[ -L \$1/dn.wav && \$(cat \$1/../notes) == notes ]]"
    "a FIFO is left alone and never opened|mkfifo \$1/dn.wav|[[ -p \$1/dn.wav ]]"
    "a directory is left alone|mkdir \$1/end.wav && echo x >\$1/end.wav/kept|[[ -d \$1/end.wav && \$(cat \$1/end.wav/kept) == x ]]"
    "a link to a device is left alone|ln -s /dev/zero \$1/down.wav|[[ \$(readlink \$1/down.wav) == /dev/zero ]]"
)
for starter in launcher play.sh; do
    for row in "${cue_cases[@]}"; do
        IFS='|' read -r what make expect <<<"$row"
        home=$work/home-cues-$starter-$RANDOM
        folder=$home/.local/share/gravola
        mkdir -p "$folder"
        bash -c "$make" - "$folder" || fail "$starter, $what: the case could not be set up"
        run_starter "$starter" HOME="$home" DISPLAY=:0
        [[ $rc -eq 7 && -z $err ]] || fail "$starter, $what: expected the game started quietly, got $rc \"$err\""
        [[ $(cat "$stub_note" 2>/dev/null) == "$folder" ]] || fail "$starter, $what: the game did not start in $folder"
        bash -c "$expect" - "$folder" "$work/prefix/share/gravola" || fail "$starter, $what: not as expected"
        # Whatever one cue's name holds, the other cues are put in, and nothing else is left in the folder.
        for cue in "${cues[@]}"; do
            [[ -e $folder/$cue || -L $folder/$cue ]] || fail "$starter, $what: the cue $cue was not put in"
        done
        left=$(cd "$folder" && ls -A | grep -vxE 'aha\.wav|dn\.wav|down\.wav|end\.wav')
        [[ -z $left ]] || fail "$starter, $what: the folder also holds [$left]"
    done
done

# name | environment | pattern of the one line said
refused_cases=(
    "a relative HOME is not used|HOME=-dash DISPLAY=:0|^gravola: neither HOME nor XDG_DATA_HOME names a folder"
    "an empty HOME is not used|HOME= DISPLAY=:0|^gravola: neither HOME nor XDG_DATA_HOME names a folder"
    "a HOME that does not exist is not made|HOME=$work/no-such-home DISPLAY=:0|^gravola: the home folder $work/no-such-home does not exist$"
)
for starter in launcher play.sh; do
    for row in "${refused_cases[@]}"; do
        IFS='|' read -r what environment pattern <<<"$row"
        read -ra assignments <<<"$environment"
        mkdir -p "$work/cwd-$starter" && cd "$work/cwd-$starter" || exit 1
        run_starter "$starter" "${assignments[@]}"
        cd "$work" || exit 1
        [[ $rc -eq 1 && $err =~ $pattern && $(wc -l <"$work/err") -eq 1 ]] ||
            fail "$starter, $what: expected exit code 1 and one line matching \"$pattern\", got $rc \"$err\""
        [[ ! -e $stub_note ]] || fail "$starter, $what: the game was started all the same"
        [[ -z $(ls -A "$work/cwd-$starter") && ! -e $work/no-such-home ]] ||
            fail "$starter, $what: folders were made: $(ls -A "$work/cwd-$starter") $(ls -d "$work/no-such-home" 2>/dev/null)"
    done
done

# --- The installed game itself.
# A DISPLAY with no server behind it: the game must say so, not run unseen on an off-screen surface.
dead=900
while [[ -e /tmp/.X11-unix/X$dead || -e /tmp/.X$dead-lock ]]; do dead=$((dead + 1)); done
run_launcher "$launcher" HOME="$work/home-dead" DISPLAY=":$dead"
expect_one_line_and_exit_1 "DISPLAY :$dead has no X server" '^gravola: no display: '

if ! command -v Xvfb >/dev/null || ! command -v xwininfo >/dev/null; then
    echo "skipped the runs on an X server: Xvfb and xwininfo are not installed (Debian xvfb and x11-utils)"
else
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    display=":$(head -n1 "$work/display")"

    # A first start on a desktop: the folder is made, the cues put in, and the game window comes up from there.
    home=$work/home-x
    "${clean_env[@]}" HOME="$home" DISPLAY="$display" "$launcher" >"$work/out" 2>"$work/err" &
    game_pid=$!
    shown=no
    for _ in $(seq 150); do
        if xwininfo -display "$display" -root -tree 2>/dev/null | grep -qF "\"$title\""; then
            shown=yes
            break
        fi
        sleep 0.1
    done
    [[ $shown == yes ]] || fail "no window \"$title\" appeared on $display; stderr: $(cat "$work/err")"
    [[ $(readlink "/proc/$game_pid/cwd") == "$home/.local/share/gravola" ]] ||
        fail "the game runs in $(readlink "/proc/$game_pid/cwd"), expected $home/.local/share/gravola"
    expect_cues_in "first start" "$home/.local/share/gravola"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null
    game_pid=""

    # Without the fonts-wine faces, the player is told which package to install.
    fonts=/usr/share/wine/fonts
    mkdir "$work/no-fonts"
    if ! unshare --mount true 2>/dev/null || [[ ! -d $fonts ]]; then
        echo "skipped the run without fonts: no private mount namespace to hide $fonts in"
    else
        "${clean_env[@]}" HOME="$work/home-f" DISPLAY="$display" \
            unshare --mount sh -c 'mount --bind "$1" "$2" && exec timeout 30 "$3"' - "$work/no-fonts" "$fonts" \
            "$launcher" >"$work/out" 2>"$work/err"
        rc=$?
        out=$(cat "$work/out")
        err=$(cat "$work/err")
        expect_one_line_and_exit_1 "no fonts" 'install the Debian package fonts-wine$'
    fi
fi

echo "the launcher starts the game from the player's folder, and says why when it cannot"
