// The operations of KRTdata_source as MATLAB calls them: what goes back, the outputs MATLAB gives
// room for, and the refusal of arguments that are missing, of the wrong kind or unsound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "core/options.hpp"
#include "dataset_2d/host_support.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "gateways/frame.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;
using testing::property;
using Texts = std::vector<std::string>;

/// The rows of a char matrix, each in its full width.
Texts char_rows(const mxArray* m) {
  // Each row starts as blanks of the matrix's whole width, so the trailing blanks of a 256 wide
  // list survive into the comparison instead of being trimmed.
  Texts rows(mxGetM(m), std::string(mxGetN(m), ' '));
  const mxChar* c = mxGetChars(m);
  // MATLAB stores a matrix column after column, so the character of row i and column j lies at i +
  // j * rows. In a list of 20 rows the second character of the first row is at index 20, not 1.
  for (std::size_t j = 0; j < mxGetN(m); ++j)
    for (std::size_t i = 0; i < mxGetM(m); ++i) rows[i][j] = static_cast<char>(c[i + j * mxGetM(m)]);
  return rows;
}

// The text must not exceed 256 characters: the subtraction is unsigned, so 257 would ask for an
// enormous string and the constructor would throw.
std::string padded(const std::string& s) { return s + std::string(256 - s.size(), ' '); }

// The data is read as 32-bit integers without a look at the class of the property. A counter
// stored as a double would give a wrong number here, which is why the first test below checks the
// class name too.
std::int32_t counter_of(const mxArray* ds) {
  return *static_cast<const std::int32_t*>(mxGetData(property(ds, 1, "counter")));
}

class DataSourceGateways : public testing::StandinTest {
 protected:
  // The base fixture is set up first, then the classes whose objects the tests make. The output is
  // emptied last, so that what printed() gives in a test comes from the test's own calls.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdata_source>();
    testing::define_standin_class<KRTfileio>();
    testing::define_standin_class<KRToptions>();
    standin::take_output();
  }
  // One output is asked for unless the test says otherwise. A test that looks at the found flag
  // has to pass 2.
  static standin::CallResult run(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    return test::call_op("KRTdata_source", op, args, nlhs);
  }
  static mxArray* fresh() { return standin::object("KRTdata_source"); }
  /// The data source after additem of each (path, datatype) in turn.
  static mxArray* with_items(const std::vector<Texts>& items) {
    // The operation hands back a changed object and leaves its argument alone, so each result
    // becomes the argument of the next call. Without that hand-over each call would start from the
    // empty object and the last item alone would remain.
    mxArray* ds = fresh();
    for (const Texts& i : items) {
      // No object name is given, so these items get "undefined" as theirs.
      auto r = run("additem", {ds, standin::str(i[0]), standin::str(i[1])});
      EXPECT_FALSE(r.failed) << standin::take_output();
      ds = r.outputs[0];
    }
    return ds;
  }
};

TEST_F(DataSourceGateways, AdditemOnANewDataSourceMakesTwentyRowsOfFullWidth) {
  mxArray* ds = fresh();
  // The copy is taken before the call, since a comparison made afterwards needs the state the
  // argument had when it went in.
  mxArray* before = mxDuplicateArray(ds);
  auto r = run("additem", {ds, standin::str("run1.raw"), standin::str("RawFile")});
  ASSERT_FALSE(r.failed) << r.error;
  const mxArray* out = r.outputs[0];
  EXPECT_EQ(counter_of(out), 1);
  EXPECT_EQ(std::string(mxGetClassName(property(out, 1, "counter"))), "int32");
  // The datatype went in as "RawFile" and is expected in lower case, which is how lookups find it.
  // The object name was not given and is expected as "undefined".
  const std::vector<std::pair<const char*, std::string>> first{
      {"path", "run1.raw"}, {"datatype", "rawfile"}, {"object_name", "undefined"}};
  for (const auto& [field, text] : first) {
    const mxArray* list = property(out, 1, field);
    // The sizes are asserted, not merely expected, because rows[19] below would read past the
    // vector if the list were shorter.
    ASSERT_EQ(mxGetM(list), 20u) << field;
    ASSERT_EQ(mxGetN(list), 256u) << field;
    const Texts rows = char_rows(list);
    EXPECT_EQ(rows[0], padded(text)) << field;
    // The last row stands for the unused ones of a first allocation, which are blank. Rows gained
    // by later growth hold "NaN" instead.
    EXPECT_EQ(rows[19], std::string(256, ' ')) << field;
  }
  EXPECT_TRUE(standin::same(ds, before)) << "the argument changed";
  EXPECT_TRUE(printed().empty());
}

