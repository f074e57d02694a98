// Integration of two-dimensional datasets along x, along y, over both and over a range of rows, and
// the shift of their axes: the numbers, what each result takes from the dataset, when it is valid,
// and the refusal of datasets whose arrays do not agree before any kernel reads them.
#include "datasets/dataset_2d_integrate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "binding/class_template.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::kNaN;
using test::Lines;
using test::lines_of;
using test::matlab_backed;
using test::near;
using test::printed;
using test::Rows;
using test::rows_of;
using test::Texts;
using test::texts_of;
using test::values_of;
using test::W;

using test::labelled;
using test::across;
using test::arrays_made;
using test::same_axis;
using test::scaled;

using Opt = std::optional<double>;

// Tests that make several calls expected to fail give each its own status, because a status that
// has already failed leaves the next result invalid without printing anything. The helpers below
// are static, as they need nothing from the running test.
class Dataset2dIntegrate : public testing::StandinTest {
 protected:
  // GoogleTest builds a new fixture object for every test, so this starts fresh each time; within
  // one test it carries over from call to call.
  KRTstatus status;

  /// A result that already holds something, so that a reset shows.
  static KRTdataset_1d used_1d() {
    // Two x values to one signal value make a single histogram bin. The status stays local, so
    // building the old result cannot touch the one under test.
    KRTstatus s;
    KRTdataset_1d r;
    const Doubles x{0, 1}, v{5};
    KRFcreatexye_dataset_1d(r, test::grid_of(x), test::grid_of(v), test::grid_of(v), s);
    // The name differs from the "unknown" a new result gets, so a result that was merely
    // overwritten in part would be noticed.
    r.base.entry_name = "old";
    return r;
  }
  static KRTdataset_2d used_2d() {
    // One row with one x bin and a single y point, unlike the shape of the results expected from
    // it.
    KRTdataset_2d r = test::dataset_of({0, 1}, {0}, {{5}}, {{1}});
    r.base.entry_name = "old";
    return r;
  }

  /// Title, signal axis and the given axis as the x axis of a new valid one-dimensional result.
  static void expect_labels(const KRTdataset_1d& r, const KRTdataset_2d& d, const KRTaxis& x_axis) {
    // The caller passes the axis that was not integrated over: y_axis after integrating along x,
    // x_axis after integrating along y. The result's distribution flag must be off even when the
    // dataset's flag for that axis is on.
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, "unknown");
    EXPECT_EQ(texts_of(r.title), texts_of(d.title));
    EXPECT_TRUE(same_axis(r.s_axis, d.s_axis));
    EXPECT_TRUE(same_axis(r.x_axis, x_axis));
    EXPECT_FALSE(r.x_distribution);
    EXPECT_TRUE(matlab_backed(r.x) && matlab_backed(r.signal) && matlab_backed(r.error));
  }
};

// ---------------------------------------------------------------------------------------------
// One range over every line: the same table along x (every row, into a dataset along y or into one
// x bin), along y (every x index of the transposed dataset) and summed over both rows.

struct LineCase {
  std::string name;
  Doubles axis, values, errors;
  // Flag of the axis that is integrated over: the x flag of the dataset as given, and the y flag
  // of the transposed one.
  bool distribution;
  // NaN means no limit on that side, so the integral runs to the end of the axis.
  double lo, hi;
  // Integral and error of the first row; the test derives the second row's by multiplying by ten.
  double val, err;
  // An absent limit appears here as the end of the axis, whereas a given limit appears as given,
  // even beyond the axis: -1 stays -1 in {-1, 2}.
  Doubles bin;  // x of the one-bin result
  // What each of the four calls must print. It is separate from fails because a warning is printed
  // by calls that succeed.
  Lines lines;
  bool fails;
};
// GoogleTest finds this by argument-dependent lookup and shows the name instead of dumping the
// bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dIntegrateLines : public Dataset2dIntegrate, public ::testing::WithParamInterface<LineCase> {};

