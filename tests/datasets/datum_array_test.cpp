// Arrays of values with errors: the check, set with its refusals, create, the getters, and the
// arithmetic on the rank-1 kernels with its set-up messages and the base part of the result.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "binding/class_template.hpp"
#include "datasets/datum_array.hpp"
#include "standin_fixture.hpp"
#include "support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::grid_of;
using test::kInf;
using test::kNaN;
using test::Lines;
using test::near;
using test::printed;
using test::values_of;
using test::matlab_backed;

// Shared by the tests that expect the length check to fail. The arithmetic refuses unequal operand
// signals with a shorter text that has no routine name, so that test spells its message out
// instead.
constexpr const char* kCheckMessage = "length of signal and error arrays incompatible (KRFcheck_datum_array)";

// gtest builds a new fixture object for each test, so `status` starts without an error every time.
// Once a call has failed, a test that goes on needs a second status, because set and the
// arithmetic do no work when handed one that already holds an error.
class DatumArray : public testing::StandinTest {
 protected:
  KRTstatus status;

  /// A valid object from the two lists, under an entry name of its own.
  static KRTdatum_array make(const Doubles& signal, const Doubles& error, const char* name = "own") {
    return test::datum_array_of(signal, error, name);
  }
};

// Reading the console with printed() also empties it. That is why the last expectation can demand
// silence although the message of the failing check was printed earlier in the same test.
TEST_F(DatumArray, CheckComparesTheTwoLengths) {
  KRTdatum_array absent;
  KRFcheck(absent, status);  // both absent: zero elements each
  KRFcheck(make({1, 2}, {0.1, 0.2}), status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  KRTdatum_array only_signal;
  // Allocating one element of signal and leaving error absent gives lengths 1 and 0, the smallest
  // mismatch the check can meet.
  KRFallocDims_ext_d1(only_signal.signal, 1, status);
  KRFcheck(only_signal, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(kCheckMessage)});
  KRTstatus earlier = test::failed_status();
  KRFcheck(absent, earlier);  // the status already holds an error
  EXPECT_TRUE(failed(earlier));
  EXPECT_TRUE(printed().empty());
}

TEST_F(DatumArray, CreateMakesAValidObjectOfMatlabBackedCopies) {
  Doubles signal{1, 2, 3}, error{0.1, 0.2, 0.3};
  KRTdatum_array d;
  // A stale name, so that the "unknown" expected below shows that create resets the base part as
  // well as filling the arrays.
  d.base.entry_name = "old";
  KRFcreate_fields(d, test::datum_fields(signal, error), status);
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "unknown");
  EXPECT_EQ(values_of(d.signal), signal);
  EXPECT_EQ(values_of(d.error), error);
  // Equal values at a different address prove a copy: the caller's vectors may go away after the
  // create.
  EXPECT_NE(d.signal.data(), signal.data());
  EXPECT_TRUE(matlab_backed(d.signal) && matlab_backed(d.error));
  EXPECT_EQ(KRFsize_datum_array(d), 3);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// The check reports but does not undo. The object keeps arrays of 3 and 2 elements and its valid
// flag, so `valid` says nothing about matching lengths; code that relies on them must look at the
// status.
TEST_F(DatumArray, CreateWithLengthsThatDifferIsValidAndReported) {
  KRTdatum_array d;
  KRFcreate_fields(d, test::datum_fields({1, 2, 3}, {0.1, 0.2}), status);
  EXPECT_EQ(printed(), Lines{E(kCheckMessage)});
  EXPECT_TRUE(failed(status));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(values_of(d.signal), (Doubles{1, 2, 3}));
  EXPECT_EQ(values_of(d.error), (Doubles{0.1, 0.2}));
}

