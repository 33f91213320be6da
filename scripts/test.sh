#!/usr/bin/env bash
# Builds everything and runs every test: native, under sanitizers with fuzzing, the Windows build under Wine, the
# browser build in headless Chromium, and the packages, after a check of the C++'s layout; or one of these parts alone.
#
#   bash scripts/test.sh [format | native | sanitize | windows | web | packages]   (no part: all six, in this order)
#
# A part alone first builds, without testing them, the builds it stands on: the native one for the Windows build,
# the page and the packages, and the Windows one for the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: bash scripts/test.sh [format | native | sanitize | windows | web | packages]   (no part: all of them)" >&2
    exit 2
}
case $# in
0) parts=(format native sanitize windows web packages) ;;
1) case $1 in format | native | sanitize | windows | web | packages) parts=("$1") ;; *) usage ;; esac ;;
*) usage ;;
esac

source scripts/common.sh
bash scripts/install-deps.sh test

# Configures and builds one preset of CMakePresets.json, once per run.
declare -A built=()
build() {
    [[ -z ${built[$1]:-} ]] || return 0
    cmake --preset "$1"
    cmake --build --preset "$1" -j"$jobs"
    built[$1]=yes
}

for part in "${parts[@]}"; do
    case $part in
    format)
        echo "== The layout of every C++ file, as .clang-format says (clang-format -i FILE lays one out)"
        git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
        ;;
    native)
        echo "== Native build and tests"
        build native
        ctest --preset native -j"$jobs"
        ;;
    sanitize)
        echo "== AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets"
        build sanitize
        ctest --preset sanitize -j"$jobs"
        ;;
    windows)
        echo "== Windows build, tested under Wine"
        build native
        build windows
        bash tests/wine/session.sh ctest --preset windows -j"$wine_jobs"
        ;;
    web)
        echo "== Browser build, played in headless Chromium, Firefox ESR and WebKitGTK"
        build native
        build web
        # playwright-core drives Debian's /usr/bin/chromium and /usr/bin/firefox-esr and downloads no browser of its
        # own; tests/web/webkit_driver.js drives Debian's WebKitWebDriver.
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error && npm test)
        ;;
    packages)
        echo "== Packages: the .deb installed, played and purged, the Windows zip under Wine, the same bytes twice"
        build native
        build windows
        bash tests/packages/named_once_test.sh
        bash tests/packages/packages_test.sh build/native build/windows
        ;;
    esac
done
