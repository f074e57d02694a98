// The arithmetic of KRTdataset_2d as MATLAB calls it: numbers or datasets on either side, vectors
// along x or y, plain arrays of the signal's shape, one-dimensional datasets paired with datasets,
// and arrays of them row by row. Which case the operands choose, what it gives, what it refuses;
// every call leaves its arguments alone and fails only with the entry point's error.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/support.hpp"
#include "gateways/operation_table.hpp"
#include "host_support.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::Lines;
using test::matrix;
using test::near;
using testing::property;
using Maker = std::function<mxArray*()>;

// Each test builds operands as MATLAB arrays, sends them through a gateway named KRTdataset_2d_
// plus a family prefix and one of these five operations, and compares the result or the printed
// refusal. The fixture's run is the common path: it copies the arguments, makes the call, takes
// the printed lines, checks that the arguments are unchanged and hands back an Outcome. Argument 1
// is a template whose class the result takes; the operands are arguments 2 and 3. Signals are
// stored column by column with x running fastest, which the index arithmetic in the expected
// values relies on.
constexpr std::array<const char*, 5> kOps{"plus", "minus", "times", "divide", "power"};

const std::string kCounts = E("binary_ops: arrays must be same length");
const std::string kAlongX = E("lengths of input arrays (w1,w2) passed incompatible for array operation");
// The message along y has two blanks before "passed" and kPlainShape has one. The lines are
// compared exactly, so the spacing must stay as it is.
const std::string kAlongY = E("lengths of input arrays  passed incompatible for array operation");
const std::string kPlainShape = E("lengths of input arrays passed incompatible for array operation");
// The console drops the blank that ends the text (its field name).
const std::string kNotTwoD =
    E("argument 2 (left) must hold an array of two dimensions, it is of size 1x2x2 (KRTdataset_2d_array_plus)");
/// The refusal of argument k of plus, of the given size, where a list of numbers is expected.
std::string not_a_list(int k, const std::string& size) {
  // The template is argument 1, which makes the left operand argument 2 and the right one argument
  // 3.
  return E("argument " + std::to_string(k) + (k == 2 ? " (left)" : " (right)") +
           " must hold a row or a column, it is of size " + size +
           " (KRTdataset_2d_plus)");
}
// The console shows a percent sign as a plus, hence the plus signs at the head of the line and
// before the y.
const std::string kRowCount = "+VEMOEXC-E, length ofdataset_1d array must be size of dataset_2d+y";

class ArithGateways2d : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTdataset_2d>();
    testing::define_standin_class<KRTdataset_1d>();
    // The same properties under a second class name let a test tell whether a result took its
    // class from the template or from an operand.
    testing::define_standin_class<KRTdataset_2d>("VxResult");
    // Anything printed during set-up is taken here so that it cannot count among the lines of the
    // first call.
    standin::take_output();
  }

  // On a failed call out stays null, so a test must look at failed before it reads values from the
  // result.
  struct Outcome {
    bool failed = false;
    const mxArray* out = nullptr;  // output 1 of a call that succeeded
    Lines lines;                   // what the call printed
  };

  /// KRTdataset_2d_<op>(args...): every argument unchanged after it, a failure the entry point's
  /// error, a result of the template's class.
  static Outcome run(const std::string& op, const std::vector<mxArray*>& args) {
    // The copies are made before the call because the originals are what the gateway gets;
    // comparing the two afterwards reveals an operand changed in place.
    std::vector<mxArray*> before;
    for (const mxArray* a : args) before.push_back(mxDuplicateArray(a));
    const auto r = test::call_op("KRTdataset_2d", op.c_str(), args);
    // The lines are taken right after the call, so each Outcome holds only its own messages even
    // when one test makes many calls.
    Outcome o{r.failed, nullptr, test::printed()};
    for (std::size_t i = 0; i < args.size(); ++i)
      EXPECT_TRUE(standin::same(args[i], before[i])) << op << ": argument " << i + 1 << " changed";
    if (r.failed) {
      // The error itself only names the entry point. The reason for a refusal is in the printed
      // lines, which the tests compare separately.
      EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTdataset_2d_" + op + "\"");
    } else if (r.outputs.empty() || r.outputs[0] == nullptr) {
      ADD_FAILURE() << op << ": no output 1";
    } else {
      o.out = r.outputs[0];
      // args[0] is the template, so this one check covers the class of the result for each
      // successful call in these tests.
      EXPECT_STREQ(mxGetClassName(o.out), mxGetClassName(args[0])) << op;
    }
    return o;
  }

  static mxArray* tpl(const char* cls = "KRTdataset_2d") { return standin::object(cls); }
  static mxArray* dup(const mxArray* a) { return mxDuplicateArray(a); }
  // nx and ny give the shape of the signal and the error, not the length of the axes. An axis with
  // as many values as the signal has along it holds points; one value more makes it histogram
  // bounds, as x = {0, 1} does with nx = 1.
  static mxArray* dataset(const Doubles& x, const Doubles& y, std::size_t nx, std::size_t ny, const Doubles& s,
                          const Doubles& e) {
    return test::host_dataset(x, y, nx, ny, s, e);
  }
  /// A one-dimensional dataset of point data at x = 1, 2, ...
  static mxArray* dataset_1d(const Doubles& s, const Doubles& e) {
    Doubles x;
    for (std::size_t i = 1; i <= s.size(); ++i) x.push_back(static_cast<double>(i));
    auto r = test::call_op("KRTdataset_1d", "createxye",
                           {tpl("KRTdataset_1d"), standin::row(x), standin::row(s), standin::row(e)});
    EXPECT_FALSE(r.failed) << "createxye: " << standin::take_output();
    // A failed creation is recorded but does not stop the test, so the caller then gets a null
    // pointer.
    return r.failed ? nullptr : r.outputs[0];
  }
  /// One object array of class C holding the objects in order.
  template <Record C>
  static mxArray* array_of(const std::vector<const mxArray*>& elements) {
    // The class comes from C and not from the elements, so an empty list still gives an object
    // array of the right class with no elements.
    mxArray* a = standin::object(std::string(C::class_name), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
      for_each_field(C{}, [&](std::string_view name, const auto&) {
        const std::string field(name);
        mxArray* v = mxGetProperty(elements[i], 0, field.c_str());
        mxSetProperty(a, i, field.c_str(), v);
        // mxGetProperty returns a copy and mxSetProperty stores another one, so the copy in
        // between has to be freed here.
        mxDestroyArray(v);
      });
    return a;
  }
  /// A copy with one property replaced (the value is taken).
  static mxArray* with(const mxArray* d, const char* name, mxArray* value) {
    // The change goes into a duplicate, so d can serve other cases unchanged. The value has been
    // copied into the property by the time it is destroyed, and the caller must not use it again.
    mxArray* c = dup(d);
    mxSetProperty(c, 0, name, value);
    mxDestroyArray(value);
    return c;
  }
  /// A copy with one field of its base part replaced.
  static mxArray* with_base(const mxArray* d, const char* name, mxArray* value) {
    // This is a copy of the base part, so changing it alone would leave the dataset as it was; the
    // last line writes it back through with, which also frees it.
    mxArray* base = mxGetProperty(d, 0, "base");
    mxSetProperty(base, 0, name, value);
    mxDestroyArray(value);
    return with(d, "base", base);
  }
  static mxArray* three_d() {
    const mwSize dims[3] = {1, 2, 2};
    return mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
  }
  // Elements count from 1 here, while the MATLAB calls above count from 0. The property must hold
  // doubles, as mxGetPr is read directly.
  static Doubles values(const mxArray* object, const char* field, std::size_t element = 1) {
    const mxArray* a = property(object, element, field);
    return Doubles(mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a));
  }

  /// 3 x points by 2 y points; signal and error column by column.
  static mxArray* grid3x2(const Doubles& s = {1, 2, 3, 4, 5, 6}, const Doubles& e = {.1, .2, .3, .4, .5, .6}) {
    // The axes have 3 and 2 values for a 3-by-2 signal, so both hold points. The default errors
    // are a tenth of the signals, which keeps expected errors easy to work out.
    return dataset({1, 2, 3}, {10, 20}, 3, 2, s, e);
  }
};

