// The sum of two whole-instrument run files (detector data one dataset of 20000 workspaces by 2000
// time channels, four monitors, each data object with its one-to-one workspaces and bridge) beside
// the kernel it stands on: the rank-2 plus of the detector and the monitor signals, its two result
// arrays per part made each iteration in MATLAB-backed storage as the dataset layer makes them. The
// target: the run-file routine within 1.2 x the kernel. Both run inside a call of the host, whose
// end destroys what the iteration made; the host's own time making arrays is left out and shown as
// "arrays_ms", and "made_MB" beside "run_MB" shows a copy of the detector data beyond the result.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "benchmarks/host_timing.hpp"
#include "benchmarks/instrument.hpp"
#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/workspace.hpp"
#include "runfile/runfile.hpp"
#include "runfile/runfile_arith.hpp"
#include "standin.hpp"

namespace {

using vx::Index;
using vx::KRTstatus;
using vx::bench::kChannels;
using vx::bench::kSpectra;
using vx::bench::in_call;
using vx::bench::Tally;

constexpr Index kMonitors = 4;

std::int32_t i32(Index n) { return static_cast<std::int32_t>(n); }

/// A valid dataset viewing the given storage, which the routines only read.
vx::KRTdataset_2d view(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& s,
                       const std::vector<double>& e, Index ny) {
  vx::KRTdataset_2d d;
  d.x.associate(const_cast<double*>(x.data()), {static_cast<Index>(x.size())});
  d.y.associate(const_cast<double*>(y.data()), {static_cast<Index>(y.size())});
  d.signal.associate(const_cast<double*>(s.data()), {kChannels, ny});
  d.error.associate(const_cast<double*>(e.data()), {kChannels, ny});
  d.title.allocate({1});
  d.x_distribution = true;
  d.base.valid = true;
  return d;
}

/// A data object of one dataset whose workspaces 1 to n each hold one spectrum, first + 1 onwards.
vx::KRTdata data_of(const vx::KRTdataset_2d& d, Index n, std::int32_t first, KRTstatus& status) {
  std::vector<std::int32_t> work(static_cast<std::size_t>(n)), ones(work.size(), 1), spectra(work.size());
  std::iota(work.begin(), work.end(), 1);
  std::iota(spectra.begin(), spectra.end(), first + 1);
  vx::KRTmap map;
  vx::KRFcreate_fields(map,
                       vx::Given<vx::KRTmap>()
                           .with(&vx::KRTmap::work_no, work)
                           .with(&vx::KRTmap::total_spec, ones)
                           .with(&vx::KRTmap::spec_ind, work)
                           .with(&vx::KRTmap::spec_no, spectra),
                       status);
  vx::KRTmask none;
  vx::KRFcreate_fields(none, vx::Given<vx::KRTmask>(), status);
  vx::KRTdata data;
  vx::KRFpopulate_bridge(data.bridge, map, none, status);
  vx::KRTeffdet_index index;
  vx::KRFcreate_fields(index,
                       vx::Given<vx::KRTeffdet_index>()
                           .with(&vx::KRTeffdet_index::good_index, work)
                           .with(&vx::KRTeffdet_index::total_index, work),
                       status);
  vx::KRFcreate_fields(
      data.workspace,
      vx::Given<vx::KRTworkspace>().with(&vx::KRTworkspace::work_no, work).with(&vx::KRTworkspace::effdet_index, index),
      status);
  data.datasets.allocate({1});
  data.datasets.flat()[0] = d;
  vx::KRFmark_valid(data);
  return data;
}

/// Two run files of the same axes, each part's signal and errors storage of its own: the
/// instrument's counts and the time-of-flight spectra, both shared with the other benchmarks.
struct Runs {
  const std::vector<double>& x = vx::bench::instrument().x;
  std::vector<double> my{1, 2, 3, 4, 5};
  std::vector<double> ms1, me1, ms2, me2;
  vx::KRTrunfile first, second;
  bool ok = false;

