// Mask files: the reader's line rules and two passes, its failures (the object left as it was), and
// the mask taken from a file of either kind or from the data source.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "files/data_source.hpp"
#include "mapping/map_mask_files_support.hpp"
#include "mapping/mask.hpp"

namespace vx {
namespace {

using test::E;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;

// Follows a failed read, but not a failed open, which reports only its own lines.
constexpr const char* kReadError = "Error reading ASCII MASK file (KRFread_maskfile)";


/// first, first + 1, ..., last.
Ints run(std::int32_t first, std::int32_t last) {
  // Both ends count, so 1 to 20000 gives 20000 values. The size is worked out in 32 bits, so last
  // must not lie below first - 1 and the span must fit.
  Ints v(static_cast<std::size_t>(last - first + 1));
  std::iota(v.begin(), v.end(), first);
  return v;
}

/// A valid mask holding 1, 2 under the entry name "before".
KRTmask earlier_mask() {
  // The temporary list lives until the end of the create statement, as the create needs it to.
  KRTstatus status;
  KRTmask m;
  KRFcreate_fields(m, Given<KRTmask>().with(&KRTmask::mask_array, Ints{1, 2}), status);
  m.base.entry_name = "before";
  return m;
}

void expect_earlier_mask(const KRTmask& m) {
  EXPECT_EQ(ints_of(m.mask_array), (Ints{1, 2}));
  EXPECT_EQ(m.base.entry_name, "before");
  EXPECT_TRUE(m.base.valid);
}

class MaskFiles : public test::TextFileTest {};

// The expected values are in ascending order, with repeats kept.
struct MaskCase {
  const char* what;
  std::string text;
  Ints values;
};

const std::vector<MaskCase>& mask_cases() {
  // An item that cannot be read ends its line but not the reading: "5 6x 7" gives 5 alone, and "4
  // 99999999999 5" gives 4 before the next line adds 2. The map reader is stricter and refuses
  // such a number where it needs a value. Ranges may run downwards, so "3>1; 8" gives 1, 2, 3, 8.
  // A file without values is no error and makes an empty mask.
  static const std::vector<MaskCase> cases{
      {"ranges, comments and repeats", test::text_of({"10-12", "! bad tubes", "3, 7", "7"}), {3, 7, 7, 10, 11, 12}},
      {"a glued item ends its line", test::text_of({"5 6x 7"}), {5}},
      {"the example of the help", std::string(kMaskFileExample), {4, 6, 40, 41, 42}},
      {"an empty file", "", {}},
      {"comments and blank lines only", test::text_of({"! one", "   ", "\t! two", "\t \r"}), {}},
      {"a range of more than 10000 values", test::text_of({"1-20000"}), run(1, 20000)},
      {"a long range and one more line", test::text_of({"1-20000", "30000"}), [] {
         Ints v = run(1, 20000);
         v.push_back(30000);
         return v;
       }()},
      {"a number beyond 32 bits ends its line", test::text_of({"4 99999999999 5", "2"}), {2, 4}},
      {"downward ranges, signs and separators", test::text_of({"3>1; 8", "-2 -4,0"}), {-4, -2, 0, 1, 2, 3, 8}},
      {"carriage returns at the line ends", "1 2\r\n\r\n3\r\n", {1, 2, 3}},
      {"no newline after the last line", "4 5", {4, 5}},
      {"a line far longer than 132 characters", [] {
         std::string line;
         // Seven characters thirty times make 210, and the 30 equal values must all come back.
         for (int k = 0; k < 30; ++k) line += "100000 ";
         return line + "\n";
       }(),
       Ints(30, 100000)},
  };
  return cases;
}

TEST_F(MaskFiles, ReadsValuesInAscendingOrderWithRepeats) {
  for (const MaskCase& c : mask_cases()) {
    SCOPED_TRACE(c.what);
    const std::string name = write_text("mask.txt", c.text);
    KRTstatus status;
    PlainArray<std::int32_t, 1> values;
    // The reader is tried alone first, then through the mask made from the same file, so a fault
    // can be placed in one step or the other.
    KRFread_maskfile(name, values, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(Ints(values.flat().begin(), values.flat().end()), c.values);

    // The mask made from them is valid and starts from the default record.
    KRTmask m = earlier_mask();
    // Success replaces the entry name too, whereas reading a map file into a map keeps it.
    KRFfileread_mask(m, name, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(ints_of(m.mask_array), c.values);
    EXPECT_EQ(m.base.entry_name, "unknown");
    EXPECT_TRUE(m.base.valid);
    EXPECT_TRUE(printed().empty());
  }
}

TEST_F(MaskFiles, AFileThatCannotBeOpenedGivesOnlyTheOpenError) {
  const std::string name = path("missing.txt");
  KRTstatus status;
  PlainArray<std::int32_t, 1> values;
  // A failed open leaves the output array unallocated, which differs from the allocated but empty
  // result of an empty file.
  KRFread_maskfile(name, values, status);
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(values.allocated());
  KRTmask m = earlier_mask();
  KRFfileread_mask(m, name, status);
  expect_earlier_mask(m);
  // The second call gets the status that the first one made fail, yet it tries the open again. The
  // same two lines are therefore expected twice, and no read error among them.
  Lines twice = test::open_missing_text(name);
  for (const std::string& line : test::open_missing_text(name)) twice.push_back(line);
  EXPECT_EQ(printed(), twice);
}

TEST_F(MaskFiles, ReadFailuresEndTheReadingWithAnError) {
  struct Case {
    const char* what;
    std::string name;
    Lines before;  // the system's reason, when it refused a read
  };
  const std::string pipe = path("pipe.txt");
  // The range from -2147483648 to 2147483647 has 4294967296 values, more than a 32-bit count can
  // express. It must be refused by its size, before room for the values is asked for.
  const std::vector<Case> cases{
      {"a read error that is not the end of the file", test::kUnreadableFile,
       {E(test::cannot_read(test::kUnreadableFile, EIO) + " (KRFread_maskfile)")}},
      {"a file that cannot be read a second time", pipe, {}},
      {"more values than a mask holds", write_lines("huge.txt", {"-2147483648-2147483647"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<test::FedPipe> feed;
    // Only the pipe needs a feeder. It must exist before the read, and its thread is joined at the
    // end of the round, once the text has been taken.
    if (c.name == pipe) feed.emplace(pipe, test::text_of({"1 2", "3"}));
    KRTstatus status;
    KRTmask m = earlier_mask();
    KRFfileread_mask(m, c.name, status);
    EXPECT_TRUE(failed(status));
    expect_earlier_mask(m);
    // The system's reason, if there is one, comes before the reader's own line.
    Lines expected = c.before;
    expected.push_back(E(kReadError));
    EXPECT_EQ(printed(), expected);
  }
}

TEST_F(MaskFiles, TheMessageCarriesFacilityTwoAndCodeThree) {
  KRTstatus status;
  PlainArray<std::int32_t, 1> values;
  KRFread_maskfile(test::kUnreadableFile, values, status);
  EXPECT_EQ(status.messages.at(0).facility, kFacClass);
  EXPECT_EQ(status.messages.at(0).severity, kError);
  EXPECT_EQ(status.messages.at(0).code, 3);
  EXPECT_FALSE(values.allocated());
  // Takes the printed messages, which this test does not compare.
  printed();
}

TEST_F(MaskFiles, PopulateReadsAMaskFileOrANexusObject) {
  const std::string text = write_lines("mask.txt", {"9 8"});
  KRTstatus status;
  KRTmask stored;
  // The order 4, 6, 5 is neither ascending nor descending, so any sorting on the way through the
  // file would show.
  KRFcreate_fields(stored, Given<KRTmask>().with(&KRTmask::mask_array, Ints{4, 6, 5}), status);
  stored.base.entry_name = "stored";
  const std::string nexus = write_nexus("mask.nxs", stored);

  KRTmask m = earlier_mask();
  KRFpopulate_mask(m, text, status);
  EXPECT_EQ(ints_of(m.mask_array), (Ints{8, 9}));
  EXPECT_EQ(m.base.entry_name, "unknown");
  EXPECT_TRUE(m.base.valid);

  // Starting again from the earlier mask keeps the result of the text file from passing for that
  // of the stored object.
  m = earlier_mask();
  KRFpopulate_mask(m, nexus, status);
  EXPECT_EQ(ints_of(m.mask_array), (Ints{4, 6, 5}));  // a stored mask keeps its order
  EXPECT_EQ(m.base.entry_name, "stored");
  EXPECT_TRUE(m.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());

  // A missing file: the open error, and the mask is the default record.
  m = earlier_mask();
  const std::string missing = path("none.txt");
  // The reset comes before the open, so the earlier mask is lost even though nothing could be
  // read. Unlike the map's counterpart, this call adds no read error after the open's lines.
  KRFpopulate_mask(m, missing, status);
  EXPECT_EQ(printed(), test::open_missing_text(missing));
  EXPECT_FALSE(m.base.valid);
  EXPECT_FALSE(m.mask_array.associated());
  EXPECT_EQ(m.base.entry_name, "unknown");
}

TEST_F(MaskFiles, TheGenericMaskFileOfTheDataSource) {
  // A downward range, so the result 10, 11, 12 also shows that the file went through the reader's
  // sorting.
  const std::string name = write_lines("generic.txt", {"12-10"});
  KRTstatus status;
  KRTdata_source with, without;
  // The map file's item stands first and must be passed over, and the mask's key is found in mixed
  // capitals.
  KRFadditem_data_source(with, "elsewhere.txt", "genericmapfile", "", status);
  KRFadditem_data_source(with, name, "GenericMaskFile", "", status);
  KRFadditem_data_source(without, name, "genericmapfile", "", status);
  ASSERT_FALSE(failed(status));

  KRTmask m = earlier_mask();
  // A source without the item is no error: the mask stays as it was and nothing is printed.
  KRFfind_generic_mask(m, without, status);
  expect_earlier_mask(m);
  KRFfind_generic_mask(m, with, status);
  EXPECT_EQ(ints_of(m.mask_array), (Ints{10, 11, 12}));
  EXPECT_TRUE(m.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
