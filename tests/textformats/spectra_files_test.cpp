// Spectra mapping files: the compact lines expanded into the full file, the checks of the whole
// mapping, the console lines of every refusal, and numbers that leave the 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console_lines.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/search_paths.hpp"
#include "files/text_units.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "textformats/spectra_files.hpp"
#include "textformats/text_io_support.hpp"

namespace vx {
namespace {

using test::Lines;
using test::printed;
using test::read_bytes;
using test::write_bytes;

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;  // (detector, spectrum)

// Expected whenever detectors share a spectrum; gaps between detectors or a descending order alone
// do not bring it out.
const std::string kNote = "Note that spectrum mapping file is not 1:1.";
const std::string kIndent = "      ";

/// The full file of the pairs, given in ascending detector order.
std::string full_file(const Pairs& pairs) {
  // Wide enough for the longest row: two numbers of up to 11 characters, two blanks, the line end
  // and the terminating null make 26.
  char row[32];
  std::snprintf(row, sizeof row, "%10zu\n", pairs.size());
  std::string text = "NDET :\n" + std::string(row) + "DETECTOR      SPECTRUM\n";
  for (const auto& [d, s] : pairs) {
    std::snprintf(row, sizeof row, "%10d  %10d\n", d, s);
    text += row;
  }
  return text;
}

/// Pairs (first + i, spectrum(i)) for i = 0 .. count - 1.
template <class F>
Pairs run(std::int32_t first, std::int32_t count, F spectrum) {
  Pairs p;
  // spectrum gets the offset i, which starts at 0, and not the detector number: with first = 1 and
  // i / 4 + 1, detectors 1 to 4 go to spectrum 1 and 5 to 8 to spectrum 2.
  for (std::int32_t i = 0; i < count; ++i) p.emplace_back(first + i, spectrum(i));
  return p;
}

/// A refused line: its message, then the line after six blanks.
Lines refused(const std::string& message, const std::string& line) { return {message, kIndent + line}; }

// Most tests go through convert, which writes in.txt, runs the conversion and looks for a unit
// left open. The console lines are left for the test to take with printed().
class SpectraFiles : public test::TextUnitsTest {
 protected:
  SpectraFiles() : TextUnitsTest("spectra") {}

