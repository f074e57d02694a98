// What the benchmarks of the spectra table, the detector and its builders share: a synthetic
// instrument of n detectors and seven spectra for every ten, written once per size into a folder of
// its own (removed at exit); the instrument sizes they run at; the item reads of the spectra table's
// population; and the timing that leaves out the host's time making arrays.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "benchmarks/host_timing.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "rawdata/raw_file.hpp"
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx::bench {

/// Spectra (or workspaces) of an instrument of n detectors: seven for every ten detectors.
inline std::int32_t spectra_of(std::int64_t detectors) { return static_cast<std::int32_t>(detectors * 7 / 10); }

/// Every tenth detector feeds no spectrum; the others are spread over the spectra out of order.
inline synthetic::SyntheticRaw raw_instrument(std::int32_t detectors, std::int32_t user_tables) {
  synthetic::SyntheticRaw r;
  r.ndet = detectors;
  r.nsp1 = spectra_of(detectors);
  r.nper = 1;
  r.ntc1 = 1;
  r.nuse = user_tables;
  r.spec.resize(static_cast<std::size_t>(detectors));
  for (std::int32_t j = 0; j < detectors; ++j)
    r.spec[static_cast<std::size_t>(j)] =
        j % 10 == 9 ? 0 : static_cast<std::int32_t>((std::int64_t{j} * 7919) % r.nsp1) + 1;
  return r;
}

/// The raw files of `raw_instrument`, one per size, written on first use into a folder of this
/// process named after the benchmark.
class RawInstrumentFiles {
 public:
  RawInstrumentFiles(const std::string& name, std::int32_t user_tables) : name_(name), user_tables_(user_tables) {
    dir_ = std::filesystem::temp_directory_path() / ("vx_" + name + "_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~RawInstrumentFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  RawInstrumentFiles(const RawInstrumentFiles&) = delete;
  RawInstrumentFiles& operator=(const RawInstrumentFiles&) = delete;

  const std::string& file(std::int32_t detectors) {
    auto [at, fresh] = by_size_.try_emplace(detectors);
    if (fresh) {
      at->second = (dir_ / (name_ + std::to_string(detectors) + ".RAW")).string();
      synthetic::write_raw(at->second, raw_instrument(detectors, user_tables_));
    }
    return at->second;
  }

 private:
  std::string name_;
  std::int32_t user_tables_;
  std::filesystem::path dir_;
  std::map<std::int32_t, std::string> by_size_;
};

/// 12 500 to 100 000 detectors, for the growth with size.
inline void instrument_sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {12500, 25000, 50000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

/// The spectra table of the listed spectra and then the detector from the detector indices it
/// gives, as an instrument fills both; the detector's L2 for the optimiser to keep.
inline const double* spectra_and_detector(KRTraw_file& raw, std::span<const std::int32_t> spectra,
                                          KRTstatus& status) {
  KRTspectra table;
  PlainArray<std::int32_t, 1> detectors;
  KRFpopulate_spectra(table, raw, spectra, detectors, status);
  KRTdetector d;
  KRFpopulate_detector(d, raw, detectors.flat(), status);
  return d.L2.data();
}

/// The item reads of the spectra table's population: NDET, NSP1, then SPEC into an array of NDET.
inline void spectra_reads(KRTraw_file& raw, KRTstatus& status) {
  std::int32_t ndet = 0, nsp1 = 0;
  KRFget_par_i0(raw, "NDET", ndet, status);
  KRFget_par_i0(raw, "NSP1", nsp1, status);
  std::vector<std::int32_t> spec(static_cast<std::size_t>(ndet));
  KRFget_par_i1(raw, "SPEC", Vec<std::int32_t>(spec), status);
  benchmark::DoNotOptimize(spec.data());
}

/// Runs the body once per iteration, timed without the host's array work; afterwards, untimed, a
/// failed status skips the benchmark and the registry is emptied, as at the end of a call.
template <class Body>
void timed_without_arrays(benchmark::State& state, KRTstatus& status, Body&& body) {
  timed_without_arrays(state, body, [&] {
    if (failed(status)) state.SkipWithError("the routine failed");
    KRFmemory_cleanup_all(status);
  });
  state.SetComplexityN(state.range(0));
}

}  // namespace vx::bench
