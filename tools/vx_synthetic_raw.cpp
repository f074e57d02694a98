// Writes synthetic raw data files for the Octave tests. Every variant has the same counts: 2 periods
// of spectra 0 to 3, 5 time channels, 4 detectors, 2 user parameters per detector and three notes.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/synthetic_raw.hpp"

namespace {

using vx::synthetic::SyntheticRaw;

constexpr const char* kUsage =
    "usage: vx_synthetic_raw FILE [v1|v1c|v2|v2c|v2h] (default v2)\n"
    "       vx_synthetic_raw FOLDER set\n"
    "  v1   format 1, every section of version 1, counts straight after the data version word\n"
    "  v1c  format 1, data section of version 2 with byte-delta compression\n"
    "  v2   format 2, sections of version 2, plain counts after the compression header\n"
    "  v2c  format 2, sections of version 2, byte-delta compression\n"
    "  v2h  format 2, sections of version 2, data section of version 1 (no compression header)\n"
    "  set  writes SYN00001.RAW (v1), SYN00002.RAW (v1c), SYN00003.RAW (v2), SYN00004.RAW (v2c),\n"
    "       SYN00005.RAW (v2h) and SYN00000.RAW (v2c, run id 00000) into FOLDER\n"
    "The run identifier is the first 8 characters of the file's name when it has that many.\n";

void write_one(const std::filesystem::path& path, std::string_view name) {
  SyntheticRaw r = *vx::synthetic::named_variant(name);
  const std::string stem = path.filename().string();
  if (stem.size() >= 8) {
    r.run_id = stem.substr(0, 8);
    r.run = std::atoi(r.run_id.substr(3, 5).c_str());
  }
  vx::synthetic::write_raw(path.string(), r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string_view name = argc == 3 ? argv[2] : "v2";
  try {
    if (name == "set") {
      const std::filesystem::path folder = argv[1];
      std::filesystem::create_directories(folder);
      write_one(folder / "SYN00001.RAW", "v1");
      write_one(folder / "SYN00002.RAW", "v1c");
      write_one(folder / "SYN00003.RAW", "v2");
      write_one(folder / "SYN00004.RAW", "v2c");
      write_one(folder / "SYN00005.RAW", "v2h");
      write_one(folder / "SYN00000.RAW", "v2c");
      return 0;
    }
    if (!vx::synthetic::named_variant(name)) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    write_one(argv[1], name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vx_synthetic_raw: %s\n", e.what());
    return 1;
  }
  return 0;
}
