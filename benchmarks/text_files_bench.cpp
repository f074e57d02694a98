// Slice files of a whole cut through a data set, 1000 bins and a million pixel lines (about 110 MB):
// written and read back in a temporary folder. Beside each direction, the part of it that is not
// the file's own layer: the line edits alone (no file) for the writer, and the line source alone
// (every line visited, no number read) for the reader, so that a figure can be split between the
// formatter or the number reads and the file traffic. The reader's outputs are MATLAB-backed, whose
// cost is the host's: counted in the time, and also shown as the counter "arrays_ms".
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/format.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "standin.hpp"
#include "textformats/slice_cut.hpp"
#include "textformats/text_io.hpp"

namespace {

using vx::Index;
using vx::KRTstatus;

constexpr Index kBins = 1000;
constexpr Index kPixelsPerBin = 1000;
constexpr Index kPixels = kBins * kPixelsPerBin;
constexpr Index kRows = vx::kSlicePixelRows;

/// The slice, made once: values of every magnitude the G edit meets (fixed and exponent forms).
struct Slice {
  std::vector<double> header{static_cast<double>(kBins), 1, 0.5, -1.5, 12.25, 3};
  std::vector<double> x, y, c, e, npix, pixels;
  std::vector<vx::Text256> footer{"benchmark slice", "second footer line"};

  Slice() : x(kBins), y(kBins), c(kBins), e(kBins), npix(kBins, static_cast<double>(kPixelsPerBin)) {
    std::uint64_t r = 88172645463325252ull;
    const auto next = [&r] {
      r ^= r << 13;
      r ^= r >> 7;
      r ^= r << 17;
      return static_cast<double>(r % 100000);
    };
    for (Index i = 0; i < kBins; ++i) {
      x[i] = -2.0 + 0.004 * static_cast<double>(i);
      y[i] = 0.25 * static_cast<double>(i);
      c[i] = next() * 1e-3;
      e[i] = next() * 1e-6;
    }
    pixels.resize(static_cast<std::size_t>(kRows * kPixels));
    for (Index p = 0; p < kPixels; ++p) {
      double* v = pixels.data() + p * kRows;
      v[0] = static_cast<double>(1 + p % 36864);  // detector number
      v[1] = next() * 1e-4 - 5.0;                 // momentum components, energy
      v[2] = next() * 1e-4 - 5.0;
      v[3] = next() * 1e-3;
      v[4] = next() * 1e-3 - 20.0;
      v[5] = next() * 1e-7;  // signal and error: exponent forms below 0.1
      v[6] = next() * 1e-8;
    }
  }
  [[nodiscard]] vx::Grid<const double, 2> grid() const { return {pixels.data(), {kRows, kPixels}}; }
};

const Slice& slice() {
  static const Slice s;
  return s;
}

/// A folder of its own under the system's temporary folder, removed when the program ends.
struct Folder {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vx_text_files_bench_" + std::to_string(::getpid()));
  Folder() { std::filesystem::create_directories(dir); }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  [[nodiscard]] std::string file(const char* name) const { return (dir / name).string(); }
};

const Folder& folder() {
  static const Folder f;
  return f;
}

void put(const std::string& name, KRTstatus& status) {
  const Slice& s = slice();
  vx::KRFput_slice(name, s.header, s.x, s.y, s.c, s.e, s.npix, s.grid(), s.footer, status);
}

void set_file_bytes(benchmark::State& state, const std::string& name) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(name)));
}

void BM_slice_put(benchmark::State& state) {
  const std::string name = folder().file("put.slc");
  slice();
  KRTstatus status;
  for (auto _ : state) {
    put(name, status);
    if (vx::failed(status)) state.SkipWithError("the writer failed");
  }
  set_file_bytes(state, name);
}
BENCHMARK(BM_slice_put)->Unit(benchmark::kMillisecond);

/// The writer's edits of every pixel line into one reused line, nothing written.
void BM_slice_put_edits_only(benchmark::State& state) {
  const Slice& s = slice();
  std::string line;
  for (auto _ : state) {
    std::size_t chars = 0;
    for (Index p = 0; p < kPixels; ++p) {
      const double* v = s.pixels.data() + p * kRows;
      line.clear();
      vx::append_fortran_int(line, static_cast<long long>(v[0]), 8);
      for (Index r = 1; r < kRows; ++r) vx::append_fortran_g(line, v[r], 17, 5);
      chars += line.size();
    }
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPixels * 111);
}
BENCHMARK(BM_slice_put_edits_only)->Unit(benchmark::kMillisecond);

void BM_slice_get(benchmark::State& state) {
  const std::string name = folder().file("get.slc");
  KRTstatus status;
  put(name, status);
  double arrays_ms = 0;
  for (auto _ : state) {
    const long long before = standin::counts().array_ns;
    vx::SliceHeader header{};
    vx::PtrArray<double, 1> x, y, c, e, npix;
    vx::PtrArray<double, 2> pixels;
    vx::PlainArray<vx::Text256, 1> footer;
    vx::KRFget_slice(name, header, x, y, c, e, npix, pixels, footer, status);
    if (vx::failed(status) || pixels.extent(1) != kPixels) state.SkipWithError("the reader failed");
    arrays_ms += static_cast<double>(standin::counts().array_ns - before) * 1e-6;
    state.PauseTiming();
    for (auto* a : {&x, &y, &c, &e, &npix}) vx::KRFdeallocDims(*a, status);
    vx::KRFdeallocDims(pixels, status);
    vx::KRFmemory_cleanup_all(status);
    state.ResumeTiming();
  }
  state.counters["arrays_ms"] = benchmark::Counter(arrays_ms, benchmark::Counter::kAvgIterations);
  set_file_bytes(state, name);
}
BENCHMARK(BM_slice_get)->Unit(benchmark::kMillisecond);

/// The reader's file traffic alone: every line of the same file, no number read.
void BM_slice_get_lines_only(benchmark::State& state) {
  const std::string name = folder().file("lines.slc");
  KRTstatus status;
  put(name, status);
  for (auto _ : state) {
    vx::LineSource source;
    source.open(name);
    std::size_t chars = 0;
    std::string_view line;
    while (source.next_line(line) == vx::ReadOutcome::ok) chars += line.size();
    benchmark::DoNotOptimize(chars);
  }
  set_file_bytes(state, name);
}
BENCHMARK(BM_slice_get_lines_only)->Unit(benchmark::kMillisecond);

}  // namespace
