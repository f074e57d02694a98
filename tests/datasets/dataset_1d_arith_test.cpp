// Arithmetic of one-dimensional datasets: the compatibility tests of two datasets and their order,
// what a result takes from its dataset operand, every routine against its formula, zero operands,
// and the failures of the kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "binding/class_template.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_1d.hpp"
#include "standin_fixture.hpp"
#include "dataset_support.hpp"
#include "support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::grid_of;
using test::kInf;
using test::kNaN;
using test::lines_of;
using test::Lines;
using test::near;
using test::printed;
using test::texts_of;
using test::Texts;
using test::values_of;
using test::matlab_backed;
using test::axis_of;

// Expected texts of the dataset compatibility tests, compared word for word. The first five are in
// the order in which they are reported, and one call can print several of them. kXValues appears
// by itself, because the x values are looked at only after the other tests have passed.
// kPlainLength belongs to the operations that take a plain array.
constexpr const char* kXAxis = "x_axis incompatible for desired operation";
constexpr const char* kSAxis = "s_label incompatible for desired operation";
constexpr const char* kHistogram = "histogram flags incompatible";
constexpr const char* kDistribution = "distribution flags incompatible";
constexpr const char* kLength = "no. of array elements incompatible";
constexpr const char* kXValues = "x array elements incompatible";
constexpr const char* kPlainLength = "lengths of input arrays passed incompatible for array operation";

/// A valid distribution over time-of-flight in microseconds, of counts, under its own entry name and
/// title; the console is left empty.
KRTdataset_1d dataset_of(const Doubles& x, const Doubles& signal, const Doubles& error, const char* name = "own",
                         const char* caption = "Time-of-flight") {
  // The name goes into both the title and the entry name, and the caption can be set as well, so a
  // test can tell from a result which operand it was copied from. Units, codes and the
  // distribution flag are the same for every dataset built here, so two of them with equal x
  // values are compatible until a test changes one.
  return test::dataset_1d_of(x, signal, error,
                             {.title = {std::string(name) + " title"},
                              .s_axis = axis_of("Counts", "counts", "$"),
                              .x_axis = axis_of(caption, "microseconds", "$t"),
                              .x_distribution = true,
                              .entry_name = name});
}

// Keeps the order of the texts, since the tests compare the printed lines as a sequence.
Lines errors_of(const Texts& texts) {
  Lines l;
  for (const std::string& t : texts) l.push_back(E(t));
  return l;
}

// The state of a result whose operation stopped early: not valid, the default entry name, no
// title. The arrays are left out on purpose, because they may or may not be allocated depending on
// where the operation stopped; the callers check them separately.
void expect_unfinished(const KRTdataset_1d& r) {
  EXPECT_FALSE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "unknown");
  EXPECT_FALSE(r.title.allocated());
}

class Dataset1dArith : public testing::StandinTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so this status starts without an error
  // every time. Within one test an error stays in it, which is why tests that expect several
  // failures declare further statuses.
  KRTstatus status;
};

// The compatibility tests of two datasets.

