#!/usr/bin/env bash
# Plays the native gravola on a private X server under openbox and makes the README's pictures in docs/, each
# cut to the frames of the windows it shows.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/common.sh
bash scripts/install-deps.sh test

cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs" --target gravola gravola_assets gravola_screenshots
mkdir -p docs
build/native/tools/gravola_screenshots build/native/gravola build/native/assets docs