TEST_F(DatumArray, SetReplacesTheArraysGiven) {
  KRTdatum_array d = make({1, 2, 3}, {0.1, 0.2, 0.3});
  const Doubles s4{4, 5, 6, 7}, e4{0.4, 0.5, 0.6, 0.7};
  const Grid<const double, 1> gs = grid_of(s4);
  // Only signal is given, so error keeps its 3 elements beside the new 4. The check then fails,
  // yet the new signal stays in place. Setting error to 4 elements below brings the pair back into
  // step.
  KRFset_fields(d, status, Given<KRTdatum_array>().with(&KRTdatum_array::signal, gs.flat()));
  EXPECT_EQ(values_of(d.signal), s4);
  EXPECT_EQ(values_of(d.error), (Doubles{0.1, 0.2, 0.3}));
  EXPECT_EQ(printed(), Lines{E(kCheckMessage)});  // the check runs after the set
  // A fresh status is needed here: the first now holds the failed check, and a set handed an
  // earlier error changes nothing.
  KRTstatus s2;
  const Grid<const double, 1> ge = grid_of(e4);
  KRFset_fields(d, s2, Given<KRTdatum_array>().with(&KRTdatum_array::error, ge.flat()));
  EXPECT_EQ(values_of(d.error), e4);
  EXPECT_FALSE(failed(s2));
  EXPECT_EQ(d.base.entry_name, "own");
  EXPECT_TRUE(d.base.valid);
}

