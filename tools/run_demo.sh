#!/usr/bin/env bash
# The main job: install what is missing, build the MEX file, and reduce generated runs from GNU Octave
# into an spe file in the build folder's demo folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build/release}
"$root/tools/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target libvemoexc vx_matlab_classes vx_synthetic_raw
cd "$root"
VX_MEX_DIR="$build/mex" VX_CLASS_DIR="$build/matlab" VX_SYNTHETIC_RAW="$build/vx_synthetic_raw" VX_DEMO_DIR="$build/demo" octave-cli --no-gui --norc -q "$root/matlab/demo/vemoexc_demo.m"
