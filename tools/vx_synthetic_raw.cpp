// Writes synthetic raw data files for the Octave tests and the benchmarks. The named variants have
// the same counts: 2 periods of spectra 0 to 3, 5 time channels, 4 detectors, 2 user parameters per
// detector and three notes. With any of the instrument options the file is a run of an instrument:
// monitors before the sample with a peak at their flight times, detectors after it whose counts the
// kind gives (a vanadium, a sample or a white beam), some of them dead or hot.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synthetic_raw.hpp"

namespace {

using vx::synthetic::InstrumentRun;
using vx::synthetic::SyntheticRaw;

constexpr const char* kUsageHead =
    "usage: vx_synthetic_raw FILE [v1|v1c|v2|v2c|v2h] (default v2)\n"
    "       vx_synthetic_raw FOLDER set\n"
    "       vx_synthetic_raw FILE [--monitors M] [--detectors D] [--channels N] [--periods P]\n"
    "                             [--l1 METRES] [--ei MEV] [--run NUMBER]\n"
    "                             [--kind vanadium|sample|whitebeam] [--dead S,S...] [--hot S,S...]\n"
    "       vx_synthetic_raw --help|-h (prints this)\n"
    "  v1   format 1, every section of version 1, counts straight after the data version word\n"
    "  v1c  format 1, data section of version 2 with byte-delta compression\n"
    "  v2   format 2, sections of version 2, plain counts after the compression header\n"
    "  v2c  format 2, sections of version 2, byte-delta compression\n"
    "  v2h  format 2, sections of version 2, data section of version 1 (no compression header)\n"
    "  set  writes SYN00001.RAW (v1), SYN00002.RAW (v1c), SYN00003.RAW (v2), SYN00004.RAW (v2c),\n"
    "       SYN00005.RAW (v2h) and SYN00000.RAW (v2c, run id 00000) into FOLDER\n"
    "The run identifier is the first 8 characters of the file's name when it has that many.\n"
    "With any --option the file is an instrument run (format 2, plain counts): monitors are spectra\n"
    "1 to M (default 2) before the sample at L2 = -1.5 m and further upstream, detectors spectra M+1\n"
    "to M+D (default 4) at 4 m and angles from 5 to 135 degrees, one detector each; N time channels\n"
    "(default 1000) span the flight times at EI meV (default 100) over L1 (default 10) plus L2:\n";
// The channels' span follows the usage's head, from the writer's own rule and defaults.
constexpr const char* kUsageTail =
    "Poisson counts in P periods (default 1): every monitor a peak at its flight time on a flat\n"
    "background, every detector as the kind says:\n"
    "  vanadium   (the default) one elastic line alike in every detector on a flat background\n"
    "  sample     the elastic line and inelastic lines at energy transfers of 20 and 50 meV\n"
    "  whitebeam  counts flat in time\n"
    "--dead lists detector spectra with no counts, --hot detector spectra with ten times the counts.\n"
    "The counts are drawn from a fixed seed: the same options give the same counts, whatever the\n"
    "file's name, and the same options and name the same file, byte for byte.\n"
    "--run sets the run number (default: characters 4 to 8 of the file's name when they are digits,\n"
    "else 12345).\n"
    "Options take their value as the next argument or after '='. FILE and FOLDER cannot begin with\n"
    "'-'.\n";

/// What the time channels of an instrument run span, so that a user knows which energies it holds:
/// the rule, and the times and the largest energy transfer of the defaults.
std::string channels_text() {
  using namespace vx::synthetic;
  const InstrumentRun run;
  const TimeChannels c = time_channels(run);
  const double lo = static_cast<double>(c.first) / 32;
  const double hi = static_cast<double>(c.first + c.step * run.channels) / 32;
  const std::vector<double> L2 = run_L2(run);
  const double detector_L2 = L2.back();
  // The latest detector time less the flight time to the sample is the longest time after it.
  const double after = hi - kMicrosecondsPerMetre * run.L1 / std::sqrt(run.ei);
  const double largest = run.ei - std::pow(kMicrosecondsPerMetre * detector_L2 / after, 2);
  const double fraction =
      1 - std::pow(detector_L2 / ((kLatestFactor - 1) * run.L1 + kLatestFactor * detector_L2), 2);
  char text[1024];
  std::snprintf(text, sizeof text,
                "  equal channels of a whole number of 1/32 us from %g times the earliest elastic arrival time\n"
                "  (flight time plus the spectrum's delay, under 1 us) to %g times the latest or a little beyond.\n"
                "  With the defaults they span %.1f to %.1f us: a detector at %g m sees the elastic line (at\n"
                "  %.1f us) and energy transfers up to %.1f meV; at any EI at least the fraction\n"
                "  1 - (L2 / (%g L1 + %g L2))^2 of EI (%.3f with these paths), the sample's lines beyond the last\n"
                "  channel left out.\n",
                kEarliestFactor, kLatestFactor, lo, hi, detector_L2, flight_time(run.L1, detector_L2, run.ei),
                largest, kLatestFactor - 1, kLatestFactor, fraction);
  return text;
}

/// The notes every file carries, from the writer's own defaults.
std::string notes_text() {
  const std::vector<std::string> notes = SyntheticRaw{}.notes;
  std::string text = "Every file, of a named variant or an instrument run, carries " + std::to_string(notes.size()) +
                     " notes in its log\n(the raw-file item NOTE gives them, one row per line):\n";
  for (const std::string& note : notes) text += "  \"" + note + "\"\n";
  return text;
}

std::string usage() { return std::string(kUsageHead) + channels_text() + kUsageTail + notes_text(); }

/// The run number and identifier from the file's name, as the named variants take them.
void name_run(SyntheticRaw& r, const std::filesystem::path& path) {
  const std::string stem = path.filename().string();
  if (stem.size() >= 8) {
    r.run_id = stem.substr(0, 8);
    r.run = std::atoi(r.run_id.substr(3, 5).c_str());
  }
}

void write_one(const std::filesystem::path& path, std::string_view name) {
  SyntheticRaw r = *vx::synthetic::named_variant(name);
  name_run(r, path);
  vx::synthetic::write_raw(path.string(), r);
}

bool parse_int(const std::string& text, std::int32_t& value) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool parse_real(const std::string& text, double& value) {
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0) return false;
  value = v;
  return true;
}

