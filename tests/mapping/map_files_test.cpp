// Map files: the reader's line rules and two passes, the optional workspace of every spectrum, its
// failures (the map left as it was), and the map taken from a file of either kind or from the data
// source.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/data_source.hpp"
#include "mapping/map.hpp"
#include "mapping/map_mask_files_support.hpp"
#include "mapping/mapping_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
using test::text_of;

// This line closes a failed read. When the system refused the open or a read, its reason stands
// before it.
constexpr const char* kReadError = "Error reading ASCII MAP file (KRFread_mapfile)";
// A first number of 0 or less gives this line alone, without the general read error after it.
constexpr const char* kNoWorkspaces = "ERROR: No. of workspaces in MAP file must be > 0 (KRFread_mapfile)";

/// The read error after the lines before it.
Lines read_errors(Lines before) {
  before.push_back(E(kReadError));
  return before;
}

using Arrays = test::MapArrays;
using test::arrays_of;
// Copies an array of the reader into the same type that ints_of gives for a map's field, so both
// can be compared with one expected list.
Ints ints(const PlainArray<std::int32_t, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

// Two workspaces. Workspace 1 has 3 spectra, all from the range 10-12. Workspace 7 has 4 spectra
// spread over three lines, so the reader must go on to further lines until the count is reached.
const std::vector<std::string> kExample{"! two banks", "2", "1", "3", "10-12", "7", "4", "20 22,", "24", "21"};
// The starts in the third array count from 1: workspace 1 begins at 1 and holds 3 spectra, so
// workspace 7 begins at 1 + 3 = 4. Spectrum 21 stands last in the file but second in its block,
// because the spectra are sorted within their workspace.
const Arrays kExampleMap{{1, 7}, {3, 4}, {1, 4}, {10, 11, 12, 20, 21, 22, 24}};

/// A valid map of one workspace under the entry name "before".
const Arrays kEarlier{{5}, {2}, {1}, {8, 9}};
// The tests begin from this map rather than an empty one, so that both a value wrongly kept and a
// value wrongly changed show up.
KRTmap earlier_map() {
  KRTstatus status;
  KRTmap m;
  KRFcreate_fields(m, test::map_fields(kEarlier), status);
  m.base.entry_name = "before";
  return m;
}
void expect_earlier_map(const KRTmap& m) {
  EXPECT_EQ(arrays_of(m), kEarlier);
  EXPECT_EQ(m.base.entry_name, "before");
  EXPECT_TRUE(m.base.valid);
}

/// A line of 40 spectrum numbers 100001 to 100040, far longer than 132 characters.
std::string long_line() {
  // Six digits and two spaces for 40 numbers make 320 characters, and the line ends in separators
  // after which no number follows.
  std::string line;
  for (int k = 1; k <= 40; ++k) line += std::to_string(100000 + k) + "  ";
  return line;
}
Ints long_values() {
  Ints v;
  for (int k = 1; k <= 40; ++k) v.push_back(100000 + k);
  return v;
}

class MapFiles : public test::TextFileTest {};

struct MapCase {
  const char* what;
  std::string text;
  Arrays map;
};

// The list is built at the first call, which comes from a running test, so kExample and
// kExampleMap are already set by then.
const std::vector<MapCase>& map_cases() {
  static const std::vector<MapCase> cases{
      {"two banks", text_of(kExample), kExampleMap},
      {"the example of the help", std::string(kMapFileExample), {{1, 2, 3}, {2, 2, 2}, {1, 3, 5}, {3, 4, 5, 6, 7, 8}}},
      {"a workspace of no spectra", text_of({"2", "1", "0", "2", "2", "6 5"}), {{1, 2}, {0, 2}, {1, 1}, {5, 6}}},
      {"the last workspace empty", text_of({"2", "1", "1", "4", "2", "0"}), {{1, 2}, {1, 0}, {1, 2}, {4}}},
      {"values beyond the count are dropped", text_of({"2", "1", "3", "1-100", "9", "1", "50 51 99999999999"}),
       {{1, 9}, {3, 1}, {1, 4}, {1, 2, 3, 50}}},
      {"ranges downwards, each block sorted", text_of({"1", "6", "5", "5,4", "3>1"}),
       {{6}, {5}, {1}, {1, 2, 3, 4, 5}}},
      {"a comment behind a number", text_of({"1 ! one bank", "7 ! bank seven", "2 spectra", "3 4"}),
       {{7}, {2}, {1}, {3, 4}}},
      {"a spectrum line without a number supplies none", text_of({"1", "1", "2", "x 5", "7 6"}),
       {{1}, {2}, {1}, {6, 7}}},
      {"carriage returns at the line ends", "1\r\n\r\n3\r\n2\r\n8 9\r\n", {{3}, {2}, {1}, {8, 9}}},
      {"a line far longer than 132 characters", text_of({"1", "4", "40", long_line()}),
       {{4}, {40}, {1}, long_values()}},
      {"what follows the last workspace is ignored", text_of({"1", "1", "1", "2", "junk", "3 4"}),
       {{1}, {1}, {1}, {2}}},
      {"negative numbers", text_of({"1", "-3", "2", "5 -3"}), {{-3}, {2}, {1}, {-3, 5}}},
  };
  return cases;
}

TEST_F(MapFiles, ReadsWorkspacesAndSortsTheirSpectra) {
  for (const MapCase& c : map_cases()) {
    SCOPED_TRACE(c.what);
    // The cases share one file name, and the write replaces the text of the case before.
    const std::string name = write_text("map.txt", c.text);
    KRTstatus status;
    // The map already holds other arrays, so the comparison proves that they were replaced, not
    // merely filled.
    KRTmap m = earlier_map();
    KRFfileread_map(m, name, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(arrays_of(m), c.map);
    EXPECT_EQ(m.base.entry_name, "before");  // the base part stays
    EXPECT_TRUE(m.base.valid);

    // The reader's workspace of every spectrum is that of the map it made.
    MapFileArrays a;
    // The first comes from the reader while it parses, the second is worked out from the finished
    // map. The two must agree, also where a workspace has no spectra.
    PlainArray<std::int32_t, 1> work, expected;
    // The same status goes through both reads, so the check after them covers the direct call too.
    KRFread_mapfile(name, a, status, &work);
    KRFspectra_work_map(m, expected);
    EXPECT_EQ(ints(work), ints(expected));
    EXPECT_EQ((Arrays{ints(a.work_no), ints(a.total_spec), ints(a.spec_ind), ints(a.spec_no)}), c.map);
    EXPECT_FALSE(failed(status));
    EXPECT_TRUE(printed().empty());
  }
}

TEST_F(MapFiles, TheWorkspaceOfEverySpectrum) {
  const std::string name = write_lines("map.txt", kExample);
  KRTstatus status;
  MapFileArrays a;
  PlainArray<std::int32_t, 1> work;
  KRFread_mapfile(name, a, status, &work);
  // One entry for each spectrum, in the order of the sorted blocks: three for workspace 1, four
  // for workspace 7. The entries are workspace numbers, not positions, so the second workspace
  // shows as 7 and not 2.
  EXPECT_EQ(ints(work), (Ints{1, 1, 1, 7, 7, 7, 7}));
}

struct FailureCase {
  const char* what;
  std::string text;
  const char* message;
};

// Numbers that do not fit 32 bits fail wherever they are needed: as number of workspaces,
// workspace number, count, spectrum or end of a range. The counts are also judged as a sum:
// 2000000000 twice makes 4000000000, above the largest 32-bit value 2147483647. A huge count
// before a few short lines must end in the same plain read error.
const std::vector<FailureCase>& failure_cases() {
  static const std::vector<FailureCase> cases{
      {"no workspaces", text_of({"0", "1"}), kNoWorkspaces},
      {"a negative number of workspaces", text_of({"-2"}), kNoWorkspaces},
      {"an empty file", "", kReadError},
      {"comments only", text_of({"! nothing", " "}), kReadError},
      {"a first line without a number", text_of({"two", "1", "1", "1"}), kReadError},
      {"the file ends before the last spectra", text_of({"2", "1", "3", "10-12", "7", "4", "20 22,", "24"}),
       kReadError},
      {"the file ends before a count", text_of({"2", "1", "3", "10-12", "7"}), kReadError},
      {"a number glued to a comment", text_of({"1", "7!", "1", "3"}), kReadError},
      {"a range as the workspace number", text_of({"1", "5-7", "1", "3"}), kReadError},
      {"a negative count", text_of({"2", "1", "-1", "2", "1", "5"}), kReadError},
      {"a count beyond 32 bits", text_of({"1", "1", "99999999999", "1"}), kReadError},
      {"a workspace number beyond 32 bits", text_of({"1", "-99999999999", "1", "1"}), kReadError},
      {"a number of workspaces beyond 32 bits", text_of({"99999999999", "1", "1", "1"}), kReadError},
      {"a spectrum number beyond 32 bits", text_of({"1", "1", "3", "3 99999999999 4"}), kReadError},
      {"a range to beyond 32 bits", text_of({"1", "1", "3", "3-99999999999"}), kReadError},
      {"a range to beyond 32 bits, spaced", text_of({"1", "1", "3", "3 - 99999999999"}), kReadError},
      {"spectra beyond 32 bits in all", text_of({"2", "1", "2000000000", "1-2000000000", "2", "2000000000"}),
       kReadError},
      {"a huge count in a short file", text_of({"1", "1", "2000000000", "1 2 3"}), kReadError},
      {"a huge number of workspaces in a short file", text_of({"2000000000", "1", "1", "5"}), kReadError},
  };
  return cases;
}

TEST_F(MapFiles, FailuresLeaveTheMapAsItWas) {
  for (const FailureCase& c : failure_cases()) {
    SCOPED_TRACE(c.what);
    const std::string name = write_text("map.txt", c.text);
    KRTstatus status;
    KRTmap m = earlier_map();
    KRFfileread_map(m, name, status);
    EXPECT_TRUE(failed(status));
    // Bad values may turn up only after good workspaces were read, so the map may change only once
    // the whole file has been accepted.
    expect_earlier_map(m);
    EXPECT_EQ(printed(), Lines{E(c.message)});
    EXPECT_EQ(status.messages.at(0).facility, kFacClass);
    EXPECT_EQ(status.messages.at(0).code, 3);

    MapFileArrays a;
    PlainArray<std::int32_t, 1> work;
    KRFread_mapfile(name, a, status, &work);
    // One check over three arrays: it fails if the reader left even one of them allocated.
    EXPECT_FALSE(a.spec_no.allocated() || a.work_no.allocated() || work.allocated());
    // Takes what the direct call printed, so that it does not appear in the comparison of the next
    // case.
    printed();
  }
}

TEST_F(MapFiles, FilesThatCannotBeReadGiveTheReadError) {
  struct Case {
    const char* what;
    std::string name;
    Lines messages;
  };
  const std::string missing = path("missing.txt");
  const std::string pipe = path("pipe.txt");
  // The messages stand in the order of printing, the system's reason before the read error. The
  // pipe opens and reads well the first time, so it has no system line and fails only at the
  // second pass.
  const std::vector<Case> cases{
      {"a missing file", missing, read_errors(test::open_missing_text(missing))},
      {"a read error that is not the end of the file", test::kUnreadableFile,
       {E(test::cannot_read(test::kUnreadableFile, EIO) + " (KRFread_mapfile)"), E(kReadError)}},
      {"a file that cannot be read a second time", pipe, {E(kReadError)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening a named pipe waits for the other end, so the writing thread must be running before
    // the read starts. The thread is joined when feed goes out of scope at the end of the round,
    // after the reader has opened the pipe.
    std::optional<test::FedPipe> feed;
    if (c.name == pipe) feed.emplace(pipe, text_of(kExample));
    KRTstatus status;
    KRTmap m = earlier_map();
    KRFfileread_map(m, c.name, status);
    EXPECT_TRUE(failed(status));
    expect_earlier_map(m);
    EXPECT_EQ(printed(), c.messages);
  }
}

TEST_F(MapFiles, PopulateReadsAMapFileOrANexusObject) {
  const std::string text = write_lines("map.txt", kExample);
  KRTstatus status;
  KRTmap stored;
  // The spectra 9, 3 are out of order on purpose, to tell a stored object from a sorted text file.
  // The lists live until the end of this statement, which is long enough for the create.
  KRFcreate_fields(stored, test::map_fields({{4}, {2}, {1}, {9, 3}}), status);
  stored.base.entry_name = "stored";
  const std::string nexus = write_nexus("map.nxs", stored);

  KRTmap m = earlier_map();
  KRFpopulate_map(m, text, status);
  EXPECT_EQ(arrays_of(m), kExampleMap);
  EXPECT_EQ(m.base.entry_name, "unknown");  // reset first
  EXPECT_TRUE(m.base.valid);

  m = earlier_map();
  KRFpopulate_map(m, nexus, status);
  // The arrays come back as stored, 9 before 3: only the text reader sorts.
  EXPECT_EQ(arrays_of(m), (Arrays{{4}, {2}, {1}, {9, 3}}));
  EXPECT_EQ(m.base.entry_name, "stored");
  EXPECT_TRUE(m.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());

  // A missing file: the open error and the read error, and the map is the default record.
  m = earlier_map();
  const std::string missing = path("none.txt");
  // Here a failure does not keep the earlier map, unlike KRFfileread_map, because the reset comes
  // before the file is tried.
  KRFpopulate_map(m, missing, status);
  EXPECT_EQ(printed(), read_errors(test::open_missing_text(missing)));
  EXPECT_FALSE(m.base.valid);
  EXPECT_FALSE(m.spec_no.associated());
  EXPECT_EQ(m.base.entry_name, "unknown");
}

TEST_F(MapFiles, TheGenericMapFileOfTheDataSource) {
  const std::string name = write_lines("generic.txt", kExample);
  KRTstatus status;
  KRTdata_source with, without;
  // An item for the mask file stands first, so taking the first item or a near match would lead to
  // the wrong file.
  KRFadditem_data_source(with, "elsewhere.txt", "genericmaskfile", "", status);
  KRFadditem_data_source(with, name, "GENERICMAPFILE", "", status);
  KRFadditem_data_source(without, name, "detmapfile", "", status);
  ASSERT_FALSE(failed(status));

  KRTmap m = earlier_map();
  // Without such an item the map stays as it was and no error is raised. The checks at the end of
  // the test cover this call as well.
  KRFpopulate_generic_map(m, without, status);
  expect_earlier_map(m);
  KRFpopulate_generic_map(m, with, status);
  EXPECT_EQ(arrays_of(m), kExampleMap);
  // The entry name survives here, whereas KRFpopulate_map would have set it to "unknown".
  EXPECT_EQ(m.base.entry_name, "before");
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
