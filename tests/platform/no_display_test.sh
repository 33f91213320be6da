#!/usr/bin/env bash
# The native program started without a desktop to draw on says so in the launcher's one line and exits 1, where SDL
# would come up drawing off screen and the program would run unseen; a player's own choice of such a driver stands.
# Usage: no_display_test.sh <build dir> <source dir>
set -uo pipefail
build_dir=$1
source_dir=$2
program=$build_dir/gravola

source "$(dirname "$0")/../support/shell_test.sh"
game_pid=""
stop_game() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
}
on_exit stop_game

source "$(dirname "$0")/../support/clean_env.sh"
# A session's runtime folder with no compositor in it, as on a desktop of X alone.
mkdir -m 0700 "$work/runtime"
clean_env+=(HOME="$work" XDG_RUNTIME_DIR="$work/runtime")

launcher_line="gravola: $(sed -n 's/^ *say "\(no display (neither DISPLAY nor WAYLAND_DISPLAY.*\)"$/\1/p' \
    "$source_dir/shell/gravola-launcher.sh")"
[[ $launcher_line == "gravola: no display ("* ]] || fail "the launcher's no-display line was not found in shell/gravola-launcher.sh"

dead=900
while [[ -e /tmp/.X11-unix/X$dead || -e /tmp/.X$dead-lock ]]; do dead=$((dead + 1)); done

# what | environment | stderr's one line must match (a regular expression)
cases=(
    "neither DISPLAY nor WAYLAND_DISPLAY||^$(printf '%s' "$launcher_line" | sed 's/[][().*^$]/\\&/g')\$"
    "DISPLAY :$dead has no X server|DISPLAY=:$dead|^gravola: no display \\(no desktop answered at DISPLAY or WAYLAND_DISPLAY\\): start it from a desktop session\$"
    "WAYLAND_DISPLAY names no compositor|WAYLAND_DISPLAY=wayland-none|^gravola: no display \\(no desktop answered"
)
for row in "${cases[@]}"; do
    IFS='|' read -r what environment pattern <<<"$row"
    # shellcheck disable=SC2086  # the environment is words of NAME=value
    (cd "$work" && "${clean_env[@]}" $environment timeout 10 "$program" >/dev/null 2>"$work/err")
    rc=$?
    err=$(cat "$work/err")
    [[ $rc -eq 1 ]] || fail "$what: expected exit code 1, got $rc$( ((rc == 124)) && echo " (still running after 10 s)")"
    [[ $(wc -l <"$work/err") -eq 1 && $err =~ $pattern ]] ||
        fail "$what: expected one line matching \"$pattern\" on stderr, got \"$err\""
done

# SDL_VIDEODRIVER asking for a driver that shows nothing is the player's choice: the program runs on it. It opens the
# sound device for its start cue once its first picture is up and it waits in its message loop; SDL's disk driver
# writes what it plays to a file, which shows that moment.
for driver in offscreen dummy; do
    played=$work/played-$driver.raw
    (cd "$work" && exec "${clean_env[@]}" SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$played" \
        "$program" >/dev/null 2>"$work/err") &
    game_pid=$!
    for _ in $(seq 200); do
        [[ -s $played ]] && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        fail "SDL_VIDEODRIVER=$driver: the program ended by itself with exit code $?; stderr: $(cat "$work/err")"
    elif [[ ! -s $played ]]; then
        fail "SDL_VIDEODRIVER=$driver: the program played no start cue within 10 s, so it never got to its loop"
        kill -TERM "$game_pid"
        wait "$game_pid" 2>/dev/null
    else
        kill -TERM "$game_pid"
        wait "$game_pid" 2>/dev/null
    fi
    game_pid=""
done

echo "without a desktop the program says so in the launcher's line and exits 1; an off-screen driver asked for runs"
