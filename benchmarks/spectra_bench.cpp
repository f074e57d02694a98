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
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

/// Spectra of an instrument of n detectors: seven for every ten detectors.
std::int32_t spectra_of(std::int64_t detectors) { return static_cast<std::int32_t>(detectors * 7 / 10); }

/// Every tenth detector feeds no spectrum; the others are spread over the spectra out of order.
vx::synthetic::SyntheticRaw instrument(std::int32_t detectors) {
  vx::synthetic::SyntheticRaw r;
  r.ndet = detectors;
  r.nsp1 = spectra_of(detectors);
  r.nper = 1;
  r.ntc1 = 1;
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
    dir = std::filesystem::temp_directory_path() / ("vx_spectra_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~RawFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  const std::string& file(std::int32_t detectors) {
    auto [at, fresh] = by_size.try_emplace(detectors);
    if (fresh) {
      at->second = (dir / ("SPC" + std::to_string(detectors) + ".RAW")).string();
      vx::synthetic::write_raw(at->second, instrument(detectors));
    }
    return at->second;
  }
};

RawFiles& files() {
  static RawFiles f;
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

// The item reads the population makes: NDET, NSP1, then SPEC into an array of NDET.
void BM_spectra_item_reads(benchmark::State& state) {
  Setup s(state);
  timed(state, s.status, [&] {
    std::int32_t ndet = 0, nsp1 = 0;
    vx::KRFget_par_i0(s.raw, "NDET", ndet, s.status);
    vx::KRFget_par_i0(s.raw, "NSP1", nsp1, s.status);
    std::vector<std::int32_t> spec(static_cast<std::size_t>(ndet));
    vx::KRFget_par_i1(s.raw, "SPEC", vx::Vec<std::int32_t>(spec), s.status);
    benchmark::DoNotOptimize(spec.data());
  });
}

// The whole population for every spectrum of the file.
void BM_spectra_populate(benchmark::State& state) {
  Setup s(state);
  timed(state, s.status, [&] {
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

void sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {12500, 25000, 50000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_spectra_item_reads)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_spectra_populate)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_spectra_getdets)->Apply(sizes);

}  // namespace
