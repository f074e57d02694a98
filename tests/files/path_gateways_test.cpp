// The operations of KRTpath as MATLAB calls them: the edits return the whole list, directories come
// as texts or cell arrays of texts, and bad or missing arguments give clear messages, no crash.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dataset_2d/host_support.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"
#include "paths_support.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;
using test::W;
using testing::property;

/// One path of a result: its name, then its directories (rows of the char matrix, trimmed).
Lines path_of(const mxArray* result, std::size_t element) {
  // The name is kept as it comes, while the directory rows lose their trailing blanks, so the
  // blank path of an emptied list reads {" ", ""}.
  Lines out{standin::text_of(property(result, element, "name"))};
  for (std::string& line : standin::text_rows(property(result, element, "directory"))) out.push_back(std::move(line));
  return out;
}

// Elements are counted from 1, as MATLAB does, but the returned vector starts at 0:
// paths_of(...)[1] is element 2 of the result.
std::vector<Lines> paths_of(const mxArray* result) {
  std::vector<Lines> out;
  for (std::size_t i = 1; i <= mxGetNumberOfElements(result); ++i) out.push_back(path_of(result, i));
  return out;
}

class PathGateways : public testing::StandinTest {
 protected:
  // The base class goes first, then the classes are defined, and output so far is dropped so that
  // the first printed() of a test holds that test's lines alone.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTpath>();
    testing::define_standin_class<KRTfileio>();
    standin::take_output();
  }
  void TearDown() override {
    test::clear_search_paths();
    StandinTest::TearDown();
  }
  // The arguments are those after the class and operation names. The check and display calls go to
  // call_op directly, as they pass a fourth argument that this helper does not take.
  static standin::CallResult run(const char* op, std::vector<mxArray*> args) {
    return test::call_op("KRTpath", op, args);
  }
  // The template that the edits expect as their first argument. Each call gets a fresh object, yet
  // results build up from call to call: the edits work on the global list and not on what this
  // object holds.
  static mxArray* tpl() { return standin::object("KRTpath"); }
  test::ScratchFolder scratch_{"path_gateways"};
};

// One running scenario: each expected list is what the earlier calls left behind, so moving or
// removing a call changes every expectation after it.
TEST_F(PathGateways, EditsReturnTheWholeList) {
  auto r = run("addpath", {tpl(), standin::str("Data"), standin::str("/d1"), standin::str(" /d2")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  // The name comes back in lower case, and addpath keeps the leading blank of " /d2".
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"data", "/d1", " /d2"}}));
  EXPECT_EQ(mxGetClassID(property(r.outputs[0], 1, "counter")), mxINT32_CLASS);

  // This form takes its directories as one cell array. The new path goes behind the existing one.
  r = run("addpath_varargin", {tpl(), standin::str("maps"), standin::cell({standin::str("/m1"), standin::str("/m2")})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"data", "/d1", " /d2"}, {"maps", "/m1", "/m2"}}));

  // A cell array of directories is taken in the plain form too, in order with the texts beside it.
  r = run("addtoend", {tpl(), standin::str("Maps"), standin::cell({standin::str(" /m3")}), standin::str("/m4")});
  ASSERT_FALSE(r.failed);
  // "Maps" finds "maps" whatever the case, and " /m3" comes back as "/m3": addtoend left-adjusts
  // its directories, unlike addpath.
  EXPECT_EQ(paths_of(r.outputs[0])[1], (Lines{"maps", "/m1", "/m2", "/m3", "/m4"}));
  r = run("addtobeg", {tpl(), standin::str("data"), standin::str("/d0")});
  EXPECT_EQ(paths_of(r.outputs[0])[0], (Lines{"data", "/d0", "/d1", " /d2"}));

  // Adding a name that exists is a warning and no failure: the call still returns the list, with
  // its two paths as before. The message quotes the name as typed, not as stored.
  r = run("addpath", {tpl(), standin::str("DATA")});
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(printed(),
            Lines{W("path name 'DATA' already exists in global path, use KRFaddtoend/KRFaddtobeg instead(KRFaddpath)")});
  EXPECT_EQ(paths_of(r.outputs[0]).size(), 2u);

  // This operation takes no template, so the path name is its first argument.
  r = run("showpath", {standin::str("maps")});
  EXPECT_EQ(printed(), (Lines{"maps:::", "    /m1", "    /m2", "    /m3", "    /m4", " "}));
  r = run("showpath", {standin::str("maps"), standin::str("data")});  // not exactly one: every path
  // One blank line opens the full listing. "data" then takes 5 lines (header, 3 directories,
  // blank) and "maps" 6 (header, 4 directories, blank), 12 in all.
  EXPECT_EQ(printed().size(), 1u + 5u + 6u);

  // Texts and cell arrays may be mixed in a removal as well: /m1 comes from a text, /m2 from a
  // cell.
  r = run("deldir", {tpl(), standin::str("maps"), standin::str("/m1"), standin::cell({standin::str("/m2")})});
  EXPECT_EQ(paths_of(r.outputs[0])[1], (Lines{"maps", "/m3", "/m4"}));
  r = run("delpath", {tpl(), standin::str("Data")});
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"maps", "/m3", "/m4"}}));
  // Taking the last two directories removes the path, and that was the last path. Hence two
  // messages: one for the path that goes, one for the copy made of an empty list.
  r = run("deldir", {tpl(), standin::str("maps"), standin::str("/m3"), standin::str("/m4")});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(printed(), (Lines{"path name 'maps' is now empty and will be removed",
                              W("global path object empty, returning empty path(KRFcopygpath)")}));
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{" ", ""}}));  // a blank text goes as one blank
  // The counter equals the number of directories, and the blank path holds one blank directory.
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(property(r.outputs[0], 1, "counter"))), 1);
  // The single blank element exists in the returned copy alone; the global list itself has no
  // path.
  EXPECT_TRUE(KRFglobal_paths().empty());
}