TEST_F(DataSourceGateways, TheObjectNameIsReadOnlyAsTheFourthAndLastArgument) {
  // The count of extra arguments decides: with 0 there is no name, with 1 the fourth argument is
  // the last and is read, with 2 the fourth is no longer the last and the name falls back to
  // "undefined", although "entry" still stands in fourth place.
  for (const auto& [extra, name] : std::vector<std::pair<int, std::string>>{{0, "undefined"}, {1, "entry"},
                                                                            {2, "undefined"}}) {
    std::vector<mxArray*> args{fresh(), standin::str("p"), standin::str("t")};
    if (extra >= 1) args.push_back(standin::str("entry"));
    if (extra >= 2) args.push_back(standin::num(5));  // arguments past the fourth are not read
    auto r = run("additem", args);
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(char_rows(property(r.outputs[0], 1, "object_name"))[0], padded(name)) << extra;
  }
}

TEST_F(DataSourceGateways, TheTwentyFirstItemGrowsTheListsToForty) {
  std::vector<Texts> items;
  // Twenty items fill the first allocation exactly, so the 21st is the smallest count that makes
  // the lists grow.
  for (int i = 1; i <= 21; ++i) items.push_back({"p" + std::to_string(i), "t"});
  const mxArray* ds = with_items(items);
  EXPECT_EQ(counter_of(ds), 21);
  const Texts rows = char_rows(property(ds, 1, "path"));
  ASSERT_EQ(rows.size(), 40u);
  // Index 20 is the 21st item, in the first of the added rows. Index 39 is the last added row, and
  // it keeps the fill of the growth.
  EXPECT_EQ(rows[20], padded("p21"));
  EXPECT_EQ(rows[39], padded("NaN"));
}

