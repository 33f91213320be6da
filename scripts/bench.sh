#!/usr/bin/env bash
# Builds in release mode and measures, on one X server, the native gravola against gravola.exe under Wine: the first
# picture, CPU idle and playing, peak memory, wake-ups; the native program and the page once more with a sound
# device (a private PulseAudio null sink); the native program beside the floor, a minimal SDL2 program of the same
# window size with the same 18.2 Hz tick, as ratios that read the same on any machine; then the cost of one paint
# on the headless backend, and of the SDL present at each scale beside a memcpy of its bytes; the native program's
# CPU playing at 1x and at 3x, each on a private Xvfb of a screen it takes that scale on; then how soon the native
# program answers after a flood of keys, of clicks and of focus changes, on a private Xvfb; then how long the message
# loop is held when the audio device rests, through the private null sink; then the page in headless Chromium (bytes
# to transfer, first picture, CPU, a tick). No test: figures.
#
#   bash scripts/bench.sh [--starts N] [--seconds S]   (defaults: 5 starts, 30 s idle and 30 s playing)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

source scripts/common.sh
bash scripts/install-deps.sh test

echo "== Building the native program and the benchmarks (release)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs"
echo "== Building gravola.exe (release)"
cmake --preset bench-windows >/dev/null
cmake --build --preset bench-windows -j"$jobs"
echo "== Building the page (as test.sh and play.sh build it)"
cmake --preset bench-web >/dev/null
cmake --build --preset bench-web -j"$jobs"

echo "== The machine"
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "$model, $cores logical cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)," \
    "$(. /etc/os-release && echo "$PRETTY_NAME"), $(wine --version)"

# A private sound server with a null sink, for the figures taken with a sound device beside those without one.
sound_dir=$(mktemp -d)
{ read -r sound_server; read -r sound_pid; } < <(bash tests/support/private_pulse.sh "$sound_dir")
trap 'kill "$sound_pid" 2>/dev/null; rm -rf "$sound_dir"' EXIT

echo "== Start-up, CPU and memory on one Xvfb, gravola.exe in a booted prefix reporting Windows 98"
GRAVOLA_SESSION_WINDOWS_VERSION=win98 bash tests/wine/session.sh \
    build/bench/bench/gravola_measure --native "$source_dir/build/bench/gravola" \
    --wine-exe "$source_dir/build/bench-windows/shell/gravola.exe" --sounds "$source_dir/build/bench/assets" \
    --floor "$source_dir/build/bench/bench/gravola_floor" --sound-server "$sound_server" "$@"

echo "== One paint of the game window and the frame it hands over, on the headless backend"
build/bench/bench/paint_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

echo "== The SDL present's copy of the game window's frame at each scale, beside a memcpy of the scaled frame's bytes"
build/bench/bench/present_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '
    $1 ~ /_median"?$/ {
        name = $1; gsub(/"/, "", name); split(name, part, "/"); scale = part[2]; sub(/_median/, "", scale)
        if (part[1] == "BM_PresentCopy") present[scale] = $3
        else if (part[1] == "BM_MemcpyOfTheScaledFrame") copy[scale] = $3
        else rows[scale] = $3
    }
    END {
        print "| scale | whole frame, us (median of 10) | ns a scaled pixel | memcpy of the scaled frame, us |" \
              " present/memcpy | 45 rows changed, us |"
        print "|---|---|---|---|---|---|"
        for (scale = 1; scale <= 4; scale++)
            printf "| %d | %.1f | %.3f | %.1f | %.2f | %.1f |\n", scale, present[scale],
                1000 * present[scale] / (194 * 425 * scale * scale), copy[scale], present[scale] / copy[scale],
                rows[scale]
    }'

echo "== The native program playing at 1x and at 3x, each on a private Xvfb (1920x1080, 3840x2160)"
# The measurer and the flood start the program from a folder of their own: its path must not be relative.
build/bench/bench/gravola_measure --native "$source_dir/build/bench/gravola" --sounds "$source_dir/build/bench/assets" \
    --scales 1,3 "$@"

echo "== A flood of XTest keys, clicks and focus changes on the native program, on a private Xvfb"
build/bench/bench/gravola_flood --native "$source_dir/build/bench/gravola" --sounds "$source_dir/build/bench/assets" \
    --keys 30000,100000 --clicks 30000,100000 --focus 10000

echo "== The message loop at the audio device's rests: a cue, then the loop's call that lets the device rest timed"
build/bench/bench/gravola_rest_bench --sound-server "$sound_server" --rests 20

echo "== The page in headless Chromium $(chromium --version 2>/dev/null | awk '{ print $2 }')"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error &&
    GRAVOLA_SITE="$source_dir/build/bench-web/site" GRAVOLA_SOUND_SERVER="$sound_server" node measure.mjs)
