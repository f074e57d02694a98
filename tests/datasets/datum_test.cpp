// Values with errors: create, set and get, and the arithmetic and functions against their
// formulas written out here, signs of errors and IEEE results included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "datasets/datum.hpp"
#include "standin_fixture.hpp"
#include "support.hpp"

namespace vx {
namespace {

using test::kInf;
using test::kNaN;
using test::near;
using test::printed;

// Runs each routine on small literal operands and compares the value and its error with formulas
// computed in place. Most of the checking is driven by a table: an Example holds a callable that
// fills a result, and DatumFormula runs one row per test and compares both fields. The separate
// tests cover what a row cannot show: defaults on create, partial set and get, a status that
// already holds an error, and a result that is also an operand. Routines report through a status
// and through console lines, so a quiet success is judged from those two.
class Datum : public testing::StandinTest {};

TEST_F(Datum, CreateStartsFromZeroAndZero) {
  struct Case {
    std::optional<double> val, err;
    double want_val, want_err;
  } cases[] = {
      {{}, {}, 0, 0},
      {2.5, {}, 2.5, 0},
      {{}, -0.5, 0, -0.5},
      {2.5, 0.1, 2.5, 0.1},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    // Starting from 7 and 7 shows whether a field that was not given is reset: with only val = 2.5
    // given, err must come back as 0, not 7.
    KRTdatum d{7, 7};
    Given<KRTdatum> given;
    // An empty optional leaves the field out of the request altogether, which is a different case
    // from giving it 0.
    if (c.val) given.with(&KRTdatum::val, *c.val);
    if (c.err) given.with(&KRTdatum::err, *c.err);
    KRFcreate_fields(d, given, status);
    EXPECT_EQ(d.val, c.want_val);
    EXPECT_EQ(d.err, c.want_err);
    EXPECT_FALSE(failed(status));
  }
  EXPECT_TRUE(printed().empty());
}

// The three calls build on one another, so their order matters. A given value beats the reference
// (val 3 from ref, err 0.9 and not 0.3); without a reference, a field not given keeps what it had;
// with nothing given, both fields stay.
TEST_F(Datum, SetTakesTheReferenceThenTheValuesGiven) {
  KRTstatus status;
  const KRTdatum ref{3, 0.3};
  KRTdatum d{1, 0.1};
  KRFset_fields(d, status, Given<KRTdatum>().with(&KRTdatum::err, 0.9), &ref);
  EXPECT_EQ(d.val, 3);
  EXPECT_EQ(d.err, 0.9);
  KRFset_fields(d, status, Given<KRTdatum>().with(&KRTdatum::val, 4.0));
  EXPECT_EQ(d.val, 4);
  EXPECT_EQ(d.err, 0.9);
  KRFset_fields(d, status);
  EXPECT_EQ(d.val, 4);
  EXPECT_EQ(d.err, 0.9);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Datum, GetHandsOutWhatIsAskedFor) {
  KRTstatus status;
  const KRTdatum d{-2, 0.25};
  double val = 0, err = 0;
  // Filled with numbers that d does not hold, so a match below can only come from the call.
  KRTdatum copy{9, 9};
  KRFget_fields(d, status, Wanted<KRTdatum>().with(&KRTdatum::val, &val).with(&KRTdatum::err, &err).whole(&copy));
  EXPECT_EQ(val, -2);
  EXPECT_EQ(err, 0.25);
  EXPECT_EQ(copy.val, -2);
  EXPECT_EQ(copy.err, 0.25);
  double only_err = 0;
  KRFget_fields(d, status, Wanted<KRTdatum>().with(&KRTdatum::err, &only_err));
  EXPECT_EQ(only_err, 0.25);
  EXPECT_FALSE(failed(status));
}

using Op = std::function<void(KRTdatum&, KRTstatus&)>;

// One row of the table: run writes its result into the datum it is handed, and the two wanted
// numbers are compared with it, the error with its sign.
struct Example {
  const char* name;
  Op run;
  double want_val, want_err;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Example. Without it a failing row would be shown as raw bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

const double kLn2 = std::numbers::ln2;
const double kPi = std::numbers::pi;
const double kE = std::numbers::e;
// Relative errors are 0.05 for a and neg (in size), 0.2 / 3 for b and 0.1 for three, the terms
// squared in the product and quotient rows. zero has an error but no relative one, so its rows
// need the absolute form of the rule.
const KRTdatum a{2, 0.1}, b{3, 0.2}, neg{-2, 0.1}, three{3, 0.3}, zero{0, 0.1};

// Independent errors add in quadrature: "times" expects 6 * sqrt(0.05^2 + 0.0667^2) = 0.5, the
// same as sqrt((3 * 0.1)^2 + (2 * 0.2)^2). A plain number as factor scales the error with its
// sign, so 0.3 times -2 gives -0.6. The lambdas capture nothing and use the operands above
// directly.
const Example kExamples[] = {
    {"plus", [](KRTdatum& r, KRTstatus& s) { KRFplus_datum(r, a, b, s); }, 5, std::sqrt(0.01 + 0.04)},
    {"minus", [](KRTdatum& r, KRTstatus& s) { KRFminus_datum(r, a, b, s); }, -1, std::sqrt(0.01 + 0.04)},
    {"times", [](KRTdatum& r, KRTstatus& s) { KRFtimes_datum(r, a, b, s); }, 6,
     6 * std::sqrt(0.05 * 0.05 + (0.2 / 3) * (0.2 / 3))},
    // The error takes the sign of the product.
    {"times_negative", [](KRTdatum& r, KRTstatus& s) { KRFtimes_datum(r, neg, three, s); }, -6,
     -6 * std::sqrt(0.05 * 0.05 + 0.1 * 0.1)},
    // A zero operand: the product rule, sqrt((3 * 0.1)^2 + (0 * 0.3)^2).
    {"times_zero", [](KRTdatum& r, KRTstatus& s) { KRFtimes_datum(r, zero, three, s); }, 0, 0.3},
    {"times_zero_right", [](KRTdatum& r, KRTstatus& s) { KRFtimes_datum(r, three, zero, s); }, 0, 0.3},
    {"divide", [](KRTdatum& r, KRTstatus& s) { KRFdivide_datum(r, neg, three, s); }, -2.0 / 3,
     -2.0 / 3 * std::sqrt(0.05 * 0.05 + 0.1 * 0.1)},
    {"divide_zero_value", [](KRTdatum& r, KRTstatus& s) { KRFdivide_datum(r, zero, three, s); }, 0, 0.1 / 3},
    {"divide_by_zero", [](KRTdatum& r, KRTstatus& s) { KRFdivide_datum(r, a, zero, s); }, kInf, kInf},
    {"power", [](KRTdatum& r, KRTstatus& s) { KRFpower_datum(r, a, b, s); }, 8,
     std::sqrt((3 * 4 * 0.1) * (3 * 4 * 0.1) + (8 * kLn2 * 0.2) * (8 * kLn2 * 0.2))},
    // ln(0) * 0 in the exponent term.
    {"power_of_zero_base", [](KRTdatum& r, KRTstatus& s) { KRFpower_datum(r, zero, b, s); }, 0, kNaN},
    {"plus_number", [](KRTdatum& r, KRTstatus& s) { KRFplus_datum_number(r, a, 5, s); }, 7, 0.1},
    {"minus_number", [](KRTdatum& r, KRTstatus& s) { KRFminus_datum_number(r, a, 5, s); }, -3, 0.1},
    {"times_number", [](KRTdatum& r, KRTstatus& s) { KRFtimes_datum_number(r, three, -2, s); }, -6, -0.6},
    {"divide_number", [](KRTdatum& r, KRTstatus& s) { KRFdivide_datum_number(r, three, -2, s); }, -1.5, -0.15},
    {"divide_number_zero", [](KRTdatum& r, KRTstatus& s) { KRFdivide_datum_number(r, three, 0, s); }, kInf, kInf},
    {"power_number", [](KRTdatum& r, KRTstatus& s) { KRFpower_datum_number(r, KRTdatum{4, 0.2}, 0.5, s); }, 2,
     0.5 * 0.5 * 0.2},
    {"power_number_negative_base",
     [](KRTdatum& r, KRTstatus& s) { KRFpower_datum_number(r, KRTdatum{-8, 0.1}, 1.0 / 3, s); }, kNaN, kNaN},
    {"number_plus", [](KRTdatum& r, KRTstatus& s) { KRFplus_number_datum(r, 5, a, s); }, 7, 0.1},
    {"number_minus", [](KRTdatum& r, KRTstatus& s) { KRFminus_number_datum(r, 5, a, s); }, 3, 0.1},
    {"number_times", [](KRTdatum& r, KRTstatus& s) { KRFtimes_number_datum(r, -2, three, s); }, -6, -0.6},
    // r * eb / b: the sign of the number.
    {"number_divide", [](KRTdatum& r, KRTstatus& s) { KRFdivide_number_datum(r, -6, three, s); }, -2,
     -2 * 0.3 / 3},
    {"number_power", [](KRTdatum& r, KRTstatus& s) { KRFpower_number_datum(r, 2, b, s); }, 8, 8 * kLn2 * 0.2},
    {"number_power_negative", [](KRTdatum& r, KRTstatus& s) { KRFpower_number_datum(r, -2, b, s); }, -8, kNaN},
    {"exp", [](KRTdatum& r, KRTstatus& s) { KRFexp_datum(r, KRTdatum{1, 0.1}, s); }, kE, kE * 0.1},
    {"log", [](KRTdatum& r, KRTstatus& s) { KRFlog_datum(r, a, s); }, kLn2, 0.05},
    {"log_of_zero", [](KRTdatum& r, KRTstatus& s) { KRFlog_datum(r, zero, s); }, -kInf, kInf},
    {"log_of_negative", [](KRTdatum& r, KRTstatus& s) { KRFlog_datum(r, neg, s); }, kNaN, -0.05},
    {"sin", [](KRTdatum& r, KRTstatus& s) { KRFsin_datum(r, KRTdatum{kPi / 3, 0.1}, s); }, std::sqrt(3.0) / 2,
     0.5 * 0.1},
    {"sin_of_pi", [](KRTdatum& r, KRTstatus& s) { KRFsin_datum(r, KRTdatum{kPi, 0.1}, s); }, std::sin(kPi), -0.1},
    // The sine itself, no minus sign: +0.1 at pi/2, -0.1 at -pi/2.
    {"cos", [](KRTdatum& r, KRTstatus& s) { KRFcos_datum(r, KRTdatum{kPi / 2, 0.1}, s); }, std::cos(kPi / 2), 0.1},
    {"cos_negative", [](KRTdatum& r, KRTstatus& s) { KRFcos_datum(r, KRTdatum{-kPi / 2, 0.1}, s); },
     std::cos(-kPi / 2), -0.1},
    {"tan", [](KRTdatum& r, KRTstatus& s) { KRFtan_datum(r, KRTdatum{kPi / 4, 0.1}, s); }, 1, 0.2},
    {"sinh", [](KRTdatum& r, KRTstatus& s) { KRFsinh_datum(r, KRTdatum{1, 0.1}, s); }, (kE - 1 / kE) / 2,
     (kE + 1 / kE) / 2 * 0.1},
    {"cosh", [](KRTdatum& r, KRTstatus& s) { KRFcosh_datum(r, KRTdatum{-1, 0.1}, s); }, (kE + 1 / kE) / 2,
     -(kE - 1 / kE) / 2 * 0.1},
    {"tanh", [](KRTdatum& r, KRTstatus& s) { KRFtanh_datum(r, KRTdatum{1, 0.1}, s); }, (kE * kE - 1) / (kE * kE + 1),
     0.1 * 4 / ((kE + 1 / kE) * (kE + 1 / kE))},
};

// The leading :: is needed for googletest's own names, since inside vx a plain testing means the
// project's namespace.
class DatumFormula : public testing::StandinTest, public ::testing::WithParamInterface<Example> {};

TEST_P(DatumFormula, GivesItsValueAndSignedErrorSilently) {
  const Example& ex = GetParam();
  KRTstatus status;
  // No row expects 42, so a routine that leaves a field unwritten fails.
  KRTdatum r{42, 42};
  ex.run(r, status);
  // EXPECT_EQ would fail on the rows that want NaN, which equals nothing, and on rounding
  // differences between two forms of a formula. The tolerance does not shrink below 1e-13 for
  // small numbers, which lets sin(pi), about 1.2e-16, pass.
  EXPECT_TRUE(near(r.val, ex.want_val)) << "value";
  EXPECT_TRUE(near(r.err, ex.want_err)) << "error";
  // This holds for the infinite and NaN rows too: dividing by zero is a result here, not a
  // reported error.
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// Each row becomes a test of its own, so a failing formula does not hide the others.
INSTANTIATE_TEST_SUITE_P(All, DatumFormula, ::testing::ValuesIn(kExamples), test::name_of);

// The status has failed before the call, yet the product 2 * 3 is still computed; the routine
// neither reports again nor clears the severity.
TEST_F(Datum, ArithmeticIgnoresAnEarlierError) {
  KRTstatus status = test::failed_status();
  KRTdatum r;
  KRFtimes_datum(r, a, b, status);
  EXPECT_EQ(r.val, 6);
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(status.severity, kError);
}

// A routine has to finish with its operands before overwriting them. If x.val became -6 first, an
// error formula reading it afterwards would no longer see -2. The same product written to a
// separate datum serves as the reference, so exact equality is fair.
TEST_F(Datum, ResultMayBeAnOperand) {
  KRTstatus status;
  KRTdatum x = neg, want;
  KRFtimes_datum(want, neg, three, status);
  KRFtimes_datum(x, x, three, status);
  EXPECT_EQ(x.val, want.val);
  EXPECT_EQ(x.err, want.err);
  KRTdatum y = three;
  // Here the result is the right operand: -6 / 3 = -2, with error -2 * 0.3 / 3 = -0.2.
  KRFdivide_number_datum(y, -6, y, status);
  EXPECT_TRUE(near(y.err, -2 * 0.3 / 3));
  KRTdatum z = a;
  // All three arguments are one object. For 2 to the power 2 the terms are 2 * 2 * 0.1 = 0.4 from
  // the base and 4 * ln 2 * 0.1 = 0.277 from the exponent, together about 0.487.
  KRFpower_datum(z, z, z, status);
  EXPECT_TRUE(near(z.err, std::sqrt((2 * 2 * 0.1) * (2 * 2 * 0.1) + (4 * kLn2 * 0.1) * (4 * kLn2 * 0.1))));
}

}  // namespace
}  // namespace vx