// Runs one table entry through four routines. Each call is followed by a check of printed()
// against the same lines, so the output must be taken after every call before the next one adds
// its own.
TEST_P(Dataset2dIntegrateLines, AlongXAlongYAndOverRows) {
  const LineCase& c = GetParam();
  // Two rows, the second ten times the first.
  const KRTdataset_2d d =
      labelled(c.axis, {5, 6, 7}, {c.values, scaled(c.values, 10)}, {c.errors, scaled(c.errors, 10)}, c.distribution);
  // Scaling a row scales its integral and its error alike: 8 in the first row becomes 80 in the
  // second, since the root of a sum of squares also grows by the factor ten.
  const Doubles want_signal{c.val, 10 * c.val}, want_error{c.err, 10 * c.err};

  KRTdataset_1d along_x = used_1d();
  KRFintegrate_x_dataset_2d(along_x, d, c.lo, c.hi, status);
  EXPECT_EQ(printed(), c.lines);
  EXPECT_EQ(failed(status), c.fails);
  EXPECT_EQ(along_x.base.valid, !c.fails);
  // A failed call is held to its message, status and validity; no numbers are expected of its
  // arrays.
  if (!c.fails) {
    EXPECT_TRUE(near(values_of(along_x.signal), want_signal));
    EXPECT_TRUE(near(values_of(along_x.error), want_error));
    EXPECT_EQ(values_of(along_x.x), (Doubles{5, 6, 7}));
  }

  // A new status for each further call: in the failing cases the first one already holds an error,
  // and a call given it would print nothing.
  KRTstatus s2;
  KRTdataset_2d one_bin = used_2d();
  KRFintegrate_x_d2d_dataset_2d(one_bin, d, c.lo, c.hi, s2);
  EXPECT_EQ(printed(), c.lines);
  EXPECT_EQ(one_bin.base.valid, !c.fails);
  if (!c.fails) {
    // The first extent is x and the second is the row. With one x bin, the flat order is therefore
    // the row order, and can be compared with want_signal directly.
    EXPECT_EQ(one_bin.signal.extents(), (std::array<Index, 2>{1, 2}));
    EXPECT_TRUE(near(Doubles(one_bin.signal.flat().begin(), one_bin.signal.flat().end()), want_signal));
    EXPECT_TRUE(near(Doubles(one_bin.error.flat().begin(), one_bin.error.flat().end()), want_error));
    EXPECT_EQ(values_of(one_bin.x), c.bin);
  }

  // The transposed dataset: x index i of row j there is row i, position j here.
  const KRTdataset_2d t = labelled({5, 6, 7}, c.axis, across(c.values, 10), across(c.errors, 10), false,
                                   c.distribution);
  KRTstatus s3;
  KRTdataset_1d along_y = used_1d();
  KRFintegrate_y_dataset_2d(along_y, t, c.lo, c.hi, s3);
  // The expected lines name integrate_2d_hist here too, so integration along y must report its
  // limits through the same kernel name as integration along x.
  EXPECT_EQ(printed(), c.lines);
  EXPECT_EQ(along_y.base.valid, !c.fails);
  if (!c.fails) {
    EXPECT_TRUE(near(values_of(along_y.signal), want_signal));
    EXPECT_TRUE(near(values_of(along_y.error), want_error));
    EXPECT_EQ(values_of(along_y.x), (Doubles{5, 6, 7}));
  }

  KRTstatus s4;
  // Starts away from zero, so that the zeros expected after a failure must have been written by
  // the call.
  KRTdatum both{7, 7};
  // Row numbers count from one and both ends are included, so 1 and 2 cover the whole dataset.
  KRFintegrate_x_spectra_dataset_2d(both, d, c.lo, c.hi, 1, 2, s4);
  EXPECT_EQ(printed(), c.lines);
  // The rows add up to val + 10 * val = 11 * val. Their errors add in squares: err * sqrt(1 +
  // 100).
  EXPECT_TRUE(near(both.val, c.fails ? 0 : 11 * c.val));
  EXPECT_TRUE(near(both.err, c.fails ? 0 : std::sqrt(101.0) * std::abs(c.err)));
}

// Three bounds around the two values of kFourSix make two bins, both of width one, so counts and
// distributions give the same whole-bin integral.
const Doubles kUnitBins{0, 1, 2};
// Bins of width 2 and 1: here a distribution and counts differ, 14 against 10.
const Doubles kWideBins{0, 2, 3};
const Doubles kFourSix{4, 6};
// Chosen so that the two add in squares to a round number: sqrt(0.09 + 0.16) = 0.5.
const Doubles kErrs{0.3, 0.4};
constexpr const char* kLowBelow = "Lower integration limit less than minimum abscissa (integrate_2d_hist)";
constexpr const char* kHighAbove = "Upper integration limit greater than maximum abscissa (integrate_2d_hist)";