// A name left out after the template is a blank name: the edits warn that it is not found and
// succeed, and showpath lists every path. A missing template is refused instead, as the bad calls
// below show.
TEST_F(PathGateways, MissingTextsAreBlank) {
  ASSERT_FALSE(run("addpath", {tpl(), standin::str("data"), standin::str("/d")}).failed);
  printed();
  auto r = run("addtoend", {tpl()});
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(printed(), Lines{W("path name '' not found in global path(KRFaddtoend)")});
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"data", "/d"}}));
  r = run("delpath", {tpl()});
  EXPECT_EQ(printed(), Lines{W("path name '' not found in global path(KRFdelpath)")});
  r = run("showpath", {});
  EXPECT_EQ(printed(), (Lines{" ", "data:::", "    /d", " "}));
}

// A path name and directories of 256 characters, trailing blanks aside, are taken whole.
TEST_F(PathGateways, NamesAndDirectoriesOf256CharactersAreTaken) {
  // Each text ends in a letter unlike the rest, so a cut by one character would show in the
  // comparison. The name is in lower case already, since storing it would change capitals. The
  // second directory is passed with three more blanks, 259 characters in all, and must still fit.
  const std::string name = std::string(255, 'n') + "e";
  const std::string first = "/" + std::string(254, 'd') + "e", second = "/" + std::string(254, 'f') + "e";
  const auto r = run("addpath", {tpl(), standin::str(name), standin::str(first),
                                 standin::cell({standin::str(second + "   ")})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{name, first, second}}));
}

// The arguments are a function and not ready arrays, so that they are made while the test runs,
// after SetUp, and not when the parameter list is built. The messages are held without the error
// mark, which the test adds.
struct BadCall {
  const char* label;
  const char* operation;
  std::function<std::vector<mxArray*>()> args;
  Lines messages;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const BadCall& c, std::ostream* os) { *os << c.label; }

class PathBadArguments : public PathGateways, public ::testing::WithParamInterface<BadCall> {};

// The list is given one path first: with an empty list, an edit that wrongly emptied it would go
// unseen.
TEST_P(PathBadArguments, RefusedWithTheirReasonsAndTheListUnchanged) {
  const BadCall& c = GetParam();
  ASSERT_FALSE(run("addpath", {tpl(), standin::str("data"), standin::str("/d")}).failed);
  printed();
  const auto before = test::global_list();
  const auto r = run(c.operation, c.args());
  EXPECT_TRUE(r.failed);
  // The error that reaches the host names just the operation; the reason is in the printed lines,
  // compared below.
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTpath_" + std::string(c.operation) + "\"");
  Lines expected;
  for (const auto& m : c.messages) expected.push_back(E(m));
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(test::global_list(), before);
}

mxArray* text(const std::string& s) { return standin::str(s); }
// A 2 by 2 char matrix: each row would fit, but a text must be a single row.
mxArray* two_rows() {
  const char* rows[] = {"ab", "cd"};
  return mxCreateCharMatrixFromStrings(2, rows);
}
// One character past the limit. With "/" put before it the text has 258 characters; with its first
// character dropped and "/" put before the rest it has 257, the shortest length refused.
const std::string kLong = std::string(257, 'x');

