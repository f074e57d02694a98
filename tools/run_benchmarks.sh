#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs them; arguments go to Google Benchmark
# (for example --benchmark_filter=rebin --benchmark_min_time=0.1). Afterwards every benchmark that
# counts bytes is given as a share of the memory bandwidth the triad measured in the same run, and
# each kernel target whose figures the run holds as met or missed. The calls as a user makes them,
# from Octave, are measured by tools/run_octave_benchmarks.sh. The build is g++'s unless CXX names
# another compiler, which builds in a folder of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${CXX:-g++}
if [ "$cxx" = g++ ]; then
  build=${VX_BUILD_DIR:-$root/build/bench}
else
  build=${VX_BUILD_DIR:-$root/build/bench-$(basename "$cxx")}
fi
"$root/tools/install_deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" -DVX_BUILD_MEX=OFF \
      -DVX_BUILD_TESTS=OFF >/dev/null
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
else:
    print(f"\nShare of the triad's {triad / 2**30:.2f} GiB/s:")
    for name, r in rate.items():
        print(f"  {name:<45} {r / 2**30:7.2f} GiB/s {100 * r / triad:5.1f} %")

# The kernels' targets, each a ratio of two figures of this run: (what, benchmark, measure, at most)
# as a multiple of the measure's time, or (what, benchmark, None, at least) as a share of the triad.
time = {r.get("run_name", r["name"]): r["real_time"] for r in runs}

# The kernels with an AVX-512 build run as "<name>/plain" and "<name>/avx512": the gain of the second
# build where the processor ran both (a lacking path is skipped with a time of 0). A second build
# that gains nothing has no reason to stay.
gains = [(k.replace("/plain", "", 1), t / time[k.replace("/plain", "/avx512", 1)]) for k, t in time.items()
         if "/plain" in k and time.get(k.replace("/plain", "/avx512", 1))]
if gains:
    print("\nGain of the AVX-512 builds (time of the plain build / time of the AVX-512 build):")
    for name, g in gains:
        print(f"  {name:<58} {g:5.2f} x")
elif any(k.endswith("/avx512") or "/avx512/" in k for k in time):
    print("\nNo AVX-512 on this processor: the gain of the AVX-512 builds is not measured.")
targets = [
    ("units with rebinning / the unit conversion of the same x", "BM_reduction_kernels/unitsrebin",
     "BM_reduction_kernels/units", 3.0),
    ("population / one sequential read of its raw file", "BM_population/plain/spectra:20000/channels:2000",
     "BM_population_sequential_read/spectra:20000/channels:2000", 2.0),
    ("2-D rebin along x, counts: share of the triad", "BM_dataset_rebin_x/distribution:0", None, 0.30),
    ("2-D rebin along x, distributions: share of the triad", "BM_dataset_rebin_x/distribution:1", None, 0.30),
]
def find(table, name):
    return next((v for k, v in table.items() if k == name or k.startswith(name + "/")), None)
shown = False
for what, name, measure, bound in targets:
    if measure is None:
        r = find(rate, name)
        if r is None or triad is None:
            continue
        ratio, met = r / triad, r / triad >= bound
        text = f"{100 * ratio:5.1f} % (at least {100 * bound:.0f} %)"
    else:
        a, b = find(time, name), find(time, measure)
        if a is None or b is None:
            continue
        ratio, met = a / b, a / b <= bound
        text = f"{ratio:5.2f} x (at most {bound:.1f} x)"
    if not shown:
        print("\nTargets:")
        shown = True
    print(f"  {what:<58} {text} {'met' if met else 'MISSED'}")
EOF