struct SetupCase {
  const char* name;
  // Edits a pair that is compatible beforehand, so the messages in want come from this edit alone.
  // It may replace a whole dataset, as the cases with points_of do.
  std::function<void(KRTdataset_1d& a, KRTdataset_1d& b)> change;
  Texts want;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SetupCase. Without it a failing case would be shown as a dump of bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// As many signal values as x values makes this point data, whereas the left operand of the setup
// test has one x value more than signal values and so is a histogram.
KRTdataset_1d points_of(const Doubles& x) {
  Doubles s(x.size(), 1.0);
  return dataset_of(x, s, s, "right");
}

// The length test compares the x arrays, not the signals. Three points against the histogram {0,
// 1, 2} have three x values on both sides, so just the histogram message appears although the
// signals have 3 and 2 values. Two points have the same signal length as the histogram, 2, but 2 x
// values against 3, so the length message follows. The x values themselves must be exactly equal:
// a shift of 1e-12 is refused, and NaN is refused even when both sides hold it, since NaN equals
// nothing.
const SetupCase kSetupCases[] = {
    {"x_units", [](auto&, auto& b) { b.x_axis.units = "ms"; }, {kXAxis}},
    {"x_code", [](auto&, auto& b) { b.x_axis.code = "$w"; }, {kXAxis}},
    {"s_units", [](auto&, auto& b) { b.s_axis.units = "counts/s"; }, {kSAxis}},
    {"both_axes",
     [](auto&, auto& b) {
       b.x_axis.units = "ms";
       b.s_axis.code = "$q";
     },
     {kXAxis, kSAxis}},
    {"points_of_the_same_x_length", [](auto&, auto& b) { b = points_of({0, 1, 2}); }, {kHistogram}},
    {"points_of_another_x_length", [](auto&, auto& b) { b = points_of({0, 1}); }, {kHistogram, kLength}},
    {"distribution", [](auto&, auto& b) { b.x_distribution = false; }, {kDistribution}},
    {"x_length", [](auto&, auto& b) { b = dataset_of({0, 1, 2, 3}, {1, 1, 1}, {1, 1, 1}); }, {kLength}},
    {"all_five",
     [](auto&, auto& b) {
       // This assignment replaces the whole dataset, so it has to come before the edits to units
       // and flag, which it would otherwise overwrite.
       b = points_of({0, 1});
       b.x_axis.units = "ms";
       b.s_axis.units = "counts/s";
       b.x_distribution = false;
     },
     {kXAxis, kSAxis, kHistogram, kDistribution, kLength}},
    {"x_differs_by_1e_12", [](auto&, auto& b) { b.x(1) += 1e-12; }, {kXValues}},
    {"nan_in_a", [](auto& a, auto&) { a.x(2) = kNaN; }, {kXValues}},
    {"nan_in_both", [](auto& a, auto& b) { a.x(0) = b.x(0) = kNaN; }, {kXValues}},
    // The x values are compared only when nothing else failed.
    {"x_values_after_another_failure",
     [](auto&, auto& b) {
       b.x_distribution = false;
       b.x(1) += 1;
     },
     {kDistribution}},
};

class Dataset1dSetup : public testing::StandinTest, public ::testing::WithParamInterface<SetupCase> {};

// Shows that the tests do not stop at the first mismatch and that a refused operation does not
// keep what the result held before.
TEST_P(Dataset1dSetup, ReportsInOrderAndLeavesTheDefaultResult) {
  const SetupCase& c = GetParam();
  KRTstatus status;
  KRTdataset_1d a = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6}, "left");
  KRTdataset_1d b = dataset_of({0, 1, 2}, {1, 2}, {0.1, 0.2}, "right");
  c.change(a, b);
  // Filled beforehand so that the reset is visible: after the failure the name "old result" and
  // the one-element arrays must be gone.
  KRTdataset_1d r = dataset_of({7}, {7}, {7}, "old result");
  KRFplus_dataset_1d(r, a, b, status);
  EXPECT_EQ(printed(), errors_of(c.want));
  EXPECT_TRUE(failed(status));
  expect_unfinished(r);
  // A refusal by the compatibility tests comes before the result arrays are allocated. A failure
  // inside a kernel comes later, so there the arrays are not required to be absent.
  EXPECT_FALSE(r.x.associated() || r.signal.associated() || r.error.associated());
}

INSTANTIATE_TEST_SUITE_P(All, Dataset1dSetup, ::testing::ValuesIn(kSetupCases), test::name_of);