TEST_F(ArithGateways2d, EveryOperationHasItsGatewayAndNeedsThreeArguments) {
  for (const char* family : {"", "array_X_", "array_Y_", "array_", "dataset_1d_X_", "dataset_1d_Y_", "arraydataset_1d_"})
    for (const char* op : kOps) {
      const std::string name = std::string(family) + op;
      const Operation* found = find_operation(operation_table(), "KRTdataset_2d_" + name);
      // An assertion that ends the test is needed here, because the next check dereferences the
      // pointer.
      ASSERT_NE(found, nullptr) << name;
      EXPECT_NE(found->gateway, nullptr) << name;
      // Argument 2 would be refused if it were read.
      const Outcome o = run(name, {tpl(), standin::str("not read")});
      EXPECT_TRUE(o.failed) << name;
      EXPECT_EQ(o.lines, Lines{E("operation " + name +
                                 " needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)")});
    }
}

TEST_F(ArithGateways2d, EveryOperationTakesItsOperandsInTheOrderGiven) {
  // s = 4 +- 0.2 against an exact 2, given in every form each family takes.
  struct Sides {
    const char* op;
    double left, left_error;    // 2 op s
    double right, right_error;  // s op 2
  };
  // The errors follow from the derivative with respect to s. For 2 / s the signal is 0.5 and the
  // error 0.5 * 0.2 / 4 = 0.025; for s ^ 2 it is 2 * 4 * 0.2 = 1.6, and for 2 ^ s it is ln 2 * 16
  // * 0.2, about 2.2. Minus, divide and the errors of power reveal swapped operands, which plus
  // and times cannot.
  const Sides sides[] = {
      {"plus", 6, .2, 6, .2},
      {"minus", -2, .2, 2, .2},
      {"times", 8, .4, 8, .4},
      {"divide", .5, .025, 2, .1},
      {"power", 16, std::log(2.0) * 16 * .2, 16, 2 * 4 * .2},
  };
  // A single x bin and a single y point let the same operand fit all the families: a vector, a
  // plain array and a list of one-dimensional datasets each need just one element.
  mxArray* s = dataset({0, 1}, {10}, 1, 1, {4}, {.2});
  mxArray* two = dataset({0, 1}, {10}, 1, 1, {2}, {0});
  mxArray* two_1d = dataset_1d({2}, {0});
  struct Form {
    const char* family;
    // Makers build a fresh operand for each use, so no two calls share an array.
    Maker left, right;
    // Tells on which side the exact 2 stands and so which half of Sides holds the expected values.
    // The vector and paired families take the dataset on the left only and have no entry with
    // true.
    bool exact_left;
  };
  const Maker number = [] { return standin::num(2); };
  const Maker given = [s] { return dup(s); };
  const Form forms[] = {
      {"", number, given, true},
      {"", given, number, false},
      {"", [two] { return dup(two); }, given, true},
      {"", given, [two] { return dup(two); }, false},
      {"array_X_", given, [] { return standin::row({2}); }, false},
      {"array_Y_", given, [] { return standin::row({2}); }, false},
      {"array_", number, given, true},
      {"array_", given, number, false},
      {"dataset_1d_X_", given, [two_1d] { return dup(two_1d); }, false},
      {"dataset_1d_Y_", given, [two_1d] { return dup(two_1d); }, false},
      {"arraydataset_1d_", given, [two_1d] { return dup(two_1d); }, false},
      {"arraydataset_1d_", [two_1d] { return dup(two_1d); }, given, true},
  };
  for (const Sides& c : sides)
    for (const Form& f : forms) {
      const std::string name = std::string(f.family) + c.op;
      SCOPED_TRACE(name + (f.exact_left ? ", 2 on the left" : ", 2 on the right"));
      const Outcome o = run(name, {tpl(), f.left(), f.right()});
      ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
      EXPECT_TRUE(near(values(o.out, "signal"), {f.exact_left ? c.left : c.right}));
      EXPECT_TRUE(near(values(o.out, "error"), {f.exact_left ? c.left_error : c.right_error}));
    }
}

