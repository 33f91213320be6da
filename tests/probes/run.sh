#!/usr/bin/env bash
# Builds the layout probe with MinGW, runs it in a throw-away Wine session and prints its key = value facts; for the
# win98 setting it writes them to wine_facts_win98.txt beside it, the facts the native probe is compared with, and
# what it measured of calls the layer does not offer to wine_only_facts_win98.txt.
#
#   run.sh [WINDOWS_VERSION [SHOT_DIR]]     (defaults: win98, /tmp/briefs/wine-shots; "default" keeps Wine's own)
#
# Screenshots (and the game's first picture, from build/probe-windows) go to SHOT_DIR when ImageMagick's import is
# installed. Needs an icon and the version header for the resource script, from a configured host build: its
# assets/gravola.ico (GRAVOLA_ICON_DIR overrides) and generated/gravola_version.h.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
version="${1:-win98}"
shot_dir="${2:-/tmp/briefs/wine-shots}"
build="$root/build/probe-probes"
icon_dir="${GRAVOLA_ICON_DIR:-}"
version_dir=""
for candidate in "$root/build/probe-native" "$root/build/native"; do
    if [ -z "$icon_dir" ] && [ -f "$candidate/assets/gravola.ico" ]; then icon_dir="$candidate/assets"; fi
    if [ -z "$version_dir" ] && [ -f "$candidate/generated/gravola_version.h" ]; then
        version_dir="$candidate/generated"
    fi
done
if [ -z "$icon_dir" ]; then
    echo "run.sh: no gravola.ico found; build the host project first or set GRAVOLA_ICON_DIR" >&2
    exit 2
fi
if [ -z "$version_dir" ]; then
    echo "run.sh: no gravola_version.h found; configure the host project first" >&2
    exit 2
fi
shots=1
if ! command -v import >/dev/null 2>&1; then
    echo "run.sh: ImageMagick's import is not installed; taking no screenshots" >&2
    shots=0
fi

mkdir -p "$build" "$shot_dir"
i686-w64-mingw32-windres -I "$root/res" -I "$icon_dir" -I "$version_dir" "$root/res/gravola.rc" -O coff \
    -o "$build/gravola_res.o"
# The probe's parts are every layout_*.cpp here; the window it measures is the shell's (shell/main_window.h).
i686-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -I "$root/res" -I "$root/shell" -I "$version_dir" -mwindows -static \
    "$here"/layout_*.cpp "$here/probe_wine.cpp" "$build/gravola_res.o" -o "$build/layout_probe.exe"

# Inside the session: answer the probe's screenshot requests while it runs.
cat >"$build/inside.sh" <<'INSIDE'
set -u
exe="$1" facts="$2" wine_only="$3" shots="$4" take_shots="$5"
handshake=""
if [ "$take_shots" = 1 ]; then
    handshake="$GRAVOLA_SESSION_DIR/handshake"
    mkdir -p "$handshake"
fi
wine "$exe" "Z:$facts" "${handshake:+Z:$handshake}" "Z:$wine_only" >/dev/null 2>&1 &
probe=$!
while kill -0 "$probe" 2>/dev/null; do
    for ready in ${handshake:+"$handshake"/ready-*}; do
        [ -e "$ready" ] || continue
        name="${ready##*/ready-}"
        [ -e "$handshake/done-$name" ] && continue
        read -r left top right bottom < <(tr -d "\r" <"$ready")
        import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$shots/$name.png"
        touch "$handshake/done-$name"
    done
    sleep 0.1
done
wait "$probe"
INSIDE

facts="$build/facts-$version.txt"
wine_only="$build/wine-only-facts-$version.txt"
rm -f "$facts" "$wine_only"
if [ "$version" = default ]; then
    bash "$root/tests/wine/session.sh" bash "$build/inside.sh" "$build/layout_probe.exe" "$facts" "$wine_only" \
        "$shot_dir" "$shots"
else
    GRAVOLA_SESSION_WINDOWS_VERSION="$version" bash "$root/tests/wine/session.sh" bash "$build/inside.sh" \
        "$build/layout_probe.exe" "$facts" "$wine_only" "$shot_dir" "$shots"
fi
if ! tr -d '\r' <"$facts" | grep -qx 'probe.done = 1'; then
    echo "run.sh: the probe did not finish; $facts is incomplete" >&2
    exit 1
fi
cat "$facts"

# The checked-in facts: the probe's lines under a header saying where they come from.
write_facts() {
    local from="$1" to="$2" what="$3"
    {
        echo "# $what"
        echo "# Made by tests/probes/run.sh $version under $(wine --version) on a 1024 x 768 Xvfb; do not edit."
        echo "# The probe sets Wine's menu face to \"MS Sans Serif\" 8, Windows 98's and the layer's, for its session."
        tr -d '\r' <"$from"
    } >"$to"
}
if [ "$version" = win98 ]; then
    write_facts "$facts" "$here/wine_facts_win98.txt" \
        "Facts of Wine's Win32 (win98 setting) that the native layer's probe is compared with (lines 'key ~' are not)."
    write_facts "$wine_only" "$here/wine_only_facts_win98.txt" \
        "Facts of Wine's Win32 (win98 setting) about calls the native layer does not offer; kept for reference."
fi

# The game's first picture: the client area and the whole window, taken where the probe found them.
game="${GRAVOLA_EXE:-$root/build/probe-windows/shell/gravola.exe}"
if [ "$shots" = 1 ] && [ -f "$game" ] && [ "$version" != default ]; then
    read -r client_x client_y < <(tr -d '\r' <"$facts" | sed -n 's/^main.client_origin_screen = //p')
    read -r client_w client_h < <(tr -d '\r' <"$facts" | sed -n 's/^main.client_rect = 0 0 //p')
    read -r window_l window_t window_r window_b < <(tr -d '\r' <"$facts" | sed -n 's/^main.window_rect = //p')
    cat >"$build/game.sh" <<GAME
set -u
cd "\$GRAVOLA_SESSION_DIR"
wine "$game" >/dev/null 2>&1 &
sleep 4
import -window root -crop "${client_w}x${client_h}+$client_x+$client_y" +repage "$shot_dir/first-picture.png"
import -window root -crop "$((window_r - window_l))x$((window_b - window_t))+$window_l+$window_t" +repage "$shot_dir/first-picture-window.png"
sleep 2
import -window root -crop "${client_w}x${client_h}+$client_x+$client_y" +repage "$shot_dir/first-picture-later.png"
GAME
    GRAVOLA_SESSION_WINDOWS_VERSION="$version" bash "$root/tests/wine/session.sh" bash "$build/game.sh"
    convert "$shot_dir/first-picture.png" -depth 8 -compress none ppm:"$shot_dir/first-picture.ppm"
    if cmp -s <(convert "$shot_dir/first-picture.png" rgb:-) <(convert "$shot_dir/first-picture-later.png" rgb:-); then
        echo "game.first_picture_stable_after_2s = 1"
    else
        echo "game.first_picture_stable_after_2s = 0"
    fi
    echo "game.first_picture_crop = ${client_w}x${client_h}+$client_x+$client_y"
fi
