// The operations of KRTraw_file as MATLAB calls them: what goes back, in which class and shape, and
// the refusal of arguments that are missing or of the wrong kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dataset_2d/host_support.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "raw_file_support.hpp"
#include "standin_classes.hpp"

namespace vx {
namespace {

namespace syn = vx::synthetic;

using test::E;
using test::Lines;
using test::printed;
using testing::property;

// Fixture that writes one synthetic raw file per test and drives the operations through
// test::call_op, as a MATLAB call would. d_ is the model handed to the writer and supplies the
// counts a test expects; f_ is the same model after filling and supplies expected contents such as
// spec and rpb. opened_object opens whatever file name_ holds at that moment, so a test can point
// it at another file first. Results are judged from the returned arrays and from the printed text,
// which is taken after a call so that the next comparison starts from empty output.
class RawFileGateways : public test::RawFileTest {
 protected:
  void SetUp() override {
    RawFileTest::SetUp();
    testing::define_standin_class<KRTraw_file>();
    testing::define_standin_class<KRTdataset_1d>();
    testing::define_standin_class<KRTdataset_2d>();
    name_ = write("SYN00003.RAW", d_);
    f_ = syn::filled(d_);
    // Drops whatever the setup printed, so that the exact comparisons in the tests see their own
    // calls alone.
    standin::take_output();
  }
  // nlhs is the number of results the caller asks for. display, head and the read that yields no
  // array are called with 0, since they are expected to hand nothing back.
  static standin::CallResult run(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    return test::call_op("KRTraw_file", op, args, nlhs);
  }
  /// A MATLAB raw-file object naming the file, not opened.
  static mxArray* named(const std::string& name) {
    mxArray* o = standin::object("KRTraw_file");
    mxSetProperty(o, 0, "runid", standin::str(name));
    return o;
  }
  /// The object as open gives it back.
  mxArray* opened_object() {
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and does not
    // compile in a function that returns one. If a failed open left no output, at(0) throws
    // instead of reading past the end.
    auto r = run("open", {named(name_)});
    EXPECT_FALSE(r.failed) << standin::take_output();
    return r.outputs.at(0);
  }
  /// The call, with a check that it changed none of its arguments.
  static standin::CallResult run_unchanged(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    std::vector<mxArray*> before;
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    auto r = run(op, args, nlhs);
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << op << ": argument " << i + 1 << " changed";
    return r;
  }
  // Reads the first value as int32 without looking at the class, so name must be an int32
  // property. property counts objects from 1, while mxSetProperty counts them from 0.
  static std::int32_t int_property(const mxArray* o, const char* name) {
    return *static_cast<const std::int32_t*>(mxGetData(property(o, 1, name)));
  }
  syn::SyntheticRaw d_, f_;
  std::string name_;
};

TEST_F(RawFileGateways, CreateReturnsTheObjectsAsGivenAndCheckGivesZero) {
  mxArray* objs = standin::object("KRTraw_file", 2);
  // (A blank text goes to MATLAB as one blank, as every class's texts do.)
  mxSetProperty(objs, 0, "runid", standin::str("first.raw"));
  mxSetProperty(objs, 1, "runid", standin::str("whatever.raw"));
  // The second object alone gets ntc1 and the first alone gets daeh, so a result with the two
  // swapped, or with one copied over the other, would differ from the copy taken below.
  mxSetProperty(objs, 1, "ntc1", standin::i32row({77}));
  mxSetProperty(objs, 0, "daeh", standin::i32row({3, 4}));
  mxArray* before = mxDuplicateArray(objs);
  auto r = run("create", {objs});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_TRUE(standin::same(r.outputs[0], before));
  EXPECT_TRUE(standin::same(objs, before));
  r = run("check", {objs});
  ASSERT_FALSE(r.failed);
  ASSERT_TRUE(mxIsInt32(r.outputs[0]));
  EXPECT_EQ(mxGetScalar(r.outputs[0]), 0.0);
  // An object that was never opened shows its counts as zeros, and daeh appears by its size alone,
  // not by its values.
  r = run("display", {named("a.raw")}, 0);
  EXPECT_EQ(standin::take_output(),
            " KRTraw_file\n- runid = 'a.raw'\n- found = false\n- ntc1 =        0\n- nsp1 =        0\n- ndet =        0\n"
            "- nper =        0\n- nmon =        0\n- nuse =        0\n- daeh[2]\n");
}

TEST_F(RawFileGateways, OpenGivesTheObjectWithItsCounts) {
  mxArray* in = named(name_);
  mxArray* before = mxDuplicateArray(in);
  auto r = run("open", {in});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const mxArray* o = r.outputs[0];
  EXPECT_EQ(std::string(mxGetClassName(o)), "KRTraw_file");
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(o, 1, "found")));
  EXPECT_EQ(int_property(o, "ntc1"), d_.ntc1);
  EXPECT_EQ(int_property(o, "nsp1"), d_.nsp1);
  EXPECT_EQ(int_property(o, "ndet"), d_.ndet);
  EXPECT_EQ(int_property(o, "nper"), d_.nper);
  EXPECT_EQ(int_property(o, "nmon"), d_.nmon);
  EXPECT_EQ(int_property(o, "nuse"), d_.nuse);
  EXPECT_TRUE(standin::same(in, before));

