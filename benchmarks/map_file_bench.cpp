// A map file of 100 000 workspaces of four spectra each (two spectrum lines per workspace, a range
// and single numbers), written once into a folder removed at exit, read by the map file reader.
// Beside it the line source alone (every data line of both passes read, no number parsed), so that
// a figure can be split between the line reads and the parsing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/status.hpp"
#include "files/text_units.hpp"
#include "mapping/map.hpp"
#include "textformats/text_lines.hpp"

namespace {

constexpr std::int32_t kWorkspaces = 100000;
constexpr std::int32_t kSpectraPerWorkspace = 4;

/// The file, written once; its folder is removed when the program ends.
struct MapFile {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vx_map_file_bench_" + std::to_string(::getpid()));
  std::string name = (dir / "bench.map").string();

  MapFile() {
    std::filesystem::create_directories(dir);
    std::ofstream out(name);
    out << "! benchmark map\n" << kWorkspaces << "\n";
    for (std::int32_t w = 1; w <= kWorkspaces; ++w) {
      const std::int32_t s = kSpectraPerWorkspace * (w - 1) + 1;
      // Numbers given out of order, so that every block is sorted.
      out << w << "\n" << kSpectraPerWorkspace << "\n" << s + 3 << ", " << s + 2 << "\n" << s << "-" << s + 1 << "\n";
    }
  }
  ~MapFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const MapFile& map_file() {
  static const MapFile f;
  return f;
}

void BM_MapFile_read(benchmark::State& state) {
  const std::string& name = map_file().name;
  vx::KRTstatus status;
  for (auto _ : state) {
    vx::MapFileArrays arrays;
    vx::KRFread_mapfile(name, arrays, status);
    if (vx::failed(status) || arrays.spec_no.size() != kWorkspaces * kSpectraPerWorkspace)
      state.SkipWithError("the reader failed");
    benchmark::DoNotOptimize(arrays.spec_no.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(name)));
}
BENCHMARK(BM_MapFile_read)->Unit(benchmark::kMillisecond);

/// Every data line of the file read twice, as the reader's two passes do, and nothing parsed.
void BM_MapFile_lines_only(benchmark::State& state) {
  const std::string& name = map_file().name;
  vx::KRTstatus status;
  for (auto _ : state) {
    std::int32_t unit = 0;
    vx::KRFfile_open_ascii(name, "OLD", unit, status);
    std::string line;
    std::size_t chars = 0;
    for (int pass = 0; pass < 2; ++pass) {
      vx::KRFunit_stream(unit)->clear();
      vx::KRFunit_stream(unit)->seekg(0);
      for (std::int32_t length = 0; length >= 0;) {
        vx::KRFread_data_line(unit, line, length);
        chars += line.size();
      }
    }
    vx::KRFfile_close_ascii(unit);
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 *
                          static_cast<std::int64_t>(std::filesystem::file_size(name)));
}
BENCHMARK(BM_MapFile_lines_only)->Unit(benchmark::kMillisecond);

}  // namespace