// ---- numbers or datasets on either side

TEST_F(ArithGateways2d, NumbersAreARowOrAColumnAndTheCountsMustAgree) {
  mxArray* d = dataset({0, 1, 2}, {10, 20}, 2, 2, {1, 2, 3, 4}, {.1, .2, .3, .4});
  // The objects are identical, so a difference between the results can only come from the number
  // each one was given.
  const auto objects = [d](std::size_t n) {
    return [d, n] { return array_of<KRTdataset_2d>(std::vector<const mxArray*>(n, d)); };
  };
  struct Case {
    const char* name;
    Maker left, right;
    std::optional<Doubles> added;  // the number each object got, when the call succeeds
    Lines lines;
  };
  // The shape is checked before the count: a 2-by-3 array is refused as no list although its 6
  // numbers would not match three objects either, and a 3-D array is refused even when there are
  // no objects. A single number is not spread over three objects, whereas nothing paired with
  // nothing succeeds with an empty result.
  const Case cases[] = {
      {"one number with three objects", [] { return standin::num(5); }, objects(3), std::nullopt, {kCounts}},
      // A refused operand is the call's one message.
      {"a 2-by-3 array with three objects", [] { return matrix(2, 3, {1, 4, 2, 5, 3, 6}); }, objects(3),
       std::nullopt, {not_a_list(2, "2x3")}},
      {"a 1-by-3 row on the right", objects(3), [] { return standin::row({1, 2, 3}); }, Doubles{1, 2, 3}, {}},
      {"a 3-by-1 column with three objects", objects(3), [] { return matrix(3, 1, {7, 8, 9}); }, Doubles{7, 8, 9},
       {}},
      {"a 3-by-1 column with one object", [] { return matrix(3, 1, {7, 8, 9}); }, objects(1), std::nullopt,
       {kCounts}},
      {"a 1-by-0 array with no objects", [] { return matrix(1, 0, {}); }, objects(0), Doubles{}, {}},
      {"no objects with a 0-by-0 array", objects(0), [] { return matrix(0, 0, {}); }, Doubles{}, {}},
      {"two empty object arrays", objects(0), objects(0), Doubles{}, {}},
      {"two objects with three", objects(2), objects(3), std::nullopt, {kCounts}},
      {"a 3-D array with one object", three_d, objects(1), std::nullopt, {not_a_list(2, "1x2x2")}},
      {"a 3-D array with no objects", three_d, objects(0), std::nullopt, {not_a_list(2, "1x2x2")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run("plus", {tpl(), c.left(), c.right()});
    EXPECT_EQ(o.lines, c.lines);
    ASSERT_EQ(o.failed, !c.added.has_value());
    if (o.failed) continue;
    ASSERT_EQ(mxGetNumberOfElements(o.out), c.added->size());
    for (std::size_t i = 0; i < c.added->size(); ++i) {
      // Adding an exact number shifts the signal by k and leaves the errors alone.
      const double k = (*c.added)[i];
      EXPECT_TRUE(near(values(o.out, "signal", i + 1), {1 + k, 2 + k, 3 + k, 4 + k})) << "object " << i + 1;
      EXPECT_TRUE(near(values(o.out, "error", i + 1), {.1, .2, .3, .4})) << "object " << i + 1;
    }
  }
}

TEST_F(ArithGateways2d, OperandsThatAreNeitherDoublesNorDatasetsAreRefused) {
  mxArray* d = grid3x2();
  // Each operand refused with its position and role; the first refusal is the call's one message.
  const auto refused = [](int k, const char* cls) {
    return E("argument " + std::to_string(k) + (k == 2 ? " (left)" : " (right)") +
             " must hold objects of class KRTdataset_2d or real numbers, it is of class " + std::string(cls) +
             " (KRTdataset_2d_times)");
  };
  const char* fields[] = {"x", "signal"};
  struct Case {
    Maker left, right;
    Lines lines;
  };
  // Either side may hold numbers, but not both: once the left one does, the right one must hold
  // datasets, so two numbers are refused at argument 3 with a narrower message. When both operands
  // are unfit only argument 2 is reported.
  const Case cases[] = {
      {[] { return standin::i32row({2}); }, [d] { return dup(d); }, {refused(2, "int32")}},
      {[d] { return dup(d); }, [] { return standin::logical(true); }, {refused(3, "logical")}},
      {[] { return standin::num(1); }, [] { return standin::num(2); },
       {E("argument 3 (right) must hold objects of class KRTdataset_2d, it is of class double (KRTdataset_2d_times)")}},
      {[d] { return dup(d); }, [] { return tpl("KRTdataset_1d"); }, {refused(3, "KRTdataset_1d")}},
      // A struct is not an object, whatever fields it has.
      {[&] { return mxCreateStructMatrix(1, 1, 2, fields); }, [d] { return dup(d); }, {refused(2, "struct")}},
      {[] { return standin::i32row({2}); }, [] { return standin::logical(true); }, {refused(2, "int32")}},
  };
  for (const Case& c : cases) {
    const Outcome o = run("times", {tpl(), c.left(), c.right()});
    EXPECT_TRUE(o.failed) << c.lines.front();
    EXPECT_EQ(o.lines, c.lines);
  }
}

TEST_F(ArithGateways2d, DatasetsPairElementByElementAndZerosKeepFiniteErrors) {
  mxArray* p = dataset({0, 1, 2}, {10, 20}, 2, 2, {0, 2, 3, 4}, {.1, .1, .1, .1});
  mxArray* q = dataset({0, 1, 2}, {10, 20}, 2, 2, {2, 0, 1, -1}, {.2, .2, .2, .2});
  const Outcome o = run("times", {tpl(), array_of<KRTdataset_2d>({p, q}), array_of<KRTdataset_2d>({q, q})});
  ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
  ASSERT_EQ(mxGetNumberOfElements(o.out), 2u);
  // A zero factor: the product rule, sqrt((b ea)^2 + (a eb)^2), not 0 times an infinite relative error.
  EXPECT_TRUE(near(values(o.out, "signal", 1), {0, 0, 3, -4}));
  // Where no factor is zero, the relative errors add in quadrature and are scaled by the signed
  // product, so 4 times -1 gives a negative error. For 2 times 0 the product rule leaves 2 * 0.2 =
  // 0.4.
  EXPECT_TRUE(near(values(o.out, "error", 1),
                   {.2, .4, 3 * std::hypot(.1 / 3, .2), -4 * std::hypot(.1 / 4, .2)}));
  EXPECT_TRUE(near(values(o.out, "signal", 2), {4, 0, 1, 1}));
  // The same dataset on both sides is treated as two independent ones: for 2 times 2 the error is
  // 4 * hypot(.1, .1), about 0.57, and not the 0.8 of a square.
  EXPECT_TRUE(near(values(o.out, "error", 2), {4 * std::hypot(.1, .1), 0, std::hypot(.2, .2), std::hypot(.2, .2)}));
}

TEST_F(ArithGateways2d, AFailedPairSendsNothingAndLaterPairsComputeNothing) {
  mxArray* d = grid3x2();
  auto axis = test::call_op("KRTaxis", "create_caption_units",
                            {tpl("KRTaxis"), standin::cell({standin::str("time")}), standin::str("microseconds")});
  ASSERT_FALSE(axis.failed) << standin::take_output();
  mxArray* other = with(d, "x_axis", axis.outputs[0]);
  // Pair 1 disagrees in its x axis while pair 2 is d with itself and would fit. The call still
  // fails as a whole and prints the one message of pair 1.
  const Outcome o = run("minus", {tpl(), array_of<KRTdataset_2d>({d, d}), array_of<KRTdataset_2d>({other, d})});
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(o.lines, Lines{E("x_axis incompatible for desired operation(setup_binary_common_dataset_2d)")});
}

// ---- vectors along x or y

TEST_F(ArithGateways2d, AVectorHoldsOneValuePerXOrPerY) {
  struct Case {
    const char* op;
    Doubles v, signal, error;
  };
  // Along x the vector repeats for each column: {1, 2, 3} turns 4, 5, 6 into 4, 10, 18. Along y
  // one value serves a whole column: subtracting -2 turns them into 6, 7, 8. For the power 2 at
  // the second x point, 5 becomes 25 with the error 2 * 5 * 0.5 = 5.
  const Case cases[] = {
      {"array_X_times", {1, 2, 3}, {1, 4, 9, 4, 10, 18}, {.1, .4, .9, .4, 1, 1.8}},
      {"array_X_power", {1, 2, 1}, {1, 4, 3, 4, 25, 6}, {.1, .8, .3, .4, 5, .6}},
      {"array_Y_minus", {1, -2}, {0, 1, 2, 6, 7, 8}, {.1, .2, .3, .4, .5, .6}},
      // A negative factor gives negative errors.
      {"array_Y_times", {2, -1}, {2, 4, 6, -4, -5, -6}, {.2, .4, .6, -.4, -.5, -.6}},
  };
  mxArray* d = grid3x2();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const Outcome o = run(c.op, {tpl(), dup(d), standin::row(c.v)});
    ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
    EXPECT_TRUE(near(values(o.out, "signal"), c.signal));
    EXPECT_TRUE(near(values(o.out, "error"), c.error));
  }
}

TEST_F(ArithGateways2d, VectorsOfAnotherLengthOrKindAreRefused) {
  mxArray* d = grid3x2();
  const std::string minus_not_a_list =
      E("argument 3 (vector) must hold a row or a column, it is of size 1x2x2 (KRTdataset_2d_array_X_minus)");
  // Only the error array is cut to 2 by 2; the signal stays 3 by 2, so a vector of three values
  // fits and the fault lies within the dataset.
  mxArray* short_errors = with(d, "error", matrix(2, 2, {.1, .2, .3, .4}));
  // Text in place of the dataset. Paired below with a 3-D vector it goes unmentioned, which shows
  // that the vector is checked first.
  mxArray* text = standin::str("d");
  struct Case {
    const char* op;
    const mxArray* dataset;
    Maker vector;
    Lines lines;
  };
  // Shape and length are separate refusals: a 2-by-1 column passes as a list and fails on its
  // length, while a 3-by-2 array is no list at all. A 1-by-0 array counts as a list too, of length
  // 0, which does not match the two y points.
  const Case cases[] = {
      // A column is a list as a row is, and a mismatch along x is told once, not for every y.
      {"array_X_times", d, [] { return matrix(2, 1, {1, 2}); }, {kAlongX}},
      {"array_X_times", d, [] { return matrix(3, 2, {1, 2, 3, 4, 5, 6}); },
       {E("argument 3 (vector) must hold a row or a column, it is of size 3x2 (KRTdataset_2d_array_X_times)")}},
      {"array_X_plus", d, [] { return standin::row({1, 2}); }, {kAlongX}},
      {"array_Y_plus", d, [] { return standin::row({1, 2, 3}); }, {kAlongY}},
      {"array_Y_divide", d, [] { return matrix(1, 0, {}); }, {kAlongY}},
      {"array_X_plus", d, [] { return standin::i32row({1, 2, 3}); },
       {E("argument 3 (vector) must hold a real array, it is of class int32 (KRTdataset_2d_array_X_plus)")}},
      {"array_X_minus", d, three_d, {minus_not_a_list}},
      // The first refusal ends the call.
      {"array_X_minus", text, three_d, {minus_not_a_list}},
      {"array_X_plus", short_errors, [] { return standin::row({1, 2, 3}); },
       {E("lengths of output arrays passed incompatible for array operation"),
        E("lengths of input arrays (w1) passed incompatible for array operation")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const Outcome o = run(c.op, {tpl(), dup(c.dataset), c.vector()});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.lines, c.lines);
  }
}

TEST_F(ArithGateways2d, AlongYErrorsOfAnotherShapeThanTheSignalAreToldOnce) {
  // Signal, errors and vector length are compared once each; nothing more is at fault.
  mxArray* short_errors = with(grid3x2(), "error", matrix(2, 2, {.1, .2, .3, .4}));
  for (const char* op : {"array_Y_plus", "dataset_1d_Y_plus"}) {
    SCOPED_TRACE(op);
    // Both vectors have the two values that the y axis calls for, so the error array is the only
    // mismatch left to report.
    mxArray* v = std::string(op) == "array_Y_plus" ? standin::row({1, 2}) : dataset_1d({1, 2}, {0, 0});
    const Outcome o = run(op, {tpl(), dup(short_errors), v});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.lines, Lines{E("lengths of 2D input arrays incompatible for array operation")});
  }
}

TEST_F(ArithGateways2d, ADatasetWithoutRowsTakesAnyVectorAlongX) {
  mxArray* d = grid3x2();
  // Signal, error and y are emptied together so that the dataset stays consistent: three x points
  // and no y points.
  mxArray* no_rows = with(with(with(d, "signal", matrix(3, 0, {})), "error", matrix(3, 0, {})), "y", matrix(1, 0, {}));
  // Neither length matches the three x points. With no column to apply the vector to, both calls
  // succeed and return an empty signal.
  for (mxArray* v : {matrix(1, 0, {}), standin::row({1, 2})}) {
    const Outcome o = run("array_X_times", {tpl(), dup(no_rows), v});
    ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
    EXPECT_EQ(values(o.out, "signal"), Doubles{});
  }
}

// ---- plain arrays of the signal's shape

TEST_F(ArithGateways2d, APlainArrayMeetsTheSignalElementByElementOnEitherSide) {
  mxArray* d = grid3x2();
  const Maker a = [] { return matrix(3, 2, {6, 5, 4, 3, 2, 1}); };
  const Maker given = [d] { return dup(d); };
  struct Case {
    const char* op;
    Maker left, right;
    Doubles signal, error;
  };
  const Doubles e{.1, .2, .3, .4, .5, .6};
  // The first signal is 1 and the first number 6, so minus gives 5 or -5 depending on the side,
  // with the error unchanged. Times scales the error by the number: 6 * 0.1 = 0.6.
  const Case cases[] = {
      {"array_minus", a, given, {5, 3, 1, -1, -3, -5}, e},
      {"array_minus", given, a, {-5, -3, -1, 1, 3, 5}, e},
      {"array_times", given, a, {6, 10, 12, 12, 10, 6}, {.6, 1, 1.2, 1.2, 1, .6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const Outcome o = run(c.op, {tpl(), c.left(), c.right()});
    ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
    EXPECT_TRUE(near(values(o.out, "signal"), c.signal));
    EXPECT_TRUE(near(values(o.out, "error"), c.error));
  }
}

TEST_F(ArithGateways2d, PlainArraysOfAnotherShapeOrNoneAreRefused) {
  mxArray* d = grid3x2();
  const Maker given = [d] { return dup(d); };
  // It has the same six numbers as a fitting array but in 2 rows and 3 columns, so a check of the
  // element count alone would let it through.
  const Maker transposed = [] { return matrix(2, 3, {6, 5, 4, 3, 2, 1}); };
  struct Case {
    const char* name;
    Maker left, right;
    Lines lines;
  };
  // This family wants exactly one dataset and one double array of the signal's shape. A scalar is
  // therefore refused instead of being applied throughout, as are two datasets. Where both
  // operands are unfit, the message is about argument 2.
  const Case cases[] = {
      {"transposed, on the right", given, transposed, {kPlainShape}},
      {"transposed, on the left", transposed, given, {kPlainShape}},
      {"a scalar", given, [] { return standin::num(2); }, {kPlainShape}},
      {"a 3-D array", three_d, given, {kNotTwoD}},
      {"a 3-D array and no dataset", three_d, [] { return standin::str("d"); }, {kNotTwoD}},
      {"no dataset", given, [] { return standin::str("d"); },
       {E("argument 3 (right) must hold an object of class KRTdataset_2d or a real array, it is of class char "
          "(KRTdataset_2d_array_plus)")}},
      {"two datasets", given, given,
       {E("neither argument 2 nor argument 3 is a double array (KRTdataset_2d_array_plus)")}},
      {"errors of another shape",
       [d] { return with(d, "error", matrix(3, 1, {1, 1, 1})); },
       [] { return matrix(3, 2, {6, 5, 4, 3, 2, 1}); },
       {E("lengths of output arrays passed incompatible for array operation"),
        E("lengths of input arrays (w1) passed incompatible for array operation")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run("array_plus", {tpl(), c.left(), c.right()});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.lines, c.lines);
  }
}

// ---- one-dimensional datasets paired with datasets

TEST_F(ArithGateways2d, OneDimensionalDatasetsApplyAlongTheirAxisPairByPair) {
  const Doubles s{1, 2, 3, 4, 5, 6}, e{.1, .2, .3, .4, .5, .6};
  mxArray* d = grid3x2(s, e);
  mxArray* a = dataset_1d({1, 2, 3}, {.3, .4, .5});
  mxArray* b = dataset_1d({-1, 0, 1}, {.1, .1, .1});
  const Outcome x = run("dataset_1d_X_minus", {tpl(), array_of<KRTdataset_2d>({d, d}), array_of<KRTdataset_1d>({a, b})});
  ASSERT_FALSE(x.failed) << ::testing::PrintToString(x.lines);
  ASSERT_EQ(mxGetNumberOfElements(x.out), 2u);
  const Doubles da{1, 2, 3}, dea{.3, .4, .5}, db{-1, 0, 1};
  Doubles sa, ea, sb, eb;
  // With x running fastest over three points, k % 3 is the x index. For k = 4 the signal 5 meets
  // the value 2 of the first operand and gives 3, with the error hypot(.5, .4).
  for (std::size_t k = 0; k < 6; ++k) {
    sa.push_back(s[k] - da[k % 3]);
    ea.push_back(std::hypot(e[k], dea[k % 3]));
    sb.push_back(s[k] - db[k % 3]);
    // The second operand has the same error at all three points, so no index is needed.
    eb.push_back(std::hypot(e[k], .1));
  }
  EXPECT_TRUE(near(values(x.out, "signal", 1), sa));
  EXPECT_TRUE(near(values(x.out, "error", 1), ea));
  EXPECT_TRUE(near(values(x.out, "signal", 2), sb));
  EXPECT_TRUE(near(values(x.out, "error", 2), eb));

  mxArray* per_y = dataset_1d({2, -4}, {.2, .4});
  const Outcome y = run("dataset_1d_Y_divide", {tpl(), dup(d), per_y});
  ASSERT_FALSE(y.failed) << ::testing::PrintToString(y.lines);
  const Doubles dy{2, -4}, dey{.2, .4};
  Doubles sy, ey;
  // Along y the index is k / 3, which is 0 for the first three values and 1 for the rest. The
  // error takes the sign of the quotient: 4 / -4 = -1 gives -hypot(.1, .1), about -0.14.
  for (std::size_t k = 0; k < 6; ++k) {
    const double w = s[k] / dy[k / 3];
    sy.push_back(w);
    ey.push_back(w * std::hypot(e[k] / s[k], dey[k / 3] / dy[k / 3]));
  }
  EXPECT_TRUE(near(values(y.out, "signal"), sy));
  EXPECT_TRUE(near(values(y.out, "error"), ey));
}

TEST_F(ArithGateways2d, PairedOperandsMustAgreeInCountAndLength) {
  mxArray* d = grid3x2();
  mxArray* fits = dataset_1d({1, 2, 3}, {1, 1, 1});
  mxArray* two = dataset_1d({1, 2}, {1, 1});
  mxArray* three = dataset_1d({1, 2, 3}, {1, 1, 1});
  // The signal keeps its three values and fits the x axis, so only the length of the errors is at
  // fault; the next line does the same for y with two values and one error.
  mxArray* short_error = with(fits, "error", standin::row({1, 1}));
  mxArray* short_error_y = with(two, "error", standin::row({1}));
  // The flag chooses the class of the array, because array_of needs it as a template argument. The
  // elements are captured by value, since the list passed in is gone by the time the maker runs.
  const auto many = [](std::vector<const mxArray*> e, bool two_d) {
    return Maker([e, two_d] { return two_d ? array_of<KRTdataset_2d>(e) : array_of<KRTdataset_1d>(e); });
  };
  struct Case {
    const char* name;
    const char* op;
    Maker left, right;
    Lines lines;
  };
  // The grid has two y points, hence two equal lines for one wrong length along x and one line
  // along y. Pair 1 wrong with pair 2 fitting prints the same two lines, so the second pair adds
  // none.
  const Case cases[] = {
      {"three with two", "dataset_1d_X_plus", many({d, d, d}, true), many({fits, fits}, false), {kCounts}},
      // Along x a wrong length is told for every y index.
      {"too short along x", "dataset_1d_X_times", many({d}, true), many({two}, false), {kAlongX, kAlongX}},
      {"too long along y", "dataset_1d_Y_times", many({d}, true), many({three}, false), {kAlongY}},
      {"pair 1 wrong, pair 2 fitting", "dataset_1d_X_minus", many({d, d}, true), many({two, fits}, false),
       {kAlongX, kAlongX}},
      {"errors shorter along x", "dataset_1d_X_plus", many({d}, true), many({short_error}, false),
       {E("lengths of input arrays (w2) incompatible for array operation"),
        E("lengths of input arrays (w2) incompatible for array operation")}},
      {"errors shorter along y", "dataset_1d_Y_plus", many({d}, true), many({short_error_y}, false),
       {E("lengths of 1D input vector arrays passed incompatible for array operation")}},
      {"a two-dimensional dataset for the one-dimensional", "dataset_1d_X_plus", many({d}, true), many({d}, true),
       {E("argument 3 (right) must hold objects of class KRTdataset_1d, it is of class KRTdataset_2d "
          "(KRTdataset_2d_dataset_1d_X_plus)")}},
      {"neither read", "dataset_1d_Y_minus", [] { return standin::i32row({1}); }, [] { return standin::str("d"); },
       {E("argument 2 (left) must hold objects of class KRTdataset_2d, it is of class int32 "
          "(KRTdataset_2d_dataset_1d_Y_minus)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run(c.op, {tpl(), c.left(), c.right()});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.lines, c.lines);
  }
}

TEST_F(ArithGateways2d, NoPairsGiveAnEmptyArrayOfTheTemplatesClass) {
  // No pairs on either side is no error. The class of the empty result is compared inside run.
  const Outcome o = run("dataset_1d_Y_power",
                        {tpl(), standin::object("KRTdataset_2d", 0), standin::object("KRTdataset_1d", 0)});
  ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
  EXPECT_EQ(mxGetNumberOfElements(o.out), 0u);
}

// ---- arrays of one-dimensional datasets, one per row

TEST_F(ArithGateways2d, RowsMeetTheirElementsInTheOrderGiven) {
  // Two x points by three y points; element j holds 10 j and 10 j + 1.
  const Doubles s{1, 2, 3, 4, 5, 6}, e{.1, .2, .3, .4, .5, .6};
  // Three y points mean three rows, so the list below needs three elements of two values each.
  mxArray* d = dataset({1, 2}, {1, 2, 3}, 2, 3, s, e);
  std::vector<const mxArray*> elements;
  for (int j = 1; j <= 3; ++j) elements.push_back(dataset_1d({10.0 * j, 10.0 * j + 1}, {.2, .3}));
  mxArray* rows = array_of<KRTdataset_1d>(elements);
  Doubles ab, ba, err;
  for (std::size_t k = 0; k < 6; ++k) {
    // k / 2 + 1 is the element for the row and k % 2 the x point within it: k = 3 gives 21, so the
    // signal 4 becomes -17 in one order and 17 in the other. The errors are the same either way.
    const double v = 10.0 * static_cast<double>(k / 2 + 1) + static_cast<double>(k % 2);
    ab.push_back(s[k] - v);
    ba.push_back(v - s[k]);
    err.push_back(std::hypot(e[k], k % 2 == 0 ? .2 : .3));
  }
  const Outcome a = run("arraydataset_1d_minus", {tpl(), dup(d), dup(rows)});
  ASSERT_FALSE(a.failed) << ::testing::PrintToString(a.lines);
  EXPECT_TRUE(near(values(a.out, "signal"), ab));
  EXPECT_TRUE(near(values(a.out, "error"), err));
  const Outcome b = run("arraydataset_1d_minus", {tpl(), dup(rows), dup(d)});
  ASSERT_FALSE(b.failed) << ::testing::PrintToString(b.lines);
  EXPECT_TRUE(near(values(b.out, "signal"), ba));
  EXPECT_TRUE(near(values(b.out, "error"), err));
}

TEST_F(ArithGateways2d, WithHistogramRowsTheLastElementTakesPartInNoRow) {
  // Three bounds enclose two rows, and the list must be as long as y, bounds included. That is why
  // three elements are passed for a signal with two columns; the nines would show in the sums if
  // the last one were used.
  mxArray* d = dataset({1, 2}, {0, 1, 2}, 2, 2, {1, 2, 3, 4}, {0, 0, 0, 0});
  mxArray* one = dataset_1d({1, 1}, {0, 0});
  mxArray* nine = dataset_1d({9, 9}, {0, 0});
  const Outcome o = run("arraydataset_1d_plus", {tpl(), dup(d), array_of<KRTdataset_1d>({one, one, nine})});
  ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
  EXPECT_TRUE(near(values(o.out, "signal"), {2, 3, 4, 5}));
}

TEST_F(ArithGateways2d, ArraysOfOneDimensionalDatasetsMustFitTheRows) {
  mxArray* d = dataset({1, 2}, {1, 2, 3}, 2, 3, {1, 2, 3, 4, 5, 6}, Doubles(6, .1));
  // The signal has three rows as in d, but y holds four bounds, so three elements are one too few
  // here while they fit d.
  mxArray* histogram = dataset({1, 2}, {0, 1, 2, 3}, 2, 3, {1, 2, 3, 4, 5, 6}, Doubles(6, .1));
  mxArray* fits = dataset_1d({1, 2}, {.1, .1});
  mxArray* longer = dataset_1d({1, 2, 3}, {.1, .1, .1});
  const auto rows = [](std::vector<const mxArray*> e) { return Maker([e] { return array_of<KRTdataset_1d>(e); }); };
  const Maker given = [d] { return dup(d); };
  struct Case {
    const char* name;
    Maker left, right;
    Lines lines;
  };
  // The number of elements is held against the length of y, on whichever side the list stands. An
  // element of the wrong length is reported once and not per row, and the fitting elements around
  // it add no line.
  const Case cases[] = {
      {"two elements for three rows", given, rows({fits, fits}), {kRowCount}},
      {"no element, on the left", [] { return standin::object("KRTdataset_1d", 0); }, given, {kRowCount}},
      {"as many elements as histogram rows", rows({fits, fits, fits}), [histogram] { return dup(histogram); },
       {kRowCount}},
      {"an element too long", given, rows({fits, longer, fits}), {kAlongX}},
      {"an operand not valid", [d] { return with_base(d, "valid", standin::logical(false)); },
       rows({fits, fits, fits}), {E("Set can only be called on an initialised object (KRFset_dataset_2d)")}},
      {"no one-dimensional operand", given, given,
       {E("neither argument 2 nor argument 3 is of class KRTdataset_1d (KRTdataset_2d_arraydataset_1d_plus)")}},
      {"two one-dimensional operands", rows({fits, fits, fits}), rows({fits, fits, fits}),
       {E("argument 2 (left) must hold an object of class KRTdataset_2d, it is of class KRTdataset_1d "
          "(KRTdataset_2d_arraydataset_1d_plus)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run("arraydataset_1d_plus", {tpl(), c.left(), c.right()});
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.lines, c.lines);
  }
}

// ---- what every family gives back

TEST_F(ArithGateways2d, ResultsCarryTheLabelsOfTheTwoDimensionalOperand) {
  auto axis = test::call_op("KRTaxis", "create_caption_units",
                            {tpl("KRTaxis"), standin::cell({standin::str("time")}), standin::str("microseconds")});
  ASSERT_FALSE(axis.failed) << standin::take_output();
  // Each label is set to something of its own, so a result that lost one or took it from the other
  // operand would differ.
  mxArray* d = with(with(with(with_base(grid3x2(), "entry_name", standin::str("own")), "title", standin::str("run 7")),
                         "x_axis", axis.outputs[0]),
                    "y_distribution", standin::logical(true));
  // The one-dimensional operands carry labels of their own, which must not show.
  mxArray* other = with(with_base(dataset_1d({1, 2, 3}, {0, 0, 0}), "entry_name", standin::str("other")), "title",
                        standin::str("other"));
  // Along y the operand needs two values, one per y point, so the three-value dataset above cannot
  // serve.
  mxArray* per_y = with(with_base(dataset_1d({1, 2}, {0, 0}), "entry_name", standin::str("other")), "title",
                        standin::str("other"));
  const Maker given = [d] { return dup(d); };
  struct Case {
    const char* op;
    Maker left, right;
  };
  // The labelled dataset stands on the right in three of the cases, so the labels must follow the
  // operand's kind and not its position.
  const Case cases[] = {
      {"minus", [] { return standin::num(5); }, given},
      {"array_Y_times", given, [] { return standin::row({2, 3}); }},
      {"array_divide", [] { return matrix(3, 2, {1, 2, 3, 4, 5, 6}); }, given},
      {"dataset_1d_X_power", given, [other] { return dup(other); }},
      {"dataset_1d_Y_plus", given, [per_y] { return dup(per_y); }},
      {"arraydataset_1d_times", [other] { return array_of<KRTdataset_1d>({other, other}); }, given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const Outcome o = run(c.op, {tpl(), c.left(), c.right()});
    ASSERT_FALSE(o.failed) << ::testing::PrintToString(o.lines);
    // Signal and error are left out because the operation computes them; the axes and the base
    // part must match the operand's exactly.
    for (const char* field : {"base", "title", "s_axis", "x", "x_axis", "x_distribution", "y", "y_axis", "y_distribution"})
      EXPECT_TRUE(standin::same(property(o.out, 1, field), property(d, 1, field))) << field;
  }
}

TEST_F(ArithGateways2d, ResultsTakeTheClassOfTheTemplate) {
  mxArray* d = grid3x2();
  mxArray* per_x = dataset_1d({1, 2, 3}, {0, 0, 0});
  const Maker given = [d] { return dup(d); };
  // Two elements for the two y points of the grid, each with three values for its x points.
  const Maker rows = [per_x] { return array_of<KRTdataset_1d>({per_x, per_x}); };
  struct Case {
    const char* op;
    Maker left, right;
  };
  const Case cases[] = {
      {"plus", given, [] { return standin::num(1); }},
      {"array_X_plus", given, [] { return standin::row({1, 2, 3}); }},
      {"array_plus", given, [] { return matrix(3, 2, {1, 2, 3, 4, 5, 6}); }},
      {"dataset_1d_X_plus", given, [per_x] { return dup(per_x); }},
      {"arraydataset_1d_plus", given, rows},
      {"arraydataset_1d_plus", rows, given},
  };
  for (const Case& c : cases) {
    // Both operands keep their usual classes, so the check of the class inside run can only pass
    // if it comes from the template.
    const Outcome o = run(c.op, {tpl("VxResult"), c.left(), c.right()});
    ASSERT_FALSE(o.failed) << c.op << ": " << ::testing::PrintToString(o.lines);
    // The count matches the 3-by-2 grid and shows that the new object was filled and not just
    // created.
    EXPECT_EQ(values(o.out, "signal").size(), 6u) << c.op;
  }
}

}  // namespace
}  // namespace vx
