#!/usr/bin/env bash
# Runs the fuzz targets of the high-score reader and the WAV reader to ten million inputs each (or RUNS), under
# AddressSanitizer and UndefinedBehaviorSanitizer, side by side, and reports each one's inputs and crashes. A crash
# leaves its input in build/fuzz-long/crashes/, to be made a unit test. Exits 1 if either target crashed.
#
#   bash tests/fuzz/long_fuzz.sh [RUNS]
set -uo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10000000}
build=$PWD/build/fuzz-long  # absolute: the record target works in a directory of its own
out=$build/crashes
mkdir -p "$out"

CC=clang CXX=clang++ cmake -S . -B "$build" -DGRAVOLA_SANITIZE=ON -DGRAVOLA_WERROR=ON >/dev/null || exit 1
cmake --build "$build" -j4 --target highscore_fuzz wav_fuzz gravola_assets >/dev/null || exit 1

# Seeds: a record as the writer makes it, and the game's own cues.
seeds=$build/seeds
mkdir -p "$seeds/highscore" "$seeds/wav"
printf '120 Bob\t' >"$seeds/highscore/record"
cp "$build"/assets/*.wav "$seeds/wav/"

# The record target writes a file for every input: in memory that is ten times faster than on a disk.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

# Each target from a fresh copy of its seeds, so a run does not start from the last one's corpus.
run_target() {
    local target=$1 max_len=$2 dictionary=$3
    local corpus=$build/corpus-$target
    rm -rf "$corpus"
    cp -r "$seeds/${target%_fuzz}" "$corpus"
    "$build/tests/fuzz/$target" -runs="$runs" -max_len="$max_len" -dict="$PWD/$dictionary" -print_final_stats=1 \
        -artifact_prefix="$out/$target-" "$corpus" >"$build/$target.log" 2>&1
    echo $? >"$build/$target.status"
}
started=$(date +%s)
run_target highscore_fuzz 256 tests/fuzz/highscore.dict &
run_target wav_fuzz 4096 tests/fuzz/wav.dict &
wait
seconds=$(($(date +%s) - started))

failed=0
for target in highscore_fuzz wav_fuzz; do
    inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -1)
    crashes=$(find "$out" -name "$target-*" | wc -l)
    status=$(cat "$build/$target.status")
    echo "$target: ${inputs:-?} inputs, $crashes crashes, exit $status ($seconds s, ASan+UBSan)"
    if [[ $status -ne 0 || $crashes -ne 0 ]]; then
        failed=1
        grep -m5 -E 'ERROR|runtime error|SUMMARY' "$build/$target.log"
    fi
done
exit "$failed"