// A bin cut by a limit counts by the fraction covered, and its error likewise: half of 0.3 is
// 0.15. From 0.5 to 1.5 in the bin 0 to 2, counts give 4 * 0.5 = 2, while a distribution gives 4 *
// 1 = 4. Three x values to three signal values are points instead: 0, 2, 0 give 1 + 1 = 2 by
// trapezoids, with weights 0.5, 1 and 0.5 on the errors, so sqrt(0.01 + 0.16 + 0.01).
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dIntegrateLines,
    ::testing::Values(
        // Half of the first bin, all of the second: 4 * 0.5 + 6.
        LineCase{"CountsFromInsideTheFirstBin", kUnitBins, kFourSix, kErrs, false, 0.5, 2, 8,
                 std::sqrt(0.15 * 0.15 + 0.16), {0.5, 2}, {}, false},
        LineCase{"DistributionFromInsideTheFirstBin", kUnitBins, kFourSix, kErrs, true, 0.5, 2, 8,
                 std::sqrt(0.15 * 0.15 + 0.16), {0.5, 2}, {}, false},
        // Per unit of x: 4 * 2 + 6 * 1; counts are summed as they are.
        LineCase{"DistributionOfWideBins", kWideBins, kFourSix, kErrs, true, kNaN, kNaN, 14,
                 std::sqrt(0.36 + 0.16), {0, 3}, {}, false},
        LineCase{"CountsOfWideBins", kWideBins, kFourSix, kErrs, false, kNaN, kNaN, 10, 0.5, {0, 3}, {}, false},
        LineCase{"BothLimitsInOneCountBin", kWideBins, kFourSix, kErrs, false, 0.5, 1.5, 2, 0.15, {0.5, 1.5}, {},
                 false},
        LineCase{"BothLimitsInOneDistributionBin", kWideBins, kFourSix, kErrs, true, 0.5, 1.5, 4, 0.3, {0.5, 1.5},
                 {}, false},
        LineCase{"PointsByTrapezoids", kUnitBins, {0, 2, 0}, {0.2, 0.4, 0.2}, false, kNaN, kNaN, 2,
                 std::sqrt(0.18), {0, 2}, {}, false},
        // Limits beyond the axis are moved to its ends: the result is complete and valid.
        LineCase{"LowLimitBelowTheAxis", kUnitBins, kFourSix, kErrs, false, -1, kNaN, 10, 0.5, {-1, 2},
                 {W(kLowBelow)}, false},
        LineCase{"HighLimitAboveTheAxis", kUnitBins, kFourSix, kErrs, false, 0.5, 5, 8, std::sqrt(0.15 * 0.15 + 0.16),
                 {0.5, 5}, {W(kHighAbove)}, false},
        LineCase{"LowLimitAboveTheAxis", kUnitBins, kFourSix, kErrs, false, 3, kNaN, 0, 0, {},
                 {E("Lower integration limit greater than maximum abscissa (integrate_2d_hist)")}, true},
        LineCase{"HighLimitBelowTheAxis", kUnitBins, kFourSix, kErrs, false, kNaN, -1, 0, 0, {},
                 {E("Upper integration limit less than minimum abscissa (integrate_2d_hist)")}, true},
        LineCase{"ReversedLimits", kUnitBins, kFourSix, kErrs, false, 1.5, 0.5, 0, 0, {},
                 {E("Lower integration limit greater than upper integration limit (integrate_2d_hist)")}, true}),
    test::name_of);

// ---------------------------------------------------------------------------------------------
// What the results take from the dataset

TEST_F(Dataset2dIntegrate, AlongXGivesADatasetAlongTheDatasetsY) {
  // Three y bounds to two rows make y a histogram axis. The x bins have unit width, so the row
  // integrals are 1 + 2 = 3 and 3 + 4 = 7 although x is flagged as a distribution.
  const KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{1, 2}, {3, 4}}, {{0, 0}, {0, 0}}, true, true);
  KRTdataset_1d r = used_1d();
  KRFintegrate_x_dataset_2d(r, d, kNaN, kNaN, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(r.signal), (Doubles{3, 7}));
  EXPECT_EQ(values_of(r.x), (Doubles{5, 6, 7}));
  // The result takes the three y bounds as its x against two signal values, which is what makes it
  // a histogram.
  EXPECT_TRUE(KRFhist_x_dataset_1d(r));
  expect_labels(r, d, d.y_axis);

  // Point data along y give point data.
  const KRTdataset_2d p = labelled({0, 1, 2}, {5, 6}, {{1, 2}, {3, 4}}, {{0, 0}, {0, 0}});
  // The result of the first call is passed in again, so its three x values must give way to two.
  KRFintegrate_x_dataset_2d(r, p, kNaN, kNaN, status);
  EXPECT_EQ(values_of(r.x), (Doubles{5, 6}));
  EXPECT_FALSE(KRFhist_x_dataset_1d(r));
  EXPECT_FALSE(failed(status));
}

TEST_F(Dataset2dIntegrate, AlongYGivesADatasetAlongTheDatasetsX) {
  // The first x index holds 1, 3, 5 over y = 5, 6, 8: (1 + 3) / 2 * 1 + (3 + 5) / 2 * 2 = 10. The
  // second holds 2, 4, 6 and gives 3 + 10 = 13.
  const KRTdataset_2d d =
      labelled({0, 1, 2}, {5, 6, 8}, {{1, 2}, {3, 4}, {5, 6}}, {{0, 0}, {0, 0}, {0, 0}}, true, false);
  KRTdataset_1d r;
  KRFintegrate_y_dataset_2d(r, d, kNaN, kNaN, status);
  EXPECT_EQ(printed(), Lines{});
  // Point data along y: trapezoids of widths 1 and 2.
  EXPECT_EQ(values_of(r.signal), (Doubles{10, 13}));
  EXPECT_EQ(values_of(r.x), (Doubles{0, 1, 2}));
  expect_labels(r, d, d.x_axis);
}

