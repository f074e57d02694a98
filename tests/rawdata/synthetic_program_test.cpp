// The program vx_synthetic_raw as a shell runs it: help on request, and a word that begins with '-'
// and is no option refused with the usage, wherever it stands; nothing is ever written under the name
// of an option.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_folder.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> files;  // what the folder holds afterwards, the captured output aside
};

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The program run in the folder with the words (each quoted for the shell).
Outcome run(const test::ScratchFolder& folder, const std::vector<std::string>& words) {
  const std::filesystem::path out = folder.dir().parent_path() / "program.out";
  const std::filesystem::path err = folder.dir().parent_path() / "program.err";
  std::string command = "cd '" + folder.dir().string() + "' && '" VX_SYNTHETIC_RAW_PROGRAM "'";
  for (const std::string& w : words) command += " '" + w + "'";
  command += " >'" + out.string() + "' 2>'" + err.string() + "'";
  Outcome r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = contents(out);
  r.err = contents(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  for (const auto& entry : std::filesystem::directory_iterator(folder.dir()))
    r.files.push_back(entry.path().filename().string());
  return r;
}

bool is_usage(const std::string& text) { return text.starts_with("usage: vx_synthetic_raw FILE"); }

/// The first line, and whether the usage follows it.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }
bool usage_follows(const std::string& text) { return is_usage(text.substr(text.find('\n') + 1)); }

TEST(SyntheticProgram, HelpPrintsTheUsageAndWritesNothing) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--help"}, {"-h"}, {"OUT00001.RAW", "--help"},
                                                {"OUT00001.RAW", "--monitors", "3", "-h"}}) {
    test::ScratchFolder folder("synthetic_program");
    const Outcome r = run(folder, words);
    SCOPED_TRACE(words.back());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(is_usage(r.out)) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.files, std::vector<std::string>{});
  }
}

/// The text with every run of blanks and line breaks made one blank.
std::string one_line(const std::string& text) {
  std::string one;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!one.empty() && one.back() != ' ')) one += blank ? ' ' : c;
  }
  return one;
}

TEST(SyntheticProgram, HelpGivesTheFlightTimesAndTheEnergiesThatTheChannelsOfADefaultRunSpan) {
  test::ScratchFolder folder("synthetic_program");
  const std::string help = one_line(run(folder, {"--help"}).out);
  double lo = 0, hi = 0, elastic = 0, largest = 0;
  const std::size_t at = help.find("With the defaults they span");
  ASSERT_NE(at, std::string::npos) << help;
  ASSERT_EQ(std::sscanf(help.c_str() + at,
                        "With the defaults they span %lf to %lf us: a detector at 4 m sees the elastic line (at %lf "
                        "us) and energy transfers up to %lf meV",
                        &lo, &hi, &elastic, &largest),
            4)
      << help.substr(at);
  // The channels of the run the program writes with the defaults.
  const synthetic::InstrumentRun defaults;
  const synthetic::SyntheticRaw raw = synthetic::instrument_run(defaults);
  EXPECT_NEAR(lo, raw.tcb1.front() / 32.0, 0.05);
  EXPECT_NEAR(hi, raw.tcb1.back() / 32.0, 0.05);
  // Neutrons of the largest transfer reach a detector at 4 m (no delay) at the end of the channels.
  const auto arrival = [&](double transfer) {
    return synthetic::kMicrosecondsPerMetre *
           (defaults.L1 / std::sqrt(defaults.ei) + 4.0 / std::sqrt(defaults.ei - transfer));
  };
  EXPECT_NEAR(elastic, arrival(0), 0.05);
  EXPECT_NEAR(arrival(largest), raw.tcb1.back() / 32.0, 3.0) << largest;
  EXPECT_NE(help.find("at any EI at least the fraction 1 - (L2 / (0.3 L1 + 1.3 L2))^2 of EI (0.762 with these "
                      "paths)"),
            std::string::npos)
      << help;
}

