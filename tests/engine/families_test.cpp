// The arithmetic families and the axis operations as MATLAB calls them: which operand paths are
// taken, what is read before a refusal, and what goes back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datasets/axis.hpp"
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "gateways/families.hpp"
#include "gateways/operation_table.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using testing::property;

// Drives the operations through standin::call, with a class name and an operation name in front as
// MATLAB passes them, so argument checks, computation and output are tested together. Only the
// three classes defined in SetUp can be made as objects here; the other class names below are only
// looked up in the table.
class Families : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdatum>();
    testing::define_standin_class<KRTdatum_array>();
    testing::define_standin_class<KRTaxis>();
    // Drops anything printed during the setup, because the tests compare the whole output.
    standin::take_output();
  }
  // The class and operation names take the first two inputs, but the messages count from the
  // argument after them: "argument 1" is args[0], mostly the template. One output is asked for
  // unless a test says otherwise.
  static standin::CallResult run(const char* cls, const char* op, std::vector<mxArray*> args, int nlhs = 1) {
    std::vector<mxArray*> in{standin::str(cls), standin::str(op)};
    in.insert(in.end(), args.begin(), args.end());
    return standin::call(nlhs, in);
  }
  /// n datums with the given values and errors.
  static mxArray* datums(const std::vector<double>& val, const std::vector<double>& err) {
    // The number of values decides how many objects are made, so err must have at least as many
    // entries as val. Two empty lists give an array with no elements.
    mxArray* d = standin::object("KRTdatum", val.size());
    for (std::size_t i = 0; i < val.size(); ++i) {
      mxSetProperty(d, i, "val", standin::num(val[i]));
      mxSetProperty(d, i, "err", standin::num(err[i]));
    }
    return d;
  }
  // Elements count from 1 here, while mxSetProperty above counts from 0: what was set at index 0
  // is read back as element 1.
  static double val(const mxArray* d, std::size_t e) { return mxGetScalar(property(d, e, "val")); }
  static double err(const mxArray* d, std::size_t e) { return mxGetScalar(property(d, e, "err")); }
};

TEST_F(Families, EveryOperationOfTheNewClassesHasItsGateway) {
  for (const char* name : {"KRTdatum_plus", "KRTdatum_tanh", "KRTdatum_read", "KRTdatum_array_power",
                           "KRTdatum_array_write", "KRTaxis_create_code", "KRTaxis_make_label_2d", "KRTaxis_check"}) {
    // A lookup gives null for an unknown name, so the test stops there before it uses the entry.
    // The message names the operation that failed.
    const Operation* op = find_operation(operation_table(), name);
    ASSERT_NE(op, nullptr) << name;
    EXPECT_NE(op->gateway, nullptr) << name;
  }
  EXPECT_EQ(find_operation(operation_table(), "KRTdatum_log10"), nullptr) << "a datum has no log10";
  EXPECT_EQ(find_operation(operation_table(), "KRTaxis_read"), nullptr);
}

/// Every function each member of the unary family offers: the datums all but the decimal logarithm.
TEST_F(Families, EveryMemberOfTheUnaryFamilyOffersTheFunctionsOfTheList) {
  // Fixes the length of the list, so that adding a function fails here first and leads to the
  // table of formulas in the next test, which has eight entries because datums have no log10.
  ASSERT_EQ(kElementaryFunctions.size(), 9u);
  for (std::string_view cls : {"KRTdatum", "KRTdatum_array", "KRTdataset_1d", "KRTdataset_2d", "KRTrunfile"}) {
    // True for KRTdatum and KRTdatum_array; the names with KRTdataset part from the prefix at the
    // seventh letter.
    const bool single_values = cls.starts_with("KRTdatum");
    for (const ElementaryFunction& f : kElementaryFunctions) {
      const std::string name = std::string(cls) + "_" + std::string(f.name);
      const Operation* op = find_operation(name);
      if (single_values && f.name == "log10") {
        // The entry must be absent altogether and not merely lack a gateway; then the loop goes
        // on, since the checks below would fail for it.
        EXPECT_EQ(op, nullptr) << name;
        continue;
      }
      ASSERT_NE(op, nullptr) << name;
      EXPECT_NE(op->gateway, nullptr) << name;
    }
  }
}

