// NeXus object files: an axis, a value with error and an array of them written and read back, and
// the item names a blank entry name gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "files/nexus_groups.hpp"
#include "nexus_alter.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"
#include "dataset_support.hpp"
#include "support.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::Doubles;
using test::E;
using test::grid_of;
using test::lines_of;
using test::Lines;
using test::printed;
using test::texts_of;
using test::Texts;
using test::values_of;

/// A fresh file per test.
class Nexus : public testing::StandinTest {
 protected:
  test::ScratchFolder scratch_{"datasets"};
  [[nodiscard]] std::string path() const { return scratch_.path("objects.nxs"); }

  /// Writes the object under the entry name (which a blank one turns into the default) to a new file.
  template <class C>
  void write(C& object, Text256& entry) {
    KRTfileio f;
    KRFfile_open(f, path(), kFileCreate, status);
    ASSERT_FALSE(failed(status));
    KRFfile_write(object, f, entry, status);
    KRFfile_close(f, status);
  }
  template <class C>
  void read(C& object, Text256& entry) {
    KRTfileio f;
    KRFfile_open(f, path(), kFileRead, status);
    ASSERT_FALSE(failed(status));
    KRFfile_read(object, f, entry, status);
    KRFfile_close(f, status);
  }
  /// The NeXus class of a top-level group, or empty when there is none of that name.
  std::string group_class(const std::string& name) {
    KRTfileio f;
    KRFfile_open(f, path(), kFileRead, status);
    Text256 cls;
    bool found = false;
    KRBfindGroup(f, name, cls, found, status);
    KRFfile_close(f, status);
    return found ? cls.str() : std::string();
  }

  KRTstatus status;
};

TEST_F(Nexus, AxisReadsBackEqual) {
  KRTaxis out = test::axis_of({"Energy", "transfer"}, "meV", "$w");
  out.base.entry_name = "x axis";
  Text256 entry = "xaxis";
  write(out, entry);
  KRTaxis in;
  read(in, entry);
  EXPECT_EQ(texts_of(in.caption), (Texts{"Energy", "transfer"}));
  EXPECT_EQ(in.units, "meV");
  EXPECT_EQ(in.code, "$w");
  EXPECT_EQ(in.base.entry_name, "x axis");
  EXPECT_TRUE(in.base.valid);
  EXPECT_EQ(group_class("xaxis"), "NXKRTaxis");
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Nexus, DefaultAxisStoresBlankUnitsUnderTheNameAxis) {
  KRTaxis out;  // units that hold no text, no caption lines
  KRFmark_valid(out);
  Text256 entry;
  write(out, entry);
  EXPECT_EQ(entry, "axis");
  EXPECT_EQ(group_class("axis"), "NXKRTaxis");
  KRTaxis in;
  in.units = "stale";
  Text256 blank;
  read(in, blank);
  EXPECT_EQ(blank, "axis");
  EXPECT_TRUE(in.units.blank());
  EXPECT_EQ(in.units.view().find('\0'), std::string_view::npos);  // no NUL characters were stored
  EXPECT_FALSE(in.caption.allocated());
  EXPECT_TRUE(in.base.valid);
  EXPECT_FALSE(failed(status));
}

TEST_F(Nexus, DatumReadsBackEqualUnderTheNameDatum) {
  KRTdatum out{2.5, -0.125};
  Text256 entry;
  write(out, entry);
  EXPECT_EQ(entry, "datum");
  EXPECT_EQ(group_class("datum"), "NXKRTdatum");
  KRTdatum in;
  KRFread_nexus(in, path(), status);  // the default item name
  EXPECT_EQ(in.val, 2.5);
  EXPECT_EQ(in.err, -0.125);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Nexus, ReadByFileNameRunsTheCheck) {
  KRTdatum_array out;
  KRTstatus created;
  KRFcreate_fields(out, test::datum_fields({1, 2, 3}, {0.1, 0.2}), created);  // valid, and reported
  printed();
  Text256 entry;
  write(out, entry);
  ASSERT_FALSE(failed(status));
  KRTdatum_array in;
  KRFread_nexus(in, path(), status);
  EXPECT_EQ(values_of(in.signal), (Doubles{1, 2, 3}));
  EXPECT_EQ(printed(), Lines{E("length of signal and error arrays incompatible (KRFcheck_datum_array)")});
  EXPECT_TRUE(failed(status));
}

