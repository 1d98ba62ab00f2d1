#!/usr/bin/env bash
# Builds the benchmarks in a folder of their own (default build-bench) and prints their
# one table. Run from anywhere: bench/run.sh [BUILD_DIR]
# With MinGW-w64 and Wine installed (scripts/deps.sh windows) the table has a row for
# the Windows program under Wine too, cross-built in build-windows.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALIVORNEXA_BENCH=ON \
  -DTALIVORNEXA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target talivornexa_bench >/dev/null
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs" --target talivornexa >/dev/null
  prefix=$PWD/$build/wine-prefix
  tests/support/wine_prefix.sh create "$prefix" >/dev/null 2>&1
  trap 'tests/support/wine_prefix.sh stop "$prefix"' EXIT
  export TALIVORNEXA_WINDOWS_EXE=$PWD/build-windows/talivornexa.exe WINEPREFIX=$prefix \
    WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
fi
# With Emscripten, Firefox ESR, Chromium and puppeteer (scripts/deps.sh web, npm ci in
# tests/web), the table has rows for the web page too, built in build-web.
if command -v emcc >/dev/null && command -v firefox-esr >/dev/null &&
  command -v chromium >/dev/null && [[ -d tests/web/node_modules/puppeteer-core ]]; then
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --preset web >/dev/null
  NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build --preset web -j "$jobs" >/dev/null
  export TALIVORNEXA_WEB_PAGE=$PWD/build-web/site/index.html
fi
"$build/bench/talivornexa_bench"
