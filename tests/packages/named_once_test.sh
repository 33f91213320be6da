#!/usr/bin/env bash
# The scripts name the build chain, the job counts and the cues once: the chain in CMakePresets.json, the rest in
# scripts/common.sh; where a file cannot take the cues from there (the installed launcher, CMake, the program, the
# cues' recipes) its own spelling must agree with it. The version stands in project() of CMakeLists.txt alone and
# the window title in res/gravola_version.h.in alone; every other file takes them from the build.
# Usage: named_once_test.sh   (run from the top of the tree)
set -uo pipefail
source "$(dirname "$0")/../support/shell_test.sh"

# --- The cues, in the same order everywhere.
expected=$(bash -c 'source scripts/common.sh && echo "${cue_files[*]}"')
[[ $expected == *.wav* ]] || fail "scripts/common.sh names no cues: [$expected]"
spellings=(
    "CMakeLists.txt|sed -n 's/^set(GRAVOLA_CUE_FILES \(.*\))\$/\1/p' CMakeLists.txt"
    "shell/player-folder.sh|sed -n 's/^ *for cue in \(.*\); do\$/\1/p' shell/player-folder.sh"
    "shell/effects.cpp|grep 'kCueFiles\[\] =' shell/effects.cpp | grep -o '\"[^\"]*\"' | tr -d '\"' | xargs"
    "sounds/cues.txt|awk '\$1 == \"cue\" { print \$2 }' sounds/cues.txt | xargs"
)
for case in "${spellings[@]}"; do
    where=${case%%|*}
    got=$(eval "${case#*|}")
    [[ $got == "$expected" ]] || fail "$where names the cues [$got], scripts/common.sh [$expected]"
done

# --- No script computes a job count or writes a step of the build chain itself.
for script in scripts/*.sh; do
    [[ $script == scripts/common.sh ]] && continue
    grep -n 'nproc' "$script" | sed "s|^|$script:|" | grep . && fail "$script counts the cores itself"
    grep -nE 'emcmake|CMAKE_TOOLCHAIN_FILE|cmake +(-S|-B)|GRAVOLA_HOST_BUILD=' "$script" | sed "s|^|$script:|" | grep . &&
        fail "$script configures a build itself instead of by a preset"
done
# Every preset a script names is one of CMakePresets.json.
presets=$(cmake --list-presets=all 2>/dev/null | sed -n 's/^  "\([^"]*\)".*/\1/p' | sort -u)
[[ -n $presets ]] || fail "cmake --list-presets lists no presets"
for named in $(grep -ohE -- '--preset[ =]+[a-z-]+' scripts/*.sh | awk '{ print $NF }' | sed 's/^--preset=//' | sort -u); do
    grep -qx -- "$named" <<<"$presets" || fail "a script names the preset $named, which CMakePresets.json lacks"
done

# --- The version and the window title are typed once. Besides project() the version may stand only where a file
# cannot take it from the build: the changelog's entry of the release (package.sh checks it against project()), the
# facts tests/probes/run.sh wrote down from the program under Wine, and the README's names of the files a player
# downloads, which a reader copies into a command.
version=$(sed -n 's/^project(Gravola VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || fail "project() in CMakeLists.txt names no version"
title_start=$(sed -n 's/^#define GRAVOLA_WINDOW_TITLE "\(.*\)@PROJECT_VERSION@"$/\1/p' res/gravola_version.h.in)
[[ -n $title_start ]] || fail "res/gravola_version.h.in defines no GRAVOLA_WINDOW_TITLE that ends in the version"
version_pattern="(^|[^0-9.])${version//./\\.}([^0-9]|\$)"  # not within a longer number
download_names="gravola_${version//./\\.}-[0-9]+_amd64\.deb|gravola-${version//./\\.}-(win32|web)(\.zip|/)"
while IFS=: read -r file line text; do
    case $file in
    CMakeLists.txt) [[ $text == "project(Gravola VERSION $version "* ]] && continue ;;
    packaging/changelog) [[ $text == "gravola ($version-"[0-9]*") "* ]] && continue ;;
    tests/probes/wine_facts_win98.txt) continue ;;
    README.md) grep -qE "$version_pattern" <<<"$(sed -E "s#$download_names##g" <<<"$text")" || continue ;;
    esac
    fail "$file:$line types the version $version, which should come from project(): $text"
done < <(git grep -nE "$version_pattern" -- .)
while IFS=: read -r file line text; do
    [[ $file == res/gravola_version.h.in ]] && continue
    fail "$file:$line types the window title, which should come from gravola_version.h: $text"
done < <(git grep -nF -- "$title_start")

echo "the chain, the job counts, the cues, the version and the title are each named once, and every spelling of the" \
     "cues agrees"
