// The detector of an instrument from a raw file: 100 000 detectors (and three smaller instruments of
// the same proportions, for the growth with size), every one of them listed in the order the spectra
// table gives them. The item reads of the population (NDET and six tables) are measured beside the
// whole population, so that the difference is the detector's own work; then the spectra table and
// the detector together, as an instrument fills both, beside all the item reads the two make. The
// host's time making arrays is left out and shown as "arrays_ms". The files are written once, into a
// folder removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "core/memory.hpp"
#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "rawdata/raw_file.hpp"
#include "benchmarks/raw_instrument.hpp"
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

using vx::bench::spectra_of;
using vx::bench::spectra_reads;
using vx::bench::timed_without_arrays;

/// Eleven user tables, so that UT11 (the dead times) is a table of the file.
vx::bench::RawInstrumentFiles& files() {
  static vx::bench::RawInstrumentFiles f("detector", 11);
  return f;
}

/// The raw file of the benchmark's size, opened; the list of all its spectra in ascending order and
/// the detector indices behind them, as the spectra table gives them (grouped by spectrum).
struct Setup {
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  std::vector<std::int32_t> spectra;
  vx::PlainArray<std::int32_t, 1> detectors;

  explicit Setup(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    vx::KRFcreate_raw_file(files().file(n), raw, status);
    if (vx::failed(status)) state.SkipWithError("cannot open the file");
    spectra.resize(static_cast<std::size_t>(spectra_of(n)));
    std::iota(spectra.begin(), spectra.end(), 1);
    vx::KRTspectra s;
    vx::KRFpopulate_spectra(s, raw, spectra, detectors, status);
    vx::KRFmemory_cleanup_all(status);
    if (vx::failed(status)) state.SkipWithError("the spectra failed");
  }
  ~Setup() { vx::KRFclose_raw_file(raw, status); }
};

/// The item reads of the detector's population: NDET, then six tables of NDET values.
void detector_reads(vx::KRTraw_file& raw, vx::KRTstatus& status) {
  std::int32_t ndet = 0;
  vx::KRFget_par_i0(raw, "NDET", ndet, status);
  std::vector<std::int32_t> udet(static_cast<std::size_t>(ndet));
  std::vector<double> table(static_cast<std::size_t>(ndet));
  vx::KRFget_par_i1(raw, "UDET", vx::Vec<std::int32_t>(udet), status);
  for (const char* item : {"LEN2", "TTHE", "DELT", "UT01", "UT11"})
    vx::KRFget_par_d1(raw, item, vx::Vec<double>(table), status);
  benchmark::DoNotOptimize(udet.data());
  benchmark::DoNotOptimize(table.data());
}

void BM_detector_item_reads(benchmark::State& state) {
  Setup s(state);
  timed_without_arrays(state, s.status, [&] { detector_reads(s.raw, s.status); });
}

// The detector of every detector behind the spectra, in the spectra table's order.
void BM_detector_populate(benchmark::State& state) {
  Setup s(state);
  timed_without_arrays(state, s.status, [&] {
    vx::KRTdetector d;
    vx::KRFpopulate_detector(d, s.raw, s.detectors.flat(), s.status);
    benchmark::DoNotOptimize(d.L2.data());
  });
}

void BM_spectra_and_detector_item_reads(benchmark::State& state) {
  Setup s(state);
  timed_without_arrays(state, s.status, [&] {
    spectra_reads(s.raw, s.status);
    detector_reads(s.raw, s.status);
  });
}

// The spectra table and then the detector from the detector indices it gives, as an instrument
// fills both.
void BM_spectra_and_detector(benchmark::State& state) {
  Setup s(state);
  timed_without_arrays(state, s.status, [&] {
    benchmark::DoNotOptimize(vx::bench::spectra_and_detector(s.raw, s.spectra, s.status));
  });
}

// Flight paths, angles and delay times of one row per spectrum, as unit conversion asks for them.
void BM_detector_subset(benchmark::State& state) {
  Setup s(state);
  vx::KRTdetector d;
  vx::KRFpopulate_detector(d, s.raw, s.detectors.flat(), s.status);
  std::vector<std::int32_t> rows(s.spectra.size());
  for (std::size_t k = 0; k < rows.size(); ++k)
    rows[k] = static_cast<std::int32_t>((k * 7) % s.detectors.flat().size()) + 1;
  vx::PlainArray<double, 1> delay, theta, l2;
  for (auto _ : state) {
    vx::KRFget_subset_detector(d, s.status, rows,
                               vx::WantedAlloc<vx::KRTdetector>()
                                   .with(&vx::KRTdetector::delay_time, &delay)
                                   .with(&vx::KRTdetector::theta, &theta)
                                   .with(&vx::KRTdetector::L2, &l2));
    benchmark::DoNotOptimize(l2.data());
  }
  if (vx::failed(s.status)) state.SkipWithError("the subset failed");
  state.SetComplexityN(state.range(0));
  vx::KRFmemory_cleanup_all(s.status);
}

BENCHMARK(BM_detector_item_reads)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_detector_populate)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_spectra_and_detector_item_reads)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_spectra_and_detector)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_detector_subset)->Apply(vx::bench::instrument_sizes);

}  // namespace
