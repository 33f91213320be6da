#!/usr/bin/env bash
# Checks the Wine session wrapper: what it exports, the exit code it returns, and what it leaves behind.
set -u
session="$(cd "$(dirname "$0")" && pwd)/session.sh"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/gravola-session-test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {
    local description=$1
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}

# The command sees a live display and a booted prefix; its exit code comes back; nothing stays behind.
"$session" sh -c 'xdpyinfo >/dev/null 2>&1 && test -f "$WINEPREFIX/system.reg" -o -d "$WINEPREFIX/drive_c" &&
    echo "$DISPLAY $WINEPREFIX $WINEDEBUG $WINEDLLOVERRIDES"; exit 7' >"$scratch/seen" 2>"$scratch/errors"
status=$?
read -r display prefix debug overrides <"$scratch/seen"
check "returns the command's exit code (expected 7, got $status)" [ "$status" -eq 7 ]
check "the command saw an answering display and a booted prefix" [ -n "${display:-}" ] && [ -n "${prefix:-}" ]
check "WINEDEBUG is -all (got ${debug:-nothing})" [ "${debug:-}" = "-all" ]
check "Mono and Gecko are switched off (got ${overrides:-nothing})" [ "${overrides:-}" = "mscoree,mshtml=" ]
check "the temporary prefix is removed" [ -n "${prefix:-}" ] && [ ! -e "${prefix:-}" ]
check "the display is shut down" [ -n "${display:-}" ] && ! DISPLAY="$display" xdpyinfo >/dev/null 2>&1

# Stopped while the command runs, it still cleans up and reports the signal.
"$session" sh -c 'echo "$DISPLAY $WINEPREFIX" >"$0.tmp" && mv "$0.tmp" "$0"; sleep 120' "$scratch/started" \
    >/dev/null 2>&1 &
session_pid=$!
for _ in $(seq 600); do
    [ -f "$scratch/started" ] && break
    sleep 0.1
done
check "the long command started" [ -f "$scratch/started" ]
kill -TERM "$session_pid"
wait "$session_pid"
status=$?
read -r display prefix <"$scratch/started" 2>/dev/null
check "a stopped session exits with 143 (got $status)" [ "$status" -eq 143 ]
check "a stopped session removes its prefix" [ -n "${prefix:-}" ] && [ ! -e "${prefix:-}" ]
check "a stopped session shuts its display down" [ -n "${display:-}" ] && ! DISPLAY="$display" xdpyinfo >/dev/null 2>&1

if [ "$failures" -ne 0 ]; then
    echo "session.sh's own errors:"
    cat "$scratch/errors"
    exit 1
fi