  /// Converts the compact text into out.map; checks that no unit is left open.
  bool convert(const std::string& compact, const std::string& output) {
    write_bytes(path("in.txt"), compact);
    // Both names go in as 256-character fields, so the scratch path has to fit into that length.
    // The temporaries live to the end of this full expression, which covers the time their views
    // are used.
    const bool ok = KRFfilecreator_spectra(Text256(path("in.txt")).view(), Text256(output).view());
    // Asks for a free unit after the conversion, on success and failure alike; kFirstUnit comes
    // back when that one was closed again.
    std::int32_t unit = 0;
    KRFfree_unit(unit);
    EXPECT_EQ(unit, kFirstUnit) << "a unit was left open";
    return ok;
  }
};

TEST_F(SpectraFiles, CompactLinesAndTheirChecks) {
  struct Case {
    std::string what, compact;
    bool ok;
    Lines console;
    Pairs written;  // compared with the file when the conversion succeeds
  };
  // This message stands alone, without the line that caused it. The limit is 1,200,000 entries in
  // all, counted over lines and repetitions, so a second line with one more detector is already
  // too much.
  const std::string too_many = "ERROR: No. detectors/spectra exceeds maximum permitted in internal arrays.";
  // The range is checked on every number a line would produce, not only on those it contains. "6 1
  // 2147483646 2" needs a third spectrum, 2147483648, and "1 1 1 3 1073741824 0" a third
  // repetition at detector 1 + 2*1073741824 = 2147483649; both are just outside.
  const std::string outside = "ERROR: Detector or spectrum number outside the integer range:";
  const std::string uninterpretable = "ERROR: Uninterpretable line in data file:";
  // -1 as a starting number means to go on from the line before, so the first entry has nothing to
  // go on from.
  const std::string first_d = "ERROR: Initial detector index cannot be -1 for first entry:";
  const std::string first_s = "ERROR: Initial spectrum index cannot be -1 for first entry:";
  // A line gives the number of detectors, the first detector, the first spectrum, the detectors
  // per spectrum, the repetitions, and the steps of detector and spectrum between them. So "4 1 1
  // 2 3 100 10" puts 1 to 4 on spectra 1, 1, 2, 2, then 101 to 104 on 11, 11, 12, 12, and so on. A
  // negative first number counts detectors downwards, a negative fourth one spectra. "1-3" stands
  // for 1 2 3, hence one detector, 2, on spectrum 3.
  const Case cases[] = {
      {"one to one", "12 1 1\n", true, {}, run(1, 12, [](int i) { return i + 1; })},
      {"four per spectrum", "12 1 1 4\n", true, {kNote}, run(1, 12, [](int i) { return i / 4 + 1; })},
      {"detectors downwards", "-3 10 1\n", true, {}, {{8, 3}, {9, 2}, {10, 1}}},
      {"spectra downwards", "3 1 5 -1\n", true, {}, {{1, 5}, {2, 4}, {3, 3}}},
      {"one left over", "5 1 1 2\n", true, {kNote}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}},
      {"repetitions",
       "4 1 1 2 3 100 10\n",
       true,
       {kNote},
       {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {101, 11}, {102, 11}, {103, 12}, {104, 12},
        {201, 21}, {202, 21}, {203, 22}, {204, 22}}},
      {"continuation", "4 1 1\n4 -1 -1\n", true, {}, run(1, 8, [](int i) { return i + 1; })},
      {"the example of the help", std::string(kCompactSpectraExample), true, {kNote},
       run(1, 18, [](int i) { return i < 12 ? i / 4 + 1 : i - 8; })},
      {"two integers, then a continuation", "7 3\n-1 -1\n", true, {}, {{7, 3}, {8, 4}}},
      // dd < 0: the new line ends just below the lowest detector of the one before.
      {"continuation below", "2 10 1 1 2 -5 2\n3 -1 -1\n", true, {},
       {{2, 5}, {3, 6}, {4, 7}, {5, 3}, {6, 4}, {10, 1}, {11, 2}}},
      {"comments, blank lines, a range", "! compact map\n\n  \t\n1-3\n", true, {}, {{2, 3}}},
      {"eight integers read as seven", "2 1 1 1 1 0 0 99\n", true, {}, {{1, 1}, {2, 2}}},
      // A line far longer than a 256-character field: no number is cut.
      {"long line", std::string(250, ' ') + "12 1 1\n", true, {}, run(1, 12, [](int i) { return i + 1; })},
      {"two on one spectrum", "2 1 5 2\n", true, {kNote}, {{1, 5}, {2, 5}}},
      {"spectrum 0",
       "3 1 0 3\n1 4 1\n",
       true,
       {"WARNING: There are 3 detectors assigned to spectrum 0.", kNote},
       {{1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {"detector 0", "2 0 1\n", true, {"WARNING: At least one detector has zero or negative detector number."},
       {{0, 1}, {1, 2}}},
      {"first detector -1", "4 -1 1\n", false, refused(first_d, "4 -1 1"), {}},
      {"first spectrum -1", "4 1 -1\n", false, refused(first_s, "4 1 -1"), {}},
      {"five integers", "  4 1 1 1 1  \n", false, refused(uninterpretable, "  4 1 1 1 1"), {}},
      {"one integer", "4 x 1\n", false, refused(uninterpretable, "4 x 1"), {}},
      {"no elements", "0 1 1\n", false, refused("ERROR: No. detector elements cannot be zero:", "0 1 1"), {}},
      {"none per spectrum", "4 1 1 0\n", false,
       refused("ERROR: No. detector elements mapped into each spectrum cannot be zero:", "4 1 1 0"), {}},
      {"no repetitions", "1 1 1 1 0 0 0\n", false,
       refused("ERROR: No. repetitions of detectors-to-spectra mapping must greater than zero:", "1 1 1 1 0 0 0"), {}},
      {"a later bad line", "4 1 1\n0 -1 -1\n", false,
       refused("ERROR: No. detector elements cannot be zero:", "0 -1 -1"), {}},
      {"detector twice", "3 1 1\n1 3 10\n", false, {"ERROR: Detector 3 appears at least twice."}, {}},
      {"negative spectrum", "2 1 -5\n", false, {"ERROR: At least one spectrum number is negative."}, {}},
      {"no detectors", "! nothing but a comment\n\n", false, {"ERROR: No detectors in input data file."}, {}},
      {"empty file", "", false, {"ERROR: No detectors in input data file."}, {}},
      // Numbers beyond 32 bits are refused, never wrapped.
      {"detector above", "2 2147483647 1\n", false, refused(outside, "2 2147483647 1"), {}},
      {"detector below", "-2 -2147483648 1\n", false, refused(outside, "-2 -2147483648 1"), {}},
      {"spectrum above", "6 1 2147483646 2\n", false, refused(outside, "6 1 2147483646 2"), {}},
      {"spectrum below", "3 1 -2147483647 -1\n", false, refused(outside, "3 1 -2147483647 -1"), {}},
      {"repetitions leave the range", "1 1 1 3 1073741824 0\n", false, refused(outside, "1 1 1 3 1073741824 0"), {}},
      {"spans beyond 32 bits", "1 1 1 2147483647 2147483647 0\n", false,
       refused(outside, "1 1 1 2147483647 2147483647 0"), {}},
      {"continuation above", "1 2147483647 1\n1 -1 -1\n", false, refused(outside, "1 -1 -1"), {}},
      {"continuation below the range", "1 -2147483647 1 1 1 -1 0\n2 -1 5\n", false, refused(outside, "2 -1 5"), {}},
      {"spectrum continuation", "1 1 2147483647\n1 -1 -1\n", false, refused(outside, "1 -1 -1"), {}},
      // In range but more entries than the arrays hold: refused before anything grows.
      {"too many at once", "2000000000 1 1\n", false, {too_many}, {}},
      {"too many repetitions", "1 1 1 2000000000 1 1\n", false, {too_many}, {}},
      {"one beyond the limit", "1200000 1 1\n1 -1 -1\n", false, {too_many}, {}},
  };
  for (const Case& c : cases) {
    const std::string out = path("out.map");
    // Removed before each case, so that a file found afterwards can only come from this
    // conversion.
    std::filesystem::remove(out);
    EXPECT_EQ(convert(c.compact, out), c.ok) << c.what;
    EXPECT_EQ(printed(), c.console) << c.what;
    if (c.ok) {
      // full_file expects ascending detectors, so this also checks that lines given downwards or
      // out of order are sorted.
      EXPECT_EQ(read_bytes(out), full_file(c.written)) << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(out)) << c.what << ": nothing is written";
    }
  }
}

TEST_F(SpectraFiles, FullFileLayout) {
  ASSERT_TRUE(convert("-3 10 1\n", path("out.map")));
  // Spelled out as a literal, so the layout does not rest on the full_file helper that the other
  // tests compare with.
  EXPECT_EQ(read_bytes(path("out.map")),
            "NDET :\n"
            "         3\n"
            "DETECTOR      SPECTRUM\n"
            "         8           3\n"
            "         9           2\n"
            "        10           1\n");
}

TEST_F(SpectraFiles, TheLimitItselfIsAccepted) {
  // An empty output name checks the mapping without writing it, which spares a file of more than a
  // million rows.
  EXPECT_TRUE(convert("1200000 1 1\n", ""));
  EXPECT_TRUE(printed().empty());
  // The same limit reached through repetitions: 2 times 600,000 detectors. The step of 1,000,000
  // exceeds the 600,000 of one block, so no detector appears twice.
  EXPECT_TRUE(convert("600000 1 1 1 2 1000000 1000000\n", "   "));
  EXPECT_TRUE(printed().empty());
}

TEST_F(SpectraFiles, BlankOutputNameOnlyChecks) {
  EXPECT_TRUE(convert("2 1 1 2\n", "   "));
  EXPECT_EQ(printed(), Lines{kNote});
  // The check of the whole mapping runs without an output as well: the first line gives detectors
  // 1 to 3, and the second gives 3 again.
  EXPECT_FALSE(convert("3 1 1\n1 3 10\n", ""));
  EXPECT_EQ(printed(), Lines{"ERROR: Detector 3 appears at least twice."});
  // Only the compact file is there.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(scratch_.dir())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"in.txt"});
}

TEST_F(SpectraFiles, FilesThatCannotBeOpenedOrWritten) {
  EXPECT_FALSE(KRFfilecreator_spectra(Text256(path("missing.txt")).view(), Text256(path("out.map")).view()));
  EXPECT_EQ(printed(), (Lines{" " + test::cannot_open(path("missing.txt"), ENOENT) + " (CONNFL)",
                              " File does not exist (CONNFL)", "ERROR: Unable to open data file."}));
  // A blank name is refused for its length, before any attempt to open it, so no reason from the
  // system comes first.
  EXPECT_FALSE(KRFfilecreator_spectra(Text256().view(), Text256(path("out.map")).view()));
  EXPECT_EQ(printed(), (Lines{" File name has zero length (CONNFL)", "ERROR: Unable to open data file."}));
  EXPECT_FALSE(std::filesystem::exists(path("out.map")));

  // The input is good here and the folder of the output is missing, so the messages end with the
  // output file and not the data file.
  EXPECT_FALSE(convert("2 1 1\n", path("no_folder/out.map")));
  EXPECT_EQ(printed(), (Lines{" " + test::cannot_open(path("no_folder/out.map"), ENOENT) + " (CONNFL)",
                              " Error opening file (CONNFL)", "ERROR: Unable to open output file."}));

  if (std::filesystem::exists("/dev/full")) {  // every write to it fails
    // Here the output opens and the failure comes only with the writing, hence the other last
    // line.
    EXPECT_FALSE(convert("2 1 1\n", "/dev/full"));
    EXPECT_EQ(printed(), (Lines{"ERROR: " + test::cannot_write("/dev/full", ENOSPC) + " (KRFfilecreator_spectra)",
                                "ERROR: Error writing to output file."}));
  }
}

TEST_F(SpectraFiles, ADetectorNumberOfElevenCharactersIsRefusedBeforeTheFileIsOpened) {
  // I10 holds -999999999 but not -1000000000; the existing output stays as it was.
  const std::string warning = "WARNING: At least one detector has zero or negative detector number.";
  struct Case {
    std::string compact;
    Lines console;
    Pairs written;  // none: refused
  };
  // The warning comes first, since the mapping as a whole passes its checks and only the field
  // width stops it. -999999999 takes exactly ten characters and is written; 2147483647 also has
  // ten and fits.
  const Case cases[] = {
      {"2 -999999999 1\n", {warning}, {{-999999999, 1}, {-999999998, 2}}},
      {"2 -1000000000 1\n",
       {warning, "ERROR: detector number is -1000000000, which cannot be written in an integer field of 10 "
                 "characters (KRFfilecreator_spectra)"},
       {}},
      {"1 5 7\n1 -2147483647 8\n",
       {warning, "ERROR: detector number is -2147483647, which cannot be written in an integer field of 10 "
                 "characters (KRFfilecreator_spectra)"},
       {}},
      {"1 2147483647 2147483647\n", {}, {{2147483647, 2147483647}}},
  };
  const std::string out = path("out.map");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compact);
    write_bytes(out, "an older file\n");
    // A case with no pairs is one that must be refused, so the empty list serves as the expected
    // result too.
    EXPECT_EQ(convert(c.compact, out), !c.written.empty());
    EXPECT_EQ(printed(), c.console);
    EXPECT_EQ(read_bytes(out), c.written.empty() ? "an older file\n" : full_file(c.written));
  }
}

TEST_F(SpectraFiles, AnExistingOutputIsReplaced) {
  const std::string out = path("out.map");
  write_bytes(out, "an older and much longer file\nof two lines\n");
  EXPECT_TRUE(convert("2 1 1\n", out));
  // The whole file is compared, so a remainder of the longer old text would show.
  EXPECT_EQ(read_bytes(out), full_file({{1, 1}, {2, 2}}));
  // The output may be the input itself: it is closed before the output is made.
  write_bytes(out, "2 5 7\n");
  EXPECT_TRUE(KRFfilecreator_spectra(Text256(out).view(), Text256(out).view()));
  // Detectors 5 and 6 on spectra 7 and 8 can only come from the old contents, so these were read
  // in full before they were replaced.
  EXPECT_EQ(read_bytes(out), full_file({{5, 7}, {6, 8}}));
  EXPECT_TRUE(printed().empty());
}

TEST_F(SpectraFiles, NamesResolveThroughSearchPaths) {
  KRTstatus status;
  // The scratch folder is registered under a name, and a file in it is then addressed as that
  // name, three colons and the file name. Input and output are both looked up this way.
  const Text256 folder(scratch_.dir().string());
  KRFaddpath("spectra_maps", std::span<const Text256>(&folder, 1), status);
  ASSERT_FALSE(failed(status));
  write_bytes(path("compact.txt"), "2 1 1\n");
  EXPECT_TRUE(KRFfilecreator_spectra(Text256("spectra_maps:::compact.txt").view(),
                                     Text256("spectra_maps:::full.map").view()));
  // Read by its real path, which shows that the output landed in the registered folder.
  EXPECT_EQ(read_bytes(path("full.map")), full_file({{1, 1}, {2, 2}}));
  // The search path is taken out again so that it does not stay registered for the tests that
  // follow.
  KRFdelpath("spectra_maps", status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
