// Object files that another tool altered: an item in a form the layer never writes is refused with
// the item routine's message before any of its data is read, and the field keeps its value; forms
// that hold the same values still read; entries the layer does not ask for never stop a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "binding/field_args.hpp"
#include "core/options.hpp"
#include "files/nexus_arrays.hpp"
#include "files/nexus_groups.hpp"
#include "files/nexus_text.hpp"
#include "files_support.hpp"
#include "nexus_alter.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

/// What a case reads, and with which routine's message it fails.
enum class Read { text, integer, real, logical, reals, list };

struct Values {
  Text256 text = "kept";
  std::int32_t integer = -1;
  double real = -1;
  bool logical = false;
  PlainArray<double, 1> reals;
  PlainArray<Text256, 1> list;
  Values() {
    reals.allocate({2});
    reals(0) = -7;
    reals(1) = -8;
    list.allocate({1});
    list(0) = "kept line";
  }
};

class Foreign : public test::FilesTest {
 protected:
  /// A group "g" holding an item of every kind and a base part, closed again.
  std::string written() {
    const std::string file = path("items.nxs");
    KRTstatus status;
    test::OpenFileGuard g(file, kFileCreate, status);
    KRBfileMakeGroup(g.file, "g", "KRTs");
    KRBfileOpenGroup(g.file, "g", "KRTs");
    KRBfileWriteChar(g.file, "text", "1234", status);
    KRBfileWriteInteger(g.file, "int", 3, status);
    KRBfileWriteReal(g.file, "real", 2.5, status);
    KRBfileWriteLogical(g.file, "flag", true, status);
    const std::vector<double> reals{1, 2, 3, 4};
    KRBfileWrite_d1(g.file, "reals", reals, status);
    std::vector<Text256> lines{"first", "second"};
    KRBfileWrite_c1(g.file, "lines", lines, status);
    KRBfileMakeGroup(g.file, "base", "KRTbase");
    KRBfileOpenGroup(g.file, "base", "KRTbase");
    KRBfileWriteChar(g.file, "entry_name", "inner", status);
    KRBfileCloseGroup(g.file, "base");
    KRBfileCloseGroup(g.file, "g");
    EXPECT_FALSE(failed(status));
    return file;
  }

  static void read(const KRTfileio& f, Read what, Values& v, KRTstatus& status) {
    switch (what) {
      case Read::text: KRBfileReadChar(f, "text", v.text, status); break;
      case Read::integer: KRBfileReadInteger(f, "int", v.integer, status); break;
      case Read::real: KRBfileReadReal(f, "real", v.real, status); break;
      case Read::logical: KRBfileReadLogical(f, "flag", v.logical, status); break;
      case Read::reals: KRBfileReadAlloc_d1(f, "reals", v.reals, status); break;
      case Read::list: KRBfileReadAlloc_c1(f, "lines", v.list, status); break;
    }
  }

  static std::string message(Read what) {
    switch (what) {
      case Read::text: return "Error in KRBfileReadChar of text";
      case Read::integer: return "Error in KRBfileReadInteger of int";
      case Read::real: return "Error in KRBfileReadReal of real";
      case Read::logical: return "Error in KRBfileReadLogical of flag";
      case Read::reals: return "Error in KRBfileReadAlloc of 'reals'";
      case Read::list: return "Error in KRBfileReadAlloc of 'lines'";
    }
    return {};
  }

  static void expect_unchanged(const Values& v) {
    const Values fresh;
    EXPECT_EQ(v.text.str(), fresh.text.str());
    EXPECT_EQ(v.integer, fresh.integer);
    EXPECT_EQ(v.real, fresh.real);
    EXPECT_EQ(v.logical, fresh.logical);
    EXPECT_EQ(v.reals, fresh.reals);
    ASSERT_EQ(v.list.size(), 1);
    EXPECT_EQ(v.list(0).str(), fresh.list(0).str());
  }
};

struct Refusal {
  const char* label;
  const char* path;
  const char* change;  // in the words of the alteration helper
  Read read;
};

