// The builders of whole detectors for an instrument of 100 000 detectors (and three smaller ones of
// the same proportions, for the growth with size): the detector made from the columns of a detector
// description, the run's detector matched by number from a reference detector file (the reads of
// NDET, UDET and the reference file alone are measured beside it, so that the difference is the
// matching's own work), and the effective detectors of 70 000 workspaces of one or two detectors.
// The host's time making arrays is left out and shown as "arrays_ms". The files are written once,
// into a folder removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/memory.hpp"
#include "core/status.hpp"
#include "files/fileio.hpp"
#include "binding/class_template.hpp"
#include "instrument/detector.hpp"
#include "instrument/detector_builders.hpp"
#include "rawdata/raw_file.hpp"
#include "benchmarks/raw_instrument.hpp"
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

using vx::Index;

/// The detector number of raw detector j (0-based): the numbers 1000 + k out of order.
std::int32_t number_of(std::int32_t j, std::int32_t n) {
  return 1000 + static_cast<std::int32_t>((std::int64_t{j} * 7919) % n);
}

/// The sixteen description columns of n detectors, numbered as the raw file numbers them: kinds in
/// runs of eight (helium-3 of codes 2 and 3, solid), gas pressures in runs of sixteen, groups of four.
vx::DetectorFileColumns description(std::int32_t n, vx::KRTstatus& status) {
  vx::DetectorFileColumns c;
  for (auto m : {&vx::DetectorFileColumns::l2, &vx::DetectorFileColumns::theta, &vx::DetectorFileColumns::phi,
                 &vx::DetectorFileColumns::offset, &vx::DetectorFileColumns::a_x, &vx::DetectorFileColumns::a_y,
                 &vx::DetectorFileColumns::a_z, &vx::DetectorFileColumns::det_1, &vx::DetectorFileColumns::det_2,
                 &vx::DetectorFileColumns::det_3, &vx::DetectorFileColumns::det4, &vx::DetectorFileColumns::w_x,
                 &vx::DetectorFileColumns::w_y, &vx::DetectorFileColumns::w_z})
    vx::KRFallocDims_ext_d1(c.*m, n, status);
  vx::KRFallocDims_ext_i1(c.code, n, status);
  vx::KRFallocDims_ext_i1(c.det_no, n, status);
  for (std::int32_t j = 0; j < n; ++j) {
    const double x = j;
    c.det_no(j) = number_of(j, n);
    const std::int32_t run = (c.det_no(j) / 8) % 3;
    c.code(j) = run == 0 ? 2 : run == 1 ? 1 : 3;
    c.l2(j) = 2.5 + 1e-5 * x;
    c.theta(j) = 3 + 170 * x / n;
    c.phi(j) = 0.37 * x;
    c.offset(j) = 0.1 * (j % 7);
    c.a_x(j) = (j % 5) * 10.0;
    c.a_y(j) = 0;
    c.a_z(j) = 0;
    c.det_1(j) = 0.005;
    c.det_2(j) = 10 + (c.det_no(j) / 16) % 2;
    c.det_3(j) = 0.0008;
    c.det4(j) = c.det_no(j) / 4;
    c.w_x(j) = c.code(j) == 1 ? 0.02 : 0.0125;
    c.w_y(j) = 0.03;
    c.w_z(j) = c.code(j) == 1 ? 0.004 : 0.3;
  }
  return c;
}

/// The raw file and the reference file of each size.
struct Files {
  std::filesystem::path dir;
  std::map<std::int32_t, std::pair<std::string, std::string>> by_size;

  Files() {
    dir = std::filesystem::temp_directory_path() / ("vx_detector_builders_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  const std::pair<std::string, std::string>& of(std::int32_t n) {
    auto [at, fresh] = by_size.try_emplace(n);
    if (!fresh) return at->second;
    at->second.first = (dir / ("DET" + std::to_string(n) + ".RAW")).string();
    at->second.second = (dir / ("reference" + std::to_string(n) + ".nxs")).string();
    vx::synthetic::SyntheticRaw raw;
    raw.ndet = n;
    raw.nsp1 = vx::bench::spectra_of(n);
    raw.nper = 1;
    raw.ntc1 = 1;
    raw.udet.resize(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) raw.udet[static_cast<std::size_t>(j)] = number_of(j, n);
    vx::synthetic::write_raw(at->second.first, raw);

    vx::KRTstatus status;
    vx::KRTdetector reference;
    vx::DetectorFileColumns columns = description(n, status);
    vx::KRFcreate_fromfile_detector(reference, columns, n, status);
    vx::KRTfileio out;
    vx::KRFfile_open(out, at->second.second, vx::kFileCreate, status);
    vx::Text256 entry(vx::kReferenceDetectorEntry);
    vx::KRFfile_write(reference, out, entry, status);
    vx::KRFfile_close(out, status);
    vx::KRFmemory_cleanup_all(status);
    return at->second;
  }
};

Files& files() {
  static Files f;
  return f;
}

// The detector from the sixteen columns: sort, kinds and tables, geometry and solid angles. The
// columns are made afresh, untimed, for every iteration, as the reader would hand them over.
void BM_detector_from_columns(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  vx::KRTstatus status;
  double arrays_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vx::DetectorFileColumns columns = description(n, status);
    state.ResumeTiming();
    const long long before = standin::counts().array_ns;
    const auto start = std::chrono::steady_clock::now();
    vx::KRTdetector d;
    vx::KRFcreate_fromfile_detector(d, columns, n, status);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double arrays = static_cast<double>(standin::counts().array_ns - before) * 1e-9;
    state.SetIterationTime(took.count() - arrays);
    arrays_ms += arrays * 1e3;
    if (vx::failed(status)) state.SkipWithError("the routine failed");
    benchmark::DoNotOptimize(d.omega.data());
    vx::KRFmemory_cleanup_all(status);
  }
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
}