TEST_F(DatumArray, SetFromAReferenceWithANewErrorArray) {
  const KRTdatum_array ref = make({1, 2}, {0.1, 0.2}, "reference");
  KRTdatum_array d;  // initialised, not valid
  d.base.entry_name = "mine";
  const Doubles error{0.5, 0.6};
  const Grid<const double, 1> ge = grid_of(error);
  // The reference supplies what the call does not name: signal comes from `ref`, error from the
  // argument. The object need not be valid beforehand when a valid reference is given, and it ends
  // up valid while keeping its own entry name.
  KRFset_fields(d, status, Given<KRTdatum_array>().with(&KRTdatum_array::error, ge.flat()), &ref);
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "mine");
  EXPECT_EQ(values_of(d.signal), (Doubles{1, 2}));
  EXPECT_EQ(values_of(d.error), error);
  EXPECT_NE(d.signal.data(), ref.signal.data());  // a copy, not shared
  EXPECT_EQ(values_of(ref.error), (Doubles{0.1, 0.2}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// Both kinds of refusal must come before the first write. The given signal has 2 elements, the
// object 3 and the reference 1, so a partial set from either source would show in the values
// compared at the end.
TEST_F(DatumArray, SetRefusalsChangeNothing) {
  const Doubles signal{9, 9};
  const Grid<const double, 1> gs = grid_of(signal);
  struct Case {
    const char* name;
    bool object_valid;
    bool with_reference;
    bool reference_valid;
    bool earlier_error;
    const char* message;  // empty: none
  } cases[] = {
      {"invalid object", false, false, false, false,
       "Set can only be called on an initialised object (KRFset_datum_array)"},
      {"invalid reference", true, true, false, false, "Reference object MUST be initialised (KRFset_datum_array)"},
      {"earlier error", true, false, false, true, ""},
      {"earlier error with reference", false, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s = c.earlier_error ? test::failed_status() : KRTstatus{};
    KRTdatum_array d = make({1, 2, 3}, {0.1, 0.2, 0.3});
    // Create has just made the object valid, so the flag is overwritten by hand to reach the state
    // the case asks for.
    d.base.valid = c.object_valid;
    KRTdatum_array ref = make({5}, {0.5});
    ref.base.valid = c.reference_valid;
    KRFset_fields(d, s, Given<KRTdatum_array>().with(&KRTdatum_array::signal, gs.flat()),
                  c.with_reference ? &ref : nullptr);
    // Holds for two reasons: a refusal sets the error itself, while in the earlier-error cases the
    // status simply keeps the one it came with, and nothing is printed.
    EXPECT_TRUE(failed(s));
    EXPECT_EQ(printed(), *c.message ? Lines{E(c.message)} : Lines{});
    EXPECT_EQ(values_of(d.signal), (Doubles{1, 2, 3}));
    EXPECT_EQ(values_of(d.error), (Doubles{0.1, 0.2, 0.3}));
    EXPECT_EQ(d.base.valid, c.object_valid);
    // The initialised marker is separate from the valid flag: it must survive even in the case
    // where `valid` is false.
    EXPECT_EQ(d.base.initialised, kInitialisedMarker);
  }
}

TEST_F(DatumArray, GetCopiesIntoArraysOfTheRightLength) {
  const KRTdatum_array d = make({1, 2, 3}, {0.1, 0.2, 0.3});
  Doubles signal(3), error(3);
  // The grids are views over the two vectors, so the get writes straight into `signal` and
  // `error`. Their lengths must match the object's beforehand, since this form does not resize.
  Grid<double, 1> gs(signal.data(), {3}), ge(error.data(), {3});
  KRTdatum_array copy;
  KRFget_fields(d, status,
                Wanted<KRTdatum_array>()
                    .with(&KRTdatum_array::signal, gs.flat())
                    .with(&KRTdatum_array::error, ge.flat())
                    .whole(&copy));
  EXPECT_EQ(signal, (Doubles{1, 2, 3}));
  EXPECT_EQ(error, (Doubles{0.1, 0.2, 0.3}));
  EXPECT_TRUE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "own");
  EXPECT_EQ(values_of(copy.signal), signal);
  EXPECT_NE(copy.signal.data(), d.signal.data());
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(DatumArray, GetIntoAWrongLengthFillsNaN) {
  const KRTdatum_array d = make({1, 2, 3}, {0.1, 0.2, 0.3});
  // Two elements where the object has three. The prefilled 7.0 makes sure that the NaN found
  // afterwards was written by the get and is not left over.
  Doubles signal(2, 7.0), error(3);
  Grid<double, 1> gs(signal.data(), {2}), ge(error.data(), {3});
  KRFget_fields(
      d, status,
      Wanted<KRTdatum_array>().with(&KRTdatum_array::signal, gs.flat()).with(&KRTdatum_array::error, ge.flat()));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct length to receivearray (KRFget_real)")});
  EXPECT_TRUE(std::isnan(signal[0]) && std::isnan(signal[1]));
  EXPECT_EQ(error, (Doubles{0.1, 0.2, 0.3}));  // the other array is still copied
  EXPECT_TRUE(failed(status));
}

TEST_F(DatumArray, GetAllocBringsTheCallersArraysToTheObjectsLengths) {
  // The lengths differ on purpose. Create reports that, so its message is discarded next; the
  // silence expected at the end then speaks for the get alone, which hands out 3 and 2 elements
  // without running the length check.
  const KRTdatum_array d = make({1, 2, 3}, {0.1, 0.2});
  standin::take_output();
  PlainArray<double, 1> signal, error;
  // One array starts unallocated and the other too long, so both paths are covered: signal is made
  // with 3 elements and error goes from 7 to 2.
  error.allocate({7});
  KRFget_alloc_fields(
      d, status,
      WantedAlloc<KRTdatum_array>().with(&KRTdatum_array::signal, &signal).with(&KRTdatum_array::error, &error));
  // ASSERT rather than EXPECT, because the lines below read through flat() and must not run on
  // arrays that were not allocated.
  ASSERT_TRUE(signal.allocated() && error.allocated());
  EXPECT_EQ(Doubles(signal.flat().begin(), signal.flat().end()), (Doubles{1, 2, 3}));
  EXPECT_EQ(Doubles(error.flat().begin(), error.flat().end()), (Doubles{0.1, 0.2}));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(DatumArray, GetPtrRefersToTheObjectsOwnArrays) {
  const KRTdatum_array d = make({1, 2}, {0.1, 0.2});
  const auto [signal, error] = KRFget_ptr_fields(d);
  EXPECT_EQ(signal.data(), d.signal.data());
  EXPECT_EQ(error.data(), d.error.data());
  EXPECT_EQ(signal.size(), 2u);
  // `d` is const, but that does not extend to the elements its arrays refer to, so writing through
  // it compiles. Both index forms count from zero: this is the second element.
  d.signal(1) = 5;  // a change shows through the reference
  EXPECT_EQ(signal[1], 5);
}

// Arithmetic.

using Op = std::function<void(KRTdatum_array&, KRTstatus&)>;

// One row of the formula table: `run` makes its operands and calls one operation on the result and
// status passed in. `want_e` may hold negative, infinite or NaN entries, since errors carry a sign
// here.
struct Example {
  const char* name;
  Op run;
  Doubles want_w, want_e;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Example.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

const double kLn2 = std::numbers::ln2;
const double kPi = std::numbers::pi;

/// Operands made on first use, inside a test, so that their MATLAB arrays live in its host.
struct Operands {
  // `a` runs through a positive, a negative and a zero value, so each two-operand formula meets
  // its sign and zero cases; `b` stays at 3 with errors 0.2, 0.3, 0.3.
  KRTdatum_array a, b;
};
// Each call builds a new pair. The lambdas keep it in a local so that it lives until the operation
// returns.
Operands operands() {
  KRTstatus s;
  Operands o;
  KRFcreate_fields(o.a, test::datum_fields({2, -2, 0}, {0.1, 0.1, 0.1}), s);
  KRFcreate_fields(o.b, test::datum_fields({3, 3, 3}, {0.2, 0.3, 0.3}), s);
  return o;
}
// Single operand for the rows whose formula needs values of its own, such as 0 and kPi for sin.
KRTdatum_array one(const Doubles& w, const Doubles& e) {
  KRTstatus s;
  KRTdatum_array d;
  KRFcreate_fields(d, test::datum_fields(w, e), s);
  return d;
}

const Example kExamples[] = {
    {"plus", [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFplus_datum_array(r, o.a, o.b, s); },
     {5, 1, 3}, {std::sqrt(0.05), std::sqrt(0.1), std::sqrt(0.1)}},
    {"minus", [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFminus_datum_array(r, o.a, o.b, s); },
     {-1, -5, -3}, {std::sqrt(0.05), std::sqrt(0.1), std::sqrt(0.1)}},
    // Signed relative form, then the product rule where a value is zero.
    {"times", [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFtimes_datum_array(r, o.a, o.b, s); },
     {6, -6, 0},
     {6 * std::sqrt(0.05 * 0.05 + (0.2 / 3) * (0.2 / 3)), -6 * std::sqrt(0.05 * 0.05 + 0.1 * 0.1), 0.3}},
    {"divide", [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFdivide_datum_array(r, o.a, o.b, s); },
     {2.0 / 3, -2.0 / 3, 0},
     {2.0 / 3 * std::sqrt(0.05 * 0.05 + (0.2 / 3) * (0.2 / 3)), -2.0 / 3 * std::sqrt(0.05 * 0.05 + 0.1 * 0.1),
      0.1 / 3}},
    {"power", [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFpower_datum_array(r, o.a, o.b, s); },
     {8, -8, 0},
     {std::sqrt((3 * 4 * 0.1) * (3 * 4 * 0.1) + (8 * kLn2 * 0.2) * (8 * kLn2 * 0.2)), kNaN, kNaN}},
    {"plus_number",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFplus_datum_array_number(r, o.a, 5, s); },
     {7, 3, 5}, {0.1, 0.1, 0.1}},
    {"minus_number",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFminus_datum_array_number(r, o.a, 5, s); },
     {-3, -7, -5}, {0.1, 0.1, 0.1}},
    {"times_number",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFtimes_datum_array_number(r, o.b, -2, s); },
     {-6, -6, -6}, {-0.4, -0.6, -0.6}},
    {"divide_number",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFdivide_datum_array_number(r, o.b, -2, s); },
     {-1.5, -1.5, -1.5}, {-0.1, -0.15, -0.15}},
    {"power_number",
     [](KRTdatum_array& r, KRTstatus& s) { KRFpower_datum_array_number(r, one({4, 9}, {0.2, 0.3}), 0.5, s); },
     {2, 3}, {0.05, 0.05}},
    {"number_plus",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFplus_number_datum_array(r, 5, o.a, s); },
     {7, 3, 5}, {0.1, 0.1, 0.1}},
    {"number_minus",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFminus_number_datum_array(r, 5, o.a, s); },
     {3, 7, 5}, {0.1, 0.1, 0.1}},
    {"number_times",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFtimes_number_datum_array(r, -2, o.b, s); },
     {-6, -6, -6}, {-0.4, -0.6, -0.6}},
    {"number_divide",
     [](KRTdatum_array& r, KRTstatus& s) { auto o = operands(); KRFdivide_number_datum_array(r, -6, o.b, s); },
     {-2, -2, -2}, {-2 * 0.2 / 3, -2 * 0.3 / 3, -2 * 0.3 / 3}},
    {"number_power",
     [](KRTdatum_array& r, KRTstatus& s) { KRFpower_number_datum_array(r, 2, one({3}, {0.1}), s); }, {8},
     {8 * kLn2 * 0.1}},
    {"exp", [](KRTdatum_array& r, KRTstatus& s) { KRFexp_datum_array(r, one({0, 1}, {0.5, 0.1}), s); },
     {1, std::numbers::e}, {0.5, std::numbers::e * 0.1}},
    {"log", [](KRTdatum_array& r, KRTstatus& s) { KRFlog_datum_array(r, one({2, 0, -2}, {0.1, 0.1, 0.1}), s); },
     {kLn2, -kInf, kNaN}, {0.05, kInf, -0.05}},
    {"sin", [](KRTdatum_array& r, KRTstatus& s) { KRFsin_datum_array(r, one({0, kPi}, {0.1, 0.1}), s); },
     {0, std::sin(kPi)}, {0.1, -0.1}},
    {"cos", [](KRTdatum_array& r, KRTstatus& s) { KRFcos_datum_array(r, one({kPi / 2, -kPi / 2}, {0.1, 0.1}), s); },
     {std::cos(kPi / 2), std::cos(kPi / 2)}, {0.1, -0.1}},
    {"tan", [](KRTdatum_array& r, KRTstatus& s) { KRFtan_datum_array(r, one({0, kPi / 4}, {0.1, 0.1}), s); },
     {0, 1}, {0.1, 0.2}},
    {"sinh", [](KRTdatum_array& r, KRTstatus& s) { KRFsinh_datum_array(r, one({0, 1}, {0.1, 0.1}), s); },
     {0, std::sinh(1.0)}, {0.1, std::cosh(1.0) * 0.1}},
    {"cosh", [](KRTdatum_array& r, KRTstatus& s) { KRFcosh_datum_array(r, one({0, -1}, {0.1, 0.1}), s); },
     {1, std::cosh(1.0)}, {0, -std::sinh(1.0) * 0.1}},
    {"tanh", [](KRTdatum_array& r, KRTstatus& s) { KRFtanh_datum_array(r, one({0, 1}, {0.1, 0.1}), s); },
     {0, std::tanh(1.0)}, {0.1, 0.1 / (std::cosh(1.0) * std::cosh(1.0))}},
};

