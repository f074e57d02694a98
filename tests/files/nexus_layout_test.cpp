// The object-file layout: a nested object written to a new file and read back, the layout as the
// HDF5 tools see it, rewrites, missing groups and items, a close with no group open, and scalar
// type checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files/nexus_groups.hpp"
#include "files_support.hpp"
#include "layout_support.hpp"
#include "nexus_alter.hpp"

namespace vx {
namespace {

using test::E;
using test::FileReader;
using test::FileWriter;
using test::Lines;
using test::Part;
using test::printed;
using test::Whole;

// Fixture whose two helpers each open the file for the length of one call, so a test that writes,
// rewrites and reads back works on a separate opening every time. What passes between the calls is
// the file itself, the status the test hands in and the printed lines, which the tests take with
// printed().
class Layout : public test::FilesTest {
 protected:
  /// Writes the object under the entry name into the file opened in the mode.
  template <class Object>
  void write(const std::string& file, std::int32_t mode, const std::string& entry, Object& o, KRTstatus& status) {
    // The guard is declared before the writer, so the writer, which works on g.file, is destroyed
    // first. Both report into the caller's status.
    test::OpenFileGuard g(file, mode, status);
    FileWriter w{g.file, status};
    visit(w, entry, o);
  }
  // Reads into an object that may already hold values. Some tests reuse one object for several
  // reads, so its arrays have to follow the file, as when `in` grows from 3 parts to 5.
  template <class Object>
  void read(const std::string& file, const std::string& entry, Object& o, KRTstatus& status) {
    test::OpenFileGuard g(file, kFileRead, status);
    FileReader r{g.file, status};
    visit(r, entry, o);
  }
};

// The lines are looked at after both calls, so the one check covers the write and the read.
TEST_F(Layout, NestedObjectReadsBackEqual) {
  const std::string file = path("whole.nxs");
  Whole out = test::sample_whole();
  KRTstatus status;
  write(file, kFileCreate, "whole", out, status);
  EXPECT_FALSE(failed(status));
  Whole in;
  read(file, "whole", in, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  test::expect_equal(in, out);
}

// An entry name of blanks gives way to the type's name without its KRT, and trailing blanks go
// while the blank inside "run 7" stays. A class is the type's name behind NX, or NXentry when the
// name is blank.
TEST_F(Layout, NamesOfGroups) {
  EXPECT_EQ(KRBentryGroupName("   ", "KRTinstrument"), "instrument");
  EXPECT_EQ(KRBentryGroupName("run 7  ", "KRTinstrument"), "run 7");
  EXPECT_EQ(KRBnexusClass("KRTuser"), "NXKRTuser");
  EXPECT_EQ(KRBnexusClass("  "), "NXentry");
  // An element's number is filled with zeros to five digits and counts from 1, so index 0 of an
  // array is stored as _00001. 99999 is the largest number that five digits hold.
  EXPECT_EQ(KRBelementGroupName("apertures  ", 1), "apertures_00001");
  EXPECT_EQ(KRBelementGroupName("apertures", 99999), "apertures_99999");
}

TEST_F(Layout, Hdf5ToolsSeeGroupsClassesAndItems) {
  const std::string h5ls = test::find_tool("h5ls");
  const std::string h5dump = test::find_tool("h5dump");
  // The skip comes before anything is written, since all the checks below depend on the output of
  // both tools.
  if (h5ls.empty() || h5dump.empty()) GTEST_SKIP() << "hdf5-tools not installed";
  const std::string file = path("whole.nxs");
  Whole out = test::sample_whole();
  KRTstatus status;
  write(file, kFileCreate, "whole", out, status);
  ASSERT_FALSE(failed(status));

  const std::string listing = test::run(h5ls + " -r " + file);
  // h5ls lists the slowest extent first, the reverse of the arrays here: a 3 by 2 array shows as
  // {2, 3}, and {4, 3, 2} is an array of 2 by 3 by 4. Names are padded to a column, so the blanks
  // count in the match, and the newline added to each line makes the extents match to their end.
  for (const char* line : {"/whole                   Group", "/whole/base              Group",
                           "/whole/base/entry_name   Dataset {1}", "/whole/base/initialised  Dataset {1}",
                           "/whole/count             Dataset {1}", "/whole/d1                Dataset {4}",
                           "/whole/i2                Dataset {2, 3}", "/whole/d3                Dataset {4, 3, 2}",
                           "/whole/i4                Dataset {2, 3, 1, 2}", "/whole/p2                Dataset {5, 3}",
                           "/whole/fixed             Dataset {3}", "/whole/lines             Dataset {3, 256}",
                           "/whole/part              Group", "/whole/parts_00001       Group",
                           "/whole/parts_00002/values Dataset {3}"})
    EXPECT_NE(listing.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << listing;
  // The blank after the name belongs to the search: without it the elements, such as
  // /whole/parts_00001, would match too.
  EXPECT_EQ(listing.find("/whole/parts "), std::string::npos);  // no group around the elements
  EXPECT_EQ(listing.find("/whole/parts_00001/values"), std::string::npos);  // unallocated: no item

  // Prints the NX_class attribute of one group. The checks look for the value with its quotes, so
  // a longer class name that merely contains the expected one does not pass.
  const auto nx_class = [&](const std::string& group) {
    return test::run(h5dump + " -a " + group + "/NX_class " + file);
  };
  EXPECT_NE(nx_class("/whole").find("\"NXKRTwhole\""), std::string::npos);
  EXPECT_NE(nx_class("/whole/base").find("\"NXKRTbase\""), std::string::npos);
  EXPECT_NE(nx_class("/whole/part").find("\"NXKRTpart\""), std::string::npos);
  // An element carries the class of its type, the same as the single part; the number appears in
  // the group's name alone.
  EXPECT_NE(nx_class("/whole/parts_00002").find("\"NXKRTpart\""), std::string::npos);

  // Shows the type and extents of one item without its values.
  const auto header = [&](const std::string& item) { return test::run(h5dump + " -H -d " + item + " " + file); };
  EXPECT_NE(header("/whole/i2").find("H5T_STD_I32LE"), std::string::npos);
  EXPECT_NE(header("/whole/d3").find("H5T_IEEE_F64LE"), std::string::npos);
  // A text array is stored as one-byte integers, 256 to a row, and not as HDF5 strings; a single
  // text, such as title below, is a string.
  EXPECT_NE(header("/whole/lines").find("H5T_STD_I8LE"), std::string::npos);
  EXPECT_NE(header("/whole/base/valid").find("H5T_STD_I32LE"), std::string::npos) << "logicals are integers";
  EXPECT_NE(header("/whole/title").find("STRSIZE 16;"), std::string::npos) << "texts lose their trailing blanks";
  // An HDF5 string type cannot have size 0, so a text with all its blanks cut still needs one
  // character.
  EXPECT_NE(header("/whole/blank").find("STRSIZE 1;"), std::string::npos) << "a blank text is one blank";

  // The values of a 3 by 2 integer array run down the first column first.
  const std::string i2 = test::run(h5dump + " -d /whole/i2 " + file);
  // The file's first row has three values, the fast extent of {2, 3}, and they are the whole first
  // column of the array.
  EXPECT_NE(i2.find("(0,0): 10, 11, 12,"), std::string::npos) << i2;
  const std::string lines = test::run(h5dump + " -d /whole/lines " + file);
  // The numbers are character codes: 102, 105, 114, 115, 116 spell "first" and 32 is the blank
  // after it.
  EXPECT_NE(lines.find("(0,0): 102, 105, 114, 115, 116, 32,"), std::string::npos) << "row 1 is \"first line\"";

  // The layer writes no attribute of its own into a new file.
  const std::string attrs = test::run(h5dump + " -A " + file);
  EXPECT_EQ(attrs.find("\"units\""), std::string::npos);
  EXPECT_EQ(attrs.find("used_extents"), std::string::npos);
}

// Writes through the single file calls instead of a FileWriter, which allows values that the
// object's own writer need not produce, such as a logical stored as 5.
TEST_F(Layout, BlankTextAndLogicalFromAnotherWriter) {
  const std::string file = path("t.nxs");
  KRTstatus status;
  {
    // The inner block ends this guard before the same file is opened again to read.
    test::OpenFileGuard g(file, kFileCreate, status);
    KRBfileMakeGroup(g.file, "g", "");
    KRBfileOpenGroup(g.file, "g", "");
    KRBfileWriteChar(g.file, "blank", "    ", status);
    KRBfileWriteChar(g.file, "padded", "  two  ", status);
    // 5 rather than 1 shows that the logical read below does not depend on the stored value being
    // exactly 1.
    KRBfileWriteInteger(g.file, "flag", 5, status);
    KRBfileWriteChar(g.file, "full", std::string(256, 'z'), status);
    KRBfileCloseGroup(g.file, "g");
  }
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "g", "   ");  // a blank class opens an NXentry group
  // "x" makes a read that leaves the field alone visible: the text has to come back blank.
  Text256 blank = "x", padded, full;
  bool flag = false;
  KRBfileReadChar(g.file, "blank", blank, status);
  KRBfileReadChar(g.file, "padded", padded, status);
  KRBfileReadChar(g.file, "full", full, status);
  KRBfileReadLogical(g.file, "flag", flag, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(blank.blank());
  // Leading blanks are part of the text and come back; the two trailing ones do not count.
  EXPECT_EQ(padded.view(), Text256("  two").view());
  EXPECT_EQ(full.str(), std::string(256, 'z'));  // all 256 characters come back
  EXPECT_TRUE(flag);
}

// Goes through three writes of one object: a create, a rewrite with shorter texts that fit the
// stored items, and a rewrite with a label that does not fit.
TEST_F(Layout, RewriteInPlace) {
  const std::string file = path("re.nxs");
  Part p;
  p.base.entry_name = "a long entry name";
  p.label = "a label of some length";
  p.weight = 1;
  KRTstatus status;
  write(file, kFileCreate, "part", p, status);
  ASSERT_FALSE(failed(status));

  // Shorter texts and new values: every group exists already (console only), items are rewritten.
  p.base.entry_name = "short";
  p.label = "tiny";
  p.weight = 2;
  write(file, kFileReadWrite, "part", p, status);
  EXPECT_FALSE(failed(status));
  // Making a group that exists prints a line but leaves the status good. The part's own group
  // comes first and the base nested in it second. The create's lines were not taken before, so
  // this equality also shows that the create printed nothing.
  EXPECT_EQ(printed(), (Lines{E("Error in KRBfileMakeGroup of part type KRTpart"),
                              E("Error in KRBfileMakeGroup of base type KRTbase")}));
  Part q;
  read(file, "part", q, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(q, p);  // nothing of the longer texts is left

  // A text longer than its stored item replaces it: the item is made anew.
  p.label = "a label longer than any before it";
  write(file, kFileReadWrite, "part", p, status);
  EXPECT_FALSE(failed(status));
  // The same two lines, not four: printed() gives what was printed since its last call.
  EXPECT_EQ(printed(), (Lines{E("Error in KRBfileMakeGroup of part type KRTpart"),
                              E("Error in KRBfileMakeGroup of base type KRTbase")}));
  read(file, "part", q, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(q, p);
}

TEST_F(Layout, ShorterArrayOfObjectsLeavesNoOldElements) {
  const std::string file = path("arr.nxs");
  // 3 leaves parts_00001 to parts_00003 and has the fourth and fifth removed; 0 has all five
  // removed. The create at the start of each pass replaces the file of the pass before.
  for (const std::size_t shorter : {3u, 0u}) {
    SCOPED_TRACE(shorter);
    Whole w;
    w.parts.resize(5);
    // Index 4 is stored as parts_00005. Its label marks the old element, so that it can be told
    // from a new one later.
    w.parts[4].label = "fifth";
    KRTstatus status;
    write(file, kFileCreate, "whole", w, status);
    w.parts.resize(shorter);
    write(file, kFileReadWrite, "whole", w, status);
    ASSERT_FALSE(failed(status));
    // Takes the lines about groups that exist already; they are expected in a rewrite and are not
    // compared here.
    printed();
    Whole in;
    read(file, "whole", in, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(in.parts.size(), shorter);  // the old elements past the new count are gone
    // A longer array again: the new fifth element is new, not the old one read back.
    w.parts.resize(5);
    write(file, kFileReadWrite, "whole", w, status);
    ASSERT_FALSE(failed(status));
    printed();
    read(file, "whole", in, status);
    // An assertion, because the next line indexes the fifth element.
    ASSERT_EQ(in.parts.size(), 5u);
    // The elements added by the resize hold a Part's default label, "label". Reading "fifth" here
    // would mean that the old group had survived the shorter write.
    EXPECT_EQ(in.parts[4].label.trimmed(), "label");
  }
}

// A shorter array or a released one makes a rewrite remove entries, which a file opened to read
// cannot allow. The write has to report that, and the file has to keep what it held.
TEST_F(Layout, RemovalOutsideAWritableFileFailsTheWrite) {
  const std::string file = path("ro.nxs");
  Whole w = test::sample_whole();
  KRTstatus status;
  write(file, kFileCreate, "whole", w, status);
  ASSERT_FALSE(failed(status));
  // Opened to read, the file cannot lose the element or the item the new object no longer holds.
  w.parts.resize(1);
  w.d1.release();
  // A status of its own keeps the expected failure out of the one given to the read further down.
  KRTstatus again;
  write(file, kFileRead, "whole", w, again);
  EXPECT_TRUE(failed(again));
  const Lines lines = printed();
  // The two lines are searched for among all those printed, so the test does not fix what else
  // such a write prints or in which order. An element is named by its group, with the number, and
  // an array item by its plain name.
  EXPECT_NE(std::find(lines.begin(), lines.end(), E("Error in KRBfileRemoveEntry of d1")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), E("Error in KRBfileRemoveEntry of parts_00002")), lines.end());
  Whole in;
  read(file, "whole", in, status);
  EXPECT_EQ(in.parts.size(), 2u);  // the file is as it was
  EXPECT_TRUE(in.d1.allocated());
}

// Elements are found by trying the numbers from 1 upwards, so a gap ends the count whatever stands
// after it.
TEST_F(Layout, ElementCountStopsAtFirstMissingNumber) {
  const std::string file = path("gap.nxs");
  KRTstatus status;
  {
    test::OpenFileGuard g(file, kFileCreate, status);
    FileWriter w{g.file, status};
    w.object("whole", "KRTwhole", [&] {
      Part p;
      visit(w, "parts_00002", p);
      visit(w, "parts_00003", p);
    });
  }
  test::OpenFileGuard g(file, kFileRead, status);
  FileReader r{g.file, status};
  std::vector<Part> parts(1);
  parts[0].label = "kept";
  // parts_00001 is missing, so neither 00002 nor 00003 is counted. The 1 that comes back equals
  // the size the vector was passed with, and its element keeps its label.
  r.object("whole", "KRTwhole", [&] { EXPECT_EQ(r.count("parts", parts), 1u); });
  EXPECT_EQ(parts[0].label.str(), "kept");
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// After a failed open of a child group, the reads meant for the child must not find the parent's
// items of the same names. Each one fails and leaves its field as it was.
TEST_F(Layout, MissingGroupReadsNothingOfItsParent) {
  const std::string file = path("p.nxs");
  Part p;
  p.base.entry_name = "parent's";
  p.label = "parent label";
  KRTstatus status;
  write(file, kFileCreate, "p1", p, status);

  test::OpenFileGuard g(file, kFileRead, status);
  FileReader r{g.file, status};
  Part q;
  // These values differ from those stored in p1, so a field filled from the parent by mistake
  // would show.
  q.label = "unchanged";
  q.base.entry_name = "mine";
  r.object("p1", "KRTpart", [&] {
    // The parent holds a base group and a label item of the same names as the missing child's.
    visit(r, "missing", q);
    EXPECT_EQ(q.label.str(), "unchanged");
    EXPECT_EQ(q.base.entry_name.str(), "mine");
    // The visit goes on after the failed open and prints one line per step, in the order of the
    // walk: the part's group, the base group with its three items, then the part's own items.
    EXPECT_EQ(printed(), (Lines{E("Error in KRBfileOpenGroup of missing class KRTpart"),
                                E("Error in KRBfileOpenGroup of base class KRTbase"),
                                E("Error in KRBfileReadChar of entry_name"),
                                E("Error in KRBfileReadInteger of initialised"),
                                E("Error in KRBfileReadLogical of valid"), E("Error in KRBfileReadChar of label"),
                                E("Error in KRBfileReadReal of weight"), E("Error in KRBfileReadAlloc of 'values'")}));
    // The walk is back at the parent's level.
    KRTstatus s;
    Text256 label;
    // This succeeds only if the closes that belong to the two failed opens did not leave p1; one
    // level further up there is no label item.
    KRBfileReadChar(g.file, "label", label, s);
    EXPECT_FALSE(failed(s));
    EXPECT_EQ(label.str(), "parent label");
  });
  // The lines of the missing child were taken inside, so this covers the close of p1.
  EXPECT_TRUE(printed().empty());
}

/// The walk is at the file's root: the group of a Part labelled "top" opens, reads and closes, and
/// nothing is printed.
void expect_at_root(const KRTfileio& file, const char* group) {
  // A fresh status, so that the result speaks for this read alone. The group calls take no status,
  // and their failures show in the printed lines.
  KRTstatus status;
  KRBfileOpenGroup(file, group, "KRTpart");
  Text256 label;
  KRBfileReadChar(file, "label", label, status);
  KRBfileCloseGroup(file, group);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(label.str(), "top");
  EXPECT_TRUE(printed().empty());
}

// A group opens when both its name and its class match; here the name is right and the class is
// not.
TEST_F(Layout, GroupOfAnotherClassIsNotOpened) {
  const std::string file = path("c.nxs");
  Part p;
  p.label = "top";
  KRTstatus status;
  write(file, kFileCreate, "p1", p, status);
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "p1", "KRTother");
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileOpenGroup of p1 class KRTother")});
  // The close that pairs with a failed open is silent and does not move the walk. A close with no
  // open before it prints an error, as the surplus closes below show.
  KRBfileCloseGroup(g.file, "p1");
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
  // The file is still at its root and opens the group of the right class.
  expect_at_root(g.file, "p1");
}

/// A walk that closes every group it opened, then closes once more.
struct SurplusClose {
  const char* name;
  std::vector<std::pair<const char*, const char*>> walk;  // groups opened in turn (name, class)
};

class SurplusCloses : public Layout, public ::testing::WithParamInterface<SurplusClose> {};

TEST_P(SurplusCloses, FailAndLeaveTheWalkAtTheRoot) {
  const SurplusClose c = GetParam();
  const std::string file = path("s.nxs");
  Part p;
  p.label = "top";
  KRTstatus status;
  write(file, kFileCreate, "g", p, status);
  test::OpenFileGuard g(file, kFileRead, status);
  for (const auto& [name, nx_class] : c.walk) KRBfileOpenGroup(g.file, name, nx_class);
  // Closes run from the innermost group outwards: for the nested walk "base" first, then "g".
  for (auto level = c.walk.rbegin(); level != c.walk.rend(); ++level) KRBfileCloseGroup(g.file, level->first);
  ASSERT_FALSE(failed(status));
  // Must hold before the surplus close: it shows that every open and paired close succeeded, so
  // the line expected below can come from the extra close alone.
  ASSERT_TRUE(printed().empty());
  // The library takes a close at the root as done; the layer does not.
  KRBfileCloseGroup(g.file, "g");
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileCloseGroup of g")});
  // The walk is still at the root and goes on from there.
  expect_at_root(g.file, "g");
}

// The surplus close comes as the first group call of all, after one level was opened and closed,
// and after two levels.
INSTANTIATE_TEST_SUITE_P(Walks, SurplusCloses,
                         ::testing::Values(SurplusClose{"AtTheRoot", {}},
                                           SurplusClose{"AfterOneOpenAndItsClose", {{"g", "KRTpart"}}},
                                           SurplusClose{"AfterANestedWalk", {{"g", "KRTpart"}, {"base", "KRTbase"}}}),
                         test::name_of);

// Tells apart three answers: a group, a name that does not exist, and an item under the name.
TEST_F(Layout, FindGroup) {
  const std::string file = path("f.nxs");
  Part p;
  KRTstatus status;
  write(file, kFileCreate, "p1", p, status);
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "p1", "KRTpart");
  Text256 cls = "given";
  bool found = false;
  // Trailing blanks of the name do not count, and the class comes back with its NX prefix in place
  // of "given".
  KRBfindGroup(g.file, "base  ", cls, found, status);
  EXPECT_TRUE(found);
  EXPECT_EQ(cls.str(), "NXKRTbase");
  // A missing name is an ordinary answer, not a failure: found goes from true back to false, with
  // the status good and nothing printed.
  KRBfindGroup(g.file, "nothing", cls, found, status);
  EXPECT_FALSE(found);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  KRBfindGroup(g.file, "label", cls, found, status);
  EXPECT_FALSE(found);
  // For an item found is false too, but a line is printed. SDS is the class the NeXus library
  // gives a data item.
  EXPECT_EQ(printed(), Lines{E("KRBfindGroup of label class SDS")});
  KRBfileCloseGroup(g.file, "p1");
}

// One scalar read that cannot succeed, made on the file that the test below writes.
struct ScalarMismatch {
  const char* label;
  const char* item;  // an item of the file written below
  // The name of the read routine. It selects the call and also forms the expected line: with item
  // "text", "Error in KRBfileReadReal of text".
  const char* message;
};

class ScalarReads : public Layout, public ::testing::WithParamInterface<ScalarMismatch> {};

TEST_P(ScalarReads, MismatchFailsAndLeavesTheField) {
  const ScalarMismatch c = GetParam();
  const std::string file = path("s.nxs");
  KRTstatus status;
  {
    test::OpenFileGuard g(file, kFileCreate, status);
    KRBfileMakeGroup(g.file, "g", "KRTs");
    KRBfileOpenGroup(g.file, "g", "KRTs");
    // The text consists of digits, so a failing numeric read is due to the item's type and not to
    // characters that make no number.
    KRBfileWriteChar(g.file, "text", "1234", status);
    KRBfileWriteReal(g.file, "real", 2.5, status);
    KRBfileWriteInteger(g.file, "int", 3, status);
    std::vector<std::int32_t> pair{1, 2};
    KRBfileWrite_i1(g.file, "pair", pair, status);
    KRBfileMakeGroup(g.file, "sub", "KRTs");
    KRBfileCloseGroup(g.file, "g");
    ASSERT_FALSE(failed(status));
  }
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "g", "KRTs");
  // The starting values differ from everything stored above, so a read that fails but still writes
  // its result would be noticed.
  Text256 t = "same";
  double d = -1;
  std::int32_t i = -1;
  bool l = false;
  const std::string routine = std::string(c.message);
  // The conditions compare one string with four different names, so a single read runs in each
  // case.
  if (routine == "KRBfileReadChar") KRBfileReadChar(g.file, c.item, t, status);
  if (routine == "KRBfileReadReal") KRBfileReadReal(g.file, c.item, d, status);
  if (routine == "KRBfileReadInteger") KRBfileReadInteger(g.file, c.item, i, status);
  if (routine == "KRBfileReadLogical") KRBfileReadLogical(g.file, c.item, l, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("Error in " + routine + " of " + c.item)});
  // All four variables are checked whichever read ran; the other three were not passed to any
  // call.
  EXPECT_EQ(t.str(), "same");
  EXPECT_EQ(d, -1);
  EXPECT_EQ(i, -1);
  EXPECT_FALSE(l);
  KRBfileCloseGroup(g.file, "g");
}

// Types are not converted, even where the value would fit: the integer 3 is refused as a real. An
// array of two is not read as its first element, and "sub" is a group, which no item read accepts.
INSTANTIATE_TEST_SUITE_P(Cases, ScalarReads,
                         ::testing::Values(ScalarMismatch{"text_as_real", "text", "KRBfileReadReal"},
                                           ScalarMismatch{"real_as_integer", "real", "KRBfileReadInteger"},
                                           ScalarMismatch{"integer_as_real", "int", "KRBfileReadReal"},
                                           ScalarMismatch{"real_as_text", "real", "KRBfileReadChar"},
                                           ScalarMismatch{"two_elements", "pair", "KRBfileReadInteger"},
                                           ScalarMismatch{"real_as_logical", "real", "KRBfileReadLogical"},
                                           ScalarMismatch{"missing", "none", "KRBfileReadInteger"},
                                           ScalarMismatch{"group", "sub", "KRBfileReadChar"}),
                         [](const auto& p) { return std::string(p.param.label); });

// An item is written where a group or an item of another type stood: what stood there goes.
TEST_F(Layout, ItemUnderAGroupNameOrOverAnotherTypeReplacesIt) {
  KRTstatus status;
  test::OpenFileGuard g(path("w.nxs"), kFileCreate, status);
  KRBfileMakeGroup(g.file, "g", "KRTs");
  KRBfileOpenGroup(g.file, "g", "KRTs");
  KRBfileMakeGroup(g.file, "sub", "KRTs");
  KRBfileMakeGroup(g.file, "other", "KRTs");
  // "sub" and "other" are groups at this point; the write removes them and stores items under
  // their names.
  KRBfileWriteReal(g.file, "sub", 1.5, status);
  KRBfileWriteChar(g.file, "other", "x", status);
  KRBfileWriteReal(g.file, "r", 1.0, status);
  KRBfileWriteInteger(g.file, "r", 7, status);  // another type than the stored item
  EXPECT_FALSE(failed(status));
  // The replacements are silent, unlike the making of a group that already exists, which prints a
  // line.
  EXPECT_EQ(printed(), Lines{});
  double sub = 0;
  Text256 other;
  std::int32_t r = 0;
  KRBfileReadReal(g.file, "sub", sub, status);
  KRBfileReadChar(g.file, "other", other, status);
  KRBfileReadInteger(g.file, "r", r, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(sub, 1.5);
  EXPECT_EQ(other.str(), "x");
  EXPECT_EQ(r, 7);
  KRBfileCloseGroup(g.file, "g");
}

/// What stands at the name of an object written over an entry: the object's group is made anew.
struct InTheWay {
  const char* name;
  const char* at;        // where, below the entry "whole" (empty: the entry itself)
  const char* replaced;  // what stands there instead, in the words of the alteration helper
};

class ObjectsOver : public Layout, public ::testing::WithParamInterface<InTheWay> {};

// Writes a sample, puts something else in the place of one of its groups, then writes the object
// again over it. The read afterwards must give the second object in full.
TEST_P(ObjectsOver, WhatStandsAtTheirNameReadBackAsWritten) {
  const InTheWay c = GetParam();
  const std::string file = path("way.nxs");
  Whole w = test::sample_whole();
  KRTstatus status;
  write(file, kFileCreate, "whole", w, status);
  ASSERT_FALSE(failed(status));
  // The slash is added when there is something below the entry: "part" gives /whole/part, and the
  // empty string gives /whole itself.
  ASSERT_TRUE(test::alter::apply(file, "/whole" + std::string(*c.at != '\0' ? "/" : "") + c.at, c.replaced));
  ASSERT_FALSE(failed(status));
  printed();
  // The changed label sets the second object apart from the first, so old content left in the file
  // cannot pass for it.
  w.part.label = "the new part";
  write(file, kFileReadWrite, "whole", w, status);
  EXPECT_FALSE(failed(status));
  // The rewrite may print about the groups that exist already; these lines are dropped so that the
  // check after the read sees those of the read alone.
  printed();
  Whole in;
  read(file, "whole", in, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  test::expect_equal(in, w);
}

// Covers a group of the wrong class and an item in a group's place, at the entry, at the nested
// part, at an array element and at the base. NXKRTpart is a class in use elsewhere in the file,
// but it is still the wrong one for the base.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectsOver,
                         ::testing::Values(InTheWay{"EntryOfAnotherClass", "", "group:NXKRTother"},
                                           InTheWay{"ItemAtTheEntry", "", "float64"},
                                           InTheWay{"NestedOfAnotherClass", "part", "group:NXKRTother"},
                                           InTheWay{"ItemAtANestedObject", "part", "int32[3]"},
                                           InTheWay{"ItemAtAnElement", "parts_00002", "text5"},
                                           InTheWay{"BaseOfAnotherClass", "base", "group:NXKRTpart"}),
                         test::name_of);

}  // namespace
}  // namespace vx
