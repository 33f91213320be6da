#!/usr/bin/env bash
# Runs a command inside a throw-away Wine session: its own Xvfb display and its own Wine prefix.
#
#   session.sh COMMAND [ARGUMENT...]
#
# Exports DISPLAY, WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES for COMMAND and returns its exit code;
# GRAVOLA_SESSION_DIR names a scratch folder removed with the session.
# Environment:
#   GRAVOLA_WINEPREFIX     use (and keep) this prefix instead of a temporary one
#   GRAVOLA_WINE_TEMPLATE  a prepared prefix to copy instead of running wineboot in an empty one
#   GRAVOLA_DISPLAY_BASE   first display number tried (default 70)
#   GRAVOLA_SESSION_WINDOWS_VERSION  Windows version given to winecfg -v after boot (e.g. win98)
#   GRAVOLA_SESSION_FACES  classic (the default): Windows 98's bitmap faces in the prefix; wine: Wine's own faces
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

for tool in Xvfb xdpyinfo wine wineboot wineserver; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "session.sh: $tool is not installed" >&2
        exit 2
    fi
done

xvfb_pid=""
command_pid=""
temp_prefix=""
work_dir="$(mktemp -d "${TMPDIR:-/tmp}/gravola-session.XXXXXX")"

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
        kill -TERM "$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
    fi
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
    fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    if [ -n "$temp_prefix" ]; then
        rm -rf "$temp_prefix"
    fi
    rm -rf "$work_dir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# True once display :$1 is served by our own Xvfb (its lock file names our pid) and answers.
display_is_ours() {
    local number=$1 lock="/tmp/.X$1-lock"
    [ -r "$lock" ] || return 1
    [ "$(tr -d ' \n' <"$lock")" = "$xvfb_pid" ] || return 1
    DISPLAY=":$number" xdpyinfo >/dev/null 2>&1
}

# Starts Xvfb on the first display number from the base that is free, polling until it answers.
start_xvfb() {
    local number=${GRAVOLA_DISPLAY_BASE:-70} last=$(( ${GRAVOLA_DISPLAY_BASE:-70} + 200 ))
    while [ "$number" -le "$last" ]; do
        if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then
            number=$((number + 1))
            continue
        fi
        Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset \
            >"$work_dir/xvfb.log" 2>&1 &
        xvfb_pid=$!
        local deadline=$((SECONDS + 20))
        while [ "$SECONDS" -lt "$deadline" ]; do
            if ! kill -0 "$xvfb_pid" 2>/dev/null; then
                break  # another server took this number first
            fi
            if display_is_ours "$number"; then
                export DISPLAY=":$number"
                return 0
            fi
            sleep 0.1
        done
        if kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "session.sh: Xvfb on :$number did not answer within 20 s" >&2
            cat "$work_dir/xvfb.log" >&2
            return 1
        fi
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
        number=$((number + 1))
    done
    echo "session.sh: no free X display found" >&2
    return 1
}

# A fresh prefix has no fonts of its own, so Wine would draw "System" and "MS Sans Serif" with an anti-aliased
# stand-in; with Debian's fonts-wine faces in its Fonts folder it draws the classic bitmap strikes, as Windows does.
install_classic_faces() {
    local faces=/usr/share/wine/fonts fonts="$WINEPREFIX/drive_c/windows/Fonts"
    [ -f "$faces/system.ttf" ] || return 0
    [ -f "$fonts/system.ttf" ] && return 0
    mkdir -p "$fonts" && cp "$faces"/* "$fonts/" || return 1
    # The running wineserver keeps the font list it read at boot.
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
}

make_prefix() {
    if [ -n "${GRAVOLA_WINEPREFIX:-}" ]; then
        mkdir -p "$GRAVOLA_WINEPREFIX" || return 1
        WINEPREFIX="$(cd "$GRAVOLA_WINEPREFIX" && pwd)"
    else
        temp_prefix="$(mktemp -d "${TMPDIR:-/tmp}/gravola-prefix.XXXXXX")" || return 1
        WINEPREFIX="$temp_prefix"
        if [ -n "${GRAVOLA_WINE_TEMPLATE:-}" ] && [ -f "$GRAVOLA_WINE_TEMPLATE/system.reg" ]; then
            cp -a "$GRAVOLA_WINE_TEMPLATE/." "$WINEPREFIX/" || return 1
        fi
    fi
    export WINEPREFIX
    if ! wineboot -i >"$work_dir/wineboot.log" 2>&1; then
        echo "session.sh: wineboot -i failed in $WINEPREFIX" >&2
        cat "$work_dir/wineboot.log" >&2
        return 1
    fi
    if [ "${GRAVOLA_SESSION_FACES:-classic}" = classic ]; then
        install_classic_faces || return 1
    fi
    if [ -n "${GRAVOLA_SESSION_WINDOWS_VERSION:-}" ]; then
        winecfg -v "$GRAVOLA_SESSION_WINDOWS_VERSION" >/dev/null 2>&1 || return 1
    fi
}

export GRAVOLA_SESSION_DIR="$work_dir"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

start_xvfb || exit 2
make_prefix || exit 2

"$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
