// The bridge of a data object from a map and a mask: 12 500 to 100 000 spectrum positions in
// workspaces of four and a mask of a fifth as many spectra (20 000 at the largest), once with the
// spectra ascending as map files list them and once shuffled, the hardest order for the sort; then
// the spectrum-to-workspace build alone on shuffled spectra, for its growth with size. The host's
// time making arrays is left out and shown as "arrays_ms".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "benchmarks/raw_instrument.hpp"
#include "core/status.hpp"
#include "mapping/bridge.hpp"
#include "mapping/sw_bridge.hpp"

namespace {

using vx::bench::timed_without_arrays;

constexpr std::int32_t kPerWorkspace = 4;

/// A map of n positions over spectra 1 to n, ascending or shuffled, four to a workspace, and a mask
/// of n / 5 spectrum numbers drawn from them. The arrays stay here, outside the memory registry, so
/// that emptying the registry after each iteration leaves them alone.
struct Setup {
  std::vector<std::int32_t> work_no, total_spec, spec_ind, spec_no, work_of_position, masked;
  vx::KRTmap map;
  vx::KRTmask mask;
  vx::KRTstatus status;

  Setup(std::int64_t n, bool shuffled) {
    std::mt19937 gen(12345);
    spec_no.resize(static_cast<std::size_t>(n));
    std::iota(spec_no.begin(), spec_no.end(), 1);
    if (shuffled) std::shuffle(spec_no.begin(), spec_no.end(), gen);
    for (std::int32_t first = 1; first <= n; first += kPerWorkspace) {
      const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(kPerWorkspace, n - first + 1));
      work_no.push_back(static_cast<std::int32_t>(work_no.size() + 1));
      total_spec.push_back(count);
      spec_ind.push_back(first);
      work_of_position.insert(work_of_position.end(), static_cast<std::size_t>(count), work_no.back());
    }
    std::uniform_int_distribution<std::int32_t> spectrum(1, static_cast<std::int32_t>(n));
    masked.resize(static_cast<std::size_t>(n / 5));
    for (auto& m : masked) m = spectrum(gen);
    associate(map.work_no, work_no);
    associate(map.total_spec, total_spec);
    associate(map.spec_ind, spec_ind);
    associate(map.spec_no, spec_no);
    associate(mask.mask_array, masked);
    map.base.valid = true;
    mask.base.valid = true;
  }
  static void associate(vx::PtrArray<std::int32_t, 1>& field, std::vector<std::int32_t>& values) {
    field.associate(values.data(), {static_cast<vx::Index>(values.size())});
  }
};

void position_sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {12500, 25000, 50000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN)->UseManualTime();
}

// Both parts from the map and the mask.
void populate(benchmark::State& state, bool shuffled) {
  Setup s(state.range(0), shuffled);
  timed_without_arrays(state, s.status, [&] {
    vx::KRTbridge b;
    vx::KRFpopulate_bridge(b, s.map, s.mask, s.status);
    benchmark::DoNotOptimize(b.sw_bridge.work_no.data());
  });
}
void BM_bridge_populate(benchmark::State& state) { populate(state, false); }
void BM_bridge_populate_shuffled(benchmark::State& state) { populate(state, true); }

// The spectrum-to-workspace part alone: one stable ranking and linear passes.
void BM_sw_bridge_build(benchmark::State& state) {
  Setup s(state.range(0), true);
  timed_without_arrays(state, s.status, [&] {
    vx::KRTsw_bridge b;
    vx::KRFbuild_sw_bridge(b, s.work_of_position, s.spec_no, s.status);
    benchmark::DoNotOptimize(b.work_no.data());
  });
}

BENCHMARK(BM_bridge_populate)->Apply(position_sizes);
BENCHMARK(BM_bridge_populate_shuffled)->Apply(position_sizes);
BENCHMARK(BM_sw_bridge_build)->Apply(position_sizes)->Arg(200000)->Arg(400000);

}  // namespace
