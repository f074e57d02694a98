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
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

/// Spectra of an instrument of n detectors: seven for every ten detectors.
std::int32_t spectra_of(std::int64_t detectors) { return static_cast<std::int32_t>(detectors * 7 / 10); }

/// Every tenth detector feeds no spectrum; the others are spread over the spectra out of order.
/// Eleven user tables, so that UT11 (the dead times) is a table of the file.
vx::synthetic::SyntheticRaw instrument(std::int32_t detectors) {
  vx::synthetic::SyntheticRaw r;
  r.ndet = detectors;
  r.nsp1 = spectra_of(detectors);
  r.nper = 1;
  r.ntc1 = 1;
  r.nuse = 11;
  r.spec.resize(static_cast<std::size_t>(detectors));
  for (std::int32_t j = 0; j < detectors; ++j)
    r.spec[static_cast<std::size_t>(j)] =
        j % 10 == 9 ? 0 : static_cast<std::int32_t>((std::int64_t{j} * 7919) % r.nsp1) + 1;
  return r;
}

struct RawFiles {
  std::filesystem::path dir;
  std::map<std::int32_t, std::string> by_size;

  RawFiles() {
    dir = std::filesystem::temp_directory_path() / ("vx_detector_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~RawFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  const std::string& file(std::int32_t detectors) {
    auto [at, fresh] = by_size.try_emplace(detectors);
    if (fresh) {
      at->second = (dir / ("DET" + std::to_string(detectors) + ".RAW")).string();
      vx::synthetic::write_raw(at->second, instrument(detectors));
    }
    return at->second;
  }
};

RawFiles& files() {
  static RawFiles f;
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

/// Runs the body once per iteration, timing it without the host's array work; the registry is
/// emptied untimed afterwards, as at the end of a call.
template <class Body>
void timed(benchmark::State& state, vx::KRTstatus& status, Body&& body) {
  double arrays_ms = 0;
  for (auto _ : state) {
    const long long before = standin::counts().array_ns;
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double arrays = static_cast<double>(standin::counts().array_ns - before) * 1e-9;
    state.SetIterationTime(took.count() - arrays);
    arrays_ms += arrays * 1e3;
    if (vx::failed(status)) state.SkipWithError("the routine failed");
    vx::KRFmemory_cleanup_all(status);
  }
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
}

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

/// The item reads of the spectra table's population: NDET, NSP1, then SPEC.
void spectra_reads(vx::KRTraw_file& raw, vx::KRTstatus& status) {
  std::int32_t ndet = 0, nsp1 = 0;
  vx::KRFget_par_i0(raw, "NDET", ndet, status);
  vx::KRFget_par_i0(raw, "NSP1", nsp1, status);
  std::vector<std::int32_t> spec(static_cast<std::size_t>(ndet));
  vx::KRFget_par_i1(raw, "SPEC", vx::Vec<std::int32_t>(spec), status);
  benchmark::DoNotOptimize(spec.data());
}

void BM_detector_item_reads(benchmark::State& state) {
  Setup s(state);
  timed(state, s.status, [&] { detector_reads(s.raw, s.status); });
}

// The detector of every detector behind the spectra, in the spectra table's order.
void BM_detector_populate(benchmark::State& state) {
  Setup s(state);
  timed(state, s.status, [&] {
    vx::KRTdetector d;
    vx::KRFpopulate_detector(d, s.raw, s.detectors.flat(), s.status);
    benchmark::DoNotOptimize(d.L2.data());
  });
}

void BM_spectra_and_detector_item_reads(benchmark::State& state) {
  Setup s(state);
  timed(state, s.status, [&] {
    spectra_reads(s.raw, s.status);
    detector_reads(s.raw, s.status);
  });
}

// The spectra table and then the detector from the detector indices it gives, as an instrument
// fills both.
void BM_spectra_and_detector(benchmark::State& state) {
  Setup s(state);
  timed(state, s.status, [&] {
    vx::KRTspectra spectra;
    vx::PlainArray<std::int32_t, 1> detectors;
    vx::KRFpopulate_spectra(spectra, s.raw, s.spectra, detectors, s.status);
    vx::KRTdetector d;
    vx::KRFpopulate_detector(d, s.raw, detectors.flat(), s.status);
    benchmark::DoNotOptimize(d.L2.data());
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
    vx::KRFget_subset_detector(d, s.status, rows, {.delay_time = &delay, .theta = &theta, .L2 = &l2});
    benchmark::DoNotOptimize(l2.data());
  }
  if (vx::failed(s.status)) state.SkipWithError("the subset failed");
  state.SetComplexityN(state.range(0));
  vx::KRFmemory_cleanup_all(s.status);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {12500, 25000, 50000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_detector_item_reads)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_detector_populate)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_spectra_and_detector_item_reads)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_spectra_and_detector)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_detector_subset)->Apply(sizes);

}  // namespace
