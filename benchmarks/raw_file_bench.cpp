// Reading a whole instrument's counts from raw files, 20000 spectra of 2000 counts: the reader's
// GETDAT spectrum by spectrum and in one request, the raw-file object's count reader and its spectra
// as datasets, each from a plain and from a compressed file, and the same counts from a live server
// (the tests' stand-in, on this machine, over the loopback), beside one sequential read of the plain
// file into memory (warm cache), the scale they are read against. Every benchmark counts the bytes
// of the counts it delivers. The files are written once, into a folder of their own removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "binding/class_template.hpp"
#include "core/status.hpp"
#include "datasets/dataset_2d.hpp"
#include "rawdata/dae_client.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_reader.hpp"
#include "rawdata/raw_spectra.hpp"
#include "standin.hpp"
#include "rawdata/fake_dae_server.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

constexpr std::int32_t kSpectra = 20000;
constexpr std::int32_t kCounts = 2000;  // a spectrum's counts, channel 0 included
constexpr std::int64_t kAll = std::int64_t{kSpectra} * kCounts;
constexpr std::int64_t kBytes = kAll * 4;

/// The instrument: 20000 spectra of one period.
vx::synthetic::SyntheticRaw instrument() {
  vx::synthetic::SyntheticRaw r;
  r.nsp1 = kSpectra - 1;
  r.nper = 1;
  r.ntc1 = kCounts - 1;
  // Counts of a few tens with a peak every 97 channels: about one byte a count once compressed.
  r.counts.resize(static_cast<std::size_t>(kAll));
  std::uint64_t x = 88172645463325252ull;
  for (std::size_t k = 0; k < r.counts.size(); ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    r.counts[k] = static_cast<std::int32_t>(x % 30) + ((k % kCounts) % 97 == 50 ? 5000 : 0);
  }
  return r;
}

struct RawFiles {
  std::filesystem::path dir;
  std::string plain, compressed;

  RawFiles() {
    dir = std::filesystem::temp_directory_path() / ("vx_raw_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    vx::synthetic::SyntheticRaw r = instrument();
    plain = (dir / "BEN00001.RAW").string();
    vx::synthetic::write_raw(plain, r);
    r.compression = 1;
    compressed = (dir / "BEN00002.RAW").string();
    vx::synthetic::write_raw(compressed, r);
  }
  ~RawFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  [[nodiscard]] const std::string& file(bool packed) const { return packed ? compressed : plain; }
};

const RawFiles& files() {
  static const RawFiles f;
  return f;
}

std::vector<std::int32_t>& buffer() {
  static std::vector<std::int32_t> b(static_cast<std::size_t>(kAll));
  return b;
}

void counted(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}

void BM_raw_sequential_read(benchmark::State& state) {
  const std::string& name = files().plain;
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(name));
  std::vector<char> image(size);
  auto read_all = [&] {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    const std::size_t got = f ? std::fread(image.data(), 1, size, f) : 0;
    if (f) std::fclose(f);
    return got == size;
  };
  if (!read_all()) state.SkipWithError("cannot read the file");  // and the cache is warm
  for (auto _ : state) {
    if (!read_all()) state.SkipWithError("cannot read the file");
    benchmark::DoNotOptimize(image.data());
  }
  counted(state);
}
BENCHMARK(BM_raw_sequential_read)->Unit(benchmark::kMillisecond);

