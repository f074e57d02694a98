// The timing of benchmarks that call library routines on the stand-in host: the host's own time
// making arrays is left out of each iteration and shown beside it as "arrays_ms".
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/memory.hpp"
#include "core/status.hpp"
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

/// The timed parts of iterations: wall time less the host's array work, and the data of the arrays
/// made.
class Tally {
 public:
  template <class Body>
  void time(Body&& body) {
    const standin::Counts before = standin::counts();
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const standin::Counts after = standin::counts();
    const double arrays = static_cast<double>(after.array_ns - before.array_ns) * 1e-9;
    last = took.count() - arrays;
    arrays_ms_ += arrays * 1e3;
    made_mb_ += static_cast<double>(after.data_bytes - before.data_bytes) / 1e6;
  }
  /// "arrays_ms" and "made_MB" per iteration, beside "run_MB", the data the operation works on.
  void report(benchmark::State& state, double run_mb) const {
    state.counters["arrays_ms"] = benchmark::Counter(arrays_ms_, benchmark::Counter::kAvgIterations);
    state.counters["made_MB"] = benchmark::Counter(made_mb_, benchmark::Counter::kAvgIterations);
    state.counters["run_MB"] = run_mb;
  }
  double last = 0;  // the seconds of the last iteration

 private:
  double arrays_ms_ = 0, made_mb_ = 0;
};

/// The first error line of what was printed.
inline std::string first_error(const std::string& printed) {
  for (const char* kind : {"+VEMOEXC-E, ", "+VEMOEXC-F, "}) {
    if (const auto at = printed.find(kind); at != std::string::npos)
      return printed.substr(at, printed.find('\n', at) - at);
  }
  return printed.substr(0, printed.find('\n'));
}

/// One iteration inside a call of the host: `prepare` untimed, `body` timed; what the call made is
/// destroyed at its end, and the registry emptied, as at a call's end. False, the benchmark skipped,
/// when the body failed.
template <class Prepare, class Body>
bool in_call(benchmark::State& state, Tally& tally, Prepare&& prepare, Body&& body) {
  bool failed = false;
  standin::call(0, {}, [&](int, mxArray*[], int, const mxArray*[]) {
    KRTstatus status;
    prepare(status);
    tally.time([&] { body(status); });
    failed = vx::failed(status);
    KRTstatus scratch;
    KRFmemory_cleanup_all(scratch);
  });
  state.SetIterationTime(tally.last);
  const std::string printed = standin::take_output();
  if (failed) state.SkipWithError(("the routine failed: " + first_error(printed)).c_str());
  return !failed;
}

}  // namespace vx::bench
