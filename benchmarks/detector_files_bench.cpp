// A detector definition file of one plane bank of position-sensitive tubes, 1000 tubes of 1000
// pixels (a million detectors), converted into both DETECTOR.DAT files and a detector object
// (sorted columns, tables, geometry, solid angles), and into the two files alone. The host's time
// making arrays is left out and shown as "arrays_ms"; the file is written once, into a folder
// removed at exit. The bytes counted are those of the two DETECTOR.DAT files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "benchmarks/host_timing.hpp"
#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "instrument/detector_builders.hpp"

namespace {

constexpr std::int32_t kTubes = 1000;
constexpr std::int32_t kPixels = 1000;

struct Files {
  std::filesystem::path dir;
  std::string data, full, brief;

  Files() {
    dir = std::filesystem::temp_directory_path() / ("vx_detector_files_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    data = (dir / "plane.dat").string();
    full = (dir / "full_detector.dat").string();
    brief = (dir / "short_detector.dat").string();
    // Four groups of 250 tubes, 4 m in front of the sample, numbered tube by tube in thousands.
    std::ofstream out(data);
    out << "PSD_TUBE_PLANE wall\n4 0 0\n0 1 0\n0 0 1\n3\n0.025 1.0 10 0.0008 0 0.1\n4\n";
    for (std::int32_t g = 0; g < 4; ++g) {
      out << kTubes / 4 << " 0 " << -2.0 + g * 1.0 << " 0.004\n";
      out << kPixels << ' ' << 1000000 + g * (kTubes / 4) * 1000 << " 1000 " << g << " 1\n";
    }
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Files& files() {
  static Files f;
  return f;
}

std::int64_t written_bytes() {
  std::error_code ec;
  return static_cast<std::int64_t>(std::filesystem::file_size(files().full, ec) +
                                   std::filesystem::file_size(files().brief, ec));
}

/// The conversion of the file into both DETECTOR.DAT files, with or without the detector.
void convert(benchmark::State& state, bool with_detector) {
  const Files& f = files();
  vx::KRTstatus status;
  const vx::DetectorFileNames names{.data = f.data, .full_format = f.full, .short_format = f.brief};
  vx::bench::timed_without_arrays(
      state,
      [&] {
        vx::KRTdetector d;
        vx::KRFfilecreator_detector(names, status, with_detector ? &d : nullptr);
        benchmark::DoNotOptimize(d.omega.data());
        if (vx::failed(status) || (with_detector && d.det_no.size() != kTubes * kPixels))
          state.SkipWithError("conversion failed");
        vx::KRFdestroy(d, status);
      },
      [&] { vx::KRFmemory_cleanup_all(status); });
  state.SetBytesProcessed(state.iterations() * written_bytes());
}

void BM_detector_file_to_detector(benchmark::State& state) { convert(state, true); }
BENCHMARK(BM_detector_file_to_detector)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_detector_file_to_files(benchmark::State& state) { convert(state, false); }
BENCHMARK(BM_detector_file_to_files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
