// The program vx_synthetic_raw as a shell runs it: help on request, and a word that begins with '-'
// and is no option refused with the usage, wherever it stands; nothing is ever written under the name
// of an option.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_folder.hpp"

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
