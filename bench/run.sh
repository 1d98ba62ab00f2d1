#!/usr/bin/env bash
# Builds the benchmarks in a folder of their own (default build-bench) and prints their
# one table. Run from anywhere: bench/run.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALIVORNEXA_BENCH=ON \
  -DTALIVORNEXA_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target talivornexa_bench >/dev/null
"$build/bench/talivornexa_bench"
