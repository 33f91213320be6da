#!/usr/bin/env bash
# The scripts name the build chain, the job counts and the cues once: the chain in CMakePresets.json, the rest in
# scripts/common.sh; where a file cannot take the cues from there (the installed launcher, CMake, the program, the
# cues' recipes) its own spelling must agree with it.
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

echo "the chain, the job counts and the cues are each named once, and every spelling of the cues agrees"
