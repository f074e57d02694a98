#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs them; arguments go to Google Benchmark
# (for example --benchmark_filter=rebin --benchmark_min_time=0.1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build/bench}
"$root/tools/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_MEX=OFF -DVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vx_benchmarks
"$build/vx_benchmarks" "$@"