TEST_F(DataSourceGateways, LookupsWriteTheSecondOutputOnlyWhenAskedFor) {
  // "RAWFILE" is lowered when it is stored, so the first and third items share one datatype and
  // findpaths has two rows to give.
  mxArray* ds = with_items({{"a.raw", "rawfile"}, {"m.txt", "detmapfile"}, {"b.raw", "RAWFILE"}});
  // With nlhs 0 there is no room for any output and the vector must come back empty; with 1 the
  // found flag must not be written. The outputs are therefore indexed only under the conditions
  // below.
  for (int nlhs : {0, 1, 2}) {
    auto r = run("findpath", {ds, standin::str(" RawFile ")}, nlhs);
    ASSERT_FALSE(r.failed) << r.error;
    ASSERT_EQ(r.outputs.size(), static_cast<std::size_t>(nlhs));
    auto all = run("findpaths", {ds, standin::str("rawfile")}, nlhs);
    ASSERT_FALSE(all.failed) << all.error;
    if (nlhs >= 1) {
      // findpath gives the path of the first match without its padding, whereas findpaths gives a
      // char matrix whose rows keep the full 256 characters.
      EXPECT_EQ(standin::text_of(r.outputs[0]), "a.raw");
      EXPECT_EQ(char_rows(all.outputs[0]), (Texts{padded("a.raw"), padded("b.raw")}));
    }
    if (nlhs == 2) {
      EXPECT_TRUE(mxIsLogicalScalarTrue(r.outputs[1]));
      EXPECT_TRUE(mxIsLogicalScalarTrue(all.outputs[1]));
    }
  }
  // No match: one blank and false; one blank row and false.
  auto r = run("findpath", {ds, standin::str("spectra")}, 2);
  // A lookup without a match succeeds and prints nothing. The second output is what tells it from
  // a real path, since the first one still holds a text.
  EXPECT_EQ(standin::text_of(r.outputs[0]), " ");
  EXPECT_FALSE(mxIsLogicalScalarTrue(r.outputs[1]));
  r = run("findpaths", {ds, standin::str("spectra")}, 2);
  EXPECT_EQ(char_rows(r.outputs[0]), Texts{std::string(256, ' ')});
  EXPECT_FALSE(mxIsLogicalScalarTrue(r.outputs[1]));
  // Removal leaves the row in place; the second item is found next.
  r = run("delitem", {ds, standin::str("rawfile")});
  ASSERT_FALSE(r.failed);
  // The counter stays at 3 because the removed row still takes its place. Lowering it would hide
  // the last item from the lookups.
  EXPECT_EQ(counter_of(r.outputs[0]), 3);
  EXPECT_EQ(char_rows(property(r.outputs[0], 1, "path"))[0], padded("REMOVED"));
  r = run("findpath", {r.outputs[0], standin::str("rawfile")});
  EXPECT_EQ(standin::text_of(r.outputs[0]), "b.raw");
  // This starts again from ds, which the removal did not change, so the first item is still there.
  // The datatype matches the second item, and its row is overwritten instead of a fourth being
  // added.
  r = run("replaceitem", {ds, standin::str("new.txt"), standin::str("DetMapFile"), standin::str("e")});
  EXPECT_EQ(counter_of(r.outputs[0]), 3);
  EXPECT_EQ(char_rows(property(r.outputs[0], 1, "path"))[1], padded("new.txt"));
  EXPECT_TRUE(printed().empty());
}

TEST_F(DataSourceGateways, DataSourcesAreNotStoredInFiles) {
  const test::ScratchFolder folder("data_source_stored");
  auto file = test::call_op("KRTfileio", "open",
                            {standin::object("KRTfileio"), standin::str(folder.path("ds.nxs")), standin::num(4)});
  ASSERT_FALSE(file.failed);
  mxArray* ds = with_items({{"a.raw", "rawfile"}});
  // Neither operation fails the call: each prints its line and gives the data source back as it
  // was. The two expected lines stand in the order of this loop.
  for (const char* op : {"read", "write"}) {
    auto r = run(op, {ds, file.outputs[0], standin::str("x")});
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_TRUE(standin::same(r.outputs[0], ds)) << op;
  }
  EXPECT_EQ(printed(), (Lines{" Invalid path: error reading data source from file",
                              " Invalid path : error Writing data_source from file"}));
  // A file object that holds no open file is refused before anything else.
  auto r = run("write", {ds, standin::object("KRTfileio"), standin::str("x")});
  EXPECT_TRUE(r.failed);
  // The one line comes from the check of the arguments, so the message about data sources printed
  // by the calls above must not appear here.
  EXPECT_EQ(printed(), (Lines{E("argument 2 (file) must hold an object of class KRTfileio holding an open file, its "
                                "file is not open (KRTdata_source_write)")}));
  test::call_op("KRTfileio", "close", {file.outputs[0]});
}