TEST_F(Dataset2dIntegrate, OneXBinOfADistributionIsCountDataKeepingY) {
  // With x widths 2 and 1 the first row gives 4 * 2 + 6 * 1 = 14 and the second 2 + 1 = 3. The
  // errors are weighted by the same widths before they are squared: 0.6 and 0.4.
  const KRTdataset_2d d = labelled({0, 2, 3}, {5, 6, 7}, {{4, 6}, {1, 1}}, {{0.3, 0.4}, {0, 0}}, true, true);
  KRTdataset_2d r = used_2d();
  KRFintegrate_x_d2d_dataset_2d(r, d, kNaN, kNaN, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(rows_of(r.signal), (Rows{{14}, {3}}));
  EXPECT_TRUE(near(rows_of(r.error)[0][0], std::sqrt(0.36 + 0.16)));
  EXPECT_EQ(values_of(r.x), (Doubles{0, 3}));
  EXPECT_EQ(values_of(r.y), (Doubles{5, 6, 7}));
  // Both flags are set in the dataset and must be off in the result, the y flag too, although y
  // was not integrated over.
  EXPECT_FALSE(r.x_distribution || r.y_distribution);
  EXPECT_TRUE(KRFhist_x_dataset_2d(r) && KRFhist_y_dataset_2d(r));
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "unknown");
  EXPECT_EQ(texts_of(r.title), texts_of(d.title));
  EXPECT_TRUE(same_axis(r.s_axis, d.s_axis));
  EXPECT_TRUE(same_axis(r.x_axis, d.x_axis));
  EXPECT_TRUE(same_axis(r.y_axis, d.y_axis));
  EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.error) && matlab_backed(r.x) && matlab_backed(r.y));
  // The y values are equal but must lie in an array of the result's own, not one shared with the
  // dataset.
  EXPECT_NE(r.y.data(), d.y.data());
}

TEST_F(Dataset2dIntegrate, AnErrorAlreadyThereLeavesEveryResultInvalid) {
  const KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{1, 2}, {3, 4}}, {{0, 0}, {0, 0}});
  // One failed status is handed to all three routines. They must add no message of their own, yet
  // still reset the used results passed to them.
  KRTstatus s = test::failed_status();
  KRTdataset_1d r1 = used_1d(), r3 = used_1d();
  KRTdataset_2d r2 = used_2d();
  KRFintegrate_x_dataset_2d(r1, d, kNaN, kNaN, s);
  KRFintegrate_x_d2d_dataset_2d(r2, d, kNaN, kNaN, s);
  KRFintegrate_y_dataset_2d(r3, d, kNaN, kNaN, s);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(r1.base.valid || r2.base.valid || r3.base.valid);
  EXPECT_FALSE(r1.title.allocated() || r2.title.allocated() || r3.title.allocated());
}

TEST_F(Dataset2dIntegrate, TheDatasetIsNeverChanged) {
  const KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{1, 2}, {3, 4}}, {{0.1, 0.2}, {0.3, 0.4}}, true, true);
  // Copies taken before any call, to compare with afterwards.
  const Rows signal = rows_of(d.signal), error = rows_of(d.error);
  const Doubles x = values_of(d.x), y = values_of(d.y);
  KRTdataset_1d r1;
  KRTdataset_2d r2;
  KRTdatum r3;
  // Limits inside the axes make the kernels cut bins, and r1 and r2 are each written twice, the
  // second time over an earlier result.
  KRFintegrate_x_dataset_2d(r1, d, 0.5, 1.5, status);
  KRFintegrate_y_dataset_2d(r1, d, 5.5, 6.5, status);
  KRFintegrate_x_d2d_dataset_2d(r2, d, 0.5, kNaN, status);
  KRFintegrate_xy_dataset_2d(r3, d, 0.5, 1.5, 5.5, 6.5, status);
  KRFshift_dataset_2d(r2, d, status, 1.0, 2.0);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(rows_of(d.signal), signal);
  EXPECT_EQ(rows_of(d.error), error);
  EXPECT_EQ(values_of(d.x), x);
  EXPECT_EQ(values_of(d.y), y);
  EXPECT_TRUE(d.x_distribution && d.y_distribution);
  // The name labelled() gives its datasets; results carry "unknown" instead, so the entry name is
  // not among the things copied.
  EXPECT_EQ(d.base.entry_name, "own");
}

// ---------------------------------------------------------------------------------------------
// Datasets whose arrays do not agree

enum class Routine { x, x_d2d, y };

