// Derivatives of two-dimensional datasets along x and along y, and the in-place correction for the
// efficiency of helium-3 tubes: the numbers, what a derivative keeps of its dataset, that a result
// is valid only when every line succeeded, and the refusal of datasets whose arrays do not agree.
#include "datasets/dataset_2d_deriv.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d_arith.hpp"
#include "kernels/he3.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::Lines;
using test::lines_of;
using test::matlab_backed;
using test::near;
using test::printed;
using test::Rows;
using test::rows_of;
using test::texts_of;
using test::values_of;
using test::labelled;
using test::across;
using test::arrays_made;
using test::scaled;

using Derivative = void (*)(KRTdataset_2d&, const KRTdataset_2d&, KRTstatus&);

/// x index i across the rows.
Doubles along_y(const PtrArray<double, 2>& a, Index i) {
  // row(i) fixes the first index, x, and runs over the second, so its size is the number of y
  // values. The lines that rows_of gives run along x instead.
  const Vec<double> v = a.row(i);
  Doubles r;
  for (Index j = 0; j < v.size(); ++j) r.push_back(v[j]);
  return r;
}


/// Every bit equal (NaN included).
bool same_bits(const PtrArray<double, 2>& a, const PtrArray<double, 2>& b) {
  // The extents are compared first, because memcmp takes its length from `a` and would read past a
  // smaller `b`. Comparing bytes also tells 0 from -0, which == would not.
  return a.extents() == b.extents() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

class Dataset2dDeriv : public testing::StandinTest {
 protected:
  KRTstatus status;

  /// Everything but signal and error is the dataset's; the result is valid and MATLAB-backed.
  static void expect_kept(const KRTdataset_2d& r, const KRTdataset_2d& d) {
    EXPECT_TRUE(r.base.valid);
    // Some callers pass a result that was default-built, so this name can only have come from the
    // dataset.
    EXPECT_EQ(r.base.entry_name, "own");
    EXPECT_EQ(values_of(r.x), values_of(d.x));
    EXPECT_EQ(values_of(r.y), values_of(d.y));
    EXPECT_EQ(texts_of(r.title), texts_of(d.title));
    EXPECT_EQ(r.x_axis.code, d.x_axis.code);
    EXPECT_EQ(r.y_axis.code, d.y_axis.code);
    EXPECT_EQ(r.s_axis.code, d.s_axis.code);
    EXPECT_EQ(texts_of(r.y_axis.caption), texts_of(d.y_axis.caption));
    EXPECT_EQ(r.x_distribution, d.x_distribution);
    EXPECT_EQ(r.y_distribution, d.y_distribution);
    EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.error) && matlab_backed(r.x) && matlab_backed(r.y));
  }
};

// ---------------------------------------------------------------------------------------------
// The same table along x (every row) and along y (every x index of the transposed dataset).