// Separate from DatumArray because TEST_P needs the parameter interface; it shares the standin
// set-up but declares its own status in the test.
class DatumArrayFormula : public testing::StandinTest, public ::testing::WithParamInterface<Example> {};

// The result starts as a default object, so its valid flag must come from the operation. The
// comparison has to accept NaN for NaN and infinity for infinity, as the power and log rows expect
// them.
TEST_P(DatumArrayFormula, GivesValuesAndSignedErrorsInAValidMatlabBackedResult) {
  const Example& ex = GetParam();
  KRTstatus status;
  KRTdatum_array r;
  ex.run(r, status);
  EXPECT_TRUE(near(values_of(r.signal), ex.want_w)) << "values";
  EXPECT_TRUE(near(values_of(r.error), ex.want_e)) << "errors";
  EXPECT_TRUE(r.base.valid);
  EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.error));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

// gtest requires the generated names to be unique and made of letters, digits and underscores;
// keep to that when adding rows.
INSTANTIATE_TEST_SUITE_P(All, DatumArrayFormula, ::testing::ValuesIn(kExamples), test::name_of);

// With two datum arrays the left one supplies the base part; with a number on the left, the right
// operand does. `r` is reused throughout, so each step must replace the name and flag left by the
// one before.
TEST_F(DatumArray, ResultTakesTheBasePartOfItsDatumArrayOperand) {
  KRTdatum_array a = make({1, 2}, {0.1, 0.2}, "left");
  KRTdatum_array b = make({3, 4}, {0.3, 0.4}, "right");
  KRTdatum_array r;
  r.base.entry_name = "result";
  KRFplus_datum_array(r, a, b, status);
  EXPECT_EQ(r.base.entry_name, "left");
  EXPECT_TRUE(r.base.valid);
  KRFplus_number_datum_array(r, 1, b, status);
  EXPECT_EQ(r.base.entry_name, "right");
  // A result is valid exactly when its operand is, and is still computed.
  a.base.valid = false;
  KRFtimes_datum_array(r, a, b, status);
  EXPECT_FALSE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "left");
  // 1 * 3 and 2 * 4: the invalid flag of `a` is passed on without stopping the calculation or
  // raising an error.
  EXPECT_EQ(values_of(r.signal), (Doubles{3, 8}));
  KRFsin_datum_array(r, a, status);
  EXPECT_FALSE(r.base.valid);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(DatumArray, SignalsOfDifferentLengthsGiveNoResult) {
  const KRTdatum_array a = make({1, 2, 3}, {0.1, 0.2, 0.3});
  const KRTdatum_array b = make({1, 2, 3, 4}, {0.1, 0.2, 0.3, 0.4});
  // Starts out valid with data and a name, so the expectations below show that a refused operation
  // clears the old result instead of leaving it readable.
  KRTdatum_array r = make({9}, {9}, "old result");
  KRFplus_datum_array(r, a, b, status);
  EXPECT_EQ(printed(), Lines{E("length of signal and error arrays incompatible")});
  EXPECT_TRUE(failed(status));
  // The default image: no arrays, not valid.
  EXPECT_FALSE(r.signal.associated());
  EXPECT_FALSE(r.error.associated());
  EXPECT_FALSE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "unknown");
}