struct MalformedCase {
  std::string name;
  // Damages a well-formed dataset of two bins by two rows. It takes the status because some of
  // these functions allocate.
  std::function<void(KRTdataset_2d&, KRTstatus&)> spoil;
  Routine routine;
  // The name in parentheses tells who refused: the routine itself, or the kernel it calls.
  std::string message;
  bool allocates;  // refused by the kernel, after the result's arrays were made
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dIntegrateMalformed : public Dataset2dIntegrate, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Dataset2dIntegrateMalformed, IsRefusedAndTheResultIsNotValid) {
  const MalformedCase& c = GetParam();
  // Not const, unlike in most of the tests here, as spoil replaces or drops one of its arrays.
  KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{1, 2}, {3, 4}}, {{0, 0}, {0, 0}});
  c.spoil(d, status);
  // Fatal, because the call below gets the same status: an error left by spoil would make the
  // result invalid for the wrong reason.
  ASSERT_FALSE(failed(status));
  KRTdataset_2d one_bin = used_2d();
  KRTdataset_1d r = used_1d();
  // Counted after the dataset is spoilt and the used results are built, so that a difference can
  // come from the call alone.
  const std::size_t before = arrays_made();
  if (c.routine == Routine::x_d2d)
    KRFintegrate_x_d2d_dataset_2d(one_bin, d, kNaN, kNaN, status);
  else if (c.routine == Routine::x)
    KRFintegrate_x_dataset_2d(r, d, kNaN, kNaN, status);
  else
    KRFintegrate_y_dataset_2d(r, d, kNaN, kNaN, status);
  EXPECT_EQ(printed(), Lines{E(c.message)});
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(c.routine == Routine::x_d2d ? one_bin.base.valid : r.base.valid);
  if (!c.allocates) {
    EXPECT_EQ(arrays_made(), before);
  }
}

// A dropped array has no size that could match the signal, so it is refused by the same size check
// as a wrong length.
void no_y(KRTdataset_2d& d, KRTstatus&) { d.y.nullify(); }
void no_x(KRTdataset_2d& d, KRTstatus&) { d.x.nullify(); }
// Two rows need two y points or three bounds; four values are neither. The five x values below
// fail to fit two bins in the same way.
void long_y(KRTdataset_2d& d, KRTstatus& s) { KRFallocDims_ext_d1(d.y, 4, s); }
void long_x(KRTdataset_2d& d, KRTstatus& s) { KRFallocDims_ext_d1(d.x, 5, s); }
// Two x bins but one row, against two rows of signal. Reading the second row of errors would run
// past the array.
void fewer_error_rows(KRTdataset_2d& d, KRTstatus& s) { KRFallocDims(d.error, {2, 1}, s); }

// A routine checks the axis it carries over to the result, before allocating: y when integrating
// along x, x when integrating along y. The axis integrated over and the error array are left to
// the kernel, which runs once the result's arrays exist.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dIntegrateMalformed,
    ::testing::Values(
        MalformedCase{"AbsentYAlongX", no_y, Routine::x,
                      "Sizes of y and signal arrays do not correspond (KRFintegrate_x_dataset_2d)", false},
        MalformedCase{"LongYAlongX", long_y, Routine::x,
                      "Sizes of y and signal arrays do not correspond (KRFintegrate_x_dataset_2d)", false},
        MalformedCase{"LongYIntoOneBin", long_y, Routine::x_d2d,
                      "Sizes of y and signal arrays do not correspond (KRFintegrate_x_d2d_dataset_2d)", false},
        MalformedCase{"AbsentXAlongY", no_x, Routine::y,
                      "Sizes of x and signal arrays do not correspond (KRFintegrate_y_dataset_2d)", false},
        MalformedCase{"LongXAlongY", long_x, Routine::y,
                      "Sizes of x and signal arrays do not correspond (KRFintegrate_y_dataset_2d)", false},
        // What the kernel checks itself it reports itself.
        MalformedCase{"AbsentXAlongX", no_x, Routine::x,
                      "Sizes of x and signal arrays do not correspond (integrate_2d_hist)", true},
        MalformedCase{"AbsentXIntoOneBin", no_x, Routine::x_d2d,
                      "Sizes of x and signal arrays do not correspond (integrate_2d_hist)", true},
        MalformedCase{"FewerErrorRowsAlongX", fewer_error_rows, Routine::x,
                      "Sizes of signal and error arrays do not correspond (integrate_2d_hist)", true},
        MalformedCase{"FewerErrorRowsAlongY", fewer_error_rows, Routine::y,
                      "Sizes of signal and error arrays do not correspond (integrate_2d_hist)", true}),
    test::name_of);

// ---------------------------------------------------------------------------------------------
// Over both axes, and over a range of rows

