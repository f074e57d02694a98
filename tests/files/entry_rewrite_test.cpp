// Objects of the library's classes written over an entry: the entry reads back as the object written
// into a new file, whatever it held (texts and arrays that grow, element groups, an item removed and
// made again within one opening); the lines such a write prints; the mark of a write that did not
// end, as the library and other tools see it; an entry of another class; a NeXus file of HDF4.
#include <gtest/gtest.h>

#include <napi.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "child_process.hpp"
#include "files/entry_mark.hpp"
#include "files/string_list.hpp"
#include "files_support.hpp"
#include "instrument/moderator.hpp"
#include "instrument/user.hpp"
#include "layout_support.hpp"
#include "mapping/workspace.hpp"
#include "nexus_alter.hpp"
#include "record_equal.hpp"
#include "runfile/runfile.hpp"
#include "stored_objects.hpp"
#include "write_faults.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

/// A valid user of that name.
KRTuser user_named(const char* name) {
  KRTuser u;
  u.name = name;
  KRFmark_valid(u);
  return u;
}

class EntryRewrite : public test::FilesTest {
 protected:
  template <Record C>
  static void write(const KRTfileio& file, const std::string& entry, C& object, KRTstatus& status) {
    Text256 name = entry;
    KRFfile_write(object, file, name, status);
  }
  template <Record C>
  static void write(const std::string& file, std::int32_t mode, const std::string& entry, C& object, KRTstatus& status) {
    test::OpenFileGuard g(file, mode, status);
    write(g.file, entry, object, status);
  }
  template <Record C>
  static C read(const std::string& file, const std::string& entry, KRTstatus& status) {
    C back{};
    test::OpenFileGuard g(file, kFileRead, status);
    Text256 name = entry;
    KRFfile_read(back, g.file, name, status);
    return back;
  }

  /// The second object written over the first (in a new file) in mode 2 and in mode 3 reads back
  /// as the second written into a new file, and the write succeeds.
  template <Record C>
  C expect_written_over(C& first, C& second) {
    KRTstatus status;
    write(path("new.nxs"), kFileCreate, "e", second, status);
    const C fresh = read<C>(path("new.nxs"), "e", status);
    EXPECT_FALSE(failed(status));
    C back{};
    for (const std::int32_t mode : {kFileReadWrite, kFileReadWriteOld}) {
      SCOPED_TRACE("mode " + std::to_string(mode));
      const std::string file = path("over" + std::to_string(mode) + ".nxs");
      write(file, kFileCreate, "e", first, status);
      KRTstatus over;
      write(file, mode, "e", second, over);
      EXPECT_FALSE(failed(over));
      back = read<C>(file, "e", status);
      EXPECT_FALSE(failed(status));
      EXPECT_TRUE(testing::fields_equal(back, fresh));
    }
    printed();
    return back;
  }
};

TEST_F(EntryRewrite, AModeratorWhoseNameGrows) {
  KRTmoderator first, second;
  first.name = "ch4";
  first.distance = 10;
  second.name = "ch4 liquid methane, poisoned";
  second.distance = 12.5;
  KRFmark_valid(first);
  KRFmark_valid(second);
  const KRTmoderator back = expect_written_over(first, second);
  EXPECT_EQ(back.name.str(), "ch4 liquid methane, poisoned");
  EXPECT_EQ(back.distance, 12.5);
}

TEST_F(EntryRewrite, ADatasetOfOneRowMore) {
  KRTdataset_2d first = test::dataset_of(10, 8, 1, {"first"});
  KRTdataset_2d second = test::dataset_of(10, 9, 2, {"second"});
  const KRTdataset_2d back = expect_written_over(first, second);
  ASSERT_EQ(back.y.extents(), (std::array<Index, 1>{9}));
  EXPECT_EQ(back.y.flat()[0], 2);
}

// A run kept up to date: a note is added and the run written back; at the sixth note the history
// grows from 5 rows to 10.
TEST_F(EntryRewrite, ARunWhoseHistoryGrows) {
  KRTstatus status;
  KRTrunfile first;
  first.title = "Kestrel run";
  first.det_data = test::data_of(1, 1);
  for (const char* note : {"begun", "sample in", "cooled", "at 5 K", "field on"})
    KRFadditem_history(first.command_line, note, status);
  KRFmark_valid(first);
  KRTrunfile second = first;
  second.det_data = test::data_of(1, 2);
  KRFadditem_history(second.command_line, "field off", status);
  ASSERT_EQ(first.command_line.entry.size(), 5);
  ASSERT_EQ(second.command_line.entry.size(), 10);
  ASSERT_FALSE(failed(status));
  const KRTrunfile back = expect_written_over(first, second);
  EXPECT_EQ(back.command_line.counter, 6);
  ASSERT_EQ(back.command_line.entry.size(), 10);
  EXPECT_EQ(back.command_line.entry(5).str(), "field off");
  KRTstatus check;
  KRFcheck(back.command_line, check);
  EXPECT_FALSE(failed(check));
}