TEST(SyntheticProgram, TheSameOptionsGiveTheSameCountsAsTheHelpSays) {
  test::ScratchFolder folder("synthetic_program"), again("synthetic_program");
  EXPECT_NE(one_line(run(folder, {"--help"}).out)
                .find("The counts are drawn from a fixed seed: the same options give the same counts, whatever the "
                      "file's name, and the same options and name the same file, byte for byte."),
            std::string::npos);
  const auto write = [&](const test::ScratchFolder& in, const std::string& name, const std::string& kind = "sample") {
    EXPECT_EQ(run(in, {name, "--detectors", "6", "--channels", "50", "--kind", kind, "--hot", "4"}).status, 0) << name;
    return contents(in.dir() / name);
  };
  const std::string first = write(folder, "ABC00001.RAW"), renamed = write(folder, "XYZ00002.RAW");
  EXPECT_EQ(write(again, "ABC00001.RAW"), first);
  // The files of two names differ in the run's number and name, not in the counts.
  synthetic::InstrumentRun described;
  described.detectors = 6;
  described.channels = 50;
  described.kind = synthetic::RunKind::sample;
  described.hot = {4};
  const synthetic::SyntheticRaw raw = synthetic::instrument_run(described);
  const auto from = static_cast<std::size_t>(synthetic::raw_addresses(raw).counts - 1) * 4;
  const std::size_t bytes = synthetic::count_words(raw) * 4;
  ASSERT_EQ(first.size(), renamed.size());
  ASSERT_LE(from + bytes, first.size());
  EXPECT_NE(first, renamed);
  EXPECT_EQ(first.substr(from, bytes), renamed.substr(from, bytes));
  // What is compared are the counts: a vanadium's differ.
  EXPECT_NE(first.substr(from, bytes), write(again, "KND00003.RAW", "vanadium").substr(from, bytes));
}

TEST(SyntheticProgram, WordsThatAreNoOptionAreRefusedWithTheUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string reason;  // the first line on standard error
  };
  const Case cases[] = {
      {{"-x"}, "vx_synthetic_raw: unknown option -x"},
      {{"--monitors", "3"}, "vx_synthetic_raw: \"--monitors\" is not a file name (names cannot begin with '-')"},
      {{"--monitors", "3", "OUT00001.RAW"},
       "vx_synthetic_raw: \"--monitors\" is not a file name (names cannot begin with '-')"},
      {{"-"}, "vx_synthetic_raw: \"-\" is not a file name (names cannot begin with '-')"},
      {{"OUT00001.RAW", "-x"}, "vx_synthetic_raw: unknown option -x"},
      {{"OUT00001.RAW", "--monitors", "3", "-x"}, "vx_synthetic_raw: unknown option -x"},
      {{"OUT00001.RAW", "--helps=1"}, "vx_synthetic_raw: unknown option --helps"},
      // An unknown option is named as such wherever it stands, with a value after it or not.
      {{"OUT00001.RAW", "--bogus"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"OUT00001.RAW", "--bogus", "3"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"OUT00001.RAW", "--bogus", "--monitors", "3"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"OUT00001.RAW", "--monitors", "3", "--bogus"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"OUT00001.RAW", "--monitors", "3", "--bogus", "4"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"OUT00001.RAW", "--monitors=3", "--bogus=4", "--detectors", "5"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"--bogus"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"--bogus", "OUT00001.RAW"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"--bogus", "3", "OUT00001.RAW"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"-x", "OUT00001.RAW", "--monitors", "3"}, "vx_synthetic_raw: unknown option -x"},
      {{"OUT00001.RAW", "v2", "--bogus"}, "vx_synthetic_raw: unknown option --bogus"},
      {{"SETS", "set", "--bogus", "1"}, "vx_synthetic_raw: unknown option --bogus"},
  };
  for (const Case& c : cases) {
    test::ScratchFolder folder("synthetic_program");
    const Outcome r = run(folder, c.words);
    std::string trace;
    for (const std::string& w : c.words) trace += " " + w;
    SCOPED_TRACE(trace);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(first_line(r.err), c.reason);
    EXPECT_TRUE(usage_follows(r.err)) << r.err;
    EXPECT_EQ(r.files, std::vector<std::string>{});
  }
  // What the program writes shows in the folder; a value that begins with '-' is no option.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"OUT00001.RAW", "--monitors", "3", "--detectors=5"}, {"OUT00001.RAW", "--run", "-7"}}) {
    test::ScratchFolder folder("synthetic_program");
    const Outcome r = run(folder, words);
    SCOPED_TRACE(words.back());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.files, std::vector<std::string>{"OUT00001.RAW"});
  }
}

}  // namespace
}  // namespace vx