struct AreaCase {
  std::string name;
  // There are three rows, so three values here are points and four are bin bounds.
  Doubles y;
  bool y_distribution;
  double xmin, xmax, ymin, ymax;
  double val, err;
  // Warnings do not occur in this table, so lines that are not empty also mean that the call
  // fails.
  Lines lines;
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dIntegrateXY : public Dataset2dIntegrate, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(Dataset2dIntegrateXY, IntegratesTheRowIntegralsAlongY) {
  const AreaCase& c = GetParam();
  // Row integrals 10, 20, 30 with errors 0.5, 1, 1.5.
  const Rows signal{{4, 6}, {8, 12}, {12, 18}}, error{{0.3, 0.4}, {0.6, 0.8}, {0.9, 1.2}};
  // The x bins have unit width and are counts, so the limits in y alone decide how the row
  // integrals are weighted when xmin and xmax are absent.
  const KRTdataset_2d d = labelled({0, 1, 2}, c.y, signal, error, false, c.y_distribution);
  KRTdatum r{7, 7};
  KRFintegrate_xy_dataset_2d(r, d, c.xmin, c.xmax, c.ymin, c.ymax, status);
  EXPECT_EQ(printed(), c.lines);
  EXPECT_EQ(failed(status), !c.lines.empty());
  EXPECT_TRUE(near(r.val, c.val));
  EXPECT_TRUE(near(r.err, c.err));
}

// Points weight the rows by 0.5, 1, 0.5: 5 + 20 + 15 = 40. Bins 2, 1 and 1 wide give 20 + 20 + 30
// = 70 for a distribution. In part of both axes the rows give 8, 16 and 24, and the first then
// counts half: 4 + 16 + 24 = 44. The kernel named in each error shows the two steps: a bad x limit
// is met in integrate_2d_hist, a bad y limit in the one-dimensional integration that follows.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dIntegrateXY,
    ::testing::Values(
        AreaCase{"PointsAlongY", {0, 1, 2}, false, kNaN, kNaN, kNaN, kNaN, 40, std::sqrt(0.0625 + 1 + 0.5625), {}},
        AreaCase{"CountsAlongY", {0, 1, 2, 3}, false, kNaN, kNaN, kNaN, kNaN, 60, std::sqrt(3.5), {}},
        AreaCase{"DistributionAlongY", {0, 2, 3, 4}, true, kNaN, kNaN, kNaN, kNaN, 70, std::sqrt(4.25), {}},
        AreaCase{"PartOfBothAxes", {0, 1, 2, 3}, false, 0.5, 2, 0.5, 3, 44,
                 std::sqrt(0.25 * (0.15 * 0.15 + 0.16) + 4 * (0.15 * 0.15 + 0.16) + 9 * (0.15 * 0.15 + 0.16)), {}},
        AreaCase{"YLimitAboveTheAxis", {0, 1, 2}, false, kNaN, kNaN, 5, kNaN, 0, 0,
                 {E("Lower integration limit greater than maximum abscissa (integrate_1d_points)")}},
        AreaCase{"XLimitsReversed", {0, 1, 2}, false, 2, 1, kNaN, kNaN, 0, 0,
                 {E("Lower integration limit greater than upper integration limit (integrate_2d_hist)")}}),
    test::name_of);

// Each axis by its own flag: a distribution is multiplied by the bin widths of its axis, counts are
// summed as they are. x bins 2 wide and y bins 3 and 1 wide give every pair of flags its own value.
struct FlagsCase {
  std::string name;
  bool x_distribution, y_distribution;
  // The other two limits stay absent, so each axis is cut at one end at most: x at its start, y at
  // its end.
  double xmin, ymax;
  double val, err;
};
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dIntegrateXYFlags : public Dataset2dIntegrate, public ::testing::WithParamInterface<FlagsCase> {};

// Over the whole axes the four pairs of flags give 20, 16, 10 and 32, so a flag that is ignored or
// taken from the other axis changes the value.
TEST_P(Dataset2dIntegrateXYFlags, TakesEachAxisWidthsByItsOwnFlag) {
  const FlagsCase& c = GetParam();
  const KRTdataset_2d d = labelled({0, 2, 4}, {0, 3, 4}, {{1, 2}, {3, 4}}, {{0.1, 0.2}, {0.3, 0.4}},
                                   c.x_distribution, c.y_distribution);
  KRTdatum r{7, 7};
  KRFintegrate_xy_dataset_2d(r, d, c.xmin, kNaN, kNaN, c.ymax, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(near(r.val, c.val)) << r.val;
  EXPECT_TRUE(near(r.err, c.err)) << r.err;
}

// Over the whole axes the row integrals are 6 and 14 with errors sqrt(0.2) and 1 per unit of x, 3 and
// 7 with errors sqrt(0.05) and 0.5 as counts. From x = 1 the first x bin counts with half its width:
// 5 and 11 (errors sqrt(0.17), sqrt(0.73)), or 2.5 and 5.5 (sqrt(0.0425), sqrt(0.1825)); up to y = 3.5
// the second y bin counts with half its width.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dIntegrateXYFlags,
    ::testing::Values(
        FlagsCase{"XDistributionYCounts", true, false, kNaN, kNaN, 20, std::sqrt(0.2 + 1)},
        FlagsCase{"XCountsYDistribution", false, true, kNaN, kNaN, 3 * 3 + 7 * 1, std::sqrt(9 * 0.05 + 0.25)},
        FlagsCase{"BothCounts", false, false, kNaN, kNaN, 10, std::sqrt(0.05 + 0.25)},
        FlagsCase{"BothDistributions", true, true, kNaN, kNaN, 6 * 3 + 14 * 1, std::sqrt(9 * 0.2 + 1)},
        FlagsCase{"XDistributionYCountsInPart", true, false, 1, 3.5, 5 + 11 * 0.5, std::sqrt(0.17 + 0.25 * 0.73)},
        FlagsCase{"XCountsYDistributionInPart", false, true, 1, 3.5, 2.5 * 3 + 5.5 * 0.5,
                  std::sqrt(9 * 0.0425 + 0.25 * 0.1825)}),
    test::name_of);

