#!/usr/bin/env bash
# Builds the MEX file in a Release build and runs every benchmarks/*.m in its own octave-cli, with the
# MEX file, the generated classes and the Octave test helpers on the path (whole_instrument.m: the
# calls on a whole instrument's run file beside a copy in Octave; peak_memory.m: the peak memory of
# one call; kept_bytes.m: the bytes the process keeps per call). VX_JOBS limits the parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build/bench-octave}
"$root/tools/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${VX_JOBS:-$(nproc)}" --target libvemoexc vx_matlab_classes vx_synthetic_raw
for b in "$root"/benchmarks/*.m; do
  name=$(basename "$b" .m)
  work=$(mktemp -d)
  (cd "$work" && "$root/tools/octave_cli.sh" --eval \
    "addpath('$build/mex', '$build/matlab', '$root/tests/octave', '$root/benchmarks'); $name")
  rm -rf "$work"
done
