// The timing of benchmarks that call library routines on the stand-in host: the host's own time
// making arrays is left out of each iteration and shown beside it as "arrays_ms".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "standin.hpp"

namespace vx::bench {

/// Runs the body once per iteration, timing it without the host's array work; then, untimed, the
/// release of what the body made. Gives the seconds timed over all iterations.
template <class Body, class Release>
double timed_without_arrays(benchmark::State& state, Body&& body, Release&& release) {
  double arrays_ms = 0, timed = 0;
  for (auto _ : state) {
    const long long before = standin::counts().array_ns;
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double arrays = static_cast<double>(standin::counts().array_ns - before) * 1e-9;
    state.SetIterationTime(took.count() - arrays);
    timed += took.count() - arrays;
    arrays_ms += arrays * 1e3;
    release();
  }
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
  return timed;
}

}  // namespace vx::bench
