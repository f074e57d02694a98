// The spectra table of an instrument from a raw file: 100 000 detectors feeding 70 000 spectra (and
// three smaller instruments of the same proportions, for the growth with size). The reads of NDET,
// NSP1 and SPEC alone are measured beside the whole population, so that the difference is the
// table's own work; then the detector rows of every spectrum. The host's time making arrays is left
// out and shown as "arrays_ms". The files are written once, into a folder removed at exit.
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
#include "instrument/spectra.hpp"
#include "rawdata/raw_file.hpp"
#include "benchmarks/raw_instrument.hpp"
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

using vx::bench::spectra_of;
using vx::bench::timed_without_arrays;

vx::bench::RawInstrumentFiles& files() {
  static vx::bench::RawInstrumentFiles f("spectra", 2);
  return f;
}

/// The raw file of the benchmark's size, opened, and the list of all its spectra in ascending order.
struct Setup {
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  std::vector<std::int32_t> list;

  explicit Setup(benchmark::State& state) {
    const auto detectors = static_cast<std::int32_t>(state.range(0));
    vx::KRFcreate_raw_file(files().file(detectors), raw, status);
    if (vx::failed(status)) state.SkipWithError("cannot open the file");
    list.resize(static_cast<std::size_t>(spectra_of(detectors)));
    std::iota(list.begin(), list.end(), 1);
  }
  ~Setup() { vx::KRFclose_raw_file(raw, status); }
};

// The item reads the population makes: NDET, NSP1, then SPEC into an array of NDET.
void BM_spectra_item_reads(benchmark::State& state) {
  Setup s(state);
  timed_without_arrays(state, s.status, [&] { vx::bench::spectra_reads(s.raw, s.status); });
}

// The whole population for every spectrum of the file.
void BM_spectra_populate(benchmark::State& state) {
  Setup s(state);
  timed_without_arrays(state, s.status, [&] {
    vx::KRTspectra spectra;
    vx::PlainArray<std::int32_t, 1> detectors;
    vx::KRFpopulate_spectra(spectra, s.raw, s.list, detectors, s.status);
    benchmark::DoNotOptimize(detectors.data());
  });
}

// The detector rows of every spectrum, in descending spectrum order.
void BM_spectra_getdets(benchmark::State& state) {
  Setup s(state);
  vx::KRTspectra spectra;
  vx::PlainArray<std::int32_t, 1> detectors, rows;
  vx::KRFpopulate_spectra(spectra, s.raw, s.list, detectors, s.status);
  if (vx::failed(s.status)) state.SkipWithError("the population failed");
  const std::vector<std::int32_t> backwards(s.list.rbegin(), s.list.rend());
  for (auto _ : state) {
    vx::KRFgetdets_spectra(spectra, backwards, rows, s.status);
    benchmark::DoNotOptimize(rows.data());
  }
  if (vx::failed(s.status)) state.SkipWithError("the lookup failed");
  state.SetComplexityN(state.range(0));
  vx::KRFmemory_cleanup_all(s.status);
}

BENCHMARK(BM_spectra_item_reads)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_spectra_populate)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_spectra_getdets)->Apply(vx::bench::instrument_sizes);

}  // namespace