struct DerivCase {
  std::string name;
  // The axis has one value per data value, or one more when it holds bin boundaries.
  Doubles axis, values, errors;
  // 1 or 2; the test takes the second derivative for anything but 1.
  int order;
  // Expected for the line as given; the test expects twice these for its doubled line.
  Doubles want, want_error;
};
void PrintTo(const DerivCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dDerivLines : public Dataset2dDeriv, public ::testing::WithParamInterface<DerivCase> {};

TEST_P(Dataset2dDerivLines, AlongXAndAlongY) {
  const DerivCase& c = GetParam();
  // The second row is the first one doubled. Both derivatives are linear, so its values and errors
  // must come out doubled, and rows that were swapped or mixed would show.
  const KRTdataset_2d d =
      labelled(c.axis, {0, 1}, {c.values, scaled(c.values, 2)}, {c.errors, scaled(c.errors, 2)}, true, false);
  // The result comes in already holding something else, so that leftovers would be noticed.
  KRTdataset_2d r = test::used_result();
  (c.order == 1 ? KRFderiv1x_dataset_2d : KRFderiv2x_dataset_2d)(r, d, status);
  EXPECT_EQ(printed(), Lines{});
  const Rows got = rows_of(r.signal), got_error = rows_of(r.error);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(near(got[0], c.want));
  EXPECT_TRUE(near(got[1], scaled(c.want, 2)));
  EXPECT_TRUE(near(got_error[0], c.want_error));
  EXPECT_TRUE(near(got_error[1], scaled(c.want_error, 2)));
  expect_kept(r, d);

  // The same lines turned to run along y, the second x index carrying the doubled one. The
  // distribution flags are swapped as well, so a routine that kept only one of them would be
  // caught.
  const KRTdataset_2d t = labelled({10, 20}, c.axis, across(c.values, 2), across(c.errors, 2), false, true);
  KRTdataset_2d ry = test::used_result();
  (c.order == 1 ? KRFderiv1y_dataset_2d : KRFderiv2y_dataset_2d)(ry, t, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(near(along_y(ry.signal, 0), c.want));
  EXPECT_TRUE(near(along_y(ry.signal, 1), scaled(c.want, 2)));
  EXPECT_TRUE(near(along_y(ry.error, 0), c.want_error));
  EXPECT_TRUE(near(along_y(ry.error, 1), scaled(c.want_error, 2)));
  expect_kept(ry, t);
  EXPECT_FALSE(failed(status));
}

// The error of a difference of two values that each have error 0.1: the root of 0.01 + 0.01.
const double kR2 = std::sqrt(0.02);

// End points have no neighbour on one side and get 0 with error 0, so one bin or two points give
// only zeros. Between them, values 0, 1, 4 at unit steps give (4 - 0) / 2 = 2 and 0 - 2 + 4 = 2,
// the latter with error sqrt(0.01 + 0.04 + 0.01). For steps 1 and 2 the slopes 1 and 4 give (2 * 1
// + 1 * 4) / 3 = 2. The weights on the three values are then -2, 1.5 and 0.5 over 3, and 0.04 +
// 0.09 + 0.0225 makes the 0.1525.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dDerivLines,
    ::testing::Values(
        DerivCase{"FirstOfPoints", {0, 1, 2, 3}, {0, 1, 4, 9}, {0.1, 0.1, 0.1, 0.1}, 1, {0, 2, 4, 0},
                  {0, kR2 / 2, kR2 / 2, 0}},
        DerivCase{"SecondOfPoints", {0, 1, 2, 3}, {0, 1, 4, 9}, {0.1, 0.1, 0.1, 0.1}, 2, {0, 2, 2, 0},
                  {0, std::sqrt(0.06), std::sqrt(0.06), 0}},
        // At the bin centres 1, 3, 5.
        DerivCase{"FirstOfHistogramAtCentres", {0, 2, 4, 6}, {1, 3, 5}, {0.1, 0.2, 0.3}, 1, {0, 1, 0},
                  {0, std::sqrt(0.1) / 4, 0}},
        // Steps 1 and 2 on x squared: exact at the middle point, errors weighted by the steps.
        DerivCase{"FirstOfUnevenSteps", {0, 1, 3}, {0, 1, 9}, {0.1, 0.2, 0.3}, 1, {0, 2, 0},
                  {0, std::sqrt(0.1525) / 3, 0}},
        DerivCase{"SecondOfUnevenSteps", {0, 1, 3}, {0, 1, 9}, {0.1, 0.2, 0.3}, 2, {0, 2, 0},
                  {0, 2 * std::sqrt(0.1225) / 3, 0}},
        DerivCase{"OneBin", {0, 1}, {5}, {0.5}, 1, {0}, {0}},
        DerivCase{"TwoPoints", {0, 1}, {3, 4}, {0.1, 0.1}, 2, {0, 0}, {0, 0}}),
    test::name_of);

TEST_F(Dataset2dDeriv, AlongYOfHistogramDataUsesTheYCentres) {
  // Three x boundaries, six y boundaries: centres 0.5, 2, 4.5, 8, 12.5 carrying c squared.
  const Doubles centres{0.5, 2, 4.5, 8, 12.5};
  Doubles squares;
  for (double c : centres) squares.push_back(c * c);
  // Six boundaries over five rows make y a histogram axis. The second x index carries three times
  // the squares, and all errors are 0.
  const KRTdataset_2d d = labelled({0, 1, 2}, {0, 1, 3, 6, 10, 15}, across(squares, 3), across(Doubles(5, 0), 1));
  KRTdataset_2d first, second;
  KRFderiv1y_dataset_2d(first, d, status);
  KRFderiv2y_dataset_2d(second, d, status);
  EXPECT_EQ(printed(), Lines{});
  // The slope of c squared is 2c, so the inner centres 2, 4.5 and 8 give 4, 9 and 16. The formula
  // is exact for a square even at these uneven steps, and boundaries used in place of centres
  // would give other numbers.
  EXPECT_TRUE(near(along_y(first.signal, 0), {0, 4, 9, 16, 0}));
  EXPECT_TRUE(near(along_y(first.signal, 1), {0, 12, 27, 48, 0}));
  // The second derivative of a square is 2 wherever both neighbours exist, and 6 in the tripled
  // column.
  EXPECT_TRUE(near(along_y(second.signal, 0), {0, 2, 2, 2, 0}));
  EXPECT_TRUE(near(along_y(second.signal, 1), {0, 6, 6, 6, 0}));
  expect_kept(first, d);
}

// ---------------------------------------------------------------------------------------------
// Failures

struct FailureCase {
  std::string name;
  Derivative routine;
  // Selects which axis gets the three points, and so must agree with the direction of `routine`.
  bool along_x;
  bool spoil_error;  // else a decreasing axis
  std::string message;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dDerivFails : public Dataset2dDeriv, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Dataset2dDerivFails, LeavesTheResultUnlabelledAndNotValid) {
  const FailureCase& c = GetParam();
  // Only the last step goes down, so comparing the first two values is not enough to find it.
  const Doubles decreasing{0, 2, 1}, increasing{0, 1, 2};
  // Three points along the differentiated axis, two along the other.
  KRTdataset_2d d = c.along_x ? labelled(c.spoil_error ? increasing : decreasing, {0, 1}, {{1, 2, 3}, {4, 5, 6}},
                                         {{0, 0, 0}, {0, 0, 0}})
                              : labelled({0, 1}, c.spoil_error ? increasing : decreasing, across({1, 2, 3}, 2),
                                         across({0, 0, 0}, 1));
  // A single error value under six of signal, so the rows cannot be walked in either direction.
  if (c.spoil_error) KRFallocDims(d.error, {1, 1}, status);
  KRTdataset_2d r = test::used_result();
  // Counted after the dataset and the result are built, so that only arrays made by the routine
  // can change it.
  const std::size_t before = arrays_made();
  c.routine(r, d, status);
  // One message: the loop stops at the first line that fails.
  EXPECT_EQ(printed(), Lines{E(c.message)});
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(r.base.valid);
  EXPECT_FALSE(r.title.allocated());
  // The result came in with contents of its own. A failure resets it to the default name and no
  // title, so nothing stale can pass for an answer.
  EXPECT_EQ(r.base.entry_name, "unknown");
  if (c.spoil_error) {
    // Unreadable rows are refused before anything is allocated. The decreasing axis is found only
    // while a line is worked on, so no count is asked of that case.
    EXPECT_EQ(arrays_made(), before);
  }
}

// Cut off at the bracket; each case below adds the name of its own routine.
constexpr const char* kUnreadable = "signal, error, x and y arrays of dataset_2d do not agree in size (";

// A decreasing axis is reported under the name of the one-dimensional derivative that handles a
// line. Such a line calls its axis x even when it runs along y, hence "x array" in the y cases.
// Unreadable rows are reported under the two-dimensional routine's name.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dDerivFails,
    ::testing::Values(
        FailureCase{"FirstXDecreasing", KRFderiv1x_dataset_2d, true, false,
                    "x array not monotonically increasing(KRFderiv_1_1d)"},
        FailureCase{"SecondXDecreasing", KRFderiv2x_dataset_2d, true, false,
                    "x array not monotonically increasing(KRFderiv_2_1d)"},
        FailureCase{"FirstYDecreasing", KRFderiv1y_dataset_2d, false, false,
                    "x array not monotonically increasing(KRFderiv_1_1d)"},
        FailureCase{"SecondYDecreasing", KRFderiv2y_dataset_2d, false, false,
                    "x array not monotonically increasing(KRFderiv_2_1d)"},
        FailureCase{"FirstXUnreadable", KRFderiv1x_dataset_2d, true, true,
                    std::string(kUnreadable) + "KRFderiv1x_dataset_2d)"},
        FailureCase{"SecondXUnreadable", KRFderiv2x_dataset_2d, true, true,
                    std::string(kUnreadable) + "KRFderiv2x_dataset_2d)"},
        FailureCase{"FirstYUnreadable", KRFderiv1y_dataset_2d, false, true,
                    std::string(kUnreadable) + "KRFderiv1y_dataset_2d)"},
        FailureCase{"SecondYUnreadable", KRFderiv2y_dataset_2d, false, true,
                    std::string(kUnreadable) + "KRFderiv2y_dataset_2d)"}),
    test::name_of);