// The messages count arguments after the class and operation names: 1 is the template, 2 the path
// name, 3 and up the directories. For showpath, which has no template, the path name is argument
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathBadArguments,
    ::testing::Values(
        BadCall{"no_arguments",
                "addpath",
                [] { return std::vector<mxArray*>{}; },
                {"operation addpath needs 1 argument(s) after the class and operation names, 0 given "
                 "(KRBcheckArguments)"}},
        BadCall{"number_template",
                "delpath",
                [] { return std::vector<mxArray*>{standin::num(1), text("data")}; },
                {"argument 1 (template) must hold an object of class KRTpath, it is of class double (KRTpath_delpath)"}},
        BadCall{"number_name",
                "addpath",
                [] { return std::vector<mxArray*>{standin::object("KRTpath"), standin::num(1), text("/d")}; },
                {"argument 2 (path name) must hold one row of at most 256 characters, it is of class double (KRTpath_addpath)"}},
        BadCall{"first_bad_argument_alone",
                "addtobeg",
                [] {
                  // Arguments 2 and 4 are both bad, and the one message expected is about argument
                  // 2: the check stops at the first.
                  return std::vector<mxArray*>{standin::object("KRTpath"), standin::logical(true), text("/e"),
                                               standin::num(2)};
                },
                {"argument 2 (path name) must hold one row of at most 256 characters, it is of class logical (KRTpath_addtobeg)"}},
        BadCall{"bad_directory_after_a_good_one",
                "addtobeg",
                [] {
                  // "/e" is good and precedes the bad argument. As the list must stay unchanged,
                  // no directory may be added before all have been checked.
                  return std::vector<mxArray*>{standin::object("KRTpath"), text("data"), text("/e"), standin::num(2)};
                },
                {"argument 4 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, it is of class double (KRTpath_addtobeg)"}},
        BadCall{"number_in_a_cell",
                "addtoend",
                [] {
                  // The message places the fault twice: the argument that is the cell, and the
                  // element within it, counted from 1.
                  return std::vector<mxArray*>{standin::object("KRTpath"), text("data"),
                                               standin::cell({text("/e"), standin::num(3)})};
                },
                {"argument 3 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, element 2 is of class double "
                 "(KRTpath_addtoend)"}},
        BadCall{"long_name",
                "deldir",
                [] { return std::vector<mxArray*>{standin::object("KRTpath"), text(kLong), text("/d")}; },
                {"argument 2 (path name) must hold one row of at most 256 characters, it holds 257 characters (KRTpath_deldir)"}},
        BadCall{"long_directory",
                "addtoend",
                [] { return std::vector<mxArray*>{standin::object("KRTpath"), text("data"), text("/" + kLong)}; },
                {"argument 3 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, it holds 258 characters (KRTpath_addtoend)"}},
        BadCall{"directory_one_past",
                "addtoend",
                [] { return std::vector<mxArray*>{standin::object("KRTpath"), text("data"), text("/" + kLong.substr(1))}; },
                {"argument 3 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, it holds 257 characters (KRTpath_addtoend)"}},
        BadCall{"two_rows",
                "addpath",
                [] { return std::vector<mxArray*>{standin::object("KRTpath"), two_rows()}; },
                {"argument 2 (path name) must hold one row of at most 256 characters, it has 2 rows (KRTpath_addpath)"}},
        BadCall{"number_shown", "showpath", [] { return std::vector<mxArray*>{standin::num(1)}; },
                {"argument 1 (path name) must hold one row of at most 256 characters, it is of class double (KRTpath_showpath)"}}),
    [](const auto& p) { return std::string(p.param.label); });

// Create, check, write, read and display, run on the object that addpath returned.
TEST_F(PathGateways, TheStandardOperations) {
  auto r = run("addpath", {tpl(), standin::str("data"), standin::str("/d1"), standin::str("/d2")});
  mxArray* list = r.outputs[0];
  printed();

  r = run("create", {tpl(), list});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"data", "/d1", "/d2"}}));
  // A new object has no list: create and check say so.
  r = run("create", {tpl(), tpl()});
  EXPECT_TRUE(r.failed);
  // The refusal is worded by KRFcheck_path, so create puts its source through the same check as
  // the check operation.
  EXPECT_EQ(printed(), Lines{E("directory list unallocated (KRFcheck_path)")});
  r = test::call_op("KRTpath", "check", {list}, 1);
  EXPECT_FALSE(r.failed);
  // A valid object gives status 0.
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(r.outputs[0])), 0);

  // Mode 4 creates the file, so write and read below are handed a file that is really open.
  auto opened = test::call_op("KRTfileio", "open",
                              {standin::object("KRTfileio"), standin::str(scratch_.path("p.nxs")), standin::num(4)});
  ASSERT_FALSE(opened.failed);
  mxArray* file = opened.outputs[0];
  // Neither write nor read fails, and both return the object unchanged; all they do is print a
  // line, compared for both after the read.
  r = run("write", {list, file, standin::str("p")});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"data", "/d1", "/d2"}}));
  r = run("read", {list, file, standin::str("p")});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(paths_of(r.outputs[0]), (std::vector<Lines>{{"data", "/d1", "/d2"}}));
  EXPECT_EQ(printed(), (Lines{" Invalid path : error Writing KRTpath from file",
                              " Invalid path: error reading KRTpath from file"}));
  test::call_op("KRTfileio", "close", {file});
  r = test::call_op("KRTpath", "display", {list}, 0);
  EXPECT_FALSE(r.failed);
  // The layout of the display is left open here; it must print something and not fail.
  EXPECT_FALSE(printed().empty());
}

}  // namespace
}  // namespace vx
