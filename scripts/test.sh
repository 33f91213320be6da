#!/usr/bin/env bash
# Builds everything and runs every test: native, under sanitizers with fuzzing, the Windows build under Wine, and
# the browser build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

cores=$(nproc)
jobs=$((cores < 8 ? cores : 8))      # parallel, but leave room on a big machine
wine_jobs=$((cores < 4 ? cores : 4))  # each Wine test runs its own X server and a copied prefix

echo "== Native build and tests"
cmake -S . -B build/native -DGRAVOLA_WERROR=ON
cmake --build build/native -j"$jobs"
ctest --test-dir build/native -j"$jobs" --output-on-failure

echo "== AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz target"
CC=clang CXX=clang++ cmake -S . -B build/sanitize -DGRAVOLA_WERROR=ON -DGRAVOLA_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ctest --test-dir build/sanitize -j"$jobs" --output-on-failure

echo "== Windows build, tested under Wine"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DGRAVOLA_HOST_BUILD="$PWD/build/native" -DGRAVOLA_WERROR=ON
cmake --build build/windows -j"$jobs"
bash tests/wine/session.sh ctest --test-dir build/windows -j"$wine_jobs" --output-on-failure

echo "== Browser build, played in headless Chromium"
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=MinSizeRel -DGRAVOLA_WERROR=ON -DGRAVOLA_HOST_BUILD="$PWD/build/native"
cmake --build build/web -j"$jobs"
# playwright-core drives Debian's /usr/bin/chromium and downloads no browser of its own.
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error && npm test)

echo "== Packages: the .deb installed, played and purged, the Windows zip under Wine, the same bytes twice"
bash tests/packages/packages_test.sh build/native build/windows