TEST_F(Dataset2dDeriv, AnErrorAlreadyThereLeavesTheResultNotValid) {
  const KRTdataset_2d d = labelled({0, 1, 2}, {0, 1}, {{1, 2, 3}, {4, 5, 6}}, {{0, 0, 0}, {0, 0, 0}});
  // One failed status serves all four routines. None of them may clear it or print, and each must
  // still take the valid mark off its result.
  KRTstatus s = test::failed_status();
  for (Derivative routine : {KRFderiv1x_dataset_2d, KRFderiv2x_dataset_2d, KRFderiv1y_dataset_2d,
                             KRFderiv2y_dataset_2d}) {
    KRTdataset_2d r = test::used_result();
    routine(r, d, s);
    EXPECT_FALSE(r.base.valid);
  }
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// Efficiency correction

class Dataset2dCorr : public Dataset2dDeriv {
 protected:
  static constexpr double kFactor = 10, kEi = 100;
  // Bin centres -5.5, 0, 5.5 and 20 meV of energy transfer.
  static KRTdataset_2d histogram() {
    // The second bin runs from -1 to 1, so its centre is exactly 0, which the test at zero energy
    // transfer relies on.
    return labelled({-10, -1, 1, 10, 30}, {0, 1}, {{1, 2, 3, 4}, {5, 6, 7, 8}},
                    {{0.1, 0.2, 0.3, 0.4}, {0.5, 0.6, 0.7, 0.8}});
  }
  /// The divisors: efficiency at the final energy times kf/ki.
  static Doubles divisors(const Doubles& centres) {
    Doubles a;
    for (double c : centres) {
      // The final energy is the incident energy less the transfer, so a centre of 20 leaves 80.
      // Centres must stay below kEi, or the root below has no real value.
      const double ef = kEi - c;
      // Energy goes with the square of the wavevector, so kf/ki is the root of the energy ratio:
      // sqrt(0.8), about 0.894, for a final energy of 80.
      a.push_back(KRFhe3_tube_efficiency(ef, kFactor) * std::sqrt(ef / kEi));
    }
    return a;
  }
};

TEST_F(Dataset2dCorr, AtZeroEnergyTransferDividesByTheEfficiencyAtEi) {
  KRTdataset_2d d = histogram();
  // Copied beforehand, because the correction overwrites the dataset it is given.
  const Rows before = rows_of(d.signal), before_error = rows_of(d.error);
  const double* storage = d.signal.data();
  const std::string code(d.x_axis.code.trimmed());
  KRFcorr_dataset2d(d, kFactor, kEi, 1, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  const double eff = KRFhe3_tube_efficiency(kEi, kFactor);
  for (Index j = 0; j < 2; ++j) {
    // At zero transfer the final energy equals kEi and kf/ki is exactly 1. The divisor is then the
    // efficiency alone, and the results can be compared without a tolerance.
    EXPECT_EQ(d.signal(1, j), before[static_cast<std::size_t>(j)][1] / eff);
    EXPECT_EQ(d.error(1, j), before_error[static_cast<std::size_t>(j)][1] / eff);
  }
  // In place, everything else as it was.
  EXPECT_EQ(d.signal.data(), storage);
  // These are still the five boundaries: the centres are worked out for the divisors and not
  // stored back.
  EXPECT_EQ(values_of(d.x), (Doubles{-10, -1, 1, 10, 30}));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.x_axis.code.trimmed(), code);
}

TEST_F(Dataset2dCorr, GivesTheBitsOfTheDivisionByTheDivisors) {
  const KRTdataset_2d original = histogram();
  KRTdataset_2d divided;
  // These centres are exact in binary. Together with the same order of arithmetic in divisors(),
  // that lets the comparison below ask for equal bits.
  const Doubles a = divisors({-5.5, 0, 5.5, 20});
  KRFdivide_dataset_2d_array_X(divided, original, Vec<const double>(a), status);
  KRTdataset_2d d = histogram();
  KRFcorr_dataset2d(d, kFactor, kEi, 1, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(same_bits(d.signal, divided.signal));
  EXPECT_TRUE(same_bits(d.error, divided.error));
  // Below ei the wavevector ratio raises the values; the efficiency is below 1.
  EXPECT_GT(d.signal(3, 0), original.signal(3, 0));
}

TEST_F(Dataset2dCorr, PointDataWithTheSameCentresGetTheSameCorrection) {
  KRTdataset_2d h = histogram();
  // Must be built before `h` is corrected, since it copies the signal and errors of `h`; built
  // later, it would be corrected twice.
  KRTdataset_2d p = labelled({-5.5, 0, 5.5, 20}, {0, 1}, rows_of(h.signal), rows_of(h.error));
  KRFcorr_dataset2d(h, kFactor, kEi, 1, status);
  KRFcorr_dataset2d(p, kFactor, kEi, 1, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(same_bits(h.signal, p.signal));
  EXPECT_TRUE(same_bits(h.error, p.error));
}

TEST_F(Dataset2dCorr, RefusalsLeaveTheDatasetUntouched) {
  // Each entry departs from an accepted call in one respect. The last expects no message: an error
  // already in the status stops the correction silently.
  const struct {
    const char* name;
    std::int32_t emode;
    bool invalid, spoil_error, failed_before;
    Lines lines;
  } cases[] = {
      {"elastic", 0, false, false, false,
       {test::F("efficiency calculation currently only possible with emode=1(KRFcorr_dataset2d)")}},
      {"indirect geometry", 2, false, false, false,
       {test::F("efficiency calculation currently only possible with emode=1(KRFcorr_dataset2d)")}},
      {"not valid", 1, true, false, false, {E("Set can only be called on an initialised object (KRFset_dataset_2d)")}},
      {"rows not readable", 1, false, true, false,
       {E("signal, error, x and y arrays of dataset_2d do not agree in size (KRFcorr_dataset2d)")}},
      {"error already there", 1, false, false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that one refusal does not silence the next.
    KRTstatus s = c.failed_before ? test::failed_status() : KRTstatus{};
    KRTdataset_2d d = histogram();
    d.base.valid = !c.invalid;
    if (c.spoil_error) KRFallocDims(d.error, {4, 1}, s);
    const KRTdataset_2d untouched = histogram();
    KRFcorr_dataset2d(d, kFactor, kEi, c.emode, s);
    EXPECT_EQ(printed(), c.lines);
    EXPECT_TRUE(failed(s));
    EXPECT_TRUE(same_bits(d.signal, untouched.signal));
    // In the spoiled case the test itself has changed the shape of the errors, so they cannot
    // match the untouched ones.
    if (!c.spoil_error) {
      EXPECT_TRUE(same_bits(d.error, untouched.error));
    }
  }
}

}  // namespace
}  // namespace vx
