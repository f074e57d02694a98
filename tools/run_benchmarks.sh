#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs them; arguments go to Google Benchmark
# (for example --benchmark_filter=rebin --benchmark_min_time=0.1). Afterwards every benchmark that
# counts bytes is given as a share of the memory bandwidth the triad measured in the same run. The
# memory the MEX file keeps per call is measured in Octave: tools/run_octave_benchmarks.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build/bench}
"$root/tools/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_MEX=OFF -DVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vx_benchmarks
results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$build/vx_benchmarks" --benchmark_out="$results" --benchmark_out_format=json "$@"
python3 - "$results" <<'EOF'
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
# With repetitions, the medians; otherwise the single runs.
medians = [r for r in runs if r.get("aggregate_name") == "median"]
runs = medians or [r for r in runs if r.get("run_type", "iteration") == "iteration"]
rate = {r.get("run_name", r["name"]): r["bytes_per_second"] for r in runs if "bytes_per_second" in r}
triad = rate.pop("BM_bandwidth_triad", None)
if triad is None:
    print("\nNo BM_bandwidth_triad in this run: no shares of the bandwidth.")
    sys.exit()
print(f"\nShare of the triad's {triad / 2**30:.2f} GiB/s:")
for name, r in rate.items():
    print(f"  {name:<45} {r / 2**30:7.2f} GiB/s {100 * r / triad:5.1f} %")
EOF