  // A file that is not there gives two lines, the cause from KRFopen_raw_file first and the
  // outcome second, while the error that MATLAB receives names just the class and the operation.
  r = run("open", {named(path("absent.raw"))});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTraw_file_open\"");
  EXPECT_EQ(printed(), (Lines{E(test::cannot_open(path("absent.raw"), ENOENT) + " (KRFopen_raw_file)"),
                              E("unable to open raw file " + path("absent.raw"))}));
}

TEST_F(RawFileGateways, GetcOfNoteGivesEveryLogLine) {
  const std::vector<std::string> three = {"First note of the run", "", "A third, longer line of notes: 0123456789"};
  // ver9 chooses the log version and ver1 the section table, so log(1, 1, three) is a version-1
  // log in a file with the old table. With has_log false the notes stay in the model, yet the
  // reader is expected to answer as for a log without lines.
  const auto log = [&](std::int32_t ver1, std::int32_t ver9, std::vector<std::string> notes, bool has_log = true) {
    syn::SyntheticRaw r;
    r.ver1 = ver1, r.ver9 = ver9, r.notes = std::move(notes), r.has_log = has_log;
    return r;
  };
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("line " + std::to_string(i));
  struct Case {
    const char* label;
    syn::SyntheticRaw raw;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"version-2 log", log(2, 2, three), three},
      {"version-2 log of 12 lines", log(2, 2, twelve), twelve},
      {"version-1 log", log(2, 1, three), three},
      {"version-1 log, old section table", log(1, 1, three), three},
      {"version-0 log", log(2, 0, three), three},
      {"one line", log(2, 2, {"Only note"}), {"Only note"}},
      {"one line, version 1", log(1, 1, {"Only note"}), {"Only note"}},
      {"no lines", log(2, 2, {}), {" No notes were made"}},
      {"no lines, version 1", log(2, 1, {}), {" No notes were made"}},
      {"no log section", log(2, 2, three, false), {" No notes were made"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    // k gives each case a file of its own, NOTE0000.RAW to NOTE0009.RAW, so no case reads what an
    // earlier one wrote.
    const std::string name = write("NOTE000" + std::to_string(k++) + ".RAW", c.raw);
    auto r = run("getc", {named(name), standin::str("note")});
    ASSERT_FALSE(r.failed) << c.label << ": " << standin::take_output();
    // Rows are 256 characters wide whatever the length of the note. text_rows is compared with the
    // bare texts, so it has to return them without the padding.
    EXPECT_EQ(mxGetN(r.outputs[0]), 256u) << c.label;
    EXPECT_EQ(standin::text_rows(r.outputs[0]), c.rows) << c.label;
    EXPECT_TRUE(printed().empty()) << c.label;
  }
}

TEST_F(RawFileGateways, ItemsComeBackInTheirClassAndShape) {
  mxArray* raw = opened_object();
  // The item name is in lower case here and in upper case in the next call; both have to find
  // their item.
  auto r = run("geti", {raw, standin::str("spec")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  ASSERT_TRUE(mxIsInt32(r.outputs[0]));
  EXPECT_EQ(mxGetM(r.outputs[0]), 1u);
  ASSERT_EQ(mxGetN(r.outputs[0]), static_cast<std::size_t>(d_.ndet));
  const auto* spec = static_cast<const std::int32_t*>(mxGetData(r.outputs[0]));
  EXPECT_EQ(std::vector<std::int32_t>(spec, spec + d_.ndet), f_.spec);
  r = run("geti", {raw, standin::str("NTC1")});
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 1u);
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(r.outputs[0])), d_.ntc1);

  // NDET is an integer item, so asking for it as a real succeeds but yields a single NaN. The
  // caller has to look at the value, not at the error, to notice.
  r = run("getr", {raw, standin::str("NDET")});
  ASSERT_FALSE(r.failed);
  ASSERT_TRUE(mxIsDouble(r.outputs[0]));
  ASSERT_EQ(mxGetNumberOfElements(r.outputs[0]), 1u);
  EXPECT_TRUE(std::isnan(mxGetScalar(r.outputs[0])));
  r = run("getr", {raw, standin::str("TIM1")});
  EXPECT_EQ(mxGetN(r.outputs[0]), static_cast<std::size_t>(d_.ntc1) + 1);

  r = run("getc", {raw, standin::str("USER")});
  ASSERT_FALSE(r.failed);
  ASSERT_TRUE(mxIsChar(r.outputs[0]));
  EXPECT_EQ(mxGetM(r.outputs[0]), 8u);
  EXPECT_EQ(mxGetN(r.outputs[0]), 256u);
  EXPECT_TRUE(printed().empty());
}