TEST_F(Dataset2dIntegrate, OverARangeOfRowsSumsTheirIntegrals) {
  const KRTdataset_2d d = labelled({0, 1, 2}, {0, 1, 2}, {{4, 6}, {8, 12}, {12, 18}},
                                   {{0.3, 0.4}, {0.6, 0.8}, {0.9, 1.2}});
  // Row numbers start at one and include both ends: 2..3 gives 20 + 30 = 50 with error sqrt(1 +
  // 2.25). The range 3..2 is empty and gives zero without a message, whereas 0 and 4 lie outside
  // the three rows and are errors.
  const struct {
    std::int32_t i1, i2;
    double val, err;
    Lines lines;
  } cases[] = {{2, 3, 50, std::sqrt(1 + 2.25), {}},
               {1, 1, 10, 0.5, {}},
               {3, 2, 0, 0, {}},
               {0, 2, 0, 0, {E("low spectrum index invalid(integrate_2d_hist)")}},
               {1, 4, 0, 0, {E("high spectrum index invalid(integrate_2d_hist)")}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.i1) + ".." + std::to_string(c.i2));
    KRTstatus s;
    // Not zero at the start, so the empty range and the refused ones must set both members.
    KRTdatum r{7, 7};
    KRFintegrate_x_spectra_dataset_2d(r, d, kNaN, kNaN, c.i1, c.i2, s);
    EXPECT_EQ(printed(), c.lines);
    EXPECT_TRUE(near(r.val, c.val));
    EXPECT_TRUE(near(r.err, c.err));
  }
}

// ---------------------------------------------------------------------------------------------
// Every row over its own range

