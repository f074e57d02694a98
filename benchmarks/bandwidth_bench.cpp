// The machine's memory bandwidth on one thread, the scale against which the streaming kernels are
// read: a triad over arrays of the size of a whole instrument's signal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "benchmarks/instrument.hpp"

namespace {

constexpr std::int64_t kElements = vx::bench::kChannels * vx::bench::kSpectra;

void BM_bandwidth_triad(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(kElements);
  // Written once before timing, so that every page is mapped.
  std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
  const double s = 3.0;
  for (auto _ : state) {
    double* pa = a.data();
    const double* pb = b.data();
    const double* pc = c.data();
    for (std::size_t i = 0; i < n; ++i) pa[i] = pb[i] + s * pc[i];
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  // Three arrays of doubles, two read and one written; the write-allocate read is not counted, as
  // the kernels' benchmarks count only the arrays they name.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 3 * kElements *
                          static_cast<std::int64_t>(sizeof(double)));
}
BENCHMARK(BM_bandwidth_triad)->Unit(benchmark::kMillisecond);

}  // namespace