TEST_F(RawFileGateways, AnItemOfNoValuesGivesNoArray) {
  syn::SyntheticRaw none = d_;
  none.nmon = 0;
  // With nmon 0 the MDET item has no values. name_ is replaced so that opened_object opens this
  // file instead of the one from SetUp.
  name_ = write("NOMON001.RAW", none);
  mxArray* raw = opened_object();
  // No result is asked for, since none is produced: the call succeeds and prints an informational
  // line.
  auto r = run("geti", {raw, standin::str("MDET")}, 0);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-I, sendToBinding: zero size field\n");
}

TEST_F(RawFileGateways, AnAdvisoryMessageOfTheReaderFailsTheCall) {
  // The printed line carries F where the zero-size notice of the previous test carries I, and here
  // the call ends in an error where there it succeeded.
  auto r = run("getr", {opened_object(), standin::str("TCB1")});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), Lines{"+VEMOEXC-F, GETPARRPlease edit your code to specify 'TIM1' instead of 'TCB1'"});
}

TEST_F(RawFileGateways, GenericNamesComeBackByTheirType) {
  mxArray* raw = opened_object();
  // get_generic is not told a type: the name alone decides the class, so RID comes as char,
  // TOTAL_FRAMES as int32 and good_charge as double. A name it does not know is therefore an
  // error.
  auto r = run("get_generic", {raw, standin::str("RID")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  ASSERT_TRUE(mxIsChar(r.outputs[0]));
  EXPECT_EQ(mxGetM(r.outputs[0]), 1u);
  EXPECT_EQ(mxGetN(r.outputs[0]), 256u);
  // The ninth character is compared too, to show that the run name ends after eight characters and
  // padding follows.
  EXPECT_EQ(standin::text_of(r.outputs[0]).substr(0, 9), "SYN12345 ");
  r = run("get_generic", {raw, standin::str("TOTAL_FRAMES")});
  ASSERT_TRUE(mxIsInt32(r.outputs[0]));
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 1u);
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(r.outputs[0])), f_.rpb[10]);
  r = run("get_generic", {raw, standin::str("good_charge")});
  ASSERT_TRUE(mxIsDouble(r.outputs[0]));
  EXPECT_EQ(mxGetScalar(r.outputs[0]), static_cast<double>(d_.good_charge));
  r = run("get_generic", {raw, standin::str("TCHAN1")});
  EXPECT_EQ(mxGetM(r.outputs[0]), 1u);
  EXPECT_EQ(mxGetN(r.outputs[0]), static_cast<std::size_t>(d_.ntc1) + 1);
  r = run("get_generic", {raw, standin::str("NOPE")});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), Lines{E("Invalid raw file parameter: NOPE (KRFget_generic)")});
}

