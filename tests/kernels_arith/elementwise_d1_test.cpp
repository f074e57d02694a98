// Element-wise arithmetic of rank 1: the formulas on worked examples, the length checks with their
// exact messages, the stops, and sections of larger arrays used in place.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "kernels/arith.hpp"
#include "support.hpp"

namespace vx::test {
namespace {

using In = Vec<const double>;
using Out = Vec<double>;
using Op1 = std::function<void(Out, Out, KRTstatus&)>;

// One row of the formula table. The lambda in run fixes the inputs, so kernels with different
// argument lists can all be driven through the same two outputs and a status.
struct Example {
  // googletest requires parameter names that are unique within a suite and built from letters,
  // digits and underscores, so new rows should keep to that.
  const char* name;
  Op1 run;
  // These sizes also set the output lengths, so both must equal the length of the inputs in the
  // row. Errors carry a sign: {0.1, 0.2, 0.3} scaled by -2 is expected as {-0.2, -0.4, -0.6}, not
  // as magnitudes.
  Doubles want_w, want_e;
};

// Enters wherever the exponent has an error, because the derivative of 2^x is ln 2 * 2^x. For 2^3
// with an exponent error of 0.2 that is 0.693 * 8 * 0.2, about 1.109.
const double kLn2 = std::numbers::ln2;
// The derivative of log10 at x is 1 / (x * ln 10), so at 100 an error of 1 becomes about 0.00434.
const double kLn10 = std::numbers::ln10;
const double kPi = std::numbers::pi;

class FormulaTest : public ::testing::TestWithParam<Example> {};

TEST_P(FormulaTest, GivesTheValuesAndErrorsOfItsFormula) {
  const Example& ex = GetParam();
  // The outputs start from a marker value, so an element the kernel skips shows up as a mismatch.
  Doubles w = untouched(ex.want_w.size()), e = untouched(ex.want_e.size());
  KRTstatus status;
  ex.run(w, e, status);
  // A tolerant comparison, because many expected values come from library functions or a
  // differently grouped expression. Exact bits are the business of the Rank1Errors tests.
  EXPECT_TRUE(close(w, ex.want_w)) << "values";
  EXPECT_TRUE(close(e, ex.want_e)) << "errors";
  EXPECT_FALSE(failed(status));
  // Guards the table as well: a row whose want_w and want_e differ in size would fail the output
  // length comparison and leave a message here.
  EXPECT_TRUE(printed().empty());
}

// Inputs shared by several examples.
const Doubles w1{1, 2, 3}, e1{0.1, 0.2, 0.3}, w2{4, 5, 6}, e2{0.4, 0.5, 0.6};

// Independent errors add in quadrature: in "plus" the first element gives sqrt(0.1^2 + 0.4^2) =
// sqrt(0.17), and "minus" has the same errors. In "power", 2^3 combines 3 * 2^2 * 0.1 = 1.2 with
// ln 2 * 8 * 0.2 = 1.109 to about 1.634. The rows copy e1, e2 and the constants during
// initialization, which runs in order of definition within a source file, so those must stay above
// this table.
const Example kExamples[] = {
    {"plus", [](Out w, Out e, KRTstatus& s) { KRFarray_plus_d1(w, e, w1, e1, w2, e2, s); }, {5, 7, 9},
     {std::sqrt(0.17), std::sqrt(0.29), std::sqrt(0.45)}},
    {"minus", [](Out w, Out e, KRTstatus& s) { KRFarray_minus_d1(w, e, w1, e1, w2, e2, s); }, {-3, -3, -3},
     {std::sqrt(0.17), std::sqrt(0.29), std::sqrt(0.45)}},
    {"times",
     [](Out w, Out e, KRTstatus& s) { KRFarray_times_d1(w, e, in({2, -3}), in({0.1, 0.3}), in({4, 5}),
                                                        in({0.2, 1}), s); },
     {8, -15},
     {8 * std::sqrt(0.05 * 0.05 + 0.05 * 0.05), -15 * std::sqrt(0.1 * 0.1 + 0.2 * 0.2)}},
    // Zero-count bins keep a finite error: the product rule where a value is zero.
    {"times_zero_values",
     [](Out w, Out e, KRTstatus& s) {
       // The error is sqrt((w2*e1)^2 + (w1*e2)^2). Element 0 gives 3 * 0.5 = 1.5, element 2 gives
       // 2 * 1 = 2, and element 3, with both values zero, gives 0 although both errors are
       // non-zero.
       KRFarray_times_d1(w, e, in({0, 0, 2, 0}), in({0.5, 0, 0.1, 1}), in({3, 3, 0, 0}),
                         in({1, 1, 1, 2}), s);
     },
     {0, 0, 0, 0},
     {1.5, 0, 2, 0}},
    {"divide",
     [](Out w, Out e, KRTstatus& s) { KRFarray_divide_d1(w, e, in({6}), in({0.3}), in({3}), in({0.3}), s); },
     {2},
     {2 * std::sqrt(0.05 * 0.05 + 0.1 * 0.1)}},
    {"divide_by_zero",
     [](Out w, Out e, KRTstatus& s) { KRFarray_divide_d1(w, e, in({2}), in({1}), in({0}), in({1}), s); },
     {kInf},
     {kInf}},
    {"divide_zero_value",
     [](Out w, Out e, KRTstatus& s) { KRFarray_divide_d1(w, e, in({0}), in({1}), in({4}), in({1}), s); },
     {0},
     {0.25}},
    {"power",
     [](Out w, Out e, KRTstatus& s) { KRFarray_power_d1(w, e, in({2}), in({0.1}), in({3}), in({0.2}), s); },
     {8},
     {std::sqrt((3 * 4 * 0.1) * (3 * 4 * 0.1) + (kLn2 * 8 * 0.2) * (kLn2 * 8 * 0.2))}},
    {"plus_scalar", [](Out w, Out e, KRTstatus& s) { KRFarray_plus_scalar_d1(w, e, w1, e1, 10, s); }, {11, 12, 13},
     e1},
    {"minus_scalar", [](Out w, Out e, KRTstatus& s) { KRFarray_minus_scalar_d1(w, e, w1, e1, 1, s); }, {0, 1, 2},
     e1},
    {"times_scalar_negative", [](Out w, Out e, KRTstatus& s) { KRFarray_times_scalar_d1(w, e, w1, e1, -2, s); },
     {-2, -4, -6},
     {-0.2, -0.4, -0.6}},
    {"divide_scalar", [](Out w, Out e, KRTstatus& s) { KRFarray_divide_scalar_d1(w, e, w1, e1, 4, s); },
     {0.25, 0.5, 0.75},
     {0.025, 0.05, 0.075}},
    {"power_scalar",
     [](Out w, Out e, KRTstatus& s) { KRFarray_power_scalar_d1(w, e, in({4}), in({0.2}), 0.5, s); },
     {2},
     {0.05}},
    {"scalar_plus", [](Out w, Out e, KRTstatus& s) { KRFscalar_plus_array_d1(w, e, 10, w2, e2, s); }, {14, 15, 16},
     e2},
    {"scalar_minus", [](Out w, Out e, KRTstatus& s) { KRFscalar_minus_array_d1(w, e, 10, w2, e2, s); }, {6, 5, 4},
     e2},
    {"scalar_times", [](Out w, Out e, KRTstatus& s) { KRFscalar_times_array_d1(w, e, -2, w2, e2, s); },
     {-8, -10, -12},
     {-0.8, -1.0, -1.2}},
    {"scalar_divide",
     [](Out w, Out e, KRTstatus& s) { KRFscalar_divide_array_d1(w, e, 6, in({3}), in({0.3}), s); },
     {2},
     {0.2}},
    {"scalar_power",
     [](Out w, Out e, KRTstatus& s) { KRFscalar_power_array_d1(w, e, 2, in({3}), in({0.2}), s); },
     {8},
     {kLn2 * 8 * 0.2}},
    {"exp", [](Out w, Out e, KRTstatus& s) { KRFarray_exp_d1(w, e, in({0, 1}), in({0.5, 0.1}), s); },
     {1, std::numbers::e},
     {0.5, std::numbers::e * 0.1}},
    {"log_of_zero", [](Out w, Out e, KRTstatus& s) { KRFarray_log_d1(w, e, in({0, 1}), in({0.5, 0.1}), s); },
     {-kInf, 0},
     {kInf, 0.1}},
    {"log10", [](Out w, Out e, KRTstatus& s) { KRFarray_log10_d1(w, e, in({100}), in({1}), s); },
     {2},
     {1 / (100 * kLn10)}},
    {"sin_of_pi", [](Out w, Out e, KRTstatus& s) { KRFarray_sin_d1(w, e, in({kPi}), in({0.1}), s); },
     {std::sin(kPi)},
     {-0.1}},
    // The error is the sine itself, without the minus sign of the derivative.
    {"cos", [](Out w, Out e, KRTstatus& s) { KRFarray_cos_d1(w, e, in({0, kPi / 2}), in({0.1, 0.1}), s); },
     {1, std::cos(kPi / 2)},
     {0, 0.1}},
    {"tan", [](Out w, Out e, KRTstatus& s) { KRFarray_tan_d1(w, e, in({0, kPi / 4}), in({0.1, 0.1}), s); },
     {0, std::tan(kPi / 4)},
     {0.1, 0.1 / (std::cos(kPi / 4) * std::cos(kPi / 4))}},
    {"sinh", [](Out w, Out e, KRTstatus& s) { KRFarray_sinh_d1(w, e, in({0, 1}), in({0.1, 0.1}), s); },
     {0, std::sinh(1.0)},
     {0.1, std::cosh(1.0) * 0.1}},
    {"cosh", [](Out w, Out e, KRTstatus& s) { KRFarray_cosh_d1(w, e, in({0, -1}), in({0.1, 0.1}), s); },
     {1, std::cosh(1.0)},
     {0, -std::sinh(1.0) * 0.1}},
    {"tanh", [](Out w, Out e, KRTstatus& s) { KRFarray_tanh_d1(w, e, in({0, 1}), in({0.1, 0.1}), s); },
     {0, std::tanh(1.0)},
     {0.1, 0.1 / (std::cosh(1.0) * std::cosh(1.0))}},
    {"plus_plain", [](Out w, Out e, KRTstatus& s) { KRFarray_plus_plain_d1(w, e, w1, e1, w2, s); }, {5, 7, 9}, e1},
    {"minus_plain", [](Out w, Out e, KRTstatus& s) { KRFarray_minus_plain_d1(w, e, w1, e1, w2, s); },
     {-3, -3, -3},
     e1},
    {"times_plain", [](Out w, Out e, KRTstatus& s) { KRFarray_times_plain_d1(w, e, w1, e1, w2, s); }, {4, 10, 18},
     {0.4, 1.0, 1.8}},
    {"divide_plain", [](Out w, Out e, KRTstatus& s) { KRFarray_divide_plain_d1(w, e, w1, e1, w2, s); },
     {0.25, 0.4, 0.5},
     {0.025, 0.04, 0.05}},
    {"power_plain",
     [](Out w, Out e, KRTstatus& s) { KRFarray_power_plain_d1(w, e, in({4}), in({0.2}), in({0.5}), s); },
     {2},
     {0.05}},
    {"plain_plus", [](Out w, Out e, KRTstatus& s) { KRFplain_plus_array_d1(w, e, w1, w2, e2, s); }, {5, 7, 9}, e2},
    {"plain_minus", [](Out w, Out e, KRTstatus& s) { KRFplain_minus_array_d1(w, e, w1, w2, e2, s); },
     {-3, -3, -3},
     e2},
    {"plain_times", [](Out w, Out e, KRTstatus& s) { KRFplain_times_array_d1(w, e, w1, w2, e2, s); }, {4, 10, 18},
     {0.4, 1.0, 1.8}},
    {"plain_divide",
     [](Out w, Out e, KRTstatus& s) { KRFplain_divide_array_d1(w, e, in({6}), in({2}), in({1}), s); },
     {3},
     {1.5}},
    {"plain_power",
     [](Out w, Out e, KRTstatus& s) { KRFplain_power_array_d1(w, e, in({2}), in({3}), in({0.2}), s); },
     {8},
     {kLn2 * 8 * 0.2}},
};

INSTANTIATE_TEST_SUITE_P(Rank1, FormulaTest, ::testing::ValuesIn(kExamples),
                         name_of);

TEST(Rank1Errors, ProductRuleWhereAValueIsZeroRelativeFormElsewhere) {
  // Non-zero values: exactly the relative form w * sqrt((e1/w1)^2 + (e2/w2)^2).
  const double a = 3.7, ea = 0.3, b = -1.9, eb = 0.25;
  Doubles w(1), e(1);
  KRTstatus status;
  KRFarray_times_d1(w, e, in({a}), in({ea}), in({b}), in({eb}), status);
  // Bit equality makes the grouping part of the contract: multiplying in another order may round
  // differently. The product is -7.03, so the error is negative too, about -1.09.
  EXPECT_TRUE(same_bits(e[0], (a * b) * std::sqrt((ea / a) * (ea / a) + (eb / b) * (eb / b))));
  KRFarray_divide_d1(w, e, in({a}), in({ea}), in({b}), in({eb}), status);
  // The same square root, about 0.155, now scales the quotient -1.947, giving about -0.30.
  EXPECT_TRUE(same_bits(e[0], (a / b) * std::sqrt((ea / a) * (ea / a) + (eb / b) * (eb / b))));
  // A zero value: the product rule, also where the other error is zero (the relative form gives NaN).
  KRFarray_times_d1(w, e, in({0}), in({0}), in({3}), in({1}), status);
  // The relative form would compute 0/0 here. The product rule gives sqrt((3*0)^2 + (0*1)^2) = 0,
  // and the bit comparison also insists on positive zero.
  EXPECT_TRUE(same_bits(e[0], 0.0));
  KRFarray_divide_d1(w, e, in({0}), in({0.5}), in({-4}), in({1}), status);
  // 0.5 / 4 = 0.125, positive although the divisor is negative: with a zero numerator the error
  // does not take the sign of the quotient.
  EXPECT_TRUE(same_bits(e[0], 0.125));
  // NaN values are not zero: NaN stays NaN.
  KRFarray_times_d1(w, e, in({kNaN}), in({1}), in({0}), in({1}), status);
  EXPECT_TRUE(std::isnan(w[0]));
  // The zero in the second operand does not hide the NaN in the first, since NaN times the other
  // error is still NaN.
  EXPECT_TRUE(std::isnan(e[0]));
  // One status runs through all five calls, and a failure in an earlier one would have stopped
  // those after it.
  EXPECT_FALSE(failed(status));
}

TEST(Rank1Errors, CopiesOfTheOperandErrorAreExact) {
  // Plus and minus with an exact operand copy the error bit for bit, NaN and negative zero included.
  const Doubles err{-0.0, kNaN, -3.5, kInf};
  const Doubles val{1, 2, 3, 4};
  Doubles w(4), e(4);
  KRTstatus status;
  KRFarray_minus_scalar_d1(w, e, val, err, 1e10, status);
  // Ordinary equality would not do: NaN compares unequal to itself, and -0.0 compares equal to
  // 0.0.
  EXPECT_TRUE(same_bits(e, err));
  KRFplain_plus_array_d1(w, e, val, val, err, status);
  EXPECT_TRUE(same_bits(e, err));
}

// Length checks: the arrays are sized by a table, and each case lists the messages in order.
const std::string kOut = E("lengths of output arrays passed incompatible for array operation");
// Reports w1 against e1.
const std::string kW1 = E("lengths of input arrays (w1) passed incompatible for array operation");
// Reports the outputs against w1. It is wout that is measured: with wout 4, eout 3 and w1 4, only
// kOut is expected.
const std::string kIO = E("lengths of input/output arrays incompatible for array operation");
const std::string kW1W2 = E("lengths of input arrays (w1,w2) passed incompatible for array operation");
// Reports w2 against e2 only. When both are 4 and w1 is 3, kW1W2 appears without this one.
const std::string kW2 = E("lengths of input arrays (w2) incompatible for array operation");
const std::string kPlain = E("lengths of input arrays passed incompatible for array operation");

struct Lengths {
  const char* name;
  std::size_t wout, eout, w1, e1, w2, e2;
  // Compared as a whole list, so order and repetition count, not just which messages occur.
  Lines want;
};

// Comparisons are pairwise and none cuts the next one short. In the last row they are wout/eout
// 1-2, w1/e1 3-4, wout/w1 1-3, w1/w2 3-5 and w2/e2 5-6, so all five messages appear.
const Lengths kLengthCases[] = {
    {"all_agree", 3, 3, 3, 3, 3, 3, {}},
    {"empty", 0, 0, 0, 0, 0, 0, {}},
    {"wout_longer_than_eout", 4, 3, 4, 4, 4, 4, {kOut}},
    {"inputs_longer_than_outputs", 3, 3, 4, 4, 4, 4, {kIO}},
    {"e1_short", 3, 3, 3, 2, 3, 3, {kW1}},
    {"w2_long", 3, 3, 3, 3, 4, 3, {kW1W2, kW2}},
    {"w2_and_e2_long", 3, 3, 3, 3, 4, 4, {kW1W2}},
    {"e2_short", 3, 3, 3, 3, 3, 2, {kW2}},
    {"every_length_differs", 1, 2, 3, 4, 5, 6, {kOut, kW1, kIO, kW1W2, kW2}},
};

class LengthTest : public ::testing::TestWithParam<Lengths> {};

TEST_P(LengthTest, ArrayWithArrayAddsEveryFailedComparisonInOrderAndWritesNothingThen) {
  const Lengths& c = GetParam();
  Doubles wout = untouched(c.wout), eout = untouched(c.eout);
  const Doubles a(c.w1, 2.0), ea(c.e1, 0.1), b(c.w2, 3.0), eb(c.e2, 0.2);
  KRTstatus status;
  KRFarray_plus_d1(wout, eout, a, ea, b, eb, status);
  EXPECT_EQ(printed(), c.want);
  EXPECT_EQ(failed(status), !c.want.empty());
  if (!c.want.empty()) {
    // A failed comparison must leave no partial result, even when some elements could have been
    // computed.
    EXPECT_TRUE(all_untouched(wout));
    EXPECT_TRUE(all_untouched(eout));
  } else {
    // 2.0 + 3.0 is exact in binary, so bit equality is fair. The "empty" row compares two empty
    // arrays here and mainly shows that zero length adds no message.
    EXPECT_TRUE(same_bits(wout, Doubles(c.wout, 5.0)));
  }
}

TEST_P(LengthTest, TheCheckAloneAddsTheSameMessagesAndComputesNothing) {
  const Lengths& c = GetParam();
  // Even the outputs are const here: the check needs only lengths, so the contents do not matter.
  const Doubles wout(c.wout), eout(c.eout), a(c.w1), ea(c.e1), b(c.w2), eb(c.e2);
  KRTstatus status;
  KRFarray_check_1d(wout, eout, a, ea, b, eb, status);
  EXPECT_EQ(printed(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Rank1, LengthTest, ::testing::ValuesIn(kLengthCases),
                         name_of);

TEST(Rank1Check, AbsentOperandsAreNotCompared) {
  // Parentheses matter: three(3) has three elements, while braces would make one element of value
  // 3.
  const Doubles three(3), four(4), two(2);
  KRTstatus status;
  // No w2: only the first three comparisons.
  KRFarray_check_1d(three, three, three, three, std::nullopt, std::nullopt, status);
  EXPECT_TRUE(printed().empty());
  // w2 without e2: four comparisons, e2 never looked at.
  KRFarray_check_1d(three, three, three, three, four, std::nullopt, status);
  EXPECT_EQ(printed(), Lines{kW1W2});
  // e2 without w2 is not looked at either.
  KRFarray_check_1d(three, three, three, three, std::nullopt, two, status);
  // Passing after the message above relies on printed() handing over only what was added since its
  // previous call.
  EXPECT_TRUE(printed().empty());
}

TEST(Rank1Check, OtherGroupsCheckTheirOwnArrays) {
  const Doubles three(3, 1.0), four(4, 1.0);
  Doubles w = untouched(3), e = untouched(3);
  // This status has failed from the first call on, yet each later call still reports its own
  // lengths, because the checks run before the status can stop the work.
  KRTstatus status;
  // The valued right operand takes the places of w1 and e1, so its messages name "(w1)".
  KRFscalar_times_array_d1(w, e, 2.0, three, four, status);
  EXPECT_EQ(printed(), Lines{kW1});
  KRFarray_sin_d1(w, e, four, four, status);
  // Both inputs have length 4 and agree with each other, so only the comparison with the outputs
  // fails.
  EXPECT_EQ(printed(), Lines{kIO});
  // A plain array of the wrong length: exactly one message.
  KRFarray_times_plain_d1(w, e, three, three, four, status);
  EXPECT_EQ(printed(), Lines{kPlain});
  KRFplain_divide_array_d1(w, e, four, three, three, status);
  EXPECT_EQ(printed(), Lines{kPlain});
  // The plain check follows the others.
  KRFplain_power_array_d1(w, e, four, three, four, status);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(printed(), (Lines{kW1, kPlain}));
  // Checked once at the end, this covers all five calls above.
  EXPECT_TRUE(all_untouched(w));
  EXPECT_TRUE(all_untouched(e));
}

TEST(Rank1Status, AnEarlierErrorStopsTheOperationAfterItsOwnChecks) {
  const Doubles three(3, 1.0), four(4, 1.0);
  Doubles w = untouched(3), e = untouched(3);
  KRTstatus status = failed_status();
  KRFarray_divide_d1(w, e, three, three, three, three, status);
  // With agreeing lengths, stopping on the earlier error is silent: the kernel adds no message of
  // its own.
  EXPECT_TRUE(printed().empty());
  KRFarray_plus_plain_d1(w, e, three, three, four, status);
  EXPECT_EQ(printed(), Lines{kPlain});
  KRFarray_exp_d1(w, e, three, three, status);
  // Covers all three calls, including the two whose lengths were right and which only the earlier
  // error held back.
  EXPECT_TRUE(all_untouched(w));
  EXPECT_TRUE(all_untouched(e));
}

TEST(Rank1Status, AWarningDoesNotStopTheOperation) {
  KRTstatus status;
  // Severity decides, not the mere presence of an entry in the status.
  KRFstatus_add(status, kFacClass, kWarning, 1, "just a warning");
  standin::take_output();
  Doubles w(1), e(1);
  KRFarray_plus_scalar_d1(w, e, in({1}), in({0.5}), 1, status);
  EXPECT_EQ(w[0], 2);
}

TEST(Rank1Sections, RowsOfALargerArrayAreReadAndWrittenInPlace) {
  // 3-by-4 arrays; row 1 (the second) of each is the operand, seen through the column spacing.
  const Doubles a = columns({{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}});
  const Doubles ea = columns({{0, .1, 0}, {0, .2, 0}, {0, .3, 0}, {0, .4, 0}});
  Doubles wout = untouched(12), eout = untouched(12);
  // These are views on the vectors' storage, so the vectors must not be resized while the views
  // are in use.
  const Mat<const double> ma(a.data(), {3, 4}), mea(ea.data(), {3, 4});
  const Mat<double> mw(wout.data(), {3, 4}), me(eout.data(), {3, 4});
  // Contiguous operands, so a single call mixes spaced and unspaced arrays.
  const Doubles b{5, 6, 7, 8}, eb{.5, .6, .7, .8};
  KRTstatus status;
  KRFarray_times_d1(mw.row(1), me.row(1), ma.row(1), mea.row(1), b, eb, status);
  // The same computation on contiguous copies gives the same bits in the row, nothing elsewhere.
  Doubles w(4), e(4);
  KRFarray_times_d1(w, e, in({1, 2, 3, 4}), in({.1, .2, .3, .4}), b, eb, status);
  for (Index i = 0; i < 4; ++i) {
    EXPECT_TRUE(same_bits(mw(1, i), w[i]));
    EXPECT_TRUE(same_bits(me(1, i), e[i]));
    // Rows 0 and 2 border the written row in memory, so a wrong spacing or offset would overwrite
    // their marker.
    for (Index j : {0, 2}) {
      EXPECT_EQ(mw(j, i), kUntouched);
      EXPECT_EQ(me(j, i), kUntouched);
    }
  }
  EXPECT_FALSE(failed(status));
}

}  // namespace
}  // namespace vx::test
