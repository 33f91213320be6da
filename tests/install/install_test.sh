#!/usr/bin/env bash
# `cmake --install` puts exactly the program, its launcher, the cues, a valid desktop entry and true icons in place.
# Usage: install_test.sh <build dir> <icon_pictures_check> <icon size>...
set -uo pipefail
build_dir=$1
icon_check=$2
shift 2
icon_sizes=("$@")

source "$(dirname "$0")/../support/shell_test.sh"
prefix=$work/prefix

if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install did not finish"
fi

# Exactly these files: a stray one (a test program, a build leftover) would be as wrong as a missing one.
expected=(
    bin/gravola
    libexec/gravola/gravola
    libexec/gravola/player-folder.sh
    share/applications/gravola.desktop
    share/gravola/aha.wav share/gravola/dn.wav share/gravola/down.wav share/gravola/end.wav
    share/man/man6/gravola.6
    share/metainfo/org.example.gravola.metainfo.xml
)
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/gravola.png"); done
expected_list=$(printf '%s\n' "${expected[@]}" | sort)
got_list=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [[ $got_list != "$expected_list" ]]; then
    fail "installed files differ from the expected ones (< expected, > got):
$(diff <(echo "$expected_list") <(echo "$got_list"))"
fi

# The player's command is the launcher script; the game itself is the native program.
for executable in bin/gravola libexec/gravola/gravola; do
    [[ -x $prefix/$executable ]] || fail "$executable is not executable"
done
[[ $(head -n1 "$prefix/bin/gravola" 2>/dev/null) == "#!/bin/sh" ]] || fail "bin/gravola is not the launcher script"
[[ $(head -c4 "$prefix/libexec/gravola/gravola" 2>/dev/null | od -An -c | tr -d ' ') == '177ELF' ]] ||
    fail "libexec/gravola/gravola is not a native program"

for cue in aha.wav dn.wav down.wav end.wav; do
    cmp -s "$build_dir/assets/$cue" "$prefix/share/gravola/$cue" || fail "share/gravola/$cue is not the built cue"
done

entry=$prefix/share/applications/gravola.desktop
for line in 'Exec=gravola' 'Icon=gravola' 'Type=Application'; do
    grep -qx "$line" "$entry" || fail "the desktop entry has no line \"$line\""
done
grep -qE '^Categories=(.*;)?Game;' "$entry" || fail "the desktop entry's categories do not include Game"
if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses the entry: $report"
    [[ -z $report ]] || fail "desktop-file-validate finds fault with the entry: $report"
else
    echo "skipped the desktop entry's validation: desktop-file-validate is not installed (Debian desktop-file-utils)"
fi

pictures=()
for size in "${icon_sizes[@]}"; do pictures+=("$size" "$prefix/share/icons/hicolor/${size}x${size}/apps/gravola.png"); done
"$icon_check" "$build_dir/assets/gravola.ico" "${pictures[@]}" || fail "the icon pictures are not the .ico's image"

echo "installed files, desktop entry and icons all as expected"