// Within one opening the item of a workspace's numbers shrinks (in place), goes, and comes back
// longer: what was marked of its extents in use goes with it.
TEST_F(EntryRewrite, AnItemRemovedAndMadeAgainInOneOpening) {
  const std::string file = path("ws.nxs");
  KRTstatus status;
  { test::OpenFileGuard made(file, kFileCreate, status); }
  test::OpenFileGuard g(file, kFileReadWrite, status);
  KRTworkspace w;
  KRFmark_valid(w);
  for (const std::vector<std::int32_t>& numbers :
       std::vector<std::vector<std::int32_t>>{{1, 2, 3}, {1, 2}, {}, {7, 8, 9, 10}}) {
    SCOPED_TRACE(numbers.size());
    w.work_no.nullify();
    if (!numbers.empty()) {
      KRFallocDims(w.work_no, {static_cast<std::int32_t>(numbers.size())}, status);
      std::copy(numbers.begin(), numbers.end(), w.work_no.flat().begin());
    }
    write(g.file, "ws", w, status);
    ASSERT_FALSE(failed(status));
    KRTworkspace back;
    Text256 entry = "ws";
    KRFfile_read(back, g.file, entry, status);
    ASSERT_FALSE(failed(status));
    EXPECT_EQ(std::vector<std::int32_t>(back.work_no.flat().begin(), back.work_no.flat().end()), numbers);
  }
  printed();
}

// N element groups over N: one line for each group that is there already, each element's once.
TEST_F(EntryRewrite, NElementGroupsOverNSayEachGroupOnce) {
  const std::string file = path("data.nxs");
  KRTdata data = test::data_of(3, 1);
  KRTstatus status;
  write(file, kFileCreate, "data", data, status);
  ASSERT_FALSE(failed(status));
  printed();
  write(file, kFileReadWrite, "data", data, status);
  EXPECT_FALSE(failed(status));
  const Lines lines = printed();
  EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with(E("Error in KRBfileMakeGroup of ")) || l.starts_with("+VEMOEXC-I, Filewrite: Field ");
  })) << ::testing::PrintToString(lines);
  for (const char* element : {"datasets_00001", "datasets_00002", "datasets_00003"}) {
    SCOPED_TRACE(element);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), E(std::string("Error in KRBfileMakeGroup of ") + element + " type KRTdataset_2d")), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(element) != std::string::npos; }), 1);
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), E("Error in KRBfileMakeGroup of data type KRTdata")), 1);
}

// A write cut short leaves the mark on the entry's group: the library refuses the entry in one line,
// other tools see the attribute, a later write that ends clears it.
TEST_F(EntryRewrite, AMarkedEntryIsRefusedUntilAWriteEnds) {
  const std::string file = path("marked.nxs");
  KRTuser first = user_named("Ada");
  KRTuser second = user_named("Ada Quillfeather");
  KRTstatus status;
  write(file, kFileCreate, "who", first, status);
  write(file, kFileReadWrite, "other", first, status);
  ASSERT_FALSE(failed(status));
  // The session ends at the first of its writes that leaves the mark in the file.
  const std::string kept = path("kept.nxs");
  std::filesystem::copy_file(file, kept);
  for (long n = 1; n < 100 && !test::alter::text_attribute(file, "/who", kUnendedWrite); ++n) {
    std::filesystem::copy_file(kept, file, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(test::child_exit_status([&] {
                KRTstatus s;
                test::OpenFileGuard g(file, kFileReadWrite, s);
                test::end_at_write_to(file, n, 9);
                write(g.file, "who", second, s);
                return 0;
              }),
              9);
  }
  const std::string h5dump = test::find_tool("h5dump");
  if (!h5dump.empty()) {
    const std::string dump = test::run(h5dump + " -A -g /who " + file);
    EXPECT_NE(dump.find("ATTRIBUTE \"write_not_ended\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"" + std::string(kUnendedWriteText) + "\""), std::string::npos) << dump;
  }
  EXPECT_EQ(test::alter::text_attribute(file, "/who", kUnendedWrite), std::string(kUnendedWriteText));
  printed();
  KRTuser back = read<KRTuser>(file, "who", status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("entry who of " + file + " is not read: its last write did not end (KRFfile_read_user)")});
  EXPECT_TRUE(testing::fields_equal(back, KRTuser{}));  // nothing of it is read
  KRTstatus other;
  EXPECT_EQ(read<KRTuser>(file, "other", other).name.str(), "Ada");  // the file's other entries read
  EXPECT_FALSE(failed(other));
  KRTstatus again;
  write(file, kFileReadWrite, "who", second, again);
  EXPECT_FALSE(failed(again));
  printed();
  back = read<KRTuser>(file, "who", again);
  EXPECT_FALSE(failed(again));
  EXPECT_EQ(back.name.str(), "Ada Quillfeather");
  EXPECT_EQ(test::alter::text_attribute(file, "/who", kUnendedWrite), std::nullopt);
}

