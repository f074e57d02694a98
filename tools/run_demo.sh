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
# The demo finds the MEX file, the classes and vx_synthetic_raw in the build folder by itself.
VX_BUILD_DIR="$build" "$root/tools/octave_cli.sh" "$root/matlab/demo/vemoexc_demo.m"
