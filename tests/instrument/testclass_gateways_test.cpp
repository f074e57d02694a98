// The operations of KRTtestclass as MATLAB calls them: the two harness operations with their
// argument-count lines and refusals, the sum, and create, check, display, write and read of a full
// object, which comes back from the library and from a NeXus file as it went in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset_2d/host_support.hpp"
#include "gateways/frame.hpp"
#include "gateways/operation_table.hpp"
#include "instrument/testclass.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"
#include "testclass_support.hpp"

namespace vx {
namespace {

using test::call_op;
using test::Doubles;
using test::E;
using test::Lines;
using test::printed;
using testing::property;

// Stops before the operation's name; each use appends the name and the closing quote.
constexpr const char* kFailed = "LIBVEMOEXC: error returned from function \"KRTtestclass_";

/// The argument-count line of a harness operation as the console shows it.
std::string count_line(const std::string& text, const std::string& count) { return text + count; }
// The count is passed as text because the console gives it two columns: " 3" with a leading blank,
// but "12" without.
std::string testfunc_line(const std::string& count) {
  return count_line("KRTtestclass->testfunc() called with nrhs = ", count);
}
std::string testqev_line(const std::string& count) {
  return count_line("KRTtestclass->testqev() called with nrhs = ", count);
}

class TestclassGateways : public testing::StandinTest {
 protected:
  // The datasets in the d2d property and the file object used for writing and reading are classes
  // of their own, so they are defined along with KRTtestclass.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTtestclass>();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTfileio>();
    // Drops whatever the setup printed, so that a test's first printed() starts with its own call.
    standin::take_output();
  }
  static standin::CallResult run(const char* op, const std::vector<mxArray*>& args, int nlhs = 1) {
    return call_op("KRTtestclass", op, args, nlhs);
  }
  static mxArray* tpl() { return standin::object("KRTtestclass"); }
  // Reads through mxGetPr and so suits real double arrays only.
  static Doubles values(const mxArray* a) { return Doubles(mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a)); }

  /// A full object as MATLAB holds it: the library's full object sent through the binding.
  static mxArray* host_object(double scale = 1, const std::string& label = "left") {
    KRTstatus s;
    KRTtestclass o = test::full_object(scale, label);
    mxArray* templ = tpl();
    mxArray* out = nullptr;
    // The template supplies the class of the result and remains this function's to destroy; the
    // result is a separate array handed to the caller.
    KRBsendObjectToBinding(out, templ, o, s);
    mxDestroyArray(templ);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return out;
  }
};

TEST_F(TestclassGateways, EveryOperationOfTheClassHasItsGateway) {
  // The table is searched by class and operation joined with an underscore, for example
  // KRTtestclass_plus.
  for (const char* op : {"plus", "display", "create", "check", "read", "write", "testfunc", "testqev"}) {
    const Operation* found = find_operation(operation_table(), "KRTtestclass_" + std::string(op));
    ASSERT_NE(found, nullptr) << op;
    EXPECT_NE(found->gateway, nullptr) << op;
  }
}

TEST_F(TestclassGateways, TestfuncOfThreeRowsGivesBackTheSignalAndErrors) {
  // Only y and e come back. The first row serves as the length they must match and does not appear
  // in the result.
  const Doubles y{1, 5, 2, 8, 3}, e{0.1, 0.2, 0.3, 0.4, 0.5};
  const auto r = run("testfunc", {standin::row({1, 2, 3, 4, 5}), standin::row(y), standin::row(e)});
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(printed(), Lines{"KRTtestclass->testfunc() called with nrhs =  3"});
  const mxArray* cell = r.outputs[0];
  ASSERT_TRUE(mxIsCell(cell));
  ASSERT_EQ(mxGetM(cell), 1u);
  ASSERT_EQ(mxGetN(cell), 2u);
  EXPECT_EQ(values(mxGetCell(cell, 0)), y);
  EXPECT_EQ(values(mxGetCell(cell, 1)), e);
  // The values come back as a row, the shape they had on the way in, and not as a column.
  EXPECT_EQ(mxGetM(mxGetCell(cell, 0)), 1u);
}

TEST_F(TestclassGateways, TestfuncOfEmptyRowsGivesEmptyCells) {
  const auto r = run("testfunc", {standin::row({}), standin::row({}), standin::row({})});
  ASSERT_FALSE(r.failed) << r.error;
  // One information line for each of the two empty results. These are notices, so the call still
  // succeeds.
  EXPECT_EQ(printed(), (Lines{testfunc_line(" 3"), "+VEMOEXC-I, sendToBinding: zero size field",
                              "+VEMOEXC-I, sendToBinding: zero size field"}));
  // Nothing is stored for a field of zero size, so the cell element is a null pointer and not an
  // empty array; reading its size without a test would fail.
  EXPECT_EQ(mxGetCell(r.outputs[0], 0), nullptr);
  EXPECT_EQ(mxGetCell(r.outputs[0], 1), nullptr);
}

