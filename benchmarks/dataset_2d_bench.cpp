// The two-dimensional dataset routines of the run-file pipeline on a whole instrument, each beside
// the kernel it stands on: rebinning along x and y, the units conversion of every spectrum, the
// one-bin integration and the joining of single-spectrum datasets. A routine allocates its result
// in MATLAB-backed storage, whose cost is the host's: the time the host spends making arrays is left
// out of each iteration's time and shown as the counter "arrays_ms", and the result is released
// untimed, so that the routine's own time can be set against its kernel's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "benchmarks/instrument.hpp"
#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "standin.hpp"

namespace {

using vx::Index;
using vx::KRTdataset_2d;
using vx::KRTstatus;
using vx::bench::instrument;
using vx::bench::kChannels;
using vx::bench::kSpectra;

std::int32_t i32(Index n) { return static_cast<std::int32_t>(n); }

/// Runs the body once per iteration, timing it without the host's array work; then, untimed, the
/// release of what the body made.
template <class Body, class Release>
void timed(benchmark::State& state, Body&& body, Release&& release) {
  double arrays_ms = 0;
  for (auto _ : state) {
    const long long before = standin::counts().array_ns;
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double arrays = static_cast<double>(standin::counts().array_ns - before) * 1e-9;
    state.SetIterationTime(took.count() - arrays);
    arrays_ms += arrays * 1e3;
    release();
  }
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
}

/// The same for a routine of one dataset result.
template <class Routine>
void timed_result(benchmark::State& state, Routine&& routine) {
  KRTdataset_2d r;
  KRTstatus status;
  timed(
      state,
      [&] {
        routine(r, status);
        if (vx::failed(status)) state.SkipWithError("the routine failed");
      },
      [&] { vx::KRFdestroy(r, status); });
}

/// A dataset viewing the given storage (read only by the routines), valid, with a title.
KRTdataset_2d view(std::vector<double>& x, std::vector<double>& y, const std::vector<double>& s,
                   const std::vector<double>& e, Index nx, Index ny, bool x_distribution = false) {
  KRTdataset_2d d;
  d.x.associate(x.data(), {static_cast<Index>(x.size())});
  d.y.associate(y.data(), {static_cast<Index>(y.size())});
  d.signal.associate(const_cast<double*>(s.data()), {nx, ny});
  d.error.associate(const_cast<double*>(e.data()), {nx, ny});
  d.title.allocate({1});
  d.x_distribution = x_distribution;
  d.base.valid = true;
  return d;
}

/// The instrument as a dataset: histogram data along both axes.
KRTdataset_2d instrument_dataset(bool distribution) {
  static std::vector<double> x = instrument().x, y = instrument().y;
  return view(x, y, instrument().s, instrument().e, kChannels, kSpectra, distribution);
}

/// A reference whose boundaries along one axis are the given ones.
KRTdataset_2d reference(std::vector<double>& boundaries, bool along_x) {
  KRTdataset_2d r;
  (along_x ? r.x : r.y).associate(boundaries.data(), {static_cast<Index>(boundaries.size())});
  return r;
}

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * 2 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
}

void BM_dataset_rebin_x(benchmark::State& state) {
  const KRTdataset_2d d = instrument_dataset(state.range(0) != 0);
  std::vector<double> xout = vx::bench::rebin_x_boundaries();
  const KRTdataset_2d ref = reference(xout, true);
  timed_result(state, [&](KRTdataset_2d& r, KRTstatus& s) { vx::KRFrebin_x_dataset_2d(r, s, d, std::nullopt, &ref); });
  set_bytes(state);
}
BENCHMARK(BM_dataset_rebin_x)->Arg(0)->Arg(1)->ArgName("distribution")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_dataset_rebin_y(benchmark::State& state) {
  const KRTdataset_2d d = instrument_dataset(state.range(0) != 0);
  std::vector<double> yout = vx::bench::rebin_y_boundaries();
  const KRTdataset_2d ref = reference(yout, false);
  timed_result(state, [&](KRTdataset_2d& r, KRTstatus& s) { vx::KRFrebin_y_dataset_2d(r, s, d, std::nullopt, &ref); });
  set_bytes(state);
}
BENCHMARK(BM_dataset_rebin_y)->Arg(0)->Arg(1)->ArgName("distribution")->UseManualTime()->Unit(benchmark::kMillisecond);