/// Each name computes its own function: the value, and the error through the function's derivative.
TEST_F(Families, EachFunctionOfTheListComputesItsOwnFormula) {
  struct Case {
    const char* name;
    // The slope is the size of the derivative, without its sign: cos has sin(x) here and not
    // -sin(x), because an error can't be negative.
    double value, slope;  // of x = 0.5
  };
  // A value at which all eight functions are defined, log included. For log the slope is 1 / 0.5 =
  // 2, so the error 0.125 becomes 0.25.
  const double x = 0.5;
  const Case cases[] = {
      {"exp", std::exp(x), std::exp(x)},          {"log", std::log(x), 1 / x},
      {"sin", std::sin(x), std::cos(x)},          {"cos", std::cos(x), std::sin(x)},
      {"tan", std::tan(x), 1 / (std::cos(x) * std::cos(x))},
      {"sinh", std::sinh(x), std::cosh(x)},       {"cosh", std::cosh(x), std::sinh(x)},
      {"tanh", std::tanh(x), 1 / (std::cosh(x) * std::cosh(x))},
  };
  for (const Case& c : cases) {
    // The template comes first and decides the class of the result; the operand follows as
    // argument 2.
    auto r = run("KRTdatum", c.name, {standin::object("KRTdatum"), datums({x}, {0.125})});
    ASSERT_FALSE(r.failed) << c.name << standin::take_output();
    EXPECT_DOUBLE_EQ(val(r.outputs[0], 1), c.value) << c.name;
    EXPECT_DOUBLE_EQ(err(r.outputs[0], 1), c.slope * 0.125) << c.name;
  }
}

