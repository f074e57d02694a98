#!/usr/bin/env bash
# Every test: install what is missing, build the library with g++ (stand-in host and Octave host), run
# the C++ tests and the Octave suite through CTest; then build the C++ tests and the fuzz driver once
# more with clang++, under the address and undefined-behaviour sanitizers, and run them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build/test}
"$root/tools/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
sanitized=${VX_SANITIZE_BUILD_DIR:-$build-sanitize-clang}
cmake -S "$root" -B "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVX_SANITIZE=ON \
      -DVX_BUILD_MEX=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitized" -j"$(nproc)"
ctest --test-dir "$sanitized" --output-on-failure -j"$(nproc)" --timeout 600
