// The population of a data object from a raw file with a 1:1 map (every spectrum its own workspace),
// plain and integrating, in one chunk and in chunks of a 128 MB limit, beside reading the same
// spectra alone with the raw reader and one sequential read of the same raw file into memory (warm
// cache), the scales it is read against. Sizes from 2500 to 20000 spectra
// and 500 to 2000 channels show the time per spectrum-channel ("ns_per_cell"). The peak resident
// memory of each case at 20000 x 2000 is measured in a process of its own ("peak_rss_MB", beside the
// process's size when the case starts, "start_rss_MB", and the final dataset, "final_MB"; 10^6
// bytes to the MB). The files
// are written once per size, with the writer's pattern counts, into a folder removed at exit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "benchmarks/host_timing.hpp"
#include "binding/class_template.hpp"
#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_spectra.hpp"
#include "runfile/data_population.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

using vx::KRTstatus;

constexpr std::int32_t kLimitMB = 128;

/// One run: its raw file opened, the 1:1 map of its detector spectra, a mask of spectrum 0 (which
/// no workspace holds), and the spectra table and detector of all spectra.
struct Run {
  std::int32_t spectra = 0, channels = 0;
  std::string file;
  vx::KRTraw_file raw;
  vx::KRTmap map;
  vx::KRTmask mask;
  vx::KRTspectra table;
  vx::KRTdetector detector;
  std::vector<std::int32_t> all;  // 1 to spectra

  [[nodiscard]] double cells() const { return static_cast<double>(spectra) * channels; }
};

class Runs {
 public:
  Runs() {
    dir_ = std::filesystem::temp_directory_path() / ("vx_population_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // The raw files stay open to the end: the reader's own state may be gone before this.
  ~Runs() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  Run& of(std::int32_t spectra, std::int32_t channels) {
    auto [at, fresh] = runs_.try_emplace({spectra, channels});
    if (!fresh) return *at->second;
    at->second = std::make_unique<Run>();
    Run& r = *at->second;
    r.spectra = spectra;
    r.channels = channels;
    vx::synthetic::SyntheticRaw d;
    d.nsp1 = spectra;
    d.ndet = spectra;  // the pattern feeds spectrum k from detector k
    d.nmon = 0;
    d.nper = 1;
    d.ntc1 = channels;
    r.file = (dir_ / ("POP" + std::to_string(spectra) + "_" + std::to_string(channels) + ".RAW")).string();
    vx::synthetic::write_raw(r.file, d);
    KRTstatus s;
    vx::KRFcreate_raw_file(r.file, r.raw, s);
    vx::KRFcreate_detector_map(r.map, r.raw, s);
    const std::int32_t none = 0;
    vx::KRFcreate_fields(r.mask, vx::Given<vx::KRTmask>().with(&vx::KRTmask::mask_array, std::span(&none, 1)), s);
    r.all.resize(static_cast<std::size_t>(spectra));
    std::iota(r.all.begin(), r.all.end(), 1);
    vx::PlainArray<std::int32_t, 1> detectors;
    vx::KRFpopulate_spectra(r.table, r.raw, r.all, detectors, s);
    vx::KRFpopulate_detector(r.detector, r.raw, detectors.flat(), s);
    if (vx::failed(s)) std::fprintf(stderr, "the run of %d x %d could not be set up\n", spectra, channels);
    return r;
  }

 private:
  std::filesystem::path dir_;
  std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<Run>> runs_;
};

Runs& runs() {
  static Runs r;
  return r;
}

enum class Case { read, plain, plain_chunks, integrate, integrate_chunks };

bool chunked(Case c) { return c == Case::plain_chunks || c == Case::integrate_chunks; }
bool integrating(Case c) { return c == Case::integrate || c == Case::integrate_chunks; }

/// The population's arguments for the case: the limit with the chunk size of all workspaces (the
/// plan halves it), or (0, 0); integration over all channels.
vx::DataPopulation arguments(Run& r, Case c) {
  vx::DataPopulation p;
  p.map = &r.map;
  p.mask = &r.mask;
  p.raws = std::span(&r.raw, 1);
  p.detector = &r.detector;
  p.spectra = &r.table;
  p.chunk = chunked(c) ? vx::ChunkPair{r.spectra, kLimitMB} : vx::ChunkPair{0, 0};
  p.integrate = integrating(c);
  constexpr double kAll = std::numeric_limits<double>::quiet_NaN();
  if (p.integrate) p.integration = {kAll, kAll};
  return p;
}

/// One run of the case; what it made is left in `data` or `read`.
void run_case(Run& r, Case c, vx::KRTdata& data, vx::KRTdataset_2d& read, KRTstatus& status) {
  if (c == Case::read) {
    vx::KRFget_raw(std::span(&r.raw, 1), r.all, read, 0, status);
  } else {
    vx::KRFpopulate_data(data, arguments(r, c), status);
  }
}

void release(vx::KRTdata& data, vx::KRTdataset_2d& read, KRTstatus& status) {
  vx::KRFdestroy(data, status);
  vx::KRFreset(data, status);
  vx::KRFdestroy(read, status);
}

void BM_population(benchmark::State& state, Case c) {
  Run& r = runs().of(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  KRTstatus status;
  vx::KRTdata data;
  vx::KRTdataset_2d read;
  const double seconds = vx::bench::timed_without_arrays(
      state, [&] { run_case(r, c, data, read, status); },
      [&] {
        if (vx::failed(status)) state.SkipWithError("the population failed");
        release(data, read, status);
      });
  state.counters["ns_per_cell"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * r.cells());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(r.cells()) * 16);
}

/// The run's raw file read whole into memory with one sequential read, the cache warm.
void BM_population_sequential_read(benchmark::State& state) {
  Run& r = runs().of(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(r.file));
  std::vector<char> image(size);
  const auto read_all = [&] {
    std::FILE* f = std::fopen(r.file.c_str(), "rb");
    const std::size_t got = f ? std::fread(image.data(), 1, size, f) : 0;
    if (f) std::fclose(f);
    return got == size;
  };
  if (!read_all()) state.SkipWithError("cannot read the file");
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!read_all()) state.SkipWithError("cannot read the file");
    benchmark::DoNotOptimize(image.data());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(took);
    seconds += took;
  }
  state.counters["ns_per_cell"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * r.cells());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

/// 2500 to 20000 spectra of 2000 channels, and 20000 spectra of 500 and 1000 channels.
void sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {2500, 5000, 10000, 20000}) b->Args({n, 2000});
  for (std::int64_t t : {500, 1000}) b->Args({20000, t});
  b->ArgNames({"spectra", "channels"})->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_population_sequential_read)->Apply(sizes);