  Runs() {
    for (Index k = 0; k < kChannels * kMonitors; ++k) {
      ms1.push_back(100.0 + static_cast<double>(k % 97));
      me1.push_back(10.0);
      ms2.push_back(50.0 + static_cast<double>(k % 89));
      me2.push_back(7.0);
    }
    KRTstatus status;
    const vx::bench::Instrument& counts = vx::bench::instrument();
    const vx::bench::TofInstrument& tof = vx::bench::tof_instrument();
    make(first, counts.s, counts.e, ms1, me1, 1, status);
    make(second, tof.s, tof.e, ms2, me2, 2, status);
    ok = !vx::failed(status);
    KRTstatus scratch;
    vx::KRFmemory_cleanup_all(scratch);
    standin::take_output();
  }

  void make(vx::KRTrunfile& r, const std::vector<double>& s, const std::vector<double>& e,
            const std::vector<double>& ms, const std::vector<double>& me, std::int32_t number, KRTstatus& status) {
    r.run_number = number;
    r.det_data = data_of(view(x, vx::bench::instrument().y, s, e, kSpectra), kSpectra, i32(kMonitors), status);
    r.mon_data = data_of(view(x, my, ms, me, kMonitors), kMonitors, 0, status);
    vx::KRFmark_valid(r);
  }
};

Runs& runs() {
  static Runs r;
  return r;
}

/// Two operands read and the result written, signal and errors each: 6 arrays of the detector data.
void report(benchmark::State& state, const Tally& tally) {
  state.SetBytesProcessed(state.iterations() * 6 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
  tally.report(state, 2.0 * static_cast<double>(kChannels * kSpectra) * sizeof(double) / 1e6);
}

constexpr auto kNothing = [](KRTstatus&) {};

/// The bare kernel on both parts of the two run files.
void BM_runfile_arith_plus_kernel(benchmark::State& state) {
  Runs& r = runs();
  if (!r.ok) return state.SkipWithError("no run files");
  Tally tally;
  for (auto _ : state) {
    const bool ok = in_call(state, tally, kNothing, [&](KRTstatus& status) {
      for (const auto part : {&vx::KRTrunfile::det_data, &vx::KRTrunfile::mon_data}) {
        const vx::KRTdataset_2d& a = (r.first.*part).datasets.flat()[0];
        const vx::KRTdataset_2d& b = (r.second.*part).datasets.flat()[0];
        const std::array<std::int32_t, 2> extents{i32(a.nx()), i32(a.ny())};
        vx::PtrArray<double, 2> s, e;
        vx::KRFallocDims_d2(s, extents, status);
        vx::KRFallocDims_d2(e, extents, status);
        vx::KRFarray_plus_d2(s.grid(), e.grid(), a.signal.grid(), a.error.grid(), b.signal.grid(), b.error.grid(),
                             status);
        benchmark::DoNotOptimize(e.flat().data());
      }
    });
    if (!ok) break;
  }
  report(state, tally);
}
BENCHMARK(BM_runfile_arith_plus_kernel)->UseManualTime()->Unit(benchmark::kMillisecond);

/// KRFplus_runfile: both parts paired, the header copied; the result released untimed.
void BM_runfile_arith_plus_runfile(benchmark::State& state) {
  Runs& r = runs();
  if (!r.ok) return state.SkipWithError("no run files");
  Tally tally;
  for (auto _ : state) {
    vx::KRTrunfile result;
    const bool ok = in_call(state, tally, kNothing, [&](KRTstatus& status) {
      vx::KRFplus_runfile(result, r.first, r.second, status);
      if (!vx::KRFvalid(result)) vx::add_error(status, "the sum is not valid");
    });
    KRTstatus scratch;
    vx::KRFdestroy(result, scratch);
    if (!ok) break;
  }
  report(state, tally);
}
BENCHMARK(BM_runfile_arith_plus_runfile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