TEST_F(DataSourceGateways, AClassReadsItsObjectFromTheFileADataSourceNames) {
  // Options written as MATLAB writes them, and a data source naming their file built the same way.
  const test::ScratchFolder folder("data_source");
  const std::string file_name = folder.path("opts.nxs");
  mxArray* opts = standin::object("KRToptions");
  mxArray* on = mxCreateLogicalScalar(true);
  // mxSetProperty stores a copy of the value, so the scalar still belongs to the caller and is
  // destroyed straight after.
  mxSetProperty(opts, 0, "d_rebin", on);
  mxDestroyArray(on);
  auto created = test::call_op("KRToptions", "create", {opts});
  auto file = test::call_op("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file_name), standin::num(4)});
  // Both results are checked before their outputs are used: the object that create returned is
  // what gets written, into the file object that open returned.
  ASSERT_FALSE(created.failed || file.failed) << standin::take_output();
  ASSERT_FALSE(test::call_op("KRToptions", "write", {created.outputs[0], file.outputs[0], standin::str(" ")}).failed);
  // The file is closed before the data source is used, because KRFpopulate_file opens it again by
  // its name.
  ASSERT_FALSE(test::call_op("KRTfileio", "close", {file.outputs[0]}).failed);
  mxArray* ds = with_items({{"a.raw", "rawfile"}});
  // The result goes to r and ds stays without the options item, so that ds can serve below as the
  // data source that names no such file. The object name "ignored" plays no part in the read,
  // which still finds the entry written under a blank name.
  auto r = run("additem", {ds, standin::str(file_name), standin::str("Options"), standin::str("ignored")});
  ASSERT_FALSE(r.failed) << standin::take_output();

  KRTdata_source source;
  KRToptions o;
  KRTstatus status;
  KRBgetObjectFromBinding(r.outputs[0], source, status);
  KRFpopulate_file(o, source, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(o.d_rebin);
  EXPECT_FALSE(o.bgrd);
  EXPECT_TRUE(o.base.valid);
  // Without the item: the warning, and the object as it was.
  KRToptions untouched;
  // A flag that differs from its default is set first; otherwise an object wrongly reset to
  // defaults would look the same as one left alone.
  untouched.ei = true;
  KRBgetObjectFromBinding(ds, source, status);
  KRFpopulate_file(untouched, source, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(untouched.ei);
  EXPECT_FALSE(untouched.d_rebin);
  EXPECT_EQ(printed(), Lines{test::W("KRToptions file not defined in data_source (KRFpopulate_file_options)")});
  KRFdestroy(source, status);
}

// One refused call. The arguments are held as functions that make them, so each case gets arrays
// of its own and no case can see what another did to them. The lines must match the whole output,
// in order.
struct Refusal {
  const char* op;
  std::vector<std::function<mxArray*()>> args;
  Lines lines;
};

TEST_F(DataSourceGateways, RefusalsReportAndLeaveTheArguments) {
  const auto good = [] { return with_items({{"a.raw", "rawfile"}}); };
  // Sound lists of 20 rows with a counter that points past them. The counter goes in as a double,
  // yet the refusal names 50, so it is the check of the data source that stops the call and not
  // the conversion.
  const auto unsound = [&] {
    mxArray* ds = good();
    mxArray* fifty = mxCreateDoubleScalar(50);
    mxSetProperty(ds, 0, "counter", fifty);
    mxDestroyArray(fifty);
    return ds;
  };
  // The inner function keeps its own copy of the text, because it is called long after the
  // parameter of the outer one has gone.
  const auto text = [](std::string s) { return [s] { return standin::str(s); }; };
  const auto number = [] { return standin::num(5); };
  // An array of the right class with no element in it: the class name passes, and the refusal
  // speaks of the count of objects instead.
  const auto none = [] { return standin::object("KRTdata_source", 0); };
  const std::string counter = E("counter 50 outside the lists of 20 rows (KRFcheck_data_source)");
  const Lines unallocated{E("path list unallocated (KRFcheck_data_source)"),
                          E("datatype list unallocated (KRFcheck_data_source)")};
  // The count given leaves out the class and operation names, so a findpath with just its data
  // source is reported as 1 of 2.
  const auto needs = [](const char* op, int n, int given) {
    return E("operation " + std::string(op) + " needs " + std::to_string(n) +
             " argument(s) after the class and operation names, " + std::to_string(given) + " given (KRBcheckArguments)");
  };
  const auto not_text = [](int k, const char* role, const char* cls, const char* op) {
    return E("argument " + std::to_string(k) + " (" + role + ") must hold a text, it is of class " + cls +
             " (KRTdata_source_" + op + ")");
  };
  // The name in brackets at the end of each line tells who refused: the count of arguments, the
  // gateway that converts them, or the data source routine itself. The length of a path is counted
  // without its leading blanks, so a blank and 257 characters are reported as 257.
  const std::vector<Refusal> cases{
      {"findpath", {good}, {needs("findpath", 2, 1)}},
      {"findpaths", {}, {needs("findpaths", 2, 0)}},
      {"delitem", {good}, {needs("delitem", 2, 1)}},
      {"additem", {good, text("p")}, {needs("additem", 3, 2)}},
      {"replaceitem", {good}, {needs("replaceitem", 3, 1)}},
      {"findpath", {good, number}, {not_text(2, "datatype", "double", "findpath")}},
      {"findpaths", {good, [] { return standin::cell({}); }}, {not_text(2, "datatype", "cell", "findpaths")}},
      // The first refusal is the call's one message.
      {"additem", {good, number, number}, {not_text(2, "path", "double", "additem")}},
      {"additem", {good, text("p"), number}, {not_text(3, "datatype", "double", "additem")}},
      {"replaceitem", {good, text("p"), text("t"), number}, {not_text(4, "object name", "double", "replaceitem")}},
      {"delitem", {good, [] { return standin::logical(true); }}, {not_text(2, "datatype", "logical", "delitem")}},
      {"findpath",
       {number, text("t")},
       {E("argument 1 (data source) must hold an object of class KRTdata_source, it is of class double (KRTdata_source_findpath)")}},
      {"additem",
       {none, text("p"), text("t")},
       {E("argument 1 (data source) must hold an object of class KRTdata_source, it holds 0 (KRTdata_source_additem)")}},
      {"findpath", {unsound, text("rawfile")}, {counter}},
      {"findpaths", {unsound, text("rawfile")}, {counter}},
      {"additem", {unsound, text("p"), text("t")}, {counter}},
      {"delitem", {unsound, text("rawfile")}, {counter}},
      {"replaceitem", {unsound, text("p"), text("rawfile")}, {counter}},
      {"findpath", {fresh, text("rawfile")}, unallocated},
      {"replaceitem", {fresh, text("p"), text("rawfile")}, unallocated},
      {"delitem", {fresh, text("rawfile")}, {E("cannot delete entry from empty dso object (KRFdelitem_data_source)")}},
      {"additem",
       {good, text(std::string(300, 'p')), text("t")},
       {E("path of 300 characters is longer than the 256 an item holds (KRFadditem_data_source)")}},
      {"replaceitem",
       {good, text(" " + std::string(257, 'p')), text("t")},
       {E("path of 257 characters is longer than the 256 an item holds (KRFreplaceitem_data_source)")}},
      {"create", {fresh}, unallocated},
      {"check", {unsound}, {counter}},
  };
  for (const Refusal& c : cases) {
    std::vector<mxArray*> args, before;
    for (const auto& make : c.args) args.push_back(make());
    // Copies of the arguments as they went in, for the comparison at the end of the round.
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    // The makers call additem themselves, so their output is dropped to leave the lines of the
    // refused call alone.
    standin::take_output();
    const auto r = run(c.op, args, 2);
    EXPECT_TRUE(r.failed) << c.op;
    // MATLAB's own error names just the operation. The reason is in the printed lines, which is
    // why both are compared.
    EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTdata_source_" + std::string(c.op) + "\"");
    EXPECT_EQ(printed(), c.lines) << c.op;
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << c.op << ": argument " << i + 1 << " changed";
  }
}

}  // namespace
}  // namespace vx