/// Time of flight to energy transfer for every spectrum, in the geometry of the units kernel's
/// benchmark.
struct TofData {
  std::vector<double> t = vx::bench::tof_instrument().t, y, l2, delay;
  TofData() : y(kSpectra), l2(kSpectra, 4.0), delay(kSpectra, 0.0) {
    for (Index j = 0; j < kSpectra; ++j) y[static_cast<std::size_t>(j)] = static_cast<double>(j + 1);
  }
};

void BM_dataset_units_tof_to_energy_transfer(benchmark::State& state) {
  static TofData data;
  const vx::bench::TofInstrument& tof = vx::bench::tof_instrument();
  KRTdataset_2d d = view(data.t, data.y, tof.s, tof.e, kChannels, kSpectra, true);
  KRTstatus status;
  vx::KRFcreate_code_axis(d.x_axis, "$t", status);
  vx::KRTaxis target;
  vx::KRFcreate_code_axis(target, "$w", status);
  vx::PlainArray<KRTdataset_2d, 1> results;
  timed(
      state,
      [&] {
        vx::KRFunits_dataset_2d(d, results, status, 1, 60, 12, vx::Vec<const double>(data.l2),
                                vx::Vec<const double>(tof.twotheta), vx::Vec<const double>(data.delay), target);
        if (vx::failed(status)) state.SkipWithError("conversion failed");
      },
      [&] { vx::KRFdealloc(results, status); });
  state.SetItemsProcessed(state.iterations() * kChannels * kSpectra);
}
BENCHMARK(BM_dataset_units_tof_to_energy_transfer)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Every spectrum integrated into one bin, as run-file population with integration does.
void BM_dataset_integrate_one_bin(benchmark::State& state) {
  const KRTdataset_2d d = instrument_dataset(false);
  timed_result(state, [&](KRTdataset_2d& r, KRTstatus& s) { vx::KRFintegrate_x_d2d_dataset_2d(r, d, 1200.5, 9000.25, s); });
  set_bytes(state);
}
BENCHMARK(BM_dataset_integrate_one_bin)->UseManualTime()->Unit(benchmark::kMillisecond);

/// 20000 single-spectrum datasets of one x array joined into one.
void BM_dataset_contract_single_rows(benchmark::State& state) {
  static std::vector<double> x = instrument().x;
  static std::vector<std::vector<double>> ys(static_cast<std::size_t>(kSpectra));
  std::vector<KRTdataset_2d> pieces;
  pieces.reserve(static_cast<std::size_t>(kSpectra));
  const std::vector<double>& s = instrument().s;
  const std::vector<double>& e = instrument().e;
  for (Index j = 0; j < kSpectra; ++j) {
    std::vector<double>& y = ys[static_cast<std::size_t>(j)];
    y.assign(1, static_cast<double>(j + 1));
    KRTdataset_2d p;
    p.x.associate(x.data(), {kChannels + 1});
    p.y.associate(y.data(), {1});
    p.signal.associate(const_cast<double*>(s.data() + j * kChannels), {kChannels, 1});
    p.error.associate(const_cast<double*>(e.data() + j * kChannels), {kChannels, 1});
    p.title.allocate({1});
    p.base.valid = true;
    pieces.push_back(p);
  }
  timed_result(state, [&](KRTdataset_2d& r, KRTstatus& s) { vx::KRFcontract_arrayd2d_dataset_2d(pieces, r, s); });
  set_bytes(state);
}
BENCHMARK(BM_dataset_contract_single_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
