#!/usr/bin/env bash
# The native program under Wayland compositors: it starts through XWayland or on a compositor with a seat, and on
# weston's seatless headless compositor it says in one line why it cannot, where SDL 2.26 alone would crash.
# Usage: wayland_start_test.sh <build dir>; exits 77 (skipped) where weston cannot start here.
set -uo pipefail
build_dir=$1
program=$build_dir/gravola

source "$(dirname "$0")/../support/shell_test.sh"
title="\"$(window_title_of "$build_dir")\"" || exit 1  # quoted as xwininfo shows it
group_leaders=()
game_pid=""
stop_programs() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null
    for leader in "${group_leaders[@]}"; do kill -- "-$leader" 2>/dev/null; done
}
on_exit stop_programs

if ! command -v weston >/dev/null; then
    echo "skipped: weston is not installed (Debian weston)"
    exit 77
fi
# The game finds its cues in its current directory.
mkdir "$work/game"
cp "$build_dir"/assets/*.wav "$work/game/"

source "$(dirname "$0")/../support/clean_env.sh"
clean_env+=(HOME="$work/home")

# Starts weston in a process group of its own on a private runtime folder; sets runtime and the leader's pid.
# Returns 1 when its socket does not appear.
start_weston() {
    local name=$1
    shift
    runtime=$work/runtime-$name
    mkdir -m 0700 "$runtime"
    "${clean_env[@]}" XDG_RUNTIME_DIR="$runtime" "$@" setsid weston --socket=wayland-test --idle-time=0 "${weston_args[@]}" \
        >"$work/weston-$name.log" 2>&1 &
    group_leaders+=($!)
    for _ in $(seq 100); do
        [[ -S $runtime/wayland-test ]] && return 0
        sleep 0.1
    done
    return 1
}

# Runs the game to its end in the clean environment plus the given variables; sets rc and err.
run_game_to_its_end() {
    (cd "$work/game" && "${clean_env[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-test "$@" \
        timeout 30 "$program" >"$work/out" 2>"$work/err")
    rc=$?
    err=$(cat "$work/err")
}

# Starts the game in the background in the clean environment plus the given variables; sets game_pid.
start_game() {
    (cd "$work/game" && exec "${clean_env[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-test "$@" \
        "$program" >"$work/out" 2>"$work/err") &
    game_pid=$!
}

# Polls the command for up to 15 seconds while the started game runs; 0 once it succeeds.
while_game_runs_wait_for() {
    for _ in $(seq 150); do
        "$@" && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

window_shown() { xwininfo -display "$display" -root -tree 2>/dev/null | grep -q "$title"; }

# libwayland's trace of the game's requests shows a buffer attached to a surface and committed: a picture.
picture_committed() {
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/err" && grep -q 'wl_surface@[0-9]*\.commit()' "$work/err"
}

# Ends the started game and says what is wrong unless it was still running and then ended by the signal sent.
expect_still_running_then_end_it() {
    local what=$1
    if ! kill -0 "$game_pid" 2>/dev/null; then
        wait "$game_pid"
        fail "$what: the game had ended by itself with exit status $?; stderr: $(cat "$work/err")"
    else
        kill -TERM "$game_pid"
        wait "$game_pid"
        local status=$?
        [[ $status -eq 143 ]] || fail "$what: expected the game to end by SIGTERM (143), got $status"
    fi
    game_pid=""
}

# --- weston's headless compositor offers no seat. Without an X server, the game can only say why it cannot start.
weston_args=(--backend=headless-backend.so)
if ! start_weston headless; then
    echo "skipped: weston's headless compositor did not start here: $(tail -n 3 "$work/weston-headless.log")"
    exit 77
fi
# SDL_VIDEODRIVER | stderr's one line must match
cannot_start_cases=(
    "wayland|^gravola: cannot start on this Wayland desktop: the compositor offers no seat.*start it where DISPLAY names an X server"
    "x11,wayland|^gravola: no display: x11 not available; Wayland passed over: the compositor offers no seat"
)
for row in "${cannot_start_cases[@]}"; do
    IFS='|' read -r drivers pattern <<<"$row"
    run_game_to_its_end SDL_VIDEODRIVER="$drivers"
    what="headless weston, no X server, SDL_VIDEODRIVER=$drivers"
    [[ $rc -eq 1 ]] || fail "$what: expected exit code 1, got $rc$( ((rc == 139)) && echo " (SIGSEGV)")"
    [[ $(wc -l <"$work/err") -eq 1 && $err =~ $pattern ]] ||
        fail "$what: expected one line matching \"$pattern\" on stderr, got \"$err\""
done

# --- The same compositor with XWayland: the game comes up there, on the X server weston starts.
weston_args=(--backend=headless-backend.so --xwayland)
if ! start_weston xwayland; then
    echo "skipped the runs through XWayland: weston did not start with --xwayland"
elif ! command -v xwininfo >/dev/null; then
    echo "skipped the runs through XWayland: xwininfo is not installed (Debian x11-utils)"
else
    display=""
    for _ in $(seq 100); do
        display=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston-xwayland.log" | grep -o ':[0-9]*$')
        [[ -n $display ]] && break
        sleep 0.1
    done
    [[ -n $display ]] || fail "weston --xwayland named no X display; its log: $(tail -n 5 "$work/weston-xwayland.log")"
    # The launcher's choice with both displays, and SDL's own order.
    for drivers in x11,wayland ""; do
        what="XWayland, SDL_VIDEODRIVER=${drivers:-(unset)}"
        if [[ -n $drivers ]]; then start_game DISPLAY="$display" SDL_VIDEODRIVER="$drivers"; else start_game DISPLAY="$display"; fi
        while_game_runs_wait_for window_shown || fail "$what: no window $title appeared on $display; stderr: $(cat "$work/err")"
        expect_still_running_then_end_it "$what"
    done
fi

# --- weston on an X server of its own, as on a desktop: a seat, and the game draws on Wayland itself.
weston_args=(--backend=x11-backend.so --use-pixman)
if ! command -v Xvfb >/dev/null; then
    echo "skipped the run on a Wayland compositor with a seat: Xvfb is not installed (Debian xvfb)"
else
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/xvfb-display" 2>/dev/null &
    group_leaders+=($!)
    for _ in $(seq 100); do
        [[ -s $work/xvfb-display ]] && break
        sleep 0.1
    done
    if [[ ! -s $work/xvfb-display ]] || ! start_weston nested DISPLAY=":$(head -n1 "$work/xvfb-display")"; then
        echo "skipped the run on a Wayland compositor with a seat: weston did not start on Xvfb"
    else
        what="weston with a seat, SDL_VIDEODRIVER=wayland"
        start_game SDL_VIDEODRIVER=wayland WAYLAND_DEBUG=client
        while_game_runs_wait_for picture_committed || fail "$what: the game attached no picture to a surface; stderr: $(grep -v '^\[' "$work/err")"
        expect_still_running_then_end_it "$what"
    fi
fi

echo "the native program starts under Wayland, through XWayland or on a compositor with a seat, and says why not"