TEST_F(TestclassGateways, TestfuncRefusesArgumentsTheKernelCannotTake) {
  const std::string routine = " (KRTtestclass_testfunc)";
  struct Case {
    const char* what;
    std::vector<mxArray*> args;
    Lines after_count;
  };
  const auto row5 = [] { return standin::row({1, 2, 3, 4, 5}); };
  // Builds the end of a length refusal, where n is the length found in the argument being refused.
  const auto as_long = [&](int n) { return " must hold a real array as long as argument 1, it holds " + std::to_string(n) + routine; };
  std::vector<Case> cases;
  // Argument 1 sets the length for the other two. When x itself is the short one, with 1 element
  // against 5, the message therefore names y and reports its length of 5.
  cases.push_back({"y shorter", {row5(), standin::row({1, 2}), row5()}, {E("argument 2 (y)" + as_long(2))}});
  cases.push_back({"e longer", {row5(), row5(), standin::row({1, 2, 3, 4, 5, 6})},
                   {E("argument 3 (e)" + as_long(6))}});
  // One refusal: the first argument found wrong.
  cases.push_back({"x shorter than both", {standin::row({1}), row5(), row5()}, {E("argument 2 (y)" + as_long(5))}});
  cases.push_back({"int32 x", {standin::i32row({1, 2, 3, 4, 5}), row5(), row5()},
                   {E("argument 1 (x) must hold a real array, it is of class int32" + routine)}});
  // Both y and e are wrong here, yet only y is reported, since the arguments are examined in order
  // and the first refusal ends the call.
  cases.push_back({"text y and cell e", {row5(), standin::str("abcde"), standin::cell({row5()})},
                   {E("argument 2 (y) must hold a real array as long as argument 1, it is of class char" + routine)}});
  cases.push_back({"cell e", {row5(), row5(), standin::cell({row5()})},
                   {E("argument 3 (e) must hold a real array as long as argument 1, it is of class cell" + routine)}});
  // Too few arguments are caught by the general count test, so its message carries
  // KRBcheckArguments and not the routine of this operation.
  cases.push_back({"two arguments", {row5(), row5()},
                   {E("operation testfunc needs 3 argument(s) after the class and operation names, 2 given "
                      "(KRBcheckArguments)")}});
  for (Case& c : cases) {
    // One leading blank is enough for the two columns, as the cases pass two or three arguments.
    const std::string count = " " + std::to_string(c.args.size());
    const auto r = run("testfunc", c.args);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.error, std::string(kFailed) + "testfunc\"") << c.what;
    // The count line is expected even for a refused call, because it is printed before the
    // arguments are examined.
    Lines want{testfunc_line(count)};
    want.insert(want.end(), c.after_count.begin(), c.after_count.end());
    EXPECT_EQ(printed(), want) << c.what;
  }
}

TEST_F(TestclassGateways, TestqevShowsTheObjectAndSendsItBack) {
  mxArray* object = host_object();
  auto r = run("testqev", {object});
  ASSERT_FALSE(r.failed) << r.error;
  const Lines shown = printed();
  // Guards the two indexed reads below; the display that follows them is not compared.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], testqev_line(" 1"));
  EXPECT_EQ(shown[1], " KRTtestclass");
  EXPECT_TRUE(standin::same(r.outputs[0], object));

  // The count takes both columns from 10 on; an object that is not valid comes back a default one.
  std::vector<mxArray*> twelve{standin::object("KRTtestclass")};
  // Arguments 2 to 12 are plain numbers. They raise the count but are not refused, although a
  // number in first place is, as the last part of this test shows.
  for (int k = 2; k <= 12; ++k) twelve.push_back(standin::num(k));
  r = run("testqev", twelve);
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(printed().front(), testqev_line("12"));
  // A fresh template is the default object, which is what an object without its valid flag is
  // expected to come back as.
  mxArray* fresh = tpl();
  EXPECT_TRUE(standin::same(r.outputs[0], fresh));

  // Too few arguments are refused by their count, before any argument is read.
  r = run("testqev", {});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, std::string(kFailed) + "testqev\"");
  EXPECT_EQ(printed(), (Lines{testqev_line(" 0"), E("operation testqev needs 1 argument(s) after the class and "
                                                     "operation names, 0 given (KRBcheckArguments)")}));

  // An argument that is not such an object is refused, and nothing is shown.
  r = run("testqev", {standin::num(1)});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), (Lines{testqev_line(" 1"), E("argument 1 (object) must hold an object of class KRTtestclass, it "
                                                     "is of class double (KRTtestclass_testqev)")}));
}