// What a write reports is told apart from what the status held before: a write that ends on a status
// that already held an error takes its mark away, and the error stays.
TEST_F(EntryRewrite, AWriteThatEndsOnAFailedStatusTakesItsMarkAway) {
  const std::string file = path("before.nxs");
  KRTuser user = user_named("Ada");
  KRTstatus status = test::failed_status();
  write(file, kFileCreate, "who", user, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(test::alter::text_attribute(file, "/who", kUnendedWrite), std::nullopt);
  KRTstatus read_status;
  EXPECT_EQ(read<KRTuser>(file, "who", read_status).name.str(), "Ada");
  EXPECT_FALSE(failed(read_status));
}

// The room that a mark takes on the disc while it is written out is given back: rewrites of the same
// object leave the file as long as the first rewrite did, no longer than HDF5 makes it.
TEST_F(EntryRewrite, RewritesLeaveTheFileItsLength) {
  const std::string file = path("length.nxs");
  KRTuser user = user_named("Ada");
  KRTstatus status;
  write(file, kFileCreate, "who", user, status);
  const auto first = std::filesystem::file_size(file);
  std::vector<std::uintmax_t> sizes;
  for (int k = 0; k < 3; ++k) {
    write(file, kFileReadWrite, "who", user, status);
    sizes.push_back(std::filesystem::file_size(file));
  }
  EXPECT_FALSE(failed(status));
  printed();
  EXPECT_LT(first, 32u * 1024);
  EXPECT_LT(sizes[0], first + 4096);
  EXPECT_EQ(sizes[1], sizes[0]);
  EXPECT_EQ(sizes[2], sizes[0]);
}

// A read with the template of another class: first a line that names the class the entry holds.
TEST_F(EntryRewrite, AnEntryOfAnotherClassIsNamed) {
  const std::string file = path("classes.nxs");
  KRTuser user = user_named("Ada");
  KRTstatus status;
  write(file, kFileCreate, "mod", user, status);
  ASSERT_FALSE(failed(status));
  read<KRTmoderator>(file, "mod", status);
  EXPECT_TRUE(failed(status));
  const Lines lines = printed();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], E("entry mod of " + file + " holds a KRTuser, not a KRTmoderator (KRFfile_read_moderator)"));
  EXPECT_EQ(lines[1], E("Error in KRBfileOpenGroup of mod class KRTmoderator"));
  EXPECT_EQ(lines.back(), E("Error in KRBfileReadPtr of 'pulse_pars'"));
}

/// A new NeXus file of HDF4, holding nothing. HDF4 names the group at the top of the file with the
/// path the file is made at, which the NeXus library's HDF4 code copies into names of 128
/// characters: the file is made in the system's scratch folder, whose paths stay short however deep
/// the build's lies.
void make_hdf4(const std::string& file) {
  ASSERT_LT(file.size(), 128u) << file;
  NXhandle h = nullptr;
  ASSERT_EQ(NXopen(file.c_str(), NXACC_CREATE4, &h), NX_OK);
  ASSERT_EQ(NXclose(&h), NX_OK);
}

// In a file of HDF4, which HDF5 can neither look at nor change as it changes its own files, a rewrite
// that must remove what the new object does not hold fails with the removal's line.
TEST_F(EntryRewrite, AShorterArrayInAFileOfHdf4FailsAtItsRemoval) {
  const test::ScratchFolder shallow("hdf4", std::filesystem::temp_directory_path());
  const std::string file = shallow.path("old.hdf");
  make_hdf4(file);
  test::Whole w = test::sample_whole();
  const auto write_whole = [&](KRTstatus& status) {
    test::OpenFileGuard g(file, kFileReadWrite, status);
    test::FileWriter writer{g.file, status};
    visit(writer, "whole", w);
  };
  w.parts.resize(4);
  KRTstatus status;
  write_whole(status);
  ASSERT_FALSE(failed(status));
  printed();
  w.parts.resize(2);
  KRTstatus again;
  write_whole(again);
  EXPECT_TRUE(failed(again));
  const Lines lines = printed();
  for (const char* element : {"parts_00003", "parts_00004"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), E(std::string("Error in KRBfileRemoveEntry of ") + element)), 1)
        << ::testing::PrintToString(lines);
}

// Objects of the library in a file of HDF4: a new entry is written and read back; an entry that the
// file holds is not written over, which no mark could guard there, and stays as it was.
TEST_F(EntryRewrite, InAFileOfHdf4AnEntryIsNotWrittenOver) {
  const test::ScratchFolder shallow("hdf4", std::filesystem::temp_directory_path());
  const std::string file = shallow.path("old.hdf");
  make_hdf4(file);
  KRTuser first = user_named("Ada");
  KRTuser second = user_named("Bea");
  KRTstatus status;
  write(file, kFileReadWrite, "who", first, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  KRTstatus again;
  write(file, kFileReadWrite, "who", second, again);
  EXPECT_TRUE(failed(again));
  EXPECT_EQ(printed(), Lines{E("entry who of " + file +
                               " is not written over: in a file of HDF4 a rewrite cut short could not be told from a "
                               "whole one (KRFfile_write_user)")});
  const KRTuser back = read<KRTuser>(file, "who", status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(testing::fields_equal(back, first));
}

}  // namespace
}  // namespace vx