TEST_F(RawFileGateways, HeadPrintsTheSummaryOfEveryObject) {
  mxArray* raw = opened_object();
  mxArray* three = standin::object("KRTraw_file", 3);
  // The three objects are named but not opened, so head has to manage with runid alone.
  for (mwIndex e = 0; e < 3; ++e) mxSetProperty(three, e, "runid", standin::str(name_));
  auto r = run("head", {three}, 0);
  ASSERT_FALSE(r.failed) << standin::take_output();
  // Three objects give 7 lines and one gives 3, which fits one line for the call and two per
  // object; an empty array gives none.
  EXPECT_EQ(printed().size(), 7u);
  r = run("head", {raw}, 0);
  EXPECT_EQ(printed().size(), 3u);
  r = run("head", {standin::object("KRTraw_file", 0)}, 0);
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(printed().empty());
}

TEST_F(RawFileGateways, SpectraComeBackAsDatasetsOfTheTemplatesClass) {
  mxArray* raw = opened_object();
  // The last argument fixes the class of the result, and three spectra give an array of three
  // datasets. The period is passed as int32 here and as double further down; both are accepted.
  auto r = run_unchanged("getspectrum",
                         {raw, standin::i32row({1, 2, 3}), standin::i32row({2}), standin::object("KRTdataset_1d")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(std::string(mxGetClassName(r.outputs[0])), "KRTdataset_1d");
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 3u);

  // getspectra groups by period instead: three spectra in two periods give two datasets, with the
  // spectrum numbers in y and ntc1 rows in signal.
  r = run_unchanged("getspectra",
                    {raw, standin::i32row({1, 2, 3}), standin::i32row({1, 2}), standin::object("KRTdataset_2d")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  ASSERT_EQ(mxGetNumberOfElements(r.outputs[0]), 2u);
  const mxArray* y = property(r.outputs[0], 2, "y");
  EXPECT_EQ(std::vector<double>(mxGetPr(y), mxGetPr(y) + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(mxGetM(property(r.outputs[0], 1, "signal")), static_cast<std::size_t>(d_.ntc1));

  // sumspec gives one number per spectrum, so the list {0, 1} yields a signal of two values. NaN
  // is accepted for both limits.
  r = run_unchanged("sumspec", {raw, standin::i32row({0, 1}), standin::num(test::kNaN), standin::num(test::kNaN),
                      standin::num(1), standin::object("KRTdataset_1d")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(mxGetNumberOfElements(property(r.outputs[0], 1, "signal")), 2u);

  // A list given as a column is read whole, as a row is; one of rows and columns both is no list.
  mxArray* column = mxCreateNumericMatrix(3, 1, mxINT32_CLASS, mxREAL);
  std::copy_n(std::array<std::int32_t, 3>{2, 1, 0}.begin(), 3, static_cast<std::int32_t*>(mxGetData(column)));
  const auto from_column =
      run_unchanged("getspectrum", {raw, column, standin::num(1), standin::object("KRTdataset_1d")});
  ASSERT_FALSE(from_column.failed) << standin::take_output();
  ASSERT_EQ(mxGetNumberOfElements(from_column.outputs[0]), 3u);
  r = run("getspectrum", {raw, standin::i32row({2, 1, 0}), standin::num(1), standin::object("KRTdataset_1d")});
  ASSERT_FALSE(r.failed) << standin::take_output();
  for (std::size_t i = 1; i <= 3; ++i)
    EXPECT_TRUE(standin::same(property(from_column.outputs[0], i, "signal"), property(r.outputs[0], i, "signal")))
        << "spectrum " << i;
  // A new int32 matrix has the right class and is not empty, so its 2x2 shape is the one ground
  // for refusal.
  r = run("getspectrum", {raw, mxCreateNumericMatrix(2, 2, mxINT32_CLASS, mxREAL), standin::num(1),
                          standin::object("KRTdataset_1d")});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), Lines{E("argument 2 (spectrum list) must hold a row or a column, it is of size 2x2 "
                               "(KRTraw_file_getspectrum)")});

  // nper + 1 is the first period past the end. The valid 1 before it does not help: one bad entry
  // fails the whole call.
  r = run("getspectra", {raw, standin::i32row({1}), standin::i32row({1, d_.nper + 1}), standin::object("KRTdataset_2d")});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), Lines{E("period number not valid for raw file(KRFget_spectrum_array_d2)")});
}

TEST_F(RawFileGateways, ArgumentsOfTheWrongKindAreRefused) {
  mxArray* raw = opened_object();
  const auto d1 = [] { return standin::object("KRTdataset_1d"); };
  const auto list = [] { return standin::i32row({1}); };
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    std::string message;
  };
  const std::string needs = " argument(s) after the class and operation names, ";
  // Beyond the fault being tested the arguments are acceptable ones, so an expected message has a
  // single cause. The limits are tested just past their edge where there is one: a text of 257
  // characters against 256, a list of no values.
  const Case cases[] = {
      {"open", {}, "operation open needs 1" + needs + "0 given (KRBcheckArguments)"},
      {"geti", {raw}, "operation geti needs 2" + needs + "1 given (KRBcheckArguments)"},
      {"get_generic", {raw}, "operation get_generic needs 2" + needs + "1 given (KRBcheckArguments)"},
      {"head", {}, "operation head needs 1" + needs + "0 given (KRBcheckArguments)"},
      {"getspectrum", {raw, list(), standin::num(1)}, "operation getspectrum needs 4" + needs + "3 given (KRBcheckArguments)"},
      {"getspectra", {raw, list(), list()}, "operation getspectra needs 4" + needs + "3 given (KRBcheckArguments)"},
      {"sumspec", {raw, list(), standin::num(1), standin::num(2), standin::num(1)},
       "operation sumspec needs 6" + needs + "5 given (KRBcheckArguments)"},
      {"open", {standin::str("x.raw")},
       "argument 1 (raw file) must hold an object of class KRTraw_file, it is of class char (KRTraw_file_open)"},
      {"geti", {raw, standin::num(5)}, "argument 2 (item name) must hold a text of at most 256 characters, it is of class double (KRTraw_file_geti)"},
      {"getc", {raw, standin::str(std::string(257, 'A'))}, "argument 2 (item name) must hold a text of at most 256 characters, it holds 257 (KRTraw_file_getc)"},
      {"getspectrum", {raw, standin::row({1}), standin::num(1), d1()},
       "argument 2 (spectrum list) must hold an int32 list, it is of class double (KRTraw_file_getspectrum)"},
      {"getspectrum", {raw, standin::i32row({}), standin::num(1), d1()},
       "argument 2 (spectrum list) must hold an int32 list, it holds 0 (KRTraw_file_getspectrum)"},
      {"getspectrum", {raw, list(), standin::logical(true), d1()},
       "argument 3 (period) must hold an integer, it is of class logical (KRTraw_file_getspectrum)"},
      {"getspectrum", {raw, list(), standin::str("1"), d1()},
       "argument 3 (period) must hold an integer, it is of class char (KRTraw_file_getspectrum)"},
      {"getspectra", {raw, list(), standin::row({1}), standin::object("KRTdataset_2d")},
       "argument 3 (period list) must hold an int32 list, it is of class double (KRTraw_file_getspectra)"},
      {"getspectra", {raw, list(), list(), d1()},
       "argument 4 (template) must hold an object of class KRTdataset_2d, it is of class KRTdataset_1d "
       "(KRTraw_file_getspectra)"},
      {"sumspec", {raw, list(), standin::i32row({1}), standin::num(2), standin::num(1), d1()},
       "argument 3 (lower limit) must hold a real number, it is of class int32 (KRTraw_file_sumspec)"},
      {"sumspec", {raw, list(), standin::num(1), standin::logical(false), standin::num(1), d1()},
       "argument 4 (upper limit) must hold a real number, it is of class logical (KRTraw_file_sumspec)"},
      {"sumspec", {raw, list(), standin::num(1), standin::num(2), standin::num(1), standin::num(0)},
       "argument 6 (template) must hold an object of class KRTdataset_1d, it is of class double (KRTraw_file_sumspec)"},
  };
  for (const Case& c : cases) {
    auto r = run_unchanged(c.op, c.args);
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTraw_file_" + std::string(c.op) + "\"");
    // Exactly one line: checking stops at the first refusal, and nothing later adds a message of
    // its own.
    EXPECT_EQ(printed(), Lines{E(c.message)});
  }
}

}  // namespace
}  // namespace vx