/// The raw file of the benchmark's size, opened, and the list of every raw detector in an order of
/// its own, as the spectra give it.
struct Run {
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  std::string reference;
  std::vector<std::int32_t> list;

  explicit Run(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto& [raw_file, reference_file] = files().of(n);
    reference = reference_file;
    vx::KRFcreate_raw_file(raw_file, raw, status);
    if (vx::failed(status)) state.SkipWithError("cannot open the file");
    list.resize(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j)
      list[static_cast<std::size_t>(j)] = static_cast<std::int32_t>((std::int64_t{j} * 31) % n) + 1;
  }
  ~Run() { vx::KRFclose_raw_file(raw, status); }
};

// The reads the matching makes: NDET, UDET into an array of NDET, and the reference detector file.
void BM_reference_item_reads(benchmark::State& state) {
  Run r(state);
  vx::bench::timed_without_arrays(state, r.status, [&] {
    std::int32_t ndet = 0;
    vx::KRFget_par_i0(r.raw, "NDET", ndet, r.status);
    std::vector<std::int32_t> udet(static_cast<std::size_t>(ndet));
    vx::KRFget_par_i1(r.raw, "UDET", vx::Vec<std::int32_t>(udet), r.status);
    vx::KRTdetector reference;
    vx::KRFread_nexus(reference, r.reference, r.status, vx::kReferenceDetectorEntry);
    benchmark::DoNotOptimize(reference.det_no.data());
    vx::KRFdestroy(reference, r.status);
  });
}

// The whole matching of every raw detector.
void BM_reference_populate(benchmark::State& state) {
  Run r(state);
  vx::bench::timed_without_arrays(state, r.status, [&] {
    vx::KRTdetector d;
    vx::KRFpopulate_reference_detector(d, r.reference, r.list, r.raw, r.status);
    benchmark::DoNotOptimize(d.det_no.data());
  });
}

// Effective detectors of 0.7 n workspaces over the n rows of a reference detector: runs of groups of
// 1, 2, 1, 2, 1, 2, 1 consecutive rows, so that one group in seven copies its row and the others mix
// like and unlike kinds, parameters, groups and shape entries.
void BM_effective_detectors(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  vx::KRTstatus status;
  vx::KRTdetector reference;
  vx::DetectorFileColumns columns = description(n, status);
  vx::KRFcreate_fromfile_detector(reference, columns, n, status);
  const std::int32_t w = vx::bench::spectra_of(n);
  std::vector<std::int32_t> rows, first;
  constexpr std::int32_t kSizes[] = {1, 2, 1, 2, 1, 2, 1};
  for (std::int32_t g = 0, next = 1; g < w; ++g) {
    first.push_back(static_cast<std::int32_t>(rows.size()));
    for (std::int32_t k = 0; k < kSizes[g % 7] && next <= n; ++k) rows.push_back(next++);
  }
  first.push_back(static_cast<std::int32_t>(rows.size()));
  std::vector<std::int32_t> types(static_cast<std::size_t>(w));
  std::vector<double> dims(3 * types.size());
  double arrays_ms = 0;
  for (auto _ : state) {
    const long long before = standin::counts().array_ns;
    const auto start = std::chrono::steady_clock::now();
    vx::KRTdetector e;
    vx::KRFresize_detector(e, w, status);
    std::fill(types.begin(), types.end(), 0);
    std::fill(dims.begin(), dims.end(), 0.0);
    const vx::Grid<double, 2> grid(dims.data(), {3, w});
    std::int32_t solid = 1, he3 = 1;
    for (std::int32_t g = 0; g < w; ++g) {
      const std::span<const std::int32_t> list(rows.data() + first[static_cast<std::size_t>(g)],
                                               static_cast<std::size_t>(first[static_cast<std::size_t>(g) + 1] -
                                                                        first[static_cast<std::size_t>(g)]));
      vx::KRFeffective_detector(list, g + 1, reference, e, solid, he3, types, grid, status);
    }
    vx::KRFfinish_effective_detector(e, solid - 1, he3 - 1, types, grid, status);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double arrays = static_cast<double>(standin::counts().array_ns - before) * 1e-9;
    state.SetIterationTime(took.count() - arrays);
    arrays_ms += arrays * 1e3;
    if (vx::failed(status) || !e.base.valid) state.SkipWithError("the build failed");
    benchmark::DoNotOptimize(e.L2.data());
    vx::KRFdestroy(e, status);
  }
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
  vx::KRFmemory_cleanup_all(status);
}

BENCHMARK(BM_detector_from_columns)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_reference_item_reads)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_reference_populate)->Apply(vx::bench::instrument_sizes)->UseManualTime();
BENCHMARK(BM_effective_detectors)->Apply(vx::bench::instrument_sizes)->UseManualTime();

}  // namespace