/// A comma-separated list of integers, none empty.
bool parse_list(const std::string& text, std::vector<std::int32_t>& values) {
  values.clear();
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    std::int32_t v = 0;
    if (!parse_int(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from), v)) return false;
    values.push_back(v);
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

/// The options that take a value.
constexpr std::string_view kOptions[] = {"--monitors", "--detectors", "--channels", "--periods", "--run",
                                         "--l1",       "--ei",        "--kind",     "--dead",    "--hot"};

bool known_option(std::string_view option) {
  for (const std::string_view o : kOptions)
    if (option == o) return true;
  return false;
}

/// The first word that is written as an option and names none, wherever it stands; the values of
/// the known options are skipped, since they may begin with '-' (--ei -5).
std::optional<std::string> unknown_option(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view word = argv[k];
    if (word.size() < 2 || !word.starts_with('-')) continue;
    const std::string_view option = word.substr(0, word.find('='));
    if (!known_option(option)) return std::string(option);
    if (option.size() == word.size()) ++k;
  }
  return std::nullopt;
}

std::string kind_names() {
  std::string names;
  for (const std::string_view k : vx::synthetic::kRunKindNames) names += (names.empty() ? "" : ", ") + std::string(k);
  return names;
}

/// The instrument options from argv[2] on; on an option that is unknown, lacks its value or whose
/// value does not read, nothing and the reason in `error`.
std::optional<InstrumentRun> parse_run(int argc, char** argv, bool& run_given, std::string& error) {
  InstrumentRun run;
  run_given = false;
  for (int k = 2; k < argc; ++k) {
    std::string option = argv[k], value;
    if (option.rfind("--", 0) != 0) {
      error = option.starts_with('-') ? "unknown option " + option : "\"" + option + "\" is not an option";
      return std::nullopt;
    }
    if (const auto eq = option.find('='); eq != std::string::npos) {
      value = option.substr(eq + 1);
      option.resize(eq);
    } else if (k + 1 < argc) {
      value = argv[++k];
    } else {
      error = option + " needs a value";
      return std::nullopt;
    }
    std::string wanted = "an integer";
    bool ok = false, known = true;
    if (option == "--monitors") ok = parse_int(value, run.monitors);
    else if (option == "--detectors") ok = parse_int(value, run.detectors);
    else if (option == "--channels") ok = parse_int(value, run.channels);
    else if (option == "--periods") ok = parse_int(value, run.periods);
    else if (option == "--run") ok = run_given = parse_int(value, run.run);
    else if (option == "--l1" || option == "--ei") {
      wanted = "a number";
      ok = parse_real(value, option == "--l1" ? run.L1 : run.ei);
    } else if (option == "--dead" || option == "--hot") {
      wanted = "spectrum numbers separated by commas";
      ok = parse_list(value, option == "--dead" ? run.dead : run.hot);
    } else if (option == "--kind") {
      const auto kind = vx::synthetic::run_kind(value);
      wanted = "one of " + kind_names();
      if ((ok = kind.has_value())) run.kind = *kind;
    } else {
      known = false;
    }
    if (!known) {
      error = "unknown option " + option;
      return std::nullopt;
    }
    if (!ok) {
      error = option + " takes " + wanted + ", not \"" + value + "\"";
      return std::nullopt;
    }
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage_text = usage();
  const char* const text = usage_text.c_str();
  // Help wherever it is asked for, before anything is written.
  for (int k = 1; k < argc; ++k) {
    if (std::string_view(argv[k]) == "--help" || std::string_view(argv[k]) == "-h") {
      std::fputs(text, stdout);
      return 0;
    }
  }
  if (argc < 2) {
    std::fputs(text, stderr);
    return 2;
  }
  // Named before anything else reads the words, so that it cannot pass for a value or a file name.
  if (const std::optional<std::string> option = unknown_option(argc, argv)) {
    std::fprintf(stderr, "vx_synthetic_raw: unknown option %s\n%s", option->c_str(), text);
    return 2;
  }
  // A mistyped option in the place of the file must not become the file's name.
  if (std::string_view(argv[1]).starts_with('-')) {
    std::fprintf(stderr, "vx_synthetic_raw: \"%s\" is not a file name (names cannot begin with '-')\n%s", argv[1],
                 text);
    return 2;
  }
  const bool options = argc > 2 && std::string_view(argv[2]).starts_with('-');
  if (!options && argc > 3) {
    std::fputs(text, stderr);
    return 2;
  }
  const std::string_view name = argc == 3 ? argv[2] : "v2";
  try {
    if (options) {
      bool run_given = false;
      std::string error;
      const std::optional<InstrumentRun> run = parse_run(argc, argv, run_given, error);
      if (!run) {
        std::fprintf(stderr, "vx_synthetic_raw: %s\n%s", error.c_str(), text);
        return 2;
      }
      SyntheticRaw r = vx::synthetic::instrument_run(*run);
      // A name such as KST01234.RAW gives its run; any other name keeps the run number.
      const std::string stem = std::filesystem::path(argv[1]).filename().string();
      const bool numbered = stem.size() >= 8 && stem.substr(3, 5).find_first_not_of("0123456789") == std::string::npos;
      if (!run_given && numbered) name_run(r, argv[1]);
      vx::synthetic::write_raw(argv[1], r);
      return 0;
    }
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
      std::fputs(text, stderr);
      return 2;
    }
    write_one(argv[1], name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vx_synthetic_raw: %s\n", e.what());
    return 1;
  }
  return 0;
}
