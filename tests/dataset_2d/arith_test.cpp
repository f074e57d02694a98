// Arithmetic of two-dimensional datasets: the compatibility set-ups and their order, the element
// formulas with their signed errors, what a result takes from its operand, the forms along one
// axis, with plain arrays and row by row, and the refusals made before any row is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d_arith.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::kInf;
using test::kNaN;
using test::labelled;
using test::shown_all;
using test::Lines;
using test::lines_of;
using test::matlab_backed;
using test::near;
using test::printed;
using test::Rows;
using test::rows_of;
using test::shown;
using test::texts_of;
using test::values_of;

using D = KRTdataset_2d;
using D1 = KRTdataset_1d;
using Op = std::function<void(D& result, const D& d, KRTstatus& status)>;

// These are the length messages the tests expect from the array operations, and each names what
// was compared: both inputs, one input, input against output, or the outputs. They are close in
// wording. kPlain and kVectorY differ only by the second space after "arrays", and kW2 has no
// "passed", so copy them exactly when adding a case.
constexpr const char* kW1W2 = "lengths of input arrays (w1,w2) passed incompatible for array operation";
constexpr const char* kW1 = "lengths of input arrays (w1) passed incompatible for array operation";
constexpr const char* kW2 = "lengths of input arrays (w2) incompatible for array operation";
constexpr const char* kInOut = "lengths of input/output arrays incompatible for array operation";
constexpr const char* kOutput = "lengths of output arrays passed incompatible for array operation";
constexpr const char* kPlain = "lengths of input arrays passed incompatible for array operation";
constexpr const char* kVectorY = "lengths of input arrays  passed incompatible for array operation";
constexpr const char* kVectorErrors = "lengths of 1D input vector arrays passed incompatible for array operation";
constexpr const char* k2dInput = "lengths of 2D input arrays incompatible for array operation";
constexpr const char* kXElements = "x array elements incompatible(KRF_arraydataset_2d_OPERATION_dataset_2d)";
constexpr const char* kNoRow =
    "no row in the signal and error of a dataset_2d array element (KRF_arraydataset_2d_OPERATION_dataset_2d)";
constexpr const char* kCommonX = "x_axis incompatible for desired operation(setup_binary_common_dataset_2d)";

// An error on an exponent enters the power formulas as value * ln(base) * error. In the cases here
// where the exponent carries a non-zero error the base is 2, so this is the one logarithm the
// expected numbers need.
const double kLn2 = std::numbers::ln2;

// Number of registered two-dimensional double arrays, the kind that holds signal and error. Tests
// read it before and after a call and compare the difference, which shows whether work arrays were
// kept or given back.
std::size_t registered() { return memory_registry_size<double, 2>(); }

using SetupFn = void (*)(D&, const D&, const D&, KRTstatus&);

Doubles filled(std::size_t n, double v) { return Doubles(n, v); }

/// ny rows of nx equal values.
Rows block(std::size_t nx, std::size_t ny, double v) { return Rows(ny, filled(nx, v)); }

/// A one-dimensional dataset of points 0, 1, ... carrying the signal and error given.
D1 d1_of(const Doubles& signal, const Doubles& error) {
  // The lengths of signal and error may differ on purpose: several failure cases pass three values
  // with four errors. The x points follow the signal's length, and a status of its own keeps the
  // building step apart from the status under test.
  Doubles x(signal.size());
  std::iota(x.begin(), x.end(), 0.0);
  KRTstatus s;
  D1 d;
  KRFcreatexye_dataset_1d(d, test::grid_of(x), test::grid_of(signal), test::grid_of(error), s);
  // Drops whatever has been printed up to here, so that messages from building the operand do not
  // mix with those of the operation. Build operands before the call whose messages are to be read,
  // not between that call and printed().
  standin::take_output();
  return d;
}

// Changes name and title and nothing that the set-ups compare. The operation therefore still
// accepts the dataset, while expect_from can tell from which operand a result took its labels.
D renamed(D d, const char* name, const char* title) {
  d.base.entry_name = name;
  d.title = lines_of({title});
  return d;
}

/// 3 x points by 2 rows of one value and error, labelled; partners of other name and title.
D uniform(double v, double e) { return labelled({0, 1, 2}, {5, 6}, block(3, 2, v), block(3, 2, e)); }
// Has the same axes, shape and flags as uniform(), so a pair of the two passes every common test
// and comparison of x and y.
D partner(double v, double e) { return renamed(uniform(v, e), "partner", "other"); }

// Base of all the suites here. GoogleTest builds a new fixture for each test, so status starts
// without an error. A failed status stops later operations, so tests that go on after a refusal
// use a local status for the next call.
class Arith2dRoutines : public testing::StandinTest {
 protected:
  KRTstatus status;

