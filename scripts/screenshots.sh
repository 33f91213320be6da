#!/usr/bin/env bash
# Plays the native gravola on a private X server under openbox and makes the README's pictures in docs/, each
# cut to the frames of the windows it shows.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

cores=$(nproc)
jobs=$((cores < 4 ? cores : 4))
cmake -S . -B build/native >/dev/null
cmake --build build/native -j"$jobs" --target gravola gravola_assets gravola_screenshots
mkdir -p docs
build/native/tools/gravola_screenshots build/native/gravola build/native/assets docs