TEST_F(DatumArray, AnEarlierErrorLeavesTheResultUncomputedSilently) {
  const KRTdatum_array a = make({1, 2}, {0.1, 0.2});
  // One operation of each shape: two arrays, array with number, and function. Status and result
  // are made anew per pass, so none depends on the one before.
  for (const Op& op : {Op([&](KRTdatum_array& r, KRTstatus& s) { KRFplus_datum_array(r, a, a, s); }),
                       Op([&](KRTdatum_array& r, KRTstatus& s) { KRFtimes_datum_array_number(r, a, 2, s); }),
                       Op([&](KRTdatum_array& r, KRTstatus& s) { KRFexp_datum_array(r, a, s); })}) {
    KRTstatus s = test::failed_status();
    KRTdatum_array r = make({9}, {9});
    op(r, s);
    EXPECT_TRUE(printed().empty());
    EXPECT_FALSE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, "unknown");
    // Arrays may have been made for the result, but nothing is computed into them.
    for (double v : values_of(r.signal)) EXPECT_EQ(v, 0);
  }
}

// Result arrays take the operand's lengths, 3 and 2, so the kernel objects to its outputs first
// and its inputs second. Both `bad` as left operand and `bad` after a number are reported as w1.
TEST_F(DatumArray, OperandWhoseErrorsDifferInLength) {
  const KRTdatum_array bad = make({1, 2, 3}, {0.1, 0.2});
  standin::take_output();
  const Lines kernel{E("lengths of output arrays passed incompatible for array operation"),
                     E("lengths of input arrays (w1) passed incompatible for array operation")};
  // A function finishes after its kernel: the check follows the kernel's messages.
  KRTdatum_array r;
  KRFexp_datum_array(r, bad, status);
  Lines want = kernel;
  want.push_back(E(kCheckMessage));
  EXPECT_EQ(printed(), want);
  EXPECT_TRUE(r.base.valid);  // from the operand
  EXPECT_EQ(r.signal.size(), 3);
  EXPECT_EQ(r.error.size(), 2);
  // Arithmetic stops after the kernel: no check, no base part.
  const KRTdatum_array good = make({1, 2, 3}, {0.1, 0.2, 0.3});
  // New statuses for the second and third call: with the failure already recorded in `status`,
  // they would return silently and the kernel messages would not appear.
  KRTstatus s2;
  KRTdatum_array r2;
  KRFplus_datum_array(r2, bad, good, s2);
  EXPECT_EQ(printed(), kernel);
  EXPECT_FALSE(r2.base.valid);
  KRTstatus s3;
  KRFdivide_number_datum_array(r2, 1, bad, s3);
  EXPECT_EQ(printed(), kernel);
  EXPECT_FALSE(r2.base.valid);
}

TEST_F(DatumArray, AbsentArraysGiveAnEmptyValidResult) {
  KRTdatum_array a;
  // A default object is not valid, so the flag is set by hand. Absent arrays count as length 0 on
  // both sides, which matches, and the valid flag passes to the result as with ordinary operands.
  a.base.valid = true;
  KRTdatum_array r;
  KRFplus_datum_array(r, a, a, status);
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(r.signal.size(), 0);
  EXPECT_EQ(r.error.size(), 0);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx
