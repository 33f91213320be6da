#!/usr/bin/env bash
# Builds the Wine probes with MinGW, runs them in a throw-away Wine session and prints their key = value facts.
#
#   run.sh [WINDOWS_VERSION [SHOT_DIR]]     (defaults: win98, /tmp/briefs/wine-shots; "default" keeps Wine's own)
#
# Needs an icon for the resource script: the host build's assets/gravola.ico (GRAVOLA_ICON_DIR overrides).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
version="${1:-win98}"
shot_dir="${2:-/tmp/briefs/wine-shots}"
build="$root/build/probe-probes"
icon_dir="${GRAVOLA_ICON_DIR:-}"
for candidate in "$root/build/probe-native/assets" "$root/build/native/assets"; do
    if [ -z "$icon_dir" ] && [ -f "$candidate/gravola.ico" ]; then icon_dir="$candidate"; fi
done
if [ -z "$icon_dir" ]; then
    echo "run.sh: no gravola.ico found; build the host project first or set GRAVOLA_ICON_DIR" >&2
    exit 2
fi

mkdir -p "$build" "$shot_dir"
i686-w64-mingw32-windres -I "$root/res" -I "$icon_dir" "$root/res/gravola.rc" -O coff -o "$build/gravola_res.o"
i686-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -I "$root/res" -mwindows -static \
    "$here/layout_probe.cpp" "$build/gravola_res.o" -o "$build/layout_probe.exe"

# Inside the session: answer the probe's screenshot requests while it runs.
cat >"$build/inside.sh" <<'INSIDE'
set -u
exe="$1" facts="$2" shots="$3"
handshake="$GRAVOLA_SESSION_DIR/handshake"
mkdir -p "$handshake"
wine "$exe" "Z:$facts" "Z:$handshake" >/dev/null 2>&1 &
probe=$!
while kill -0 "$probe" 2>/dev/null; do
    for ready in "$handshake"/ready-*; do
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
rm -f "$facts"
if [ "$version" = default ]; then
    bash "$root/tests/wine/session.sh" bash "$build/inside.sh" "$build/layout_probe.exe" "$facts" "$shot_dir"
else
    GRAVOLA_SESSION_WINDOWS_VERSION="$version" \
        bash "$root/tests/wine/session.sh" bash "$build/inside.sh" "$build/layout_probe.exe" "$facts" "$shot_dir"
fi
cat "$facts"

# The game's first picture: the client area and the whole window, taken where the probe found them.
game="${GRAVOLA_EXE:-$root/build/probe-windows/shell/gravola.exe}"
if [ -f "$game" ] && [ "$version" != default ]; then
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