TEST_F(Dataset1dArith, ADatasetCombinesWithItselfAndWithOneOfOtherCaptions) {
  // Passing the same object twice treats the two errors as independent: 0.3 and 0.3 give 0.3 *
  // sqrt(2), about 0.424, and not 0.6. The result r is then used again for the difference, whose
  // values 5 - 1 and 6 - 2 are exact in binary and can be compared with ==.
  const KRTdataset_1d a = dataset_of({0, 1, 2}, {5, 6}, {0.3, 0.4});
  KRTdataset_1d r;
  KRFplus_dataset_1d(r, a, a, status);
  EXPECT_TRUE(near(values_of(r.signal), {10, 12}));
  EXPECT_TRUE(near(values_of(r.error), {0.3 * std::numbers::sqrt2, 0.4 * std::numbers::sqrt2}));
  const KRTdataset_1d b = dataset_of({0, 1, 2}, {1, 2}, {0.1, 0.2}, "other", "Another caption");
  KRFminus_dataset_1d(r, a, b, status);  // captions are not compared
  EXPECT_EQ(values_of(r.signal), (Doubles{4, 4}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// What the result takes from its dataset operand.

TEST_F(Dataset1dArith, ResultTakesAllButSignalAndErrorFromItsDatasetOperand) {
  // The two operands differ in name, title and caption but agree in everything the compatibility
  // tests look at. That makes the origin of each copied field visible while the operation is still
  // accepted.
  KRTdataset_1d a = dataset_of({0, 1, 2}, {5, 6}, {0.5, 0.6}, "left", "Left caption");
  KRTdataset_1d b = dataset_of({0, 1, 2}, {1, 2}, {0.1, 0.2}, "right", "Right caption");
  const Doubles p{1, 1};
  // Compares by content, then checks that the x arrays have different addresses: the result owns a
  // copy, so a later change to the operand's x does not reach it.
  const auto expect_from = [](const KRTdataset_1d& r, const KRTdataset_1d& source) {
    EXPECT_EQ(r.base.entry_name, source.base.entry_name.str());
    EXPECT_EQ(r.base.valid, source.base.valid);
    EXPECT_EQ(r.base.initialised, kInitialisedMarker);
    EXPECT_EQ(texts_of(r.title), texts_of(source.title));
    EXPECT_EQ(texts_of(r.x_axis.caption), texts_of(source.x_axis.caption));
    EXPECT_EQ(r.x_axis.code, "$t");
    EXPECT_EQ(r.s_axis.units, "counts");
    EXPECT_EQ(values_of(r.x), values_of(source.x));
    EXPECT_NE(r.x.data(), source.x.data());
    EXPECT_TRUE(matlab_backed(r.x) && matlab_backed(r.signal) && matlab_backed(r.error));
    EXPECT_EQ(r.x_distribution, source.x_distribution);
  };
  KRTdataset_1d r = dataset_of({7}, {7}, {7}, "old result");
  // With two datasets the left one is the source. With a number or a plain array on one side, the
  // source is the dataset, whichever side it stands on. The result also changes length here, from
  // the one element of "old result" to two.
  KRFtimes_dataset_1d(r, a, b, status);
  expect_from(r, a);
  KRFminus_number_dataset_1d(r, 1, b, status);
  expect_from(r, b);
  KRFdivide_array_dataset_1d(r, p, b, status);
  expect_from(r, b);
  KRFdivide_dataset_1d_array(r, a, p, status);
  expect_from(r, a);
  EXPECT_FALSE(failed(status));
  // An operand that is not valid gives a result that is not valid, still computed.
  a.base.valid = false;
  // Both flags change together, because a difference between them would be refused with the
  // distribution message. The valid flags differ at this point, a false and b true, and that is
  // not a reason for refusal; the result simply repeats the flag of a.
  a.x_distribution = b.x_distribution = false;
  KRFplus_dataset_1d(r, a, b, status);
  expect_from(r, a);
  EXPECT_EQ(values_of(r.signal), (Doubles{6, 8}));
  KRFsin_dataset_1d(r, a, status);
  expect_from(r, a);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Dataset1dArith, ASourceWithoutTitleGivesAResultThatFailsTheCheck) {
  KRTdataset_1d a = dataset_of({0, 1}, {5, 6}, {0.5, 0.6});
  // A missing title does not stop the arithmetic. The number is applied first, 5 * 2 = 10 and 6 *
  // 2 = 12, the fields are copied, and the check of the finished result then reports the absent
  // title. The caller therefore gets a result marked valid together with a failed status.
  a.title.release();
  KRTdataset_1d r;
  KRFtimes_dataset_1d_number(r, a, 2, status);
  EXPECT_EQ(printed(), Lines{E("dataset_1d+title array must be allocated (KRFcheck_dataset_1d)")});  // "%" shown as "+"
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(r.title.allocated());
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(values_of(r.signal), (Doubles{10, 12}));
}

// Every routine against its formula. Operands: a and b over the same histogram boundaries, a
// number s and a plain array p.

struct Value {
  double w, e;
};
/// The result element from the left operand (x, ex) and the right one (y, ey); an exact operand
/// has no error, a function has no right operand.
using Formula = std::function<Value(double x, double ex, double y, double ey)>;
// Tells the formula test where to read the numbers of an operand. It has to agree with the
// operands the row's run passes; s, p and none give an error of zero.
enum class Side { a, b, s, p, none };

// The numbers are chosen to reach the branches of the formulas: a has a positive, a negative and a
// zero value, and b has a negative one. Products, quotients, powers and logarithms then meet sign
// changes, zero operands, infinities and NaN in three elements.
struct Operands {
  KRTdataset_1d a, b;
  double s;
  Doubles p;
};
Operands operands() {
  return {dataset_of({0, 1, 2, 3}, {2, -0.5, 0}, {0.1, 0.2, 0.3}, "a", "A caption"),
          dataset_of({0, 1, 2, 3}, {4, 3, -2}, {0.4, 0.1, 0.2}, "b", "B caption"), 3, Doubles{1.5, 2, 0.5}};
}

using Run = std::function<void(KRTdataset_1d& r, const Operands& o, KRTstatus& s)>;

// Ties a routine to its expectation: run calls the routine, while left, right and formula let the
// test compute the same elements independently.
struct Row {
  const char* name;
  Side left, right;
  Run run;
  Formula formula;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

double sq(double x) { return x * x; }

// Both operands carry errors: the squares of the errors add; products and quotients scale the root
// of the relative errors by the signed result, or take the product-rule form at a zero operand.
const Formula kPlus = [](double x, double ex, double y, double ey) { return Value{x + y, std::sqrt(sq(ex) + sq(ey))}; };
const Formula kMinus = [](double x, double ex, double y, double ey) {
  return Value{x - y, std::sqrt(sq(ex) + sq(ey))};
};
const Formula kTimes = [](double x, double ex, double y, double ey) {
  const double w = x * y;
  if (x == 0 || y == 0) return Value{w, std::sqrt(sq(y * ex) + sq(x * ey))};
  return Value{w, w * std::sqrt(sq(ex / x) + sq(ey / y))};
};
// The same split as for the product. For 0 +- 0.3 over -2 +- 0.2 the zero branch gives sqrt((0.3 /
// -2)^2 + 0) = 0.15, which is positive, whereas the relative form follows the sign of the
// quotient.
const Formula kDivide = [](double x, double ex, double y, double ey) {
  const double w = x / y;
  if (x == 0 || y == 0) return Value{w, std::sqrt(sq(ex / y) + sq(x * ey / (y * y)))};
  return Value{w, w * std::sqrt(sq(ex / x) + sq(ey / y))};
};
// There is no separate branch for zero or negative bases, so the logarithm decides what happens.
// For -0.5 to the power 3 the value is -0.125, but log(-0.5) is NaN and so is the error. For 0 to
// the power -2 both value and error are infinite.
const Formula kPower = [](double x, double ex, double y, double ey) {
  const double w = std::pow(x, y);
  return Value{w, std::sqrt(sq(y * std::pow(x, y - 1) * ex) + sq(w * std::log(x) * ey))};
};
// The right operand exact (a number or a plain array).
const Formula kPlusR = [](double x, double ex, double y, double) { return Value{x + y, ex}; };
const Formula kMinusR = [](double x, double ex, double y, double) { return Value{x - y, ex}; };
const Formula kTimesR = [](double x, double ex, double y, double) { return Value{x * y, y * ex}; };
const Formula kDivideR = [](double x, double ex, double y, double) { return Value{x / y, ex / y}; };
const Formula kPowerR = [](double x, double ex, double y, double) {
  return Value{std::pow(x, y), y * std::pow(x, y - 1) * ex};
};
// The left operand exact.
const Formula kPlusL = [](double x, double, double y, double ey) { return Value{x + y, ey}; };
const Formula kMinusL = [](double x, double, double y, double ey) { return Value{x - y, ey}; };
const Formula kTimesL = [](double x, double, double y, double ey) { return Value{x * y, x * ey}; };
// The sign of the error is that of w / y. For 3 over -2 +- 0.2 the value is -1.5 and the error
// -1.5 * 0.2 / -2 = 0.15.
const Formula kDivideL = [](double x, double, double y, double ey) {
  const double w = x / y;
  return Value{w, w * ey / y};
};
const Formula kPowerL = [](double x, double, double y, double ey) {
  const double w = std::pow(x, y);
  return Value{w, w * std::log(x) * ey};
};
// Functions: the derivative times the error, with the sign the formula gives.
Formula of_function(double (*f)(double), double (*factor)(double)) {
  // Captures the two function pointers by value, so the returned formula stays usable after this
  // call. The right operand is ignored.
  return [=](double x, double ex, double, double) { return Value{f(x), factor(x) * ex}; };
}
double d_exp(double x) { return std::exp(x); }
// Value and error are computed independently of each other. For -0.5 +- 0.2 the logarithm is NaN,
// yet the expected error is 1 / -0.5 * 0.2 = -0.4, and at zero the factor is infinite.
double d_log(double x) { return 1 / x; }
double d_log10(double x) { return 1 / (x * std::numbers::ln10); }
double d_sin(double x) { return std::cos(x); }
double d_cos(double x) { return std::sin(x); }
double d_tan(double x) { return 1 / sq(std::cos(x)); }
double d_sinh(double x) { return std::cosh(x); }
double d_cosh(double x) { return std::sinh(x); }
double d_tanh(double x) { return 1 / sq(std::cosh(x)); }
// Wrappers around the standard functions. C++20 leaves it unspecified whether the address of such
// a library function may be taken, while these have one signature and an address of their own.
double f_exp(double x) { return std::exp(x); }
double f_log(double x) { return std::log(x); }
double f_log10(double x) { return std::log10(x); }
double f_sin(double x) { return std::sin(x); }
double f_cos(double x) { return std::cos(x); }
double f_tan(double x) { return std::tan(x); }
double f_sinh(double x) { return std::sinh(x); }
double f_cosh(double x) { return std::cosh(x); }
double f_tanh(double x) { return std::tanh(x); }

// clang-format off
#define VX_AB(fn) [](KRTdataset_1d& r, const Operands& o, KRTstatus& s) { fn(r, o.a, o.b, s); }
// The letters after VX_ give the operands in the order they are passed, between the result and the
// status. The macros exist for the table below and are undefined right after it.
#define VX_AS(fn) [](KRTdataset_1d& r, const Operands& o, KRTstatus& s) { fn(r, o.a, o.s, s); }
#define VX_SB(fn) [](KRTdataset_1d& r, const Operands& o, KRTstatus& s) { fn(r, o.s, o.b, s); }
#define VX_A(fn) [](KRTdataset_1d& r, const Operands& o, KRTstatus& s) { fn(r, o.a, s); }
#define VX_AP(fn) [](KRTdataset_1d& r, const Operands& o, KRTstatus& s) { fn(r, o.a, o.p, s); }
#define VX_PB(fn) [](KRTdataset_1d& r, const Operands& o, KRTstatus& s) { fn(r, o.p, o.b, s); }
// The two sides, the macro and the formula of a row must describe the same call. For
// "number_minus" they are s, b, VX_SB and kMinusL, so the first element is 3 - 4 = -1 with the
// error 0.4 of b. A wrong side would compare the routine with numbers from another operand.
const Row kRows[] = {
    {"plus", Side::a, Side::b, VX_AB(KRFplus_dataset_1d), kPlus},
    {"minus", Side::a, Side::b, VX_AB(KRFminus_dataset_1d), kMinus},
    {"times", Side::a, Side::b, VX_AB(KRFtimes_dataset_1d), kTimes},
    {"divide", Side::a, Side::b, VX_AB(KRFdivide_dataset_1d), kDivide},
    {"power", Side::a, Side::b, VX_AB(KRFpower_dataset_1d), kPower},
    {"plus_number", Side::a, Side::s, VX_AS(KRFplus_dataset_1d_number), kPlusR},
    {"minus_number", Side::a, Side::s, VX_AS(KRFminus_dataset_1d_number), kMinusR},
    {"times_number", Side::a, Side::s, VX_AS(KRFtimes_dataset_1d_number), kTimesR},
    {"divide_number", Side::a, Side::s, VX_AS(KRFdivide_dataset_1d_number), kDivideR},
    {"power_number", Side::a, Side::s, VX_AS(KRFpower_dataset_1d_number), kPowerR},
    {"number_plus", Side::s, Side::b, VX_SB(KRFplus_number_dataset_1d), kPlusL},
    {"number_minus", Side::s, Side::b, VX_SB(KRFminus_number_dataset_1d), kMinusL},
    {"number_times", Side::s, Side::b, VX_SB(KRFtimes_number_dataset_1d), kTimesL},
    {"number_divide", Side::s, Side::b, VX_SB(KRFdivide_number_dataset_1d), kDivideL},
    {"number_power", Side::s, Side::b, VX_SB(KRFpower_number_dataset_1d), kPowerL},
    {"exp", Side::a, Side::none, VX_A(KRFexp_dataset_1d), of_function(f_exp, d_exp)},
    {"log", Side::a, Side::none, VX_A(KRFlog_dataset_1d), of_function(f_log, d_log)},
    {"log10", Side::a, Side::none, VX_A(KRFlog10_dataset_1d), of_function(f_log10, d_log10)},
    {"sin", Side::a, Side::none, VX_A(KRFsin_dataset_1d), of_function(f_sin, d_sin)},
    {"cos", Side::a, Side::none, VX_A(KRFcos_dataset_1d), of_function(f_cos, d_cos)},
    {"tan", Side::a, Side::none, VX_A(KRFtan_dataset_1d), of_function(f_tan, d_tan)},
    {"sinh", Side::a, Side::none, VX_A(KRFsinh_dataset_1d), of_function(f_sinh, d_sinh)},
    {"cosh", Side::a, Side::none, VX_A(KRFcosh_dataset_1d), of_function(f_cosh, d_cosh)},
    {"tanh", Side::a, Side::none, VX_A(KRFtanh_dataset_1d), of_function(f_tanh, d_tanh)},
    {"plus_array", Side::a, Side::p, VX_AP(KRFplus_dataset_1d_array), kPlusR},
    {"minus_array", Side::a, Side::p, VX_AP(KRFminus_dataset_1d_array), kMinusR},
    {"times_array", Side::a, Side::p, VX_AP(KRFtimes_dataset_1d_array), kTimesR},
    {"divide_array", Side::a, Side::p, VX_AP(KRFdivide_dataset_1d_array), kDivideR},
    {"power_array", Side::a, Side::p, VX_AP(KRFpower_dataset_1d_array), kPowerR},
    {"array_plus", Side::p, Side::b, VX_PB(KRFplus_array_dataset_1d), kPlusL},
    {"array_minus", Side::p, Side::b, VX_PB(KRFminus_array_dataset_1d), kMinusL},
    {"array_times", Side::p, Side::b, VX_PB(KRFtimes_array_dataset_1d), kTimesL},
    {"array_divide", Side::p, Side::b, VX_PB(KRFdivide_array_dataset_1d), kDivideL},
    {"array_power", Side::p, Side::b, VX_PB(KRFpower_array_dataset_1d), kPowerL},
};
#undef VX_AB
#undef VX_AS
#undef VX_SB
#undef VX_A
#undef VX_AP
#undef VX_PB
// clang-format on

class Dataset1dFormula : public testing::StandinTest, public ::testing::WithParamInterface<Row> {};

TEST_P(Dataset1dFormula, GivesItsValuesAndSignedErrorsInAFinishedResult) {
  const Row& row = GetParam();
  KRTstatus status;
  const Operands o = operands();
  KRTdataset_1d r;
  row.run(r, o, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  // Returns the i-th element of an operand as a value with its error. Numbers and plain arrays get
  // the error 0, and the absent right operand of a function becomes 0 with error 0, which
  // of_function does not read.
  const auto element = [&](Side side, std::size_t i) -> Value {
    switch (side) {
      case Side::a: return {o.a.signal.flat()[i], o.a.error.flat()[i]};
      case Side::b: return {o.b.signal.flat()[i], o.b.error.flat()[i]};
      case Side::s: return {o.s, 0};
      case Side::p: return {o.p[i], 0};
      case Side::none: break;
    }
    return {0, 0};
  };
  Doubles want_w, want_e;
  // Three is the number of signal values in the operands; their x arrays have four, being
  // histogram boundaries.
  for (std::size_t i = 0; i < 3; ++i) {
    const Value l = element(row.left, i), rt = element(row.right, i);
    const Value v = row.formula(l.w, l.e, rt.w, rt.e);
    want_w.push_back(v.w);
    want_e.push_back(v.e);
  }
  EXPECT_TRUE(near(values_of(r.signal), want_w)) << "values";
  // The comparison has to accept infinity and NaN where the formula gives them, for example the
  // NaN error of -0.5 to the power 3. Such elements are ordinary results: the status and the
  // console were required to be clear above.
  EXPECT_TRUE(near(values_of(r.error), want_e)) << "errors";
  // When the left side is a number or a plain array, the dataset stands on the right and is b. In
  // the other rows, including the functions of one operand, a is the source.
  const KRTdataset_1d& source = row.left == Side::a ? o.a : o.b;
  EXPECT_EQ(r.base.entry_name, source.base.entry_name.str());
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(values_of(r.x), (Doubles{0, 1, 2, 3}));
  EXPECT_EQ(texts_of(r.x_axis.caption), texts_of(source.x_axis.caption));
  EXPECT_TRUE(matlab_backed(r.x) && matlab_backed(r.signal) && matlab_backed(r.error));
}

INSTANTIATE_TEST_SUITE_P(All, Dataset1dFormula, ::testing::ValuesIn(kRows), test::name_of);

// Single examples.

/// Point data q: (1 +- 0.1) at x = 1, (2 +- 0.2) at x = 2.
KRTdataset_1d q() { return dataset_of({1, 2}, {1, 2}, {0.1, 0.2}, "q"); }

TEST_F(Dataset1dArith, Examples) {
  // Expected numbers written out by hand, independent of the formulas above. A factor of -2 turns
  // the error 0.1 into -0.2, so the sign is not dropped. For 2 to the power 3 +- 0.1 the error is
  // 8 * ln 2 * 0.1, about 0.555.
  struct Case {
    const char* name;
    std::function<void(KRTdataset_1d&, KRTstatus&)> run;
    Doubles w, e;
  } cases[] = {
      {"10 - q", [](auto& r, auto& s) { KRFminus_number_dataset_1d(r, 10, q(), s); }, {9, 8}, {0.1, 0.2}},
      {"q * -2", [](auto& r, auto& s) { KRFtimes_dataset_1d_number(r, q(), -2, s); }, {-2, -4}, {-0.2, -0.4}},
      {"-2 * q", [](auto& r, auto& s) { KRFtimes_number_dataset_1d(r, -2, q(), s); }, {-2, -4}, {-0.2, -0.4}},
      {"[5 5] - q",
       [](auto& r, auto& s) {
         const Doubles p{5, 5};
         KRFminus_array_dataset_1d(r, p, q(), s);
       },
       {4, 3}, {0.1, 0.2}},
      {"2 ^ (3 +- 0.1)",
       [](auto& r, auto& s) { KRFpower_number_dataset_1d(r, 2, dataset_of({0, 1}, {3}, {0.1}), s); }, {8},
       {8 * std::numbers::ln2 * 0.1}},
      {"log10(10 +- 1)", [](auto& r, auto& s) { KRFlog10_dataset_1d(r, dataset_of({0}, {10}, {1}), s); }, {1},
       {1 / (10 * std::numbers::ln10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new status and result for each case keep one failing case from silencing the routines in
    // the next.
    KRTstatus s;
    KRTdataset_1d r;
    c.run(r, s);
    EXPECT_TRUE(near(values_of(r.signal), c.w));
    EXPECT_TRUE(near(values_of(r.error), c.e));
    EXPECT_FALSE(failed(s));
    EXPECT_TRUE(printed().empty());
  }
}

TEST_F(Dataset1dArith, Log10ErrorFactorMatchesTheTabulatedConstant) {
  KRTdataset_1d r;
  KRFlog10_dataset_1d(r, dataset_of({0}, {10}, {1}), status);
  // Stops the test if the error array does not have one element, since the next lines read element
  // 0.
  ASSERT_EQ(r.error.size(), 1);
  // The tolerance is relative, 1e-7 of the value or about 4.3e-9. The two reference numbers differ
  // from each other by about 6e-10, so a factor based on either of them passes.
  EXPECT_NEAR(r.error(0), 0.0434294482, 0.0434294482 * 1e-7);
  EXPECT_NEAR(r.error(0), 0.4342944758723105 / 10, 0.0434294482 * 1e-7);
}

TEST_F(Dataset1dArith, ZeroOperandsTakeTheProductRuleForm) {
  // Together the pairs cover zero on the left, zero on the right and zero on both sides. With the
  // relative form, the first product would contain 0.1 / 0, which is infinite, times a zero value,
  // and its error would become NaN instead of 0.3.
  const KRTdataset_1d a = dataset_of({0, 1, 2}, {0, 2, 0}, {0.1, 0.2, 0.3}, "a");
  const KRTdataset_1d b = dataset_of({0, 1, 2}, {-3, 0, 0}, {0.4, 0.5, 0.6}, "b");
  KRTdataset_1d r;
  KRFtimes_dataset_1d(r, a, b, status);
  EXPECT_TRUE(near(values_of(r.signal), {-0.0, 0, 0}));
  EXPECT_TRUE(near(values_of(r.error), {0.3, 1.0, 0}));  // |w2| e1, |w1| e2, 0
  // Division by zero is not reported as a failure. 2 / 0 gives infinity for value and error, and 0
  // / 0 gives NaN for both.
  KRFdivide_dataset_1d(r, a, b, status);
  EXPECT_TRUE(near(values_of(r.signal), {-0.0, kInf, kNaN}));
  EXPECT_TRUE(near(values_of(r.error), {0.1 / 3, kInf, kNaN}));  // e1/|w2|, positive
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// Failures.

TEST_F(Dataset1dArith, APlainArrayOneShortGivesNoFinishedResult) {
  // The plain array must match the signal, which has three values, and not the four boundaries. It
  // has two, so the kernel refuses it on either side.
  const KRTdataset_1d d = dataset_of({0, 1, 2, 3}, {1, 2, 3}, {0.1, 0.2, 0.3});
  const Doubles p{1, 2};
  for (bool plain_left : {false, true}) {
    SCOPED_TRACE(plain_left ? "plain array left" : "plain array right");
    KRTstatus s;
    KRTdataset_1d r;
    if (plain_left)
      KRFdivide_array_dataset_1d(r, p, d, s);
    else
      KRFplus_dataset_1d_array(r, d, p, s);
    EXPECT_EQ(printed(), Lines{E(kPlainLength)});
    EXPECT_TRUE(failed(s));
    expect_unfinished(r);
    // If the signal was allocated before the refusal, its elements must still be zero, so no
    // partly computed numbers are handed out.
    for (double v : values_of(r.signal)) EXPECT_EQ(v, 0);
  }
}

TEST_F(Dataset1dArith, AnOperandWhoseErrorsDifferInLength) {
  // Three x values, three signal values and two errors. The compatibility tests do not compare
  // error lengths, so this dataset gets past them and the kernel is the first to notice.
  const KRTdataset_1d bad = dataset_of({0, 1, 2}, {1, 2, 3}, {0.1, 0.2});
  const KRTdataset_1d good = dataset_of({0, 1, 2}, {1, 2, 3}, {0.1, 0.2, 0.3});
  const Lines kernel{E("lengths of output arrays passed incompatible for array operation"),
                     E("lengths of input arrays (w1) passed incompatible for array operation")};
  // A function finishes after its kernel; the check then stops at the kernel's error.
  KRTdataset_1d r;
  KRFexp_dataset_1d(r, bad, status);
  EXPECT_EQ(printed(), kernel);
  EXPECT_TRUE(r.base.valid);  // from the operand
  EXPECT_EQ(texts_of(r.title), Texts{"own title"});
  // Arithmetic stops after the kernel.
  KRTstatus s2;
  KRFplus_dataset_1d(r, bad, good, s2);
  EXPECT_EQ(printed(), kernel);
  expect_unfinished(r);
  KRTstatus s3;
  KRFdivide_number_dataset_1d(r, 1, bad, s3);
  EXPECT_EQ(printed(), kernel);
  expect_unfinished(r);
}

TEST_F(Dataset1dArith, AnEarlierErrorLeavesTheResultUnfinishedSilently) {
  const KRTdataset_1d a = dataset_of({0, 1, 2}, {1, 2}, {0.1, 0.2});
  const Doubles p{1, 1};
  using Op = std::function<void(KRTdataset_1d&, KRTstatus&)>;
  // One routine of each kind: two datasets, a dataset with a number, a function, and a plain array
  // with a dataset. Their operands are compatible, so the status handed in is the sole reason to
  // stop.
  for (const Op& op : {Op([&](KRTdataset_1d& r, KRTstatus& s) { KRFplus_dataset_1d(r, a, a, s); }),
                       Op([&](KRTdataset_1d& r, KRTstatus& s) { KRFtimes_dataset_1d_number(r, a, 2, s); }),
                       Op([&](KRTdataset_1d& r, KRTstatus& s) { KRFexp_dataset_1d(r, a, s); }),
                       Op([&](KRTdataset_1d& r, KRTstatus& s) { KRFtimes_array_dataset_1d(r, p, a, s); })}) {
    KRTstatus s = test::failed_status();
    // Even when the routine does no work, the old contents must go: a caller who overlooks the
    // status finds a result that is not valid rather than the previous one.
    KRTdataset_1d r = dataset_of({7}, {7}, {7}, "old result");
    op(r, s);
    EXPECT_TRUE(printed().empty());
    expect_unfinished(r);
    for (double v : values_of(r.signal)) EXPECT_EQ(v, 0);
  }
}

}  // namespace
}  // namespace vx