/// Names the NeXus library cannot hold are refused before the file is touched: the file keeps what
/// it held and a read leaves the object as it was. The longest it holds goes there and back.
TEST_F(Nexus, EntryNamesPastTheNexusLimitAreRefusedAndLeaveTheFileAsItWas) {
  const std::string longest(kNexusNameLength, 'q');
  {
    KRTdatum out{1.5, 0.5};
    Text256 entry = longest;
    write(out, entry);
    ASSERT_FALSE(failed(status));
    KRTdatum in;
    read(in, entry);
    EXPECT_EQ(in.val, 1.5);
    EXPECT_EQ(in.err, 0.5);
    ASSERT_FALSE(failed(status));
    EXPECT_TRUE(printed().empty());
  }
  for (const std::size_t n : {kNexusNameLength + 1, std::size_t{Text256::length}}) {
    SCOPED_TRACE(n);
    const std::string name(n, 'q');
    const std::string why = " of " + std::to_string(n) + " characters, more than the 63 of a NeXus name (";
    KRTfileio f;
    KRFfile_open(f, path(), kFileReadWrite, status);
    KRTdatum out{2.5, 0.25};
    Text256 entry = name + "   ";  // trailing blanks are not part of the name
    KRFfile_write(out, f, entry, status);
    EXPECT_TRUE(failed(status));
    EXPECT_EQ(printed(), Lines{E("entry name" + why + "KRFfile_write_datum)")});
    KRFstatus_reset(status);
    KRTdatum in{7.0, 3.0};
    KRFfile_read(in, f, entry, status);
    EXPECT_TRUE(failed(status));
    EXPECT_EQ(printed(), Lines{E("entry name" + why + "KRFfile_read_datum)")});
    EXPECT_EQ(in.val, 7.0);
    EXPECT_EQ(in.err, 3.0);
    KRFstatus_reset(status);
    KRFfile_close(f, status);
    EXPECT_EQ(group_class(name), "");
    EXPECT_EQ(group_class(longest), "NXKRTdatum");
    EXPECT_FALSE(failed(status));
  }
}

/// Names that a NeXus path takes as its own are refused as the long ones are, trailing blanks aside:
/// no group is made (none inside an object already written, none at the top through an absolute
/// path), a read leaves the object as it was, and the file holds what it held. Names that only look
/// like them go there and back.
TEST_F(Nexus, EntryNamesANexusPathTakesAsItsOwnAreRefusedAndLeaveTheFileAsItWas) {
  const auto listing = [this] {
    std::vector<std::string> paths;
    for (const auto& e : test::alter::entries(path())) paths.push_back(e.path + (e.group ? "/" : ""));
    return paths;
  };
  {
    KRTdatum x{1.5, 0.5};
    Text256 entry = "x";
    write(x, entry);
    ASSERT_FALSE(failed(status));
  }
  const std::vector<std::string> before = listing();
  const std::string slash = "holds a '/', which parts the groups of a NeXus path";
  const std::pair<std::string, std::string> refused[] = {
      {"x/y", slash},
      {"/abs", slash},
      {"a/", slash},
      {"/", slash},
      {".", "is '.', which a NeXus path takes as the group it stands in"},
      {"..", "is '..', which a NeXus path takes as the group above"},
  };
  for (const auto& [name, why] : refused) {
    for (const std::string blanks : {"", "   "}) {
      SCOPED_TRACE("'" + name + blanks + "'");
      KRTfileio f;
      KRFfile_open(f, path(), kFileReadWrite, status);
      KRTdatum out{2.5, 0.25};
      Text256 entry = name + blanks;
      KRFfile_write(out, f, entry, status);
      EXPECT_TRUE(failed(status));
      EXPECT_EQ(printed(), Lines{E("entry name '" + name + "' " + why + " (KRFfile_write_datum)")});
      EXPECT_EQ(out.val, 2.5);
      KRFstatus_reset(status);
      KRTdatum in{7.0, 3.0};
      KRFfile_read(in, f, entry, status);
      EXPECT_TRUE(failed(status));
      EXPECT_EQ(printed(), Lines{E("entry name '" + name + "' " + why + " (KRFfile_read_datum)")});
      EXPECT_EQ(in.val, 7.0);
      EXPECT_EQ(in.err, 3.0);
      KRFstatus_reset(status);
      KRFfile_close(f, status);
      EXPECT_FALSE(failed(status));
      EXPECT_EQ(listing(), before);
    }
  }
  for (const std::string name : {"...", "x.y", ".x"}) {
    SCOPED_TRACE(name);
    KRTdatum out{4.5, 0.5};
    Text256 entry = name;
    write(out, entry);
    KRTdatum in;
    read(in, entry);
    EXPECT_EQ(in.val, 4.5);
    EXPECT_EQ(group_class(name), "NXKRTdatum");
    EXPECT_FALSE(failed(status));
    EXPECT_TRUE(printed().empty());
  }
}

}  // namespace
}  // namespace vx