TEST_F(Dataset2dIntegrate, OwnRangesPerRowOfHistogramAndPointData) {
  const KRTdataset_2d h = labelled({0, 1, 2}, {5, 6, 7}, {{4, 6}, {8, 12}}, {{0.3, 0.4}, {0.6, 0.8}});
  // One pair of limits per row. The first row runs from 0.5 to 2 and gives 4 * 0.5 + 6 = 8; the
  // second runs from the start of the axis to 1, so its first bin alone counts: 8 with error 0.6.
  const Doubles x1{0.5, kNaN}, x2{2, 1};
  KRTdataset_1d r = used_1d();
  integrate_x_arr_dataset_2d(r, h, x1, x2, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(near(values_of(r.signal), {8, 8}));
  EXPECT_TRUE(near(values_of(r.error), {std::sqrt(0.15 * 0.15 + 0.16), 0.6}));
  EXPECT_EQ(values_of(r.x), (Doubles{5, 6, 7}));
  expect_labels(r, h, h.y_axis);

  // As many x values as columns, so the rows are points. The first is integrated whole, 1 + 1 = 2;
  // the second is 1 throughout, so the stretch from 0.5 to 1.5 gives 1.
  const KRTdataset_2d p = labelled({0, 1, 2}, {5, 6}, {{0, 2, 0}, {1, 1, 1}}, {{0.2, 0.4, 0.2}, {0, 0, 0}});
  const Doubles p1{kNaN, 0.5}, p2{kNaN, 1.5};
  integrate_x_arr_dataset_2d(r, p, p1, p2, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(near(values_of(r.signal), {2, 1}));
  EXPECT_TRUE(near(values_of(r.error), {std::sqrt(0.18), 0}));
  EXPECT_EQ(values_of(r.x), (Doubles{5, 6}));
  expect_labels(r, p, p.y_axis);
}

TEST_F(Dataset2dIntegrate, OwnRangesRefusals) {
  // Two rows need two limits in each array. Three against two breaks both rules on the limits and
  // prints both messages; three against three breaks just the second.
  const struct {
    const char* name;
    Doubles x1, x2;
    bool spoil_error;
    Lines lines;
  } cases[] = {
      {"different lengths",
       {0, 1, 2},
       {1, 2},
       false,
       {E("limits arrays (x1,x2) are different lengths (integrate_x_arr_dataset_2d)"),
        E("limits arrays (x1,x2) are incompatible with dataset_2d (integrate_x_arr_dataset_2d)")}},
      {"one per row needed",
       {0, 1, 2},
       {1, 2, 2},
       false,
       {E("limits arrays (x1,x2) are incompatible with dataset_2d (integrate_x_arr_dataset_2d)")}},
      {"rows not readable",
       {0, 0},
       {1, 1},
       true,
       {E("signal, error, x and y arrays of dataset_2d do not agree in size (integrate_x_arr_dataset_2d)")}},
      // Every row is integrated; the one that fails makes the result invalid.
      {"one row fails",
       {0.5, 1.5},
       {2, 0.5},
       false,
       {E("Lower integration limit greater than upper integration limit (integrate_1d_hist)")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    // Built anew for each case, since spoil_error replaces its error array.
    KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{4, 6}, {8, 12}}, {{0.3, 0.4}, {0.6, 0.8}});
    if (c.spoil_error) KRFallocDims(d.error, {2, 1}, s);
    KRTdataset_1d r = used_1d();
    integrate_x_arr_dataset_2d(r, d, c.x1, c.x2, s);
    EXPECT_EQ(printed(), c.lines);
    EXPECT_TRUE(failed(s));
    EXPECT_FALSE(r.base.valid);
    // The result is emptied even when the failure comes from a single row, after the first row was
    // integrated successfully.
    EXPECT_FALSE(r.title.allocated());
  }
}

// ---------------------------------------------------------------------------------------------
// Shift

struct ShiftCase {
  std::string name;
  // An absent shift is not the same as a shift of zero: at least one of the two has to be given.
  Opt dx, dy;
  Doubles x, y;
};
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dShift : public Dataset2dIntegrate, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(Dataset2dShift, MovesTheAxesGivenAndCopiesTheRest) {
  const ShiftCase& c = GetParam();
  // The flags differ between the axes, so a copy that swaps them or sets both alike fails.
  const KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{1, 2}, {3, 4}}, {{0.1, 0.2}, {0.3, 0.4}}, true, false);
  KRTdataset_2d r = used_2d();
  KRFshift_dataset_2d(r, d, status, c.dx, c.dy);
  EXPECT_EQ(printed(), Lines{});
  // Compared exactly, as these values and shifts are held without rounding in binary.
  EXPECT_EQ(values_of(r.x), c.x);
  EXPECT_EQ(values_of(r.y), c.y);
  EXPECT_EQ(rows_of(r.signal), rows_of(d.signal));
  EXPECT_EQ(rows_of(r.error), rows_of(d.error));
  EXPECT_TRUE(r.x_distribution);
  EXPECT_FALSE(r.y_distribution);
  EXPECT_EQ(texts_of(r.title), texts_of(d.title));
  EXPECT_TRUE(same_axis(r.s_axis, d.s_axis));
  EXPECT_TRUE(same_axis(r.x_axis, d.x_axis));
  EXPECT_TRUE(same_axis(r.y_axis, d.y_axis));
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "unknown");
  EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.error) && matlab_backed(r.x) && matlab_backed(r.y));
  // Arrays of the result's own, including an axis that was not shifted, so that later changes to
  // the result cannot reach the dataset.
  EXPECT_NE(r.x.data(), d.x.data());
  EXPECT_NE(r.y.data(), d.y.data());
  EXPECT_NE(r.signal.data(), d.signal.data());
  EXPECT_EQ(values_of(d.x), (Doubles{0, 1, 2}));
  EXPECT_EQ(values_of(d.y), (Doubles{5, 6, 7}));
}

INSTANTIATE_TEST_SUITE_P(All, Dataset2dShift,
                         ::testing::Values(ShiftCase{"XOnly", 2.5, std::nullopt, {2.5, 3.5, 4.5}, {5, 6, 7}},
                                           ShiftCase{"YOnly", std::nullopt, -3, {0, 1, 2}, {2, 3, 4}},
                                           ShiftCase{"Both", 2.5, -3, {2.5, 3.5, 4.5}, {2, 3, 4}}),
                         test::name_of);

TEST_F(Dataset2dIntegrate, ShiftRefusals) {
  const struct {
    const char* name;
    Opt dx, dy;
    bool spoil_y;
    const char* message;
  } cases[] = {
      {"neither shift", std::nullopt, std::nullopt, false,
       "an x shift, a y shift or both must be given (KRFshift_dataset_2d)"},
      {"y neither bins nor points", 1.0, std::nullopt, true,
       "signal, error, x and y arrays of dataset_2d do not agree in size (KRFshift_dataset_2d)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    KRTdataset_2d d = labelled({0, 1, 2}, {5, 6, 7}, {{1, 2}, {3, 4}}, {{0.1, 0.2}, {0.3, 0.4}});
    // Two rows need two y points or three bounds, and five values are neither.
    if (c.spoil_y) KRFallocDims_ext_d1(d.y, 5, s);
    KRTdataset_2d r = used_2d();
    // Taken after the spoiling and after the used result is built, since both may make arrays.
    const std::size_t before = arrays_made();
    KRFshift_dataset_2d(r, d, s, c.dx, c.dy);
    EXPECT_EQ(printed(), Lines{E(c.message)});
    EXPECT_FALSE(r.base.valid);
    // The used result held arrays of its own, so finding none shows that a refusal still resets
    // it.
    EXPECT_FALSE(r.x.associated() || r.signal.associated() || r.title.allocated());
    EXPECT_EQ(arrays_made(), before);
  }
}

}  // namespace
}  // namespace vx