TEST_F(Families, TheNumberKeepsItsSideOfTheOperation) {
  // The number stands on the left: 10 - 3 = 7, where swapped operands would give -7. A plain
  // number carries no error, so the 0.5 of the datum passes unchanged.
  auto r = run("KRTdatum", "minus", {standin::object("KRTdatum"), standin::num(10), datums({3}, {0.5})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(val(r.outputs[0], 1), 7.0);
  EXPECT_EQ(err(r.outputs[0], 1), 0.5);
  // Now the number stands on the right: 3 / 2 = 1.5, and the error is divided as well, 0.5 / 2 =
  // 0.25.
  r = run("KRTdatum", "divide", {standin::object("KRTdatum"), datums({3}, {0.5}), standin::num(2)});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(val(r.outputs[0], 1), 1.5);
  EXPECT_EQ(err(r.outputs[0], 1), 0.25);
}

TEST_F(Families, NumbersAreARowOrAColumnAndAMatrixIsRefused) {
  // MATLAB stores by columns, so as a 2x3 matrix these six numbers have the rows 1 2 3 and 4 5 6.
  // A vector of three takes the first three in storage order: 1, 4, 2.
  const double v[] = {1, 4, 2, 5, 3, 6};
  // Copies the first m * n numbers, so the product must not exceed six.
  const auto numbers = [&](mwSize m, mwSize n) {
    mxArray* a = mxCreateDoubleMatrix(m, n, mxREAL);
    std::copy(v, v + m * n, mxGetPr(a));
    return a;
  };
  for (mxArray* list : {numbers(1, 3), numbers(3, 1)}) {
    // Adding to datums of zero gives back the numbers themselves, which shows that a row and a
    // column are both taken element by element in order.
    auto r = run("KRTdatum", "plus", {standin::object("KRTdatum"), list, datums({0, 0, 0}, {0, 0, 0})});
    ASSERT_FALSE(r.failed) << standin::take_output();
    EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 3u);
    EXPECT_EQ((std::vector<double>{val(r.outputs[0], 1), val(r.outputs[0], 2), val(r.outputs[0], 3)}),
              (std::vector<double>{1, 4, 2}));
  }
  // Refused for its shape: the message gives the size 2x3 and says nothing of the lengths,
  // although six numbers against three datums would not fit either.
  auto r = run("KRTdatum", "plus", {standin::object("KRTdatum"), numbers(2, 3), datums({0, 0, 0}, {0, 0, 0})});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, argument 2 (left) must hold a row or a column, it is of size 2x3 (KRTdatum_plus)\n");
}

TEST_F(Families, CountsAreComparedBeforeAnyObjectIsRead) {
  // Operands of the right kind whose counts differ: not one of their properties is read.
  struct Case {
    std::vector<mxArray*> operands;
  };
  // The counts are 1 against 3, 2 against 3 and 2 against 3. In the first case a single number is
  // not spread over several objects; it is refused like any other difference in length.
  const Case cases[] = {
      {{standin::num(5), datums({1, 2, 3}, {0, 0, 0})}},
      {{datums({1, 2}, {0, 0}), datums({1, 2, 3}, {0, 0, 0})}},
      {{standin::row({1, 2}), datums({1, 2, 3}, {0, 0, 0})}},
  };
  for (const Case& c : cases) {
    std::vector<mxArray*> args{standin::object("KRTdatum")};
    args.insert(args.end(), c.operands.begin(), c.operands.end());
    // Taken after the operands are built and right before the call, so that a change in the
    // counter can come only from the operation itself.
    const long reads = standin::counts().property_reads;
    auto r = run("KRTdatum", "plus", args);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, binary_ops: arrays must be same length\n");
    EXPECT_EQ(standin::counts().property_reads, reads) << "an object was read";
  }
}

TEST_F(Families, AnOperandOfAnotherKindIsRefusedAloneWithItsPosition) {
  // The struct below gets the same field names as a datum and is refused all the same: what counts
  // is the class of the operand, not the fields it has.
  const char* fields[] = {"val", "err"};
  struct Case {
    mxArray* left;
    mxArray* right;
    std::string refusal;
  };
  const Case cases[] = {
      {datums({1, 2}, {0, 0}), standin::str("abc"),
       "argument 3 (right) must hold objects of class KRTdatum or real numbers, it is of class char (KRTdatum_plus)"},
      {mxCreateStructMatrix(1, 1, 2, fields), datums({1}, {0}),
       "argument 2 (left) must hold objects of class KRTdatum or real numbers, it is of class struct (KRTdatum_plus)"},
      // Two numbers: the right one stands for the objects.
      {standin::num(1), standin::num(2),
       "argument 3 (right) must hold objects of class KRTdatum, it is of class double (KRTdatum_plus)"},
  };
  // The whole output is compared, so each refusal must be a single message, with no second one
  // about the other operand or the lengths.
  for (const Case& c : cases) {
    auto r = run("KRTdatum", "plus", {standin::object("KRTdatum"), c.left, c.right});
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, " + c.refusal + "\n");
  }
}

TEST_F(Families, TheTemplateMustBeAnObject) {
  // The operand is a proper datum, so the refusal can only come from the number in the template's
  // place.
  auto r = run("KRTdatum", "exp", {standin::num(1), datums({1}, {0})});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, argument 1 (template) must hold an object of class KRTdatum, it is of class double "
            "(KRTdatum_exp)\n");
}

TEST_F(Families, AnErrorInOneElementSendsNoResultAndLaterElementsComputeNothing) {
  mxArray* three = standin::object("KRTdatum_array", 3);
  for (std::size_t i = 0; i < 3; ++i) {
    // The nested base is changed on a duplicate and set back whole; the property holds its own
    // copy afterwards, so the duplicate can be destroyed.
    mxArray* base = mxDuplicateArray(property(three, i + 1, "base"));
    mxSetProperty(base, 0, "valid", standin::logical(true));
    mxSetProperty(three, i, "base", base);
    mxDestroyArray(base);
    mxSetProperty(three, i, "signal", standin::row({1, 2}));
    // Only the element with index 1 is inconsistent, with two signal values but one error value.
    // Its neighbours are well formed, so all the messages below stem from it.
    mxSetProperty(three, i, "error", standin::row(i == 1 ? std::vector<double>{1} : std::vector<double>{1, 1}));
  }
  auto r = run("KRTdatum_array", "log", {standin::object("KRTdatum_array"), three});
  EXPECT_TRUE(r.failed);
  // Each message appears once, from the innermost check outwards to the length check of the
  // object. The third element adds nothing, though it is computed after the failure.
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, lengths of output arrays passed incompatible for array operation\n"
            "+VEMOEXC-E, lengths of input arrays (w1) passed incompatible for array operation\n"
            "+VEMOEXC-E, length of signal and error arrays incompatible (KRFcheck_datum_array)\n");
}