// GETDAT of every spectrum, one call each (argument 1) or one call for all (argument 0).
void BM_raw_getdat(benchmark::State& state, bool packed) {
  const std::string& name = files().file(packed);
  const bool by_spectrum = state.range(0) != 0;
  auto& b = buffer();
  vx::KRTstatus status;
  vx::RawReporterScope scope(status);
  if (!vx::READ_RAW_HEADER(name)) state.SkipWithError("cannot open the file");
  for (auto _ : state) {
    std::int32_t error = 0;
    if (by_spectrum) {
      for (std::int32_t s = 0; s < kSpectra && error == 0; ++s) {
        vx::GETDAT(name, s, 1, std::span(b).subspan(static_cast<std::size_t>(s) * kCounts, kCounts), error);
      }
    } else {
      vx::GETDAT(name, 0, kSpectra, b, error);
    }
    if (error != 0) state.SkipWithError("GETDAT failed");
    benchmark::DoNotOptimize(b.data());
  }
  vx::CLOSE_DATA_FILE();
  counted(state);
}
BENCHMARK_CAPTURE(BM_raw_getdat, plain, false)->ArgName("by_spectrum")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_getdat, compressed, true)->ArgName("by_spectrum")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// All counts through the raw-file object's count reader: every spectrum in one list, the reopen
// rule included.
void BM_raw_get_data_i2(benchmark::State& state, bool packed) {
  auto& b = buffer();
  std::vector<std::int32_t> list(kSpectra);
  std::iota(list.begin(), list.end(), 0);
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  vx::KRFcreate_raw_file(files().file(packed), raw, status);
  if (vx::failed(status)) state.SkipWithError("cannot open the file");
  for (auto _ : state) {
    vx::KRFget_data_i2(raw, list, vx::Grid<std::int32_t, 2>(b.data(), {kCounts, kSpectra}), status);
    if (vx::failed(status)) state.SkipWithError("KRFget_data_i2 failed");
    benchmark::DoNotOptimize(b.data());
  }
  vx::KRFclose_raw_file(raw, status);
  counted(state);
}
BENCHMARK_CAPTURE(BM_raw_get_data_i2, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_get_data_i2, compressed, true)->Unit(benchmark::kMillisecond);

// All counts from a live server: one run of consecutive spectra, one request, received straight
// into the matrix. The server answers from memory on its own thread, so the CPU time (and the rate
// drawn from it) is the client's alone; the wall time adds the stand-in server and the loopback.
void BM_live_get_data_i2(benchmark::State& state) {
  auto& b = buffer();
  std::vector<std::int32_t> list(kSpectra);
  std::iota(list.begin(), list.end(), 0);
  vx::test::FakeDaeServer server(instrument());
  const vx::DaeClientSettings saved = vx::dae_client_settings();
  vx::dae_client_settings().port = server.port();
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  vx::KRFcreate_raw_file("DAE:127.0.0.1", raw, status);
  if (vx::failed(status)) state.SkipWithError("cannot open the live source");
  for (auto _ : state) {
    vx::KRFget_data_i2(raw, list, vx::Grid<std::int32_t, 2>(b.data(), {kCounts, kSpectra}), status);
    if (vx::failed(status)) state.SkipWithError("KRFget_data_i2 failed");
    benchmark::DoNotOptimize(b.data());
  }
  vx::KRFclose_raw_file(raw, status);
  vx::dae_client_settings() = saved;
  counted(state);
}
BENCHMARK(BM_live_get_data_i2)->Unit(benchmark::kMillisecond);

// Every spectrum of the period as one two-dimensional dataset of counts per microsecond. The host's
// time making arrays is left out and shown as "arrays_ms"; the dataset is released untimed.
void BM_raw_spectrum_d2(benchmark::State& state, bool packed) {
  std::vector<std::int32_t> list(kSpectra);
  std::iota(list.begin(), list.end(), 0);
  vx::KRTstatus status;
  vx::KRTraw_file raw;
  vx::KRFcreate_raw_file(files().file(packed), raw, status);
  if (vx::failed(status)) state.SkipWithError("cannot open the file");
  double arrays_ms = 0;
  for (auto _ : state) {
    vx::KRTdataset_2d d;
    const long long before = standin::counts().array_ns;
    const auto start = std::chrono::steady_clock::now();
    vx::KRFget_spectrum_d2(raw, list, d, 1, status);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double arrays = static_cast<double>(standin::counts().array_ns - before) * 1e-9;
    state.SetIterationTime(took.count() - arrays);
    arrays_ms += arrays * 1e3;
    if (vx::failed(status)) state.SkipWithError("KRFget_spectrum_d2 failed");
    vx::KRFdestroy(d, status);
  }
  vx::KRFclose_raw_file(raw, status);
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
  counted(state);
}
BENCHMARK_CAPTURE(BM_raw_spectrum_d2, plain, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_spectrum_d2, compressed, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