class Refused : public Foreign, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, WithTheItemsMessageAndTheFieldKept) {
  const Refusal c = GetParam();
  const std::string file = written();
  ASSERT_TRUE(test::alter::apply(file, c.path, c.change)) << c.change;
  KRTstatus status;
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "g", "KRTs");
  Values v;
  read(g.file, c.read, v, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(message(c.read))});
  expect_unchanged(v);
  // The file reads on.
  KRTstatus after;
  double real = 0;
  if (c.read != Read::real) {
    KRBfileReadReal(g.file, "real", real, after);
    EXPECT_FALSE(failed(after));
    EXPECT_EQ(real, 2.5);
  }
  KRBfileCloseGroup(g.file, "g");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        // Strings of variable length, which the layer never writes. (Other kinds of number, groups
        // in an item's place and missing items are the cases of the layout and array tests.)
        Refusal{"text_vlen_scalar", "/g/text", "vlen[]", Read::text},
        Refusal{"text_vlen_one", "/g/text", "vlen", Read::text},
        Refusal{"text_vlen_three", "/g/text", "vlen[3]", Read::text},
        // Fixed-length strings in another shape or of another length.
        Refusal{"text_three_strings_of_five", "/g/text", "text5[3]", Read::text},
        Refusal{"text_scalar", "/g/text", "text4[]", Read::text},
        // Numbers in a scalar dataspace, which the library reports as one of rank 1.
        Refusal{"integer_scalar", "/g/int", "int32[]", Read::integer},
        Refusal{"integer_scalar_wide", "/g/int", "int64[]", Read::integer},
        Refusal{"real_scalar", "/g/real", "float64[]", Read::real},
        Refusal{"logical_scalar", "/g/flag", "int32[]", Read::logical},
        Refusal{"reals_scalar", "/g/reals", "float64[]", Read::reals},
        // The layer's mark of the extents in use, in forms it never has.
        Refusal{"reals_marked_beyond_rank", "/g/reals", "@used_extents=int32[1,8]", Read::reals},
        Refusal{"reals_marked_negative", "/g/reals", "@used_extents=int32[1](-1)", Read::reals},
        Refusal{"reals_marked_beyond_extent", "/g/reals", "@used_extents=int32[1](5)", Read::reals},
        Refusal{"reals_marked_as_text", "/g/reals", "@used_extents=vlen", Read::reals}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(Foreign, FormsHoldingTheSameValuesRead) {
  const std::string file = written();
  for (const auto& [where, change] : {std::pair{"/g/int", "int32be"}, std::pair{"/g/real", "float32"},
                                      std::pair{"/g/flag", "int16"}, std::pair{"/g/text", "text7"}})
    ASSERT_TRUE(test::alter::apply(file, where, change));
  // Attributes of other forms on an item, and a group class of variable length (as h5py writes it).
  ASSERT_TRUE(test::alter::apply(file, "/g/reals", "@names=vlen[3]"));
  ASSERT_TRUE(test::alter::apply(file, "/g/reals", "@scale=float64[2,2]"));
  ASSERT_TRUE(test::alter::apply(file, "/g/base", "@NX_class=vlen[](NXKRTbase)"));
  KRTstatus status;
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "g", "KRTs");
  Values v;
  for (const Read r : {Read::text, Read::integer, Read::real, Read::logical, Read::reals}) read(g.file, r, v, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(v.text.str(), "abcdefg");
  EXPECT_EQ(v.integer, 1);  // the alterations hold 1, 2, 3, ...
  EXPECT_EQ(v.real, 1.0);
  EXPECT_TRUE(v.logical);
  EXPECT_EQ(v.reals.size(), 4);
  KRBfileOpenGroup(g.file, "base", "KRTbase");
  Text256 inner;
  KRBfileReadChar(g.file, "entry_name", inner, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(inner.str(), "inner");
  KRBfileCloseGroup(g.file, "base");
  KRBfileCloseGroup(g.file, "g");
}

TEST_F(Foreign, EntriesTheLayerDoesNotAskForDoNotStopARead) {
  // A neighbouring group whose class is a list of strings of variable length, and one whose class
  // is a number: the library's own listing would read them on the way to the item.
  const std::string file = written();
  ASSERT_TRUE(test::alter::apply(file, "/g/base", "@NX_class=vlen[2]"));
  ASSERT_TRUE(test::alter::apply(file, "/g/odd", "group:NXKRTs"));
  ASSERT_TRUE(test::alter::apply(file, "/g/odd", "@NX_class=int32[3]"));
  ASSERT_TRUE(test::alter::apply(file, "/g/long_" + std::string(200, 'n'), "int32"));
  KRTstatus status;
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "g", "KRTs");
  Values v;
  read(g.file, Read::text, v, status);
  read(g.file, Read::reals, v, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(v.text.str(), "1234");
  Text256 cls;
  bool found = true;
  KRBfindGroup(g.file, "odd", cls, found, status);
  EXPECT_FALSE(found);
  KRBfileOpenGroup(g.file, "base", "KRTbase");
  EXPECT_EQ(printed(), (Lines{E("KRBfindGroup of odd class"), E("Error in KRBfileOpenGroup of base class KRTbase")}));
  KRBfileCloseGroup(g.file, "base");
  KRBfileCloseGroup(g.file, "g");
}

// An item of a form the layer does not write cannot be written over in place: it is made anew in the
// layer's form, and reads back as written.
TEST_F(Foreign, RewritesOverItemsOfOtherFormsMakeThemAnew) {
  const std::string file = written();
  ASSERT_TRUE(test::alter::apply(file, "/g/text", "vlen"));
  ASSERT_TRUE(test::alter::apply(file, "/g/int", "text5[3]"));
  ASSERT_TRUE(test::alter::apply(file, "/g/real", "float64[]"));
  KRTstatus status;
  {
    test::OpenFileGuard g(file, kFileReadWrite, status);
    KRBfileOpenGroup(g.file, "g", "KRTs");
    KRBfileWriteChar(g.file, "text", "ab", status);
    KRBfileWriteChar(g.file, "int", "abc", status);  // three strings of five: no room for the layer's text
    KRBfileWriteReal(g.file, "real", 1.5, status);
    EXPECT_FALSE(failed(status));
    EXPECT_EQ(printed(), Lines{});
    KRBfileCloseGroup(g.file, "g");
  }
  test::OpenFileGuard g(file, kFileRead, status);
  KRBfileOpenGroup(g.file, "g", "KRTs");
  Text256 text, int_text;
  double real = 0;
  KRBfileReadChar(g.file, "text", text, status);
  KRBfileReadChar(g.file, "int", int_text, status);
  KRBfileReadReal(g.file, "real", real, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(text.str(), "ab");
  EXPECT_EQ(int_text.str(), "abc");
  EXPECT_EQ(real, 1.5);
  KRBfileCloseGroup(g.file, "g");
}

TEST_F(Foreign, AnObjectWithANestedBasePartKeepsItsValues) {
  const std::string file = path("options.nxs");
  KRTstatus status;
  KRToptions stored;
  KRFcreate_fields(stored, Given<KRToptions>().with(&KRToptions::bgrd, true).with(&KRToptions::m_rebin, true), status);
  stored.base.entry_name = "stored options";
  {
    test::OpenFileGuard g(file, kFileCreate, status);
    Text256 entry;
    KRFfile_write(stored, g.file, entry, status);
  }
  ASSERT_FALSE(failed(status));
  ASSERT_TRUE(test::alter::apply(file, "/options/base/entry_name", "vlen[]"));
  KRToptions o = stored;
  o.base.entry_name = "in hand";
  test::OpenFileGuard g(file, kFileRead, status);
  Text256 entry;
  KRFfile_read(o, g.file, entry, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileReadChar of entry_name")});
  EXPECT_EQ(o.base.entry_name.str(), "in hand");
  EXPECT_EQ((std::vector<bool>{o.bgrd, o.m_axis, o.m_rebin, o.base.valid}),
            (std::vector<bool>{stored.bgrd, stored.m_axis, stored.m_rebin, stored.base.valid}));
  EXPECT_EQ(o.base.initialised, stored.base.initialised);
}

}  // namespace
}  // namespace vx