BENCHMARK_CAPTURE(BM_population, read_alone, Case::read)->Apply(sizes);
BENCHMARK_CAPTURE(BM_population, plain, Case::plain)->Apply(sizes);
BENCHMARK_CAPTURE(BM_population, plain_128MB, Case::plain_chunks)->Apply(sizes);
BENCHMARK_CAPTURE(BM_population, integrate, Case::integrate)->Apply(sizes);
BENCHMARK_CAPTURE(BM_population, integrate_128MB, Case::integrate_chunks)->Apply(sizes);

/// A number of kB from /proc/self/status.
long status_kb(const char* key) {
  std::ifstream f("/proc/self/status");
  const std::string k(key);
  for (std::string line; std::getline(f, line);)
    if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
  return -1;
}

/// The case run once in a child process: its peak resident size and its size when it started, MB.
std::pair<double, double> peak_rss(Run& r, Case c) {
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return {-1, -1};
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fd[0]);
    double mb[2] = {-1, static_cast<double>(status_kb("VmRSS:")) * 1024 / 1e6};
    KRTstatus status;
    vx::KRTdata data;
    vx::KRTdataset_2d read;
    run_case(r, c, data, read, status);
    rusage use{};
    if (!vx::failed(status) && ::getrusage(RUSAGE_SELF, &use) == 0) mb[0] = static_cast<double>(use.ru_maxrss) * 1024 / 1e6;
    if (::write(pipe_fd[1], mb, sizeof mb) != static_cast<ssize_t>(sizeof mb)) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipe_fd[1]);
  double mb[2] = {-1, -1};
  if (child < 0 || ::read(pipe_fd[0], mb, sizeof mb) != static_cast<ssize_t>(sizeof mb)) mb[0] = -1;
  ::close(pipe_fd[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return {mb[0], mb[1]};
}

void BM_population_peak_rss(benchmark::State& state, Case c) {
  Run& r = runs().of(20000, 2000);
  std::pair<double, double> mb{-1, -1};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    mb = peak_rss(r, c);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (mb.first < 0) state.SkipWithError("the case failed in its process");
  state.counters["peak_rss_MB"] = mb.first;
  state.counters["start_rss_MB"] = mb.second;
  state.counters["final_MB"] = (integrating(c) ? static_cast<double>(r.spectra) : r.cells()) * 16 / 1e6;
  state.counters["limit_MB"] = chunked(c) ? kLimitMB * 1048576.0 / 1e6 : 0;
}
BENCHMARK_CAPTURE(BM_population_peak_rss, read_alone, Case::read)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_population_peak_rss, plain, Case::plain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_population_peak_rss, plain_128MB, Case::plain_chunks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_population_peak_rss, integrate, Case::integrate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_population_peak_rss, integrate_128MB, Case::integrate_chunks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