TEST_F(TestclassGateways, PlusGivesTheSumAsAnObjectOfTheTemplatesClass) {
  mxArray* a = host_object(1, "left");
  mxArray* b = host_object(2, "right");
  // The template is argument 1, so the refusals below number the operands 2 and 3 and the vector
  // 4.
  auto r = run("plus", {tpl(), a, b, standin::row({10, 20, 30})});
  ASSERT_FALSE(r.failed) << r.error << standin::take_output();
  const mxArray* sum = r.outputs[0];
  EXPECT_EQ(values(property(sum, 1, "val")), Doubles{4.5});
  // The result exceeds the vector 10, 20, 30 by 3, 6, 9, element by element.
  EXPECT_EQ(values(property(sum, 1, "val_array")), (Doubles{13, 26, 39}));
  EXPECT_EQ(standin::text_of(property(sum, 1, "label")), "left right");
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(sum, 1, "xhist")));
  // The valid flag sits in the nested base object, so it takes two property reads.
  EXPECT_TRUE(mxIsLogicalScalarTrue(property(property(sum, 1, "base"), 1, "valid")));
  EXPECT_EQ(mxGetNumberOfElements(property(sum, 1, "d2d")), 2u);

  // A vector one short of val_array.
  r = run("plus", {tpl(), a, b, standin::row({10, 20})});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, std::string(kFailed) + "plus\"");
  // This message comes from the library's own sum and names KRFplus_testclass, whereas the type
  // refusals below name the gateway KRTtestclass_plus.
  EXPECT_EQ(printed(), Lines{E("array not commensurate with val_array (KRFplus_testclass)")});
  // Operands that are not objects, and a vector that is not real, are refused before the sum, the
  // first of them alone.
  r = run("plus", {tpl(), standin::num(1), b, standin::i32row({10, 20, 30})});
  EXPECT_TRUE(r.failed);
  // The vector is wrong as well, being int32, but only the operand is reported.
  EXPECT_EQ(printed(), (Lines{E("argument 2 (first operand) must hold an object of class KRTtestclass, it is of class "
                                "double (KRTtestclass_plus)")}));
  r = run("plus", {tpl(), a, b, standin::i32row({10, 20, 30})});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), (Lines{E("argument 4 (vector) must hold a real array, it is of class int32 (KRTtestclass_plus)")}));
}

TEST_F(TestclassGateways, AFullObjectComesBackFromCreateAsItWentIn) {
  mxArray* object = host_object();
  mxArray* invalid = mxDuplicateArray(object);
  // The flag is changed in a copy of the nested base, which is then set back as a whole on the
  // duplicate; the original object keeps its true flag for the comparison.
  mxArray* base = mxDuplicateArray(property(invalid, 1, "base"));
  mxSetProperty(base, 0, "valid", standin::logical(false));
  mxSetProperty(invalid, 0, "base", base);
  const auto r = run("create", {tpl(), invalid});
  ASSERT_FALSE(r.failed) << r.error << standin::take_output();
  // The comparison is with the object whose flag is true, so create has set valid and left the
  // other properties as they were.
  EXPECT_TRUE(standin::same(r.outputs[0], object));
  EXPECT_EQ(standin::take_output(), "");

  auto checked = run("check", {object});
  ASSERT_FALSE(checked.failed);
  EXPECT_EQ(mxGetScalar(checked.outputs[0]), 0.0);
  EXPECT_TRUE(mxIsInt32(checked.outputs[0]));
  // The flag in this object is still false, so the check below tests the array sizes without first
  // asking for a valid object. Two elements no longer match the integer array.
  mxSetProperty(invalid, 0, "val_array", standin::row({1, 2}));
  checked = run("check", {invalid});
  EXPECT_TRUE(checked.failed);
  EXPECT_EQ(printed(), Lines{E("sizes of value and int arrays do not match(KRFcheck_testclass)")});
}

TEST_F(TestclassGateways, AFullObjectComesBackFromANexusFile) {
  test::ScratchFolder scratch("testclass_gateways");
  const std::string file = scratch.path("testclass.nxs");
  mxArray* object = host_object();
  auto opened = call_op("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(4)});
  ASSERT_FALSE(opened.failed) << standin::take_output();
  auto written = run("write", {object, opened.outputs[0], standin::str("self test")});
  ASSERT_FALSE(written.failed) << standin::take_output();
  // Writing gives the object back unchanged as its first output.
  EXPECT_TRUE(standin::same(written.outputs[0], object));
  // The file is closed before the same path is opened again, so the read below works from the file
  // and not from the handle used for writing.
  ASSERT_FALSE(call_op("KRTfileio", "close", {opened.outputs[0]}).failed);

  auto reopened = call_op("KRTfileio", "open", {standin::object("KRTfileio"), standin::str(file), standin::num(1)});
  ASSERT_FALSE(reopened.failed);
  // The entry is found by the name it was written under; the same open file asked for another name
  // makes the read fail.
  auto read = run("read", {tpl(), reopened.outputs[0], standin::str("self test")});
  ASSERT_FALSE(read.failed) << standin::take_output();
  EXPECT_TRUE(standin::same(read.outputs[0], object));
  auto missing = run("read", {tpl(), reopened.outputs[0], standin::str("absent")});
  EXPECT_TRUE(missing.failed);
  call_op("KRTfileio", "close", {reopened.outputs[0]});
  // Discards the messages of the failed read, whose wording is not tested here.
  standin::take_output();
}

}  // namespace
}  // namespace vx