  /// Everything but signal and error is the source's; valid; every array MATLAB-backed.
  static void expect_from(const D& r, const D& src) {
    // The operation has to set the valid flag itself. In the value tests the operand is marked not
    // valid, so a flag copied from it would be caught here.
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, src.base.entry_name);
    EXPECT_EQ(r.title.allocated(), src.title.allocated());
    EXPECT_EQ(texts_of(r.title), texts_of(src.title));
    EXPECT_EQ(values_of(r.x), values_of(src.x));
    EXPECT_EQ(values_of(r.y), values_of(src.y));
    for (auto [a, b] :
         {std::pair{&r.x_axis, &src.x_axis}, std::pair{&r.y_axis, &src.y_axis}, std::pair{&r.s_axis, &src.s_axis}}) {
      EXPECT_EQ(a->code.trimmed(), b->code.trimmed());
      EXPECT_EQ(a->units.trimmed(), b->units.trimmed());
      EXPECT_EQ(texts_of(a->caption), texts_of(b->caption));
    }
    EXPECT_EQ(r.x_distribution, src.x_distribution);
    EXPECT_EQ(r.y_distribution, src.y_distribution);
    EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.error) && matlab_backed(r.x) && matlab_backed(r.y));
  }

  // What a refusal leaves in the result: not valid, the name "unknown" and no title. The arrays
  // are not looked at, because some refusals come only after the set-up has already sized them,
  // for instance when a vector along x has the wrong length.
  static void expect_unfinished(const D& r) {
    EXPECT_FALSE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, "unknown");
    EXPECT_FALSE(r.title.allocated());
  }

  // The row counts are checked first because the loop indexes both sides. ASSERT_EQ leaves only
  // this helper when it fails, so the calling test still runs its remaining checks.
  static void expect_rows(const D& r, const Rows& signal, const Rows& error) {
    const Rows s = rows_of(r.signal), e = rows_of(r.error);
    ASSERT_EQ(s.size(), signal.size());
    ASSERT_EQ(e.size(), error.size());
    for (std::size_t j = 0; j < s.size(); ++j) {
      EXPECT_TRUE(near(s[j], signal[j])) << "signal row " << j;
      EXPECT_TRUE(near(e[j], error[j])) << "error row " << j;
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Set-ups

/// The seven common tests in their order; case k breaks test k and every later one.
const Lines kCommon = shown_all({
    kCommonX,
    "y_axis incompatible for desired operation(setup_binary_common_dataset_2d)",
    "s_axis incompatible for desired operation(setup_binary_common_dataset_2d)",
    "x histogram flags incompatible(setup_binary_common_dataset_2d)",
    "x distribution flags incompatible(setup_binary_common_dataset_2d)",
    "y histogram flags incompatible(setup_binary_common_dataset_2d)",
    "y distribution flags incompatible(setup_binary_common_dataset_2d)",
});

// The first dataset is plain point data, three x points by two rows without distribution flags.
// The second differs from it in more and more ways as k gets smaller. Only one message may appear
// each time, which proves both the order of the tests and that they stop at the first failure.
TEST_F(Arith2dRoutines, CommonTestsReportOnlyTheFirstFailureInTheirOrder) {
  const D d1 = labelled({0, 1, 2}, {5, 6}, block(3, 2, 1), block(3, 2, 0));
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(kCommon[static_cast<std::size_t>(k)]);
    // The conditions are cumulative. With k = 4, x is {0, 1, 2} and fits, but the x distribution
    // flag is set, y has three values for two rows (histogram data) and the y distribution flag is
    // set. Tests 4, 5 and 6 would all fail and only message 4 is allowed. At k = 6 the y
    // distribution flag is the one difference left.
    D d2 = labelled(k <= 3 ? Doubles{0, 1, 2, 3} : Doubles{0, 1, 2}, k <= 5 ? Doubles{5, 6, 7} : Doubles{5, 6},
                    block(3, 2, 1), block(3, 2, 0), k <= 4, true);
    if (k <= 0) d2.x_axis.units = "ms";
    if (k <= 1) d2.y_axis.code = "$w";
    if (k <= 2) d2.s_axis.units = "counts per second";
    for (SetupFn setup : {SetupFn{setup_binary_op_dataset_2d}, SetupFn{setup_binary_X_special_dataset_2d},
                          SetupFn{setup_binary_Y_special_dataset_2d}}) {
      KRTstatus s;
      D r = test::used_result();
      setup(r, d1, d2, s);
      EXPECT_EQ(printed(), Lines{kCommon[static_cast<std::size_t>(k)]});
      EXPECT_TRUE(failed(s));
      expect_unfinished(r);
      // The signal must not even be associated: the common tests come before the result's arrays
      // are sized.
      EXPECT_FALSE(r.signal.associated());
    }
    KRTstatus s;
    D r = test::used_result();
    // The same datasets through a whole operation. The message appears once, so nothing after the
    // failed set-up reports again.
    KRFplus_dataset_2d(r, d1, d2, s);
    EXPECT_EQ(printed(), Lines{kCommon[static_cast<std::size_t>(k)]});
    expect_unfinished(r);
  }
}

// A status that already holds an error does not silence the common tests: the differing x units
// are still reported. When the datasets do agree, nothing is printed, yet the result stays
// unfinished because the earlier error stops the work. A caller therefore has to look at the
// status and not only at the messages.
TEST_F(Arith2dRoutines, AnEarlierErrorStopsTheOperationAfterTheCommonTests) {
  const D d1 = uniform(2, .1);
  D d2 = partner(1, .1);
  d2.x_axis.units = "ms";
  KRTstatus s = test::failed_status();
  D r = test::used_result(), r2 = test::used_result();
  KRFminus_dataset_2d(r, d1, d2, s);
  EXPECT_EQ(printed(), shown_all({kCommonX}));
  KRFminus_dataset_2d(r2, d1, partner(1, .1), s);
  EXPECT_EQ(printed(), Lines{});
  expect_unfinished(r);
  expect_unfinished(r2);
}

// Describes the second dataset's x and y and, apart from them, the extents of its signal. In every
// case nx2 and ny2 equal the lengths of x2 and y2, which keeps both datasets point data. Four x
// values over three signal columns would count as histogram data and be refused by a common test
// before any length or element is compared.
struct ArraysCase {
  std::string name;
  Doubles x1, y1, x2, y2;
  std::size_t nx2, ny2;
  std::string op, x_special, y_special;  // "" for success
};
// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show a parameter. Without
// it, a failure would show the struct as raw bytes.
void PrintTo(const ArraysCase& c, std::ostream* os) { *os << c.name; }

class Arith2dRoutinesArrays : public Arith2dRoutines, public ::testing::WithParamInterface<ArraysCase> {};

// Each case runs through three set-ups. The one for ordinary operations compares y and then x, the
// X one compares only x, and the Y one compares only y. Status and result are new for each set-up,
// so that a refusal by one cannot affect the next.
TEST_P(Arith2dRoutinesArrays, AreComparedExactlyYFirst) {
  const ArraysCase& c = GetParam();
  const D d1 = labelled(c.x1, c.y1, block(3, 2, 1), block(3, 2, .5));
  const D d2 = labelled(c.x2, c.y2, block(c.nx2, c.ny2, 1), block(c.nx2, c.ny2, .5));
  const std::pair<SetupFn, std::string> setups[] = {{setup_binary_op_dataset_2d, c.op},
                                                    {setup_binary_X_special_dataset_2d, c.x_special},
                                                    {setup_binary_Y_special_dataset_2d, c.y_special}};
  for (const auto& [setup, want] : setups) {
    SCOPED_TRACE(want);
    KRTstatus s;
    D r = test::used_result();
    setup(r, d1, d2, s);
    EXPECT_EQ(printed(), want.empty() ? Lines{} : Lines{E(want)});
    EXPECT_EQ(failed(s), !want.empty());
    // Not valid on success either: the set-up only prepares the arrays, and the operation marks
    // the result valid after it has filled them.
    EXPECT_FALSE(r.base.valid);
    if (want.empty()) {
      // Sized like the first, contents not yet set.
      EXPECT_EQ(r.x.size(), d1.x.size());
      EXPECT_EQ(r.y.size(), d1.y.size());
      EXPECT_EQ(r.signal.extents(), d1.signal.extents());
      EXPECT_EQ(r.error.extents(), d1.error.extents());
      EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.error) && matlab_backed(r.x) && matlab_backed(r.y));
    } else {
      expect_unfinished(r);
    }
  }
}

// The space before the bracket is part of each message and follows no single rule. The element
// messages of the two special set-ups have it and those of the ordinary one do not. Among the
// count messages in the table below, only the one of the Y set-up has it.
const std::string kOpX = "x array elements incompatible(setup_binary_op_dataset_2d)";
const std::string kOpY = "y array elements incompatible(setup_binary_op_dataset_2d)";
const std::string kSpecialX = "x array elements incompatible (setup_binary_X_special_dataset_2d)";
const std::string kSpecialY = "y array elements incompatible (setup_binary_Y_special_dataset_2d)";

// An empty text means that the set-up must accept the pair, mostly because it does not look at the
// axis that differs. There is no tolerance: 1 + 1e-12 is a different double from 1, as doubles
// near 1 are about 2.2e-16 apart. NaN equals nothing, itself included, so two axes with NaN at the
// same place are refused.
INSTANTIATE_TEST_SUITE_P(
    All, Arith2dRoutinesArrays,
    ::testing::Values(
        ArraysCase{"Equal", {0, 1, 2}, {5, 6}, {0, 1, 2}, {5, 6}, 3, 2, "", "", ""},
        ArraysCase{"XOffBy1em12", {0, 1, 2}, {5, 6}, {0, 1 + 1e-12, 2}, {5, 6}, 3, 2, kOpX, kSpecialX, ""},
        ArraysCase{"NaNInBothYAtOnePlace", {0, 1, 2}, {5, kNaN}, {0, 1, 2}, {5, kNaN}, 3, 2, kOpY, "", kSpecialY},
        ArraysCase{"NaNInBothXAtOnePlace", {0, kNaN, 2}, {5, 6}, {0, kNaN, 2}, {5, 6}, 3, 2, kOpX, kSpecialX, ""},
        // The difference of two infinities is NaN: not equal either.
        ArraysCase{"InfinityInBothY", {0, 1, 2}, {5, kInf}, {0, 1, 2}, {5, kInf}, 3, 2, kOpY, "", kSpecialY},
        ArraysCase{"BothDifferYFirst", {0, 1, 2}, {5, 6}, {0, 1, 3}, {5, 7}, 3, 2, kOpY, kSpecialX, kSpecialY},
        ArraysCase{"FewerYValues",
                   {0, 1, 2},
                   {5, 6},
                   {0, 1, 2},
                   {5},
                   3,
                   1,
                   "no. of y array elements incompatible(setup_binary_op_dataset_2d)",
                   "",
                   "no. of y array elements incompatible (setup_binary_Y_special_dataset_2d)"},
        ArraysCase{"MoreXValues",
                   {0, 1, 2},
                   {5, 6},
                   {0, 1, 2, 3},
                   {5, 6},
                   4,
                   2,
                   "no. of x array elements incompatible(setup_binary_op_dataset_2d)",
                   "no. of x array elements incompatible(setup_binary_X_special_dataset_2d)",
                   ""}),
    test::name_of);

// ---------------------------------------------------------------------------------------------
// Values and errors of every form on a dataset of one value and error everywhere. The operand is
// not valid: the result is valid all the same, and labelled from it.