TEST_F(Families, NoOperandsGiveAnEmptyArrayOfTheTemplatesClass) {
  // With no operand to look at, the class of the result can only come from the template.
  auto r = run("KRTdatum_array", "sin", {standin::object("KRTdatum_array"), standin::object("KRTdatum_array", 0)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  EXPECT_EQ(mxGetNumberOfElements(r.outputs[0]), 0u);
  EXPECT_STREQ(mxGetClassName(r.outputs[0]), "KRTdatum_array");
}

TEST_F(Families, LabelsGoOnePerOutputAsked) {
  // The two axes come from operations of the same class, and their outputs are the inputs of the
  // label calls below. If either failed there would be nothing to label, so the test stops.
  auto x = run("KRTaxis", "create_code", {standin::object("KRTaxis"), standin::str("$t")});
  auto s = run("KRTaxis", "create_caption_units",
               {standin::object("KRTaxis"), standin::cell({standin::str("Counts")}), standin::str("counts")});
  ASSERT_FALSE(x.failed || s.failed) << standin::take_output();
  // MATLAB provides one output slot even when the caller asks for none, so this call must neither
  // fail nor write a second label.
  auto none = run("KRTaxis", "make_label_1d", {x.outputs[0], s.outputs[0], standin::logical(true)}, 0);
  EXPECT_FALSE(none.failed) << "no output asked: the first label goes to the one slot MATLAB gives";
  auto one = run("KRTaxis", "make_label_1d", {x.outputs[0], s.outputs[0], standin::logical(true)}, 1);
  ASSERT_FALSE(one.failed) << standin::take_output();
  // Only the first label may come back here, although two axes were given.
  ASSERT_EQ(one.outputs.size(), 1u);
  // Labels keep their 256 columns.
  EXPECT_EQ(standin::text_of(one.outputs[0]), "time-of-flight (Microsecond)" + std::string(256 - 28, ' '));
  // With two outputs the second label belongs to the second axis. Its text has 15 characters, so
  // 241 blanks fill the 256 columns.
  auto two = run("KRTaxis", "make_label_1d", {x.outputs[0], s.outputs[0], standin::logical(false)}, 2);
  ASSERT_FALSE(two.failed);
  EXPECT_EQ(standin::text_of(two.outputs[1]), "Counts (counts)" + std::string(256 - 15, ' '));
}

TEST_F(Families, AxisArgumentsThatCouldOnlyReadAsBlankOrFalseAreRefused) {
  struct Case {
    const char* op;
    std::vector<mxArray*> args;
    const char* message;
  };
  // Each case has one argument of the wrong kind or number among good ones, so the message must
  // name exactly that position. In the last case the class is right and only the count is wrong:
  // an array of no axes is refused where one object is needed.
  const Case cases[] = {
      {"create_code",
       {standin::object("KRTaxis"), standin::num(3)},
       "+VEMOEXC-E, argument 2 (code) must hold a text, it is of class double (KRTaxis_create_code)\n"},
      {"create_caption_units",
       {standin::object("KRTaxis"), standin::str("c"), standin::logical(true)},
       "+VEMOEXC-E, argument 3 (units) must hold a text, it is of class logical (KRTaxis_create_caption_units)\n"},
      {"make_label_1d",
       {standin::object("KRTaxis"), standin::object("KRTaxis"), standin::num(1)},
       "+VEMOEXC-E, argument 3 (x distribution) must hold a logical value, it is of class double (KRTaxis_make_label_1d)\n"},
      {"make_label_1d",
       {standin::object("KRTaxis", 0), standin::object("KRTaxis"), standin::logical(true)},
       "+VEMOEXC-E, argument 1 (x axis) must hold an object of class KRTaxis, it holds 0 (KRTaxis_make_label_1d)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The arrays of a case are used for this one call only, and the exact comparison below allows
    // no message besides the refusal.
    auto r = run("KRTaxis", c.op, c.args);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(standin::take_output(), c.message);
  }
}

}  // namespace
}  // namespace vx