struct ValueCase {
  // One operation on a dataset whose elements are all a with error ea. Every element of the result
  // must then be want with error want_error.
  std::string name;
  double a, ea;
  Op op;
  // The expected error carries a sign. Products and quotients scale the error by the signed factor
  // or value, so 2 with error .1 times -2 gives -4 with error -.2. Taking absolute values in the
  // formulas would break these cases.
  double want, want_error;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class Arith2dRoutinesValues : public Arith2dRoutines, public ::testing::WithParamInterface<ValueCase> {};

// Because the data are uniform, a single pair of numbers checks all six elements, and an element
// left out or computed from the wrong place shows up as a differing one.
TEST_P(Arith2dRoutinesValues, FollowTheSignedFormulas) {
  const ValueCase& c = GetParam();
  D a = uniform(c.a, c.ea);
  a.base.valid = false;
  D r = test::used_result();
  c.op(r, a, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  expect_rows(r, block(3, 2, c.want), block(3, 2, c.want_error));
  expect_from(r, a);
}

// The lambda refers to the function itself, which exists for the whole program, so that reference
// outlives this helper. The numbers are captured by value because the parameters end with the
// helper, while the Op stays in the test's parameter table. The partner dataset is built anew on
// each call.
Op with_dataset(void (&f)(D&, const D&, const D&, KRTstatus&), double b, double eb) {
  return [&f, b, eb](D& r, const D& a, KRTstatus& s) { f(r, a, partner(b, eb), s); };
}
Op with_number(void (&f)(D&, const D&, double, KRTstatus&), double b) {
  return [&f, b](D& r, const D& a, KRTstatus& s) { f(r, a, b, s); };
}
// Only the inner call swaps the operands. Every Op is called as result, dataset, status, so one
// test body serves the forms with the dataset first and those with it second.
Op number_with(void (&f)(D&, double, const D&, KRTstatus&), double b) {
  return [&f, b](D& r, const D& a, KRTstatus& s) { f(r, b, a, s); };
}
Op with_plain(void (&f)(D&, const D&, Grid<const double, 2>, KRTstatus&), double p) {
  return [&f, p](D& r, const D& a, KRTstatus& s) {
    // The Grid is built on a pointer into v, so v has to live until f has returned. Six values
    // fill the extents {3, 2} of the datasets from uniform().
    const Doubles v = filled(6, p);
    f(r, a, Grid<const double, 2>(v.data(), {3, 2}), s);
  };
}
Op plain_with(void (&f)(D&, Grid<const double, 2>, const D&, KRTstatus&), double p) {
  return [&f, p](D& r, const D& a, KRTstatus& s) {
    const Doubles v = filled(6, p);
    f(r, Grid<const double, 2>(v.data(), {3, 2}), a, s);
  };
}
/// A one-dimensional dataset of n elements after or before the dataset.
Op with_1d(void (&f)(D&, const D&, const D1&, KRTstatus&), std::size_t n, double b, double eb) {
  // The caller chooses n to suit the axis: 3 for the forms along x, one element per x index, and 2
  // for the forms along y, one element per row.
  return [&f, n, b, eb](D& r, const D& a, KRTstatus& s) { f(r, a, d1_of(filled(n, b), filled(n, eb)), s); };
}
Op d1_with(void (&f)(D&, const D1&, const D&, KRTstatus&), std::size_t n, double b, double eb) {
  return [&f, n, b, eb](D& r, const D& a, KRTstatus& s) { f(r, d1_of(filled(n, b), filled(n, eb)), a, s); };
}

// Error of 2 to the power 3 with errors .1 and .2. The base contributes 3 * 2^2 * .1 = 1.2 and the
// exponent 8 * ln 2 * .2, about 1.109. Added in quadrature they give about 1.634.
const double kPowerBoth = std::sqrt(1.2 * 1.2 + (8 * kLn2 * .2) * (8 * kLn2 * .2));

// Sums add errors in quadrature: .1 and .2 give sqrt(.05). Products and quotients add relative
// errors: for 2 * -3 these are .05 and .0667, together 1/12, so the error is -6 / 12 = -.5. A zero
// value has no relative error, so those cases expect the product rule: 0 * 3 gives 3 * .1 = .3,
// and 0 / 4 gives .1 / 4 = .025. Dividing by zero yields infinities without a message or a failed
// status.
INSTANTIATE_TEST_SUITE_P(
    All, Arith2dRoutinesValues,
    ::testing::Values(
        ValueCase{"PlusDataset", 2, .1, with_dataset(KRFplus_dataset_2d, 3, .2), 5, std::sqrt(.05)},
        ValueCase{"MinusDataset", 2, .1, with_dataset(KRFminus_dataset_2d, 3, .2), -1, std::sqrt(.05)},
        ValueCase{"TimesDatasetSignedByTheValue", 2, .1, with_dataset(KRFtimes_dataset_2d, -3, .2), -6,
                  -6 * std::sqrt(.05 * .05 + (.2 / 3) * (.2 / 3))},
        ValueCase{"DivideDataset", 2, .1, with_dataset(KRFdivide_dataset_2d, 4, .2), .5, .5 * std::sqrt(.005)},
        ValueCase{"PowerDataset", 2, .1, with_dataset(KRFpower_dataset_2d, 3, .2), 8, kPowerBoth},
        // A zero operand: the product-rule errors, finite.
        ValueCase{"TimesZeroFirst", 0, .1, with_dataset(KRFtimes_dataset_2d, 3, .2), 0, .3},
        ValueCase{"TimesZeroSecond", 2, .1, with_dataset(KRFtimes_dataset_2d, 0, .2), 0, .4},
        ValueCase{"TimesZeroBoth", 0, .1, with_dataset(KRFtimes_dataset_2d, 0, .2), 0, 0},
        ValueCase{"DivideZeroNumerator", 0, .1, with_dataset(KRFdivide_dataset_2d, 4, .2), 0, .025},
        ValueCase{"DivideByZero", 2, .1, with_dataset(KRFdivide_dataset_2d, 0, .2), kInf, kInf},
        ValueCase{"MinusNumber", 2, .1, with_number(KRFminus_dataset_2d_number, 5), -3, .1},
        ValueCase{"NumberMinus", 2, .1, number_with(KRFminus_number_dataset_2d, 5), 3, .1},
        ValueCase{"PlusNumber", 2, .1, with_number(KRFplus_dataset_2d_number, 5), 7, .1},
        ValueCase{"NumberPlus", 2, .1, number_with(KRFplus_number_dataset_2d, 5), 7, .1},
        ValueCase{"TimesMinusTwo", 2, .1, with_number(KRFtimes_dataset_2d_number, -2), -4, -.2},
        ValueCase{"MinusTwoTimes", 2, .1, number_with(KRFtimes_number_dataset_2d, -2), -4, -.2},
        ValueCase{"DivideByNumber", 2, .1, with_number(KRFdivide_dataset_2d_number, -4), -.5, -.025},
        ValueCase{"NumberDivide", 2, .1, number_with(KRFdivide_number_dataset_2d, 4), 2, .1},
        ValueCase{"PowerNumber", 2, .1, with_number(KRFpower_dataset_2d_number, 3), 8, 1.2},
        ValueCase{"NumberPower", 3, .2, number_with(KRFpower_number_dataset_2d, 2), 8, 8 * kLn2 * .2},
        ValueCase{"DivideByPlain", 4, .2, with_plain(KRFdivide_dataset_2d_array, 2), 2, .1},
        ValueCase{"PlainDivide", 4, .2, plain_with(KRFdivide_array_dataset_2d, 2), .5, .025},
        ValueCase{"PlainPower", 3, .1, plain_with(KRFpower_array_dataset_2d, 2), 8, 8 * kLn2 * .1},
        ValueCase{"PowerPlain", 2, .1, with_plain(KRFpower_dataset_2d_array, 3), 8, 1.2},
        ValueCase{"PlainMinus", 2, .1, plain_with(KRFminus_array_dataset_2d, 5), 3, .1},
        ValueCase{"TimesPlainNegative", 2, .1, with_plain(KRFtimes_dataset_2d_array, -2), -4, -.2},
        ValueCase{"TimesDataset1dAlongX", 2, .1, with_1d(KRFtimes_dataset_2d_dataset_1d_X, 3, 3, .3), 6,
                  6 * std::sqrt(.05 * .05 + .1 * .1)},
        ValueCase{"TimesDataset1dAlongXZero", 0, .1, with_1d(KRFtimes_dataset_2d_dataset_1d_X, 3, 3, .3), 0, .3},
        ValueCase{"TimesDataset1dAlongYZero", 2, .1, with_1d(KRFtimes_dataset_2d_dataset_1d_Y, 2, 0, .3), 0, .6},
        ValueCase{"ReversedMinusAlongX", 2, .4, d1_with(KRFminus_dataset_1d_dataset_2d_X, 3, 5, .3), 3, .5},
        ValueCase{"ReversedMinusAlongY", 2, .4, d1_with(KRFminus_dataset_1d_dataset_2d_Y, 2, 5, .3), 3, .5},
        ValueCase{"ReversedPowerAlongX", 3, .2, d1_with(KRFpower_dataset_1d_dataset_2d_X, 3, 2, .1), 8,
                  std::sqrt(1.2 * 1.2 + (8 * kLn2 * .2) * (8 * kLn2 * .2))}),
    test::name_of);

// The second operand of the difference does have a title, "other", and the result still has none.
// The title comes from the first operand as it stands, with no falling back on the other.
TEST_F(Arith2dRoutines, NoTitleGivesNoTitle) {
  D a = uniform(2, .1);
  a.title.release();
  D r = test::used_result(), r2 = test::used_result();
  KRFplus_dataset_2d_number(r, a, 1, status);
  KRFminus_dataset_2d(r2, a, partner(1, 0), status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(r.base.valid && r2.base.valid);
  EXPECT_FALSE(r.title.allocated() || r2.title.allocated());
}

TEST_F(Arith2dRoutines, ShapesTheSetUpDoesNotSeeAreTheKernels) {
  // Equal x and y, but the second's signal has a fourth x value that its x does not show.
  const D d1 = uniform(2, .1);
  // The set-up accepts this pair and the length test inside the array operation refuses it. The
  // valid flag therefore has to depend on the status after the computation and not only on the
  // set-up.
  const D d2 = labelled({0, 1, 2}, {5, 6}, block(4, 2, 1), block(4, 2, 0));
  D r = test::used_result();
  KRFplus_dataset_2d(r, d1, d2, status);
  EXPECT_EQ(printed(), shown_all({kW1W2}));
  EXPECT_FALSE(r.base.valid);
  // Errors of another shape than the signal: the result's errors are sized like them.
  D e = uniform(2, .1);
  KRTstatus s;
  // Signal stays at {3, 2} while the errors shrink to one row.
  KRFallocDims(e.error, {3, 1}, s);
  // Both the scalar and the plain-array form print two messages, first for the outputs and then
  // for the input, so the length tests do not stop at the first failure. Each form gets its own
  // status, since the first one ends in an error.
  for (const Op& op : {with_number(KRFtimes_dataset_2d_number, 2), with_plain(KRFplus_dataset_2d_array, 1)}) {
    KRTstatus s2;
    D r2 = test::used_result();
    op(r2, e, s2);
    EXPECT_EQ(printed(), shown_all({kOutput, kW1}));
    EXPECT_FALSE(r2.base.valid);
  }
}

TEST_F(Arith2dRoutines, PlainArraysMustHaveTheSignalsExtents) {
  const D d = uniform(4, .2);
  const Doubles p = filled(6, 2);
  // Six elements, as many as the signal has, but with the extents the wrong way round. Comparing
  // only the total count would let this through and combine the wrong elements.
  const Grid<const double, 2> transposed(p.data(), {2, 3});
  D r = test::used_result(), r2 = test::used_result();
  KRFdivide_dataset_2d_array(r, d, transposed, status);
  EXPECT_EQ(printed(), shown_all({kPlain}));
  // The first call left an error in status, which would silence the second one, so the form with
  // the array first gets a fresh status.
  KRTstatus s;
  KRFminus_array_dataset_2d(r2, transposed, d, s);
  EXPECT_EQ(printed(), shown_all({kPlain}));
  expect_unfinished(r);
  expect_unfinished(r2);
}

// ---------------------------------------------------------------------------------------------
// Along one axis, on a dataset of histogram data along x (4 boundaries, 3 values a row) and 2 rows.

D along() { return labelled({0, 1, 2, 3}, {10, 20}, {{1, 2, 3}, {4, 5, 6}}, {{.1, .2, .3}, {.4, .5, .6}}, true); }

// One operation on along() with a vector or a one-dimensional dataset. The rows are written out in
// full because, unlike in the value tests, each element differs.
struct AlongCase {
  std::string name;
  Op op;
  Rows want, want_error;
};
void PrintTo(const AlongCase& c, std::ostream* os) { *os << c.name; }

class Arith2dRoutinesAlong : public Arith2dRoutines, public ::testing::WithParamInterface<AlongCase> {};

// A form along x takes three values and applies the same three to each row. A form along y takes
// two values, one for each row. The labels must come from the dataset unchanged, including the
// four x boundaries and the x distribution flag.
TEST_P(Arith2dRoutinesAlong, CombinesEveryRowOrEveryXIndex) {
  const AlongCase& c = GetParam();
  const D d = along();
  D r = test::used_result();
  c.op(r, d, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  expect_rows(r, c.want, c.want_error);
  expect_from(r, d);
}

// The Op holds its own copy of the values, and the Vec made during the call refers to that copy.
// The values thus stay alive however late the test runs.
Op vector_op(void (&f)(D&, const D&, Vec<const double>, KRTstatus&), Doubles a) {
  return [&f, a](D& r, const D& d, KRTstatus& s) { f(r, d, Vec<const double>(a), s); };
}
// v and ve are separate so that the failure cases can give the one-dimensional dataset errors of
// another length than its signal.
Op with_1d_of(void (&f)(D&, const D&, const D1&, KRTstatus&), Doubles v, Doubles ve) {
  return [&f, v, ve](D& r, const D& d, KRTstatus& s) { f(r, d, d1_of(v, ve), s); };
}
Op d1_of_with(void (&f)(D&, const D1&, const D&, KRTstatus&), Doubles v, Doubles ve) {
  return [&f, v, ve](D& r, const D& d, KRTstatus& s) { f(r, d1_of(v, ve), d, s); };
}

// Every element of along() has a relative error of .1 (.1 / 1, .2 / 2, up to .6 / 6), and so do
// the partners used with this constant (.2 / 2, .1 / 1, .6 / 6). A product or quotient therefore
// has the relative error sqrt(.01 + .01). For 4 * -1 that makes an error of -4 * sqrt(.02).
const double kR02 = std::sqrt(.02);
// The errors of along() themselves: adding or subtracting a plain vector, which has no errors,
// leaves them as they are.
const Rows kAlongErrors{{.1, .2, .3}, {.4, .5, .6}};
// Row 1 joins .1, .2 and .3 with .3, row 2 joins .4, .5 and .6 with .4. The first element is
// sqrt(.01 + .09) = sqrt(.1) and the last sqrt(.36 + .16) = sqrt(.52).
const Rows kPlusYErrors{{std::sqrt(.1), std::sqrt(.13), std::sqrt(.18)},
                        {std::sqrt(.32), std::sqrt(.41), std::sqrt(.52)}};

// The vectors are uneven so that using the wrong index gives wrong numbers. The powers {2, 1, 0}
// along x turn row 2 into 4^2, 5^1 and 6^0, with errors 2 * 4 * .4 = 3.2, .5 and 0. The powers {2,
// 1} along y square row 1, where 3 with error .3 becomes 9 with error 2 * 3 * .3 = 1.8, and leave
// row 2 alone.
INSTANTIATE_TEST_SUITE_P(
    All, Arith2dRoutinesAlong,
    ::testing::Values(
        AlongCase{
            "MinusVectorX", vector_op(KRFminus_dataset_2d_array_X, {1, 2, 3}), {{0, 0, 0}, {3, 3, 3}}, kAlongErrors},
        AlongCase{"TimesVectorX",
                  vector_op(KRFtimes_dataset_2d_array_X, {1, 2, 3}),
                  {{1, 4, 9}, {4, 10, 18}},
                  {{.1, .4, .9}, {.4, 1, 1.8}}},
        AlongCase{"PowerVectorX",
                  vector_op(KRFpower_dataset_2d_array_X, {2, 1, 0}),
                  {{1, 2, 1}, {16, 5, 1}},
                  {{.2, .2, 0}, {3.2, .5, 0}}},
        AlongCase{"DivideVectorY",
                  vector_op(KRFdivide_dataset_2d_array_Y, {2, 4}),
                  {{.5, 1, 1.5}, {1, 1.25, 1.5}},
                  {{.05, .1, .15}, {.1, .125, .15}}},
        AlongCase{"PlusVectorY", vector_op(KRFplus_dataset_2d_array_Y, {1, 2}), {{2, 3, 4}, {6, 7, 8}}, kAlongErrors},
        AlongCase{"PowerVectorY",
                  vector_op(KRFpower_dataset_2d_array_Y, {2, 1}),
                  {{1, 4, 9}, {4, 5, 6}},
                  {{.2, .8, 1.8}, {.4, .5, .6}}},
        AlongCase{"PlusDataset1dY",
                  with_1d_of(KRFplus_dataset_2d_dataset_1d_Y, {10, 20}, {.3, .4}),
                  {{11, 12, 13}, {24, 25, 26}},
                  kPlusYErrors},
        AlongCase{"TimesDataset1dYNegative",
                  with_1d_of(KRFtimes_dataset_2d_dataset_1d_Y, {2, -1}, {.2, .1}),
                  {{2, 4, 6}, {-4, -5, -6}},
                  {{2 * kR02, 4 * kR02, 6 * kR02}, {-4 * kR02, -5 * kR02, -6 * kR02}}},
        AlongCase{"PowerDataset1dX",
                  with_1d_of(KRFpower_dataset_2d_dataset_1d_X, {2, 2, 2}, {0, 0, 0}),
                  {{1, 4, 9}, {16, 25, 36}},
                  {{.2, .8, 1.8}, {3.2, 5, 7.2}}},
        AlongCase{"ReversedMinusY",
                  d1_of_with(KRFminus_dataset_1d_dataset_2d_Y, {10, 20}, {.3, .4}),
                  {{9, 8, 7}, {16, 15, 14}},
                  kPlusYErrors},
        AlongCase{"ReversedDivideX",
                  d1_of_with(KRFdivide_dataset_1d_dataset_2d_X, {6, 6, 6}, {.6, .6, .6}),
                  {{6, 3, 2}, {1.5, 1.2, 1}},
                  {{6 * kR02, 3 * kR02, 2 * kR02}, {1.5 * kR02, 1.2 * kR02, kR02}}}),
    test::name_of);

struct AlongFailure {
  std::string name;
  Op op;
  // The exact list of messages, repeats included. along() has two rows, so a message that appears
  // twice shows a test made for each row, and one that appears once shows a test made before the
  // rows or a stop at the first.
  Lines want;
};
void PrintTo(const AlongFailure& c, std::ostream* os) { *os << c.name; }

class Arith2dRoutinesAlongFails : public Arith2dRoutines, public ::testing::WithParamInterface<AlongFailure> {};

// Some of these refusals happen after the result's arrays were sized, others before. Either way,
// the result must have no name, title or valid flag that would make it look finished.
TEST_P(Arith2dRoutinesAlongFails, ReportAndLeaveTheResultUnfinished) {
  const AlongFailure& c = GetParam();
  D r = test::used_result();
  c.op(r, along(), status);
  EXPECT_EQ(printed(), c.want);
  EXPECT_TRUE(failed(status));
  expect_unfinished(r);
}

// In the case with the long signal and the short errors, both lengths are wrong and only the
// signal's message appears, so along y the signal is tested first. With the reversed power the
// signal fits the two rows, which leaves the errors as the cause.
INSTANTIATE_TEST_SUITE_P(
    All, Arith2dRoutinesAlongFails,
    ::testing::Values(
        // One value per x boundary instead of per bin: once, for the first row.
        AlongFailure{"VectorXOfBoundaries", vector_op(KRFplus_dataset_2d_array_X, {1, 2, 3, 4}), shown_all({kW1W2})},
        AlongFailure{"VectorXShort", vector_op(KRFminus_dataset_2d_array_X, {1, 2}), shown_all({kW1W2})},
        AlongFailure{"VectorYLong", vector_op(KRFtimes_dataset_2d_array_Y, {1, 2, 3}), shown_all({kVectorY})},
        // Along x the dataset_1d forms report every row.
        AlongFailure{"Dataset1dXOfBoundaries", with_1d_of(KRFminus_dataset_2d_dataset_1d_X, {1, 2, 3, 4}, {0, 0, 0, 0}),
                     shown_all({kW1W2, kW1W2})},
        AlongFailure{"Dataset1dXErrorsLonger", with_1d_of(KRFplus_dataset_2d_dataset_1d_X, {1, 2, 3}, {0, 0, 0, 0}),
                     shown_all({kW2, kW2})},
        AlongFailure{"ReversedXOfBoundaries", d1_of_with(KRFdivide_dataset_1d_dataset_2d_X, {1, 2, 3, 4}, {0, 0, 0, 0}),
                     shown_all({kInOut, kW1W2, kInOut, kW1W2})},
        // Along y once, before any row.
        AlongFailure{"Dataset1dYLong", with_1d_of(KRFplus_dataset_2d_dataset_1d_Y, {1, 2, 3}, {0, 0, 0}),
                     shown_all({kVectorY})},
        AlongFailure{"Dataset1dYLongAndErrorsShort", with_1d_of(KRFminus_dataset_2d_dataset_1d_Y, {1, 2, 3}, {0, 0}),
                     shown_all({kVectorY})},
        AlongFailure{"ReversedYErrorsLonger", d1_of_with(KRFpower_dataset_1d_dataset_2d_Y, {1, 2}, {0, 0, 0}),
                     shown_all({kVectorErrors})}),
    test::name_of);

// Covers plain vectors and one-dimensional datasets on either side. The dataset's errors have one
// row against two rows of signal, and reading the second row would go past their end, so the
// refusal has to come before the rows.
TEST_F(Arith2dRoutines, AlongYAnOperandWhoseErrorsHaveFewerRowsIsRefusedOnce) {
  D d = along();
  KRFallocDims(d.error, {3, 1}, status);
  // Two values, matching the two rows. The vector itself is in order, and the only thing left to
  // refuse is the dataset's error array.
  const Doubles a{1, 2};
  const std::pair<const char*, Op> ops[] = {
      {"divide vector", vector_op(KRFdivide_dataset_2d_array_Y, a)},
      {"power vector", vector_op(KRFpower_dataset_2d_array_Y, a)},
      {"plus dataset_1d", with_1d_of(KRFplus_dataset_2d_dataset_1d_Y, a, {0, 0})},
      {"power dataset_1d", with_1d_of(KRFpower_dataset_2d_dataset_1d_Y, a, {0, 0})},
      {"dataset_1d minus", d1_of_with(KRFminus_dataset_1d_dataset_2d_Y, a, {0, 0})}};
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    KRTstatus s;
    D r = test::used_result();
    op(r, d, s);
    EXPECT_EQ(printed(), shown_all({k2dInput}));
    EXPECT_TRUE(failed(s));
    expect_unfinished(r);
  }
}

TEST_F(Arith2dRoutines, NoRowsAlongXGiveAValidEmptyResultWithoutTestingTheVector) {
  D d = along();
  // Signal, errors and y are emptied together so that they still agree in size. x keeps its four
  // boundaries for three columns, and the result must come out with the extents {3, 0}.
  KRFallocDims(d.signal, {3, 0}, status);
  KRFallocDims(d.error, {3, 0}, status);
  KRFallocDims_ext_d1(d.y, 0, status);
  ASSERT_FALSE(failed(status));
  // Seven values fit neither the three columns nor the four boundaries. They pass because the
  // forms along x test the length while working on a row, and there is no row. A length test moved
  // ahead of the rows would change this result.
  const Doubles a(7, 1.0);
  const Op ops[] = {vector_op(KRFplus_dataset_2d_array_X, a), with_1d_of(KRFtimes_dataset_2d_dataset_1d_X, a, a),
                    d1_of_with(KRFminus_dataset_1d_dataset_2d_X, a, a)};
  for (const Op& op : ops) {
    D r = test::used_result();
    op(r, d, status);
    EXPECT_EQ(printed(), Lines{});
    EXPECT_FALSE(failed(status));
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.signal.extents(), (std::array<Index, 2>{3, 0}));
    EXPECT_EQ(r.base.entry_name, "own");
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals before any row: a two-dimensional operand whose x or y does not fit its signal, one
// whose errors have other rows than its signal (the forms that walk the rows themselves), and an
// error already in the status.

struct GuardCase {
  // Also goes into the expected message, which ends with the routine's name in brackets, so it
  // must be spelled exactly like the function that call runs.
  std::string name;  // the routine
  // walks_rows marks the forms that go through the rows themselves and must refuse errors with
  // fewer rows than the signal. in_place marks the forms that write into d and leave the result
  // argument unused.
  bool walks_rows, in_place;
  // The dataset is passed as non-const because the in-place forms change it.
  std::function<void(D& result, D& d, KRTstatus& status)> call;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

/// One-row datasets on d's x, as many as d has y values.
std::vector<D> single_rows(const D& d) {
  // The count follows y and the elements take d's own x, even when the test has spoilt one of
  // them. The array's length and the elements' x then agree with d, and nothing but the sizes
  // within d is left to refuse.
  return std::vector<D>(static_cast<std::size_t>(d.y.size()), labelled(values_of(d.x), {9}, {{1, 1, 1}}, {{0, 0, 0}}));
}
std::vector<D1> rows_1d(const D& d) {
  // As many elements as d has y values, for the same reason. Each has three points, as many as the
  // signal has columns.
  return std::vector<D1>(static_cast<std::size_t>(d.y.size()), d1_of({1, 1, 1}, {0, 0, 0}));
}

class Arith2dRoutinesGuard : public Arith2dRoutines, public ::testing::WithParamInterface<GuardCase> {};

// Each routine is called with one defect at a time, and the exact message is compared. A second
// message, for instance from a row that was started all the same, fails the test.
TEST_P(Arith2dRoutinesGuard, RefusesBeforeAnyRow) {
  const GuardCase& c = GetParam();
  enum class Spoil { x, y, error_rows, earlier_error };
  for (Spoil spoil : {Spoil::x, Spoil::y, Spoil::error_rows, Spoil::earlier_error}) {
    // The other forms are left out for this defect. The tests on shapes the set-up does not see
    // and on errors with fewer rows along y cover how some of them meet it.
    if (spoil == Spoil::error_rows && !c.walks_rows) continue;
    SCOPED_TRACE(static_cast<int>(spoil));
    KRTstatus s = spoil == Spoil::earlier_error ? test::failed_status() : KRTstatus{};
    // An axis may have as many values as the signal has along it, or one more for histogram data.
    // Five x values for three columns and four y values for two rows fit neither, so these lengths
    // cannot pass as boundaries.
    D d = labelled(spoil == Spoil::x ? Doubles{0, 1, 2, 3, 4} : Doubles{0, 1, 2},
                   spoil == Spoil::y ? Doubles{5, 6, 7, 8} : Doubles{5, 6}, {{1, 2, 3}, {4, 5, 6}},
                   {{.1, .1, .1}, {.1, .1, .1}});
    if (spoil == Spoil::error_rows) KRFallocDims(d.error, {3, 1}, s);
    // A copy of the values, taken before the call, against which the in-place forms are checked.
    // They have no separate result that could be marked not valid, so the proof of a refusal is
    // that the dataset's signal is unchanged.
    const Rows before = rows_of(d.signal);
    D r = test::used_result();
    c.call(r, d, s);
    const std::string sizes = "signal, error, x and y arrays of dataset_2d do not agree in size (" + c.name + ")";
    EXPECT_EQ(printed(), spoil == Spoil::earlier_error ? Lines{}
                         : spoil == Spoil::error_rows  ? shown_all({k2dInput})
                                                       : shown_all({sizes}));
    EXPECT_TRUE(failed(s));
    if (c.in_place) {
      EXPECT_EQ(rows_of(d.signal), before);
    } else {
      EXPECT_FALSE(r.base.valid);
    }
  }
}

// Every other argument suits the dataset, so that only the spoilt part can cause the refusal. The
// product, for example, gets a copy of d as second operand: with x spoilt, both x arrays are
// equally long and the comparison of the two passes. What remains is the test of x against the
// signal.
INSTANTIATE_TEST_SUITE_P(
    All, Arith2dRoutinesGuard,
    ::testing::Values(
        GuardCase{"KRFtimes_dataset_2d", false, false,
                  [](D& r, D& d, KRTstatus& s) { KRFtimes_dataset_2d(r, d, D(d), s); }},
        GuardCase{"KRFminus_dataset_2d_number", false, false,
                  [](D& r, D& d, KRTstatus& s) { KRFminus_dataset_2d_number(r, d, 1, s); }},
        GuardCase{"KRFdivide_number_dataset_2d", false, false,
                  [](D& r, D& d, KRTstatus& s) { KRFdivide_number_dataset_2d(r, 1, d, s); }},
        GuardCase{"KRFplus_dataset_2d_array", false, false,
                  [](D& r, D& d, KRTstatus& s) {
                    // A named local, because the Grid below only points to these values while the
                    // routine runs.
                    const Doubles p(6, 1.0);
                    KRFplus_dataset_2d_array(r, d, Grid<const double, 2>(p.data(), {3, 2}), s);
                  }},
        GuardCase{"KRFpower_array_dataset_2d", false, false,
                  [](D& r, D& d, KRTstatus& s) {
                    const Doubles p(6, 1.0);
                    KRFpower_array_dataset_2d(r, Grid<const double, 2>(p.data(), {3, 2}), d, s);
                  }},
        GuardCase{"KRFplus_dataset_2d_array_X", true, false,
                  [](D& r, D& d, KRTstatus& s) {
                    const Doubles a(3, 1.0);
                    KRFplus_dataset_2d_array_X(r, d, Vec<const double>(a), s);
                  }},
        GuardCase{"KRFminus_dataset_2d_array_Y", false, false,
                  [](D& r, D& d, KRTstatus& s) {
                    const Doubles a(2, 1.0);
                    KRFminus_dataset_2d_array_Y(r, d, Vec<const double>(a), s);
                  }},
        GuardCase{"KRFtimes_dataset_2d_dataset_1d_X", true, false,
                  [](D& r, D& d, KRTstatus& s) {
                    KRFtimes_dataset_2d_dataset_1d_X(r, d, d1_of({1, 1, 1}, {0, 0, 0}), s);
                  }},
        GuardCase{"KRFdivide_dataset_2d_dataset_1d_Y", false, false,
                  [](D& r, D& d, KRTstatus& s) {
                    KRFdivide_dataset_2d_dataset_1d_Y(r, d, d1_of({1, 1}, {0, 0}), s);
                  }},
        GuardCase{"KRFpower_dataset_1d_dataset_2d_X", true, false,
                  [](D& r, D& d, KRTstatus& s) {
                    KRFpower_dataset_1d_dataset_2d_X(r, d1_of({1, 1, 1}, {0, 0, 0}), d, s);
                  }},
        GuardCase{"KRFplus_dataset_1d_dataset_2d_Y", false, false,
                  [](D& r, D& d, KRTstatus& s) {
                    KRFplus_dataset_1d_dataset_2d_Y(r, d1_of({1, 1}, {0, 0}), d, s);
                  }},
        GuardCase{"KRFminus_dataset_2d_arraydataset_1d", true, true,
                  [](D&, D& d, KRTstatus& s) { KRFminus_dataset_2d_arraydataset_1d(d, rows_1d(d), s); }},
        GuardCase{"KRFplus_arraydataset_1d_dataset_2d", true, true,
                  [](D&, D& d, KRTstatus& s) { KRFplus_arraydataset_1d_dataset_2d(rows_1d(d), d, s); }},
        GuardCase{"KRFplus_dataset_2d_onerow", true, false,
                  [](D& r, D& d, KRTstatus& s) { KRFplus_dataset_2d_onerow(r, d, single_rows(d).front(), s); }},
        GuardCase{"KRFtimes_dataset_2d_arraydataset_2d", true, false,
                  [](D& r, D& d, KRTstatus& s) { KRFtimes_dataset_2d_arraydataset_2d(r, d, single_rows(d), s); }},
        GuardCase{"KRFdivide_arraydataset_2d_dataset_2d", true, false,
                  [](D& r, D& d, KRTstatus& s) { KRFdivide_arraydataset_2d_dataset_2d(r, single_rows(d), d, s); }}),
    test::name_of);

// ---------------------------------------------------------------------------------------------
// Row by row with an array of one-dimensional datasets, in place.

class Arith2dRoutinesRows1d : public Arith2dRoutines {
 protected:
  /// 3 rows of zero errors: the errors of a sum or difference are the elements'.
  static D three_rows(const Doubles& y = {5, 6, 7}) {
    // Three y values make point data and four make histogram data on the same three rows. The
    // signal is the same in both, so the tests can compare with fixed numbers.
    return labelled({0, 1, 2}, y, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, block(3, 3, 0));
  }
  // Element j, counted from 1, holds j at all three points, with errors .3, .4, .5 and .6 in turn.
  // Only four errors are listed, so n must not be more than 4.
  static std::vector<D1> elements(std::size_t n) {
    std::vector<D1> a;
    for (std::size_t j = 0; j < n; ++j)
      a.push_back(d1_of(filled(3, static_cast<double>(j + 1)), filled(3, Doubles{.3, .4, .5, .6}[j])));
    return a;
  }
  /// Nothing but signal and error changed; the new ones are the work arrays, MATLAB-backed, and
  /// the storage the dataset held before (perhaps a MATLAB value's) is left as it was.
  static void expect_kept(const D& d, const D& before) {
    EXPECT_TRUE(d.base.valid);
    EXPECT_EQ(d.base.entry_name, "own");
    EXPECT_EQ(texts_of(d.title), (test::Texts{"run 7", "sample"}));
    EXPECT_EQ(values_of(d.x), (Doubles{0, 1, 2}));
    EXPECT_EQ(d.x_axis.code.trimmed(), "$t");
    EXPECT_TRUE(matlab_backed(d.signal) && matlab_backed(d.error));
    // before has to be taken ahead of the operation, since it then still refers to the arrays the
    // dataset held at that time. Other addresses show that new arrays were put in place, and the
    // next two lines show that the old ones were not written to.
    EXPECT_NE(d.signal.data(), before.signal.data());
    EXPECT_EQ(rows_of(before.signal), (Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    EXPECT_EQ(rows_of(before.error), block(3, 3, 0));
  }
};

// The rows have zero errors, so a sum or difference keeps the element's error: sqrt(0 + .3 * .3) =
// .3 in row 1. The test compares these with EXPECT_EQ and not with near().
const Rows kElementErrors{{.3, .3, .3}, {.4, .4, .4}, {.5, .5, .5}};

// Row j meets element j and no other: row 2 minus element 2 is (4, 5, 6) - 2 = (2, 3, 4). With the
// array first the same numbers come out negated, so a swapped order of operands cannot go
// unnoticed.
TEST_F(Arith2dRoutinesRows1d, RowJAndElementJInTheOrderOfTheRoutine) {
  D a = three_rows(), b = three_rows();
  const D a0 = a, b0 = b;  // the same storage
  // Counted after both datasets exist, so the difference at the end is due to the two calls alone.
  // Each of them keeps one signal and one error array.
  const std::size_t arrays = registered();
  KRFminus_dataset_2d_arraydataset_1d(a, elements(3), status);
  KRFminus_arraydataset_1d_dataset_2d(elements(3), b, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(rows_of(a.signal), (Rows{{0, 1, 2}, {2, 3, 4}, {4, 5, 6}}));
  EXPECT_EQ(rows_of(b.signal), (Rows{{0, -1, -2}, {-2, -3, -4}, {-4, -5, -6}}));
  EXPECT_EQ(rows_of(a.error), kElementErrors);
  EXPECT_EQ(rows_of(b.error), kElementErrors);
  expect_kept(a, a0);
  expect_kept(b, b0);
  // The two pairs of work arrays taken over, nothing else left behind.
  EXPECT_EQ(registered(), arrays + 4);
}

TEST_F(Arith2dRoutinesRows1d, WithHistogramYTheLastElementTakesPartInNoRow) {
  D d = three_rows({0, 1, 2, 3});
  const D d0 = d;
  std::vector<D1> a = elements(4);
  // The number of elements must equal the number of y values, here four boundaries for three rows.
  // The fourth element gets five points, which would fail against rows of three if it were ever
  // used, so the clean output shows that it is not.
  a[3] = d1_of({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  KRFtimes_dataset_2d_arraydataset_1d(d, a, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(rows_of(d.signal), (Rows{{1, 2, 3}, {8, 10, 12}, {21, 24, 27}}));
  expect_kept(d, d0);
  // One element per row is one too few.
  KRFplus_dataset_2d_arraydataset_1d(d, elements(3), status);
  EXPECT_EQ(printed(), shown_all({"length ofdataset_1d array must be size of dataset_2d%y"}));
}

TEST_F(Arith2dRoutinesRows1d, FailuresLeaveTheDatasetAsItWas) {
  // Fits in number but not in length: element 2 has four points for rows of three. Row 1 can be
  // computed before the failure, and the dataset must not show any of it.
  std::vector<D1> long_second = elements(3);
  long_second[1] = d1_of({1, 1, 1, 1}, {0, 0, 0, 0});
  const struct {
    const char* name;
    bool invalid, dataset_first;
    std::vector<D1> a;
    Lines want;
  } cases[] = {
      {"two elements", false, true, elements(2), shown_all({"length ofdataset_1d array must be size of dataset_2d%y"})},
      {"four elements", false, false, elements(4), shown_all({"length ofdataset_1d array must be size of dataset_2d%y"})},
      // Row 1 was computed, but only into the work arrays.
      {"second element longer", false, true, long_second, shown_all({kW1W2})},
      {"second element longer, array first", false, false, long_second, shown_all({kInOut, kW1W2})},
      {"not valid", true, true, elements(3),
       shown_all({"Set can only be called on an initialised object (KRFset_dataset_2d)"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    D d = three_rows();
    // The case that is not valid has elements that fit. Its message names KRFset_dataset_2d, the
    // step that puts the new arrays into the dataset, so this refusal too has to give back the
    // work arrays.
    d.base.valid = !c.invalid;
    const std::size_t arrays = registered();
    if (c.dataset_first)
      KRFdivide_dataset_2d_arraydataset_1d(d, c.a, s);
    else
      KRFdivide_arraydataset_1d_dataset_2d(c.a, d, s);
    EXPECT_EQ(printed(), c.want);
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(rows_of(d.signal), (Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    EXPECT_EQ(rows_of(d.error), block(3, 3, 0));
    EXPECT_EQ(d.base.valid, !c.invalid);
    // No more arrays than before the call: on every way out by failure the work arrays are
    // released, unlike on success, where the dataset keeps them.
    EXPECT_EQ(registered(), arrays);
  }
}

// ---------------------------------------------------------------------------------------------
// A single row against every row of another dataset.

struct OneRowCase {
  // Rows of the first and the second dataset, and the operand that gives the labels. They come
  // from the operand with the many rows. If both have one row, they come from the second.
  std::string name;
  std::size_t ny1, ny2;
  int labels;  // 1: from the first, 2: from the second, 0: not finished
};
void PrintTo(const OneRowCase& c, std::ostream* os) { *os << c.name; }

class Arith2dRoutinesOneRow : public Arith2dRoutines, public ::testing::WithParamInterface<OneRowCase> {};

/// Row j holds 10 j + (1, 2, 3), error .3 (first) or .4 (second); y differs between the two.
D rows_of_tens(std::size_t ny, double e, double y0) {
  Rows s;
  Doubles y;
  for (std::size_t j = 1; j <= ny; ++j) {
    // Row 2 of a dataset with y0 = 0 is (21, 22, 23) at y = 2. The tens identify the row, so a
    // difference between two rows shows which ones were combined.
    const double t = 10.0 * static_cast<double>(j);
    s.push_back({t + 1, t + 2, t + 3});
    y.push_back(y0 + static_cast<double>(j));
  }
  return labelled({0, 1, 2}, y, s, block(3, ny, e));
}

TEST_P(Arith2dRoutinesOneRow, CombinesTheSingleRowWithEveryRow) {
  const OneRowCase& c = GetParam();
  const D first = rows_of_tens(c.ny1, .3, 0);
  // y starts at 101 here and at 1 in the first dataset. The operation must accept this, as only x
  // is shared in this form, and the differing y, name and title show where the labels came from.
  const D second = renamed(rows_of_tens(c.ny2, .4, 100), "second", "other");
  D r = test::used_result();
  KRFminus_dataset_2d_onerow(r, first, second, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  // If neither dataset has a single row, the call prints nothing and sets no error, as the two
  // checks above confirm. The result's valid flag is then the only sign that nothing was computed.
  if (c.labels == 0) {
    expect_unfinished(r);
    return;
  }
  // first row j - the single row, or the single row - second row j.
  const std::size_t ny = std::max(c.ny1, c.ny2);
  Rows want;
  for (std::size_t j = 1; j <= ny; ++j) {
    // Equals 10 (j - 1), the distance between row j and the single row (11, 12, 13). For j = 3 it
    // is 20, positive when the single row is subtracted and negative when it stands first. The
    // errors .3 and .4 combine to .5 for every row.
    const double t = 10.0 * static_cast<double>(j) - 10.0;
    want.push_back(filled(3, c.ny2 == 1 ? t : -t));
  }
  expect_rows(r, want, block(3, ny, .5));
  expect_from(r, c.labels == 1 ? first : second);
}

INSTANTIATE_TEST_SUITE_P(All, Arith2dRoutinesOneRow,
                         ::testing::Values(OneRowCase{"SecondHasOneRow", 3, 1, 1},
                                           OneRowCase{"FirstHasOneRow", 1, 3, 2}, OneRowCase{"BothHaveOneRow", 1, 1, 2},
                                           OneRowCase{"NeitherHasOneRow", 2, 3, 0}),
                         test::name_of);

TEST_F(Arith2dRoutines, OneRowOfOtherXIsRefusedByTheXSetUp) {
  const D first = rows_of_tens(3, .3, 0);
  // Only the third x value differs from the first dataset's. The y value 9 is not among the first
  // one's either, but y plays no part in the refusal.
  const D second = labelled({0, 1, 2.5}, {9}, {{1, 1, 1}}, {{0, 0, 0}});
  D r = test::used_result();
  KRFplus_dataset_2d_onerow(r, first, second, status);
  EXPECT_EQ(printed(), shown_all({kSpecialX}));
  expect_unfinished(r);
}

TEST_F(Arith2dRoutines, ASingleRowWithoutItsErrorsIsRefused) {
  const D first = rows_of_tens(3, .3, 0);
  D second = labelled({0, 1, 2}, {9}, {{1, 1, 1}}, {{0, 0, 0}});
  // The signal still has its one row, so the dataset counts as the single-row operand, but there
  // is no row of errors to go with it. This has to be noticed before that row is read.
  KRFallocDims(second.error, {3, 0}, status);
  D r = test::used_result();
  KRFtimes_dataset_2d_onerow(r, first, second, status);
  EXPECT_EQ(printed(), shown_all({k2dInput}));
  EXPECT_FALSE(r.base.valid);
}

TEST_F(Arith2dRoutines, OneRowAlongYTakesTheRowAsAVectorAlongY) {
  // One value each: the row is a vector of one element, as long as the other has rows.
  const D first = labelled({0}, {5}, {{5}}, {{.3}});
  // The x values 0 and 7 differ on purpose while y is 5 in both, since this form requires equal y
  // only. The result is 5 - 2 = 3 with error .5, labelled from the second because both have one
  // row.
  const D second = renamed(labelled({7}, {5}, {{2}}, {{.4}}), "second", "other");
  D r = test::used_result();
  KRFminus_dataset_2d_onerow_Y(r, first, second, status);
  EXPECT_EQ(printed(), Lines{});
  expect_rows(r, {{3}}, {{.5}});
  expect_from(r, second);
  // A row of three values against one row.
  const D wide = rows_of_tens(1, .3, 4);
  KRFminus_dataset_2d_onerow_Y(r, wide, renamed(rows_of_tens(1, .4, 4), "second", "other"), status);
  EXPECT_EQ(printed(), shown_all({kVectorY}));
  expect_unfinished(r);
  // The y arrays are compared, the x arrays are not.
  KRTstatus s;
  // The x arrays differ in every value and no message mentions them. Only the count of y values is
  // reported, two against one.
  KRFminus_dataset_2d_onerow_Y(r, rows_of_tens(2, .3, 0), labelled({9, 9, 9}, {1}, {{1, 1, 1}}, {{0, 0, 0}}), s);
  EXPECT_EQ(printed(), shown_all({"no. of y array elements incompatible (setup_binary_Y_special_dataset_2d)"}));
}

// ---------------------------------------------------------------------------------------------
// Row by row with an array of single-row datasets.

class Arith2dRoutinesRows2d : public Arith2dRoutines {
 protected:
  /// Five rows 10 m + (1, 2, 3) with errors .3.
  static D five_rows() { return rows_of_tens(5, .3, 0); }
  /// Element m holds the single row (m, m, m) with errors .4, under its own name, y and title.
  static std::vector<D> elements() {
    // Name, title and y (51 to 55) differ from those of five_rows(), so labels taken from an
    // element instead of the dataset would be seen. Element m holds m in every place, so each row
    // has its own difference.
    std::vector<D> a;
    for (int m = 1; m <= 5; ++m)
      a.push_back(renamed(labelled({0, 1, 2}, {50.0 + m}, block(3, 1, m), block(3, 1, .4)), "element", "other"));
    return a;
  }
  /// Rows 1 to n of d - element (element - d when the array stands first).
  static void expect_first_rows(const D& r, std::size_t n, bool dataset_first) {
    // Row m of the dataset minus m is 10 m + 1 - m = 9 m + 1, and so on: row 2 starts with 21 - 2
    // = 19. Errors .3 and .4 give .5. With n = 0 nothing is checked, which suits failures before
    // the first row.
    for (std::size_t m = 1; m <= n; ++m) {
      const double t = 9.0 * static_cast<double>(m);
      const Doubles want = dataset_first ? Doubles{t + 1, t + 2, t + 3} : Doubles{-t - 1, -t - 2, -t - 3};
      EXPECT_TRUE(near(test::row_of(r.signal, static_cast<Index>(m - 1)), want)) << "row " << m;
      EXPECT_TRUE(near(test::row_of(r.error, static_cast<Index>(m - 1)), filled(3, .5))) << "row " << m;
    }
  }
};

TEST_F(Arith2dRoutinesRows2d, LabelsFromTheDatasetWhicheverSideAndComparesOnlyElementOnesAxes) {
  std::vector<D> a = elements();
  // Elements 2 to 4 each get a different mismatch that would be refused in element 1: units,
  // distribution flag and axis code. Both calls must accept them without a message.
  a[1].x_axis.units = "ms";
  a[2].x_distribution = true;
  a[3].s_axis.code = "$w";
  const D d = five_rows();
  D r = test::used_result(), r2 = test::used_result();
  KRFminus_dataset_2d_arraydataset_2d(r, d, a, status);
  KRFminus_arraydataset_2d_dataset_2d(r2, a, d, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  expect_first_rows(r, 5, true);
  expect_first_rows(r2, 5, false);
  expect_from(r, d);
  expect_from(r2, d);
}

// One defect, the single message it must cause and how far the work gets before it.
struct Rows2dFailure {
  std::string name;
  bool dataset_first;
  // Receives the dataset as well as the array, because the NaN case has to change both in the same
  // way.
  std::function<void(D& d, std::vector<D>& a)> spoil;
  std::string message;
  // Number of rows finished before the failure. They remain readable in the result, although it is
  // not valid.
  std::size_t rows_computed;
};
void PrintTo(const Rows2dFailure& c, std::ostream* os) { *os << c.name; }

class Arith2dRoutinesRows2dFails : public Arith2dRoutinesRows2d, public ::testing::WithParamInterface<Rows2dFailure> {};

// Unlike the in-place forms with one-dimensional elements, these write straight into the result,
// so the rows before the failing element are already there. Only the valid flag tells a caller not
// to use them.
TEST_P(Arith2dRoutinesRows2dFails, LeaveTheResultNotValidWithTheRowsBefore) {
  const Rows2dFailure& c = GetParam();
  D d = five_rows();
  std::vector<D> a = elements();
  c.spoil(d, a);
  D r = test::used_result();
  if (c.dataset_first)
    KRFminus_dataset_2d_arraydataset_2d(r, d, a, status);
  else
    KRFminus_arraydataset_2d_dataset_2d(r, a, d, status);
  EXPECT_EQ(printed(), shown_all({c.message}));
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(r.base.valid);
  expect_first_rows(r, c.rows_computed, c.dataset_first);
}

// Only x is changed. Signal and errors keep the values of element 3, so the refusal rests on the
// comparison of x alone, after two rows.
void other_x_third(D&, std::vector<D>& a) { a[2] = labelled({0, 1, 2.5}, {53}, block(3, 1, 3), block(3, 1, .4)); }
// All x arrays have NaN at the same place. Since NaN does not equal NaN, element 1 already fails
// and no row is computed.
void nan_x_everywhere(D& d, std::vector<D>& a) {
  d = labelled({0, kNaN, 2}, values_of(d.y), rows_of(d.signal), rows_of(d.error));
  for (D& e : a) e = labelled({0, kNaN, 2}, values_of(e.y), rows_of(e.signal), rows_of(e.error));
}
// x and signal are shortened together to two points, so the element agrees in itself and fails
// only against the dataset's three x values.
void short_x_second(D&, std::vector<D>& a) { a[1] = labelled({0, 1}, {52}, block(2, 1, 2), block(2, 1, .4)); }
// Takes away the row of both signal and errors but leaves x alone, so the x comparison passes and
// the missing row is what gets reported.
void no_row_fourth(D&, std::vector<D>& a) {
  KRTstatus s;
  KRFallocDims(a[3].signal, {3, 0}, s);
  KRFallocDims(a[3].error, {3, 0}, s);
}
// Here the signal keeps its row and only the errors lose theirs. The message is the same as for an
// element without any row.
void no_error_row_fourth(D&, std::vector<D>& a) {
  KRTstatus s;
  KRFallocDims(a[3].error, {3, 0}, s);
}
// The same change in element 2 is accepted. In element 1 it fails the common tests, before any
// row.
void other_units_first(D&, std::vector<D>& a) { a[0].x_axis.units = "ms"; }
// Six elements for five y values. The standard requires push_back to work when given an element of
// the same vector.
void one_too_many(D&, std::vector<D>& a) { a.push_back(a.back()); }

// The message for an element with too few x values depends on the order of the operands: with the
// dataset first, the name in brackets lacks the "_2d" after "arraydataset". For the other defects
// tested from both sides the text is the same.
INSTANTIATE_TEST_SUITE_P(
    All, Arith2dRoutinesRows2dFails,
    ::testing::Values(Rows2dFailure{"OtherXInElement3", true, other_x_third, kXElements, 2},
                      Rows2dFailure{"OtherXInElement3ArrayFirst", false, other_x_third, kXElements, 2},
                      Rows2dFailure{"NaNInEveryX", true, nan_x_everywhere, kXElements, 0},
                      Rows2dFailure{"ShortXInElement2", true, short_x_second,
                                    "no. of x array elements incompatible(KRF_arraydataset_OPERATION_dataset_2d)", 1},
                      Rows2dFailure{"ShortXInElement2ArrayFirst", false, short_x_second,
                                    "no. of x array elements incompatible(KRF_arraydataset_2d_OPERATION_dataset_2d)",
                                    1},
                      Rows2dFailure{"NoRowInElement4", true, no_row_fourth, kNoRow, 3},
                      Rows2dFailure{"NoErrorRowInElement4ArrayFirst", false, no_error_row_fourth, kNoRow, 3},
                      Rows2dFailure{"OtherUnitsInElement1", true, other_units_first, kCommonX, 0},
                      Rows2dFailure{"OneElementTooMany", false, one_too_many,
                                    "length of dataset_2d array must be size of dataset_2d%y", 0}),
    test::name_of);

TEST_F(Arith2dRoutinesRows2d, ARowOfOtherLengthMakesTheResultNotValid) {
  // Element 2 has the dataset's x but four values in its row.
  std::vector<D> a = elements();
  // x passes the element's comparison, so the wider row is noticed only by the length test while
  // row 2 is being computed. Row 1 is already in the result by then.
  a[1] = labelled({0, 1, 2}, {52}, block(4, 1, 2), block(4, 1, .4));
  const D d = five_rows();
  D r = test::used_result(), r2 = test::used_result();
  KRFminus_dataset_2d_arraydataset_2d(r, d, a, status);
  EXPECT_EQ(printed(), shown_all({kW1W2}));
  KRTstatus s;
  KRFminus_arraydataset_2d_dataset_2d(r2, a, d, s);
  // With the array first there are two messages instead of one, the output length and then the
  // inputs, just as in the reversed forms along x.
  EXPECT_EQ(printed(), shown_all({kInOut, kW1W2}));
  EXPECT_FALSE(r.base.valid || r2.base.valid);
  expect_first_rows(r, 1, true);
  expect_first_rows(r2, 1, false);
}

}  // namespace
}  // namespace vx
