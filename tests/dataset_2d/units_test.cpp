// Units conversion of two-dimensional datasets row by row: every row with its own geometry into a
// single-row dataset of its own x, one row into one result, and an array of single-row datasets
// converted in place. Checked for the numbers, what each result takes from where, the refusals and
// their order, and that a refusal leaves what the caller had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "kernels/units.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::shown;
using test::shown_all;
using test::E;
using test::grid_of;
using test::Lines;
using test::lines_of;
using test::matlab_backed;
using test::name_of;
using test::near;
using test::printed;
using test::Rows;
using test::rows_of;
using test::Texts;
using test::texts_of;
using test::values_of;

using Results = PlainArray<KRTdataset_2d, 1>;

// The kernel's single report for a row without a flight path; the two tests that expect it pass L1
// = 0 and one L2 of 0, so that the total path of that row is 0.
constexpr const char* kParams =
    "ERROR: Check the parameters: emode, delta, x1, x2, twotheta, efix (KRFunits_get_len_arr)";

/// Energy in meV of a flight time t (microseconds) over a path L (metres) with time origin t0.
double energy(double t, double L, double t0 = 0) { return units::kEnergyTof * L * L / ((t - t0) * (t - t0)); }

using test::arrays_made;
using test::same_axis;
using test::code_axis;

/// A valid dataset under entry name "own": two title lines, a signal axis of its own, x of code
/// "$t" and y of code "$spno".
KRTdataset_2d tof(const Doubles& x, const Doubles& y, const Rows& signal, const Rows& error,
                  bool x_distribution = false, bool y_distribution = true) {
  // The two flags default to opposite values, so a conversion that swapped them would show in
  // expect_labels. The x axis is left to the default of the options.
  return test::dataset_2d_of(
      x, y, signal, error,
      {.y_axis = code_axis("$spno"), .x_distribution = x_distribution, .y_distribution = y_distribution});
}

/// A result array that already holds something, so that a change shows.
Results used_results() {
  // One element with one bin: a call that succeeds on two rows must replace it by two elements,
  // and a refused call must leave it as built here.
  Results r;
  r.allocate({1});
  r(0) = tof({0, 1}, {5}, {{5}}, {{0.5}});
  r(0).base.entry_name = "old";
  return r;
}
void expect_unchanged(const Results& r) {
  // A failed ASSERT returns from this helper only, not from the calling test; it keeps the reads
  // of r(0) below from running on an empty array.
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r(0).base.entry_name, "old");
  EXPECT_TRUE(r(0).base.valid);
  EXPECT_EQ(values_of(r(0).x), (Doubles{0, 1}));
}

/// What every converted row takes from its source and the target axis.
void expect_labels(const KRTdataset_2d& r, const KRTdataset_2d& source, const KRTaxis& target) {
  // The distribution flags are compared with the source because a change of units keeps the kind
  // of data: the values of a distribution are rescaled, the flag stays.
  EXPECT_EQ(texts_of(r.title), texts_of(source.title));
  EXPECT_TRUE(same_axis(r.x_axis, target));
  EXPECT_TRUE(same_axis(r.s_axis, source.s_axis));
  EXPECT_TRUE(same_axis(r.y_axis, source.y_axis));
  EXPECT_EQ(r.x_distribution, source.x_distribution);
  EXPECT_EQ(r.y_distribution, source.y_distribution);
}

class Units2d : public testing::StandinTest {
 protected:
  // Fresh for every test, since GoogleTest builds a new fixture object each time. A test that must
  // show the failure of several calls separately needs a status for each.
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// One dataset into single-row datasets

TEST_F(Units2d, TofToEnergyAscendsInEveryRowWithItsOwnGeometry) {
  // Histogram data along y too: each result keeps the row's own y value, not a bin centre.
  const KRTdataset_2d d = tof({1000, 2000, 4000}, {0, 1, 2}, {{4, 6}, {10, 20}}, {{0.2, 0.3}, {1, 2}});
  // Taken as lists of numbers: a copied dataset shares its arrays with the original, so it would
  // change along with it and show nothing.
  const Rows signal_before = rows_of(d.signal);
  const KRTaxis target = code_axis("$e");
  Results results = used_results();
  const double L1 = 10;
  // Row 1 has the path 10 + 2 = 12 and no delay, row 2 has 10 + 4 = 14 and a delay of 100, so its
  // time 1000 counts as 900. The angles differ too but do not enter the expected energies.
  const Doubles L2{2, 4}, theta{0.5, 0.7}, delay{0, 100};
  KRFunits_dataset_2d(d, results, status, 0, 0, L1, L2, theta, delay, target);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  ASSERT_EQ(results.size(), 2);

  const double L = L1 + L2[0], M = L1 + L2[1];
  // Energy goes with 1 / t², so rising times give falling energies. The result must ascend, hence
  // the latest time, 4000, gives the first boundary, in both rows.
  const Rows want_x{{energy(4000, L), energy(2000, L), energy(1000, L)},
                    {energy(4000, M, 100), energy(2000, M, 100), energy(1000, M, 100)}};
  // Turning the boundaries round turns the bins round with them: {4, 6} becomes {6, 4}, and the
  // errors follow their values. These are counts, not a distribution, so nothing is divided by a
  // bin width.
  const Rows want_signal{{6, 4}, {20, 10}}, want_error{{0.3, 0.2}, {2, 1}};
  for (Index j = 0; j < 2; ++j) {
    SCOPED_TRACE("row " + std::to_string(j + 1));
    const KRTdataset_2d& r = results(j);
    // The boundaries are computed, so they are compared within a tolerance; signal and error are
    // merely reordered and must match exactly.
    EXPECT_TRUE(near(values_of(r.x), want_x[static_cast<std::size_t>(j)]));
    EXPECT_TRUE(std::is_sorted(r.x.flat().begin(), r.x.flat().end()));
    EXPECT_EQ(rows_of(r.signal), Rows{want_signal[static_cast<std::size_t>(j)]});
    EXPECT_EQ(rows_of(r.error), Rows{want_error[static_cast<std::size_t>(j)]});
    // The three y values 0, 1, 2 bound two rows, and row j starts at the value j. A bin centre
    // would give 0.5 and 1.5 instead.
    EXPECT_EQ(values_of(r.y), Doubles{static_cast<double>(j)});
    expect_labels(r, d, target);
    EXPECT_TRUE(r.base.valid);
    // The entry name is not among the things taken from the source: the results do not carry the
    // source's own name.
    EXPECT_EQ(r.base.entry_name, "unknown");
    EXPECT_TRUE(matlab_backed(r.x) && matlab_backed(r.y) && matlab_backed(r.signal) && matlab_backed(r.error));
  }
  // Guards against results that all share the x of one row.
  EXPECT_NE(values_of(results(0).x), values_of(results(1).x));
  EXPECT_EQ(rows_of(d.signal), signal_before);
  EXPECT_EQ(d.x_axis.code, "$t");
}

// The values are per unit of x, so when a bin changes its width its value must change inversely.
// For the first time bin of row 1, value 3 times width 500 gives 1500, which the matching energy
// bin must give again.
TEST_F(Units2d, ADistributionKeepsTheIntegralOfEveryBin) {
  const Doubles t{1000, 1500, 2500, 4000};
  const KRTdataset_2d d = tof(t, {1, 2}, {{3, 5, 7}, {1, 2, 4}}, {{0.3, 0.5, 0.7}, {0.1, 0.2, 0.4}}, true);
  Results results;
  const Doubles L2{2, 3}, theta{0.5, 0.5}, delay{0, 50};
  KRFunits_dataset_2d(d, results, status, 0, 0, 10, L2, theta, delay, code_axis("$e"));
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(results.size(), 2);
  for (Index j = 0; j < 2; ++j) {
    SCOPED_TRACE("row " + std::to_string(j + 1));
    const KRTdataset_2d& r = results(j);
    // The loop below reads four boundaries through a raw pointer, so the test must stop here if
    // there are fewer.
    ASSERT_EQ(r.x.size(), 4);
    EXPECT_TRUE(r.x_distribution);
    for (Index b = 0; b < 3; ++b) {
      // With three bins, b = 0 pairs with i = 2: the lowest energies come from the times 2500 to
      // 4000. In row 1 the integral there is 7 * 1500 = 10500.
      const Index i = 2 - b;  // energy bins run against the time bins
      const double width = r.x.data()[b + 1] - r.x.data()[b], old_width = d.x.data()[i + 1] - d.x.data()[i];
      EXPECT_TRUE(near(r.signal(b, 0) * width, d.signal(i, j) * old_width));
      EXPECT_TRUE(near(r.error(b, 0) * width, d.error(i, j) * old_width));
    }
  }
}

// Equal codes mean that no geometry is applied: the delays of 10 and 20 must not shift x, and
// although the data are a distribution the values must come back exactly, without a rescaling that
// could round them.
TEST_F(Units2d, TheSameCodeGivesTheSourceRows) {
  const KRTdataset_2d d = tof({1000, 2000, 3000}, {1, 2}, {{4, 6}, {8, 9}}, {{0.2, 0.3}, {0.4, 0.5}}, true);
  Results results;
  const Doubles L2{2, 3}, theta{0.5, 0.6}, delay{10, 20};
  KRFunits_dataset_2d(d, results, status, 0, 0, 10, L2, theta, delay, code_axis("$t"));
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(results.size(), 2);
  for (Index j = 0; j < 2; ++j) {
    EXPECT_EQ(values_of(results(j).x), values_of(d.x));
    EXPECT_EQ(rows_of(results(j).signal), Rows{test::row_of(d.signal, j)});
    EXPECT_EQ(rows_of(results(j).error), Rows{test::row_of(d.error, j)});
  }
}

TEST_F(Units2d, AKernelFailureStopsAtItsRowWhichIsLeftNotValid) {
  const KRTdataset_2d d =
      tof({1000, 2000, 3000}, {1, 2, 3}, {{4, 6}, {8, 9}, {1, 1}}, {{0.2, 0.3}, {0.4, 0.5}, {1, 1}});
  // With L1 = 0 the path of a row is its L2 alone, so rows 1 and 3 could be converted and row 2
  // could not.
  Results results;
  // Elastic conversion needs a flight path: row 2 has none.
  const Doubles L2{2, 0, 3}, theta{0.5, 0.5, 0.5}, delay{0, 0, 0};
  KRFunits_dataset_2d(d, results, status, 0, 0, 0, L2, theta, delay, code_axis("$e"));
  EXPECT_EQ(printed(), Lines{E(kParams)});
  // The array has an element for every row even after a failure, so a caller has to look at the
  // valid flag of each element, not at the size. Row 1 stays converted; row 3 is never reached and
  // has no x.
  ASSERT_EQ(results.size(), 3);
  EXPECT_TRUE(results(0).base.valid);
  EXPECT_TRUE(near(values_of(results(0).x), {energy(3000, 2), energy(2000, 2), energy(1000, 2)}));
  EXPECT_FALSE(results(1).base.valid);
  EXPECT_FALSE(results(2).base.valid);
  EXPECT_FALSE(results(2).x.associated());
}

// The three sizes are the lengths of the geometry lists handed to the call. With two rows a length
// of 2 is accepted; want holds the messages in the order in which they must appear.
struct UnitsRefusal {
  std::string name;
  Doubles x, y;  // two rows of two values
  std::size_t l2, theta, delay;
  Texts want;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const UnitsRefusal& c, std::ostream* os) { *os << c.name; }

class Units2dRefusal : public Units2d, public ::testing::WithParamInterface<UnitsRefusal> {};

TEST_P(Units2dRefusal, ReportsInOrderAndLeavesTheResultsAsTheyWere) {
  const UnitsRefusal& c = GetParam();
  const KRTdataset_2d d = tof(c.x, c.y, {{4, 6}, {8, 9}}, {{0.2, 0.3}, {0.4, 0.5}});
  Results results = used_results();
  // Counted after the source and the old result are built, so that a difference at the end can
  // come only from the refused call.
  const std::size_t before = arrays_made();
  // Parentheses matter here: L2(1, 2) is one element of value 2, whereas braces would make a list
  // of the two numbers.
  const Doubles L2(c.l2, 2), theta(c.theta, 0.5), delay(c.delay, 0);
  KRFunits_dataset_2d(d, results, status, 0, 0, 10, L2, theta, delay, code_axis("$e"));
  EXPECT_EQ(printed(), shown_all(c.want));
  EXPECT_TRUE(failed(status));
  expect_unchanged(results);
  EXPECT_EQ(arrays_made(), before);
}

// For rows of two values, three x values are bin boundaries and two are points.
const Doubles kHist{1000, 2000, 3000}, kPoints{1000, 2000};
const std::string kNotHistogram = "units change only permitted on histogram data (KRFunits_dataset_2d)";
const std::string kL2 = "L2 input must be length of d2d array (KRFunits_dataset_2d)";
const std::string kTheta = "theta input must be length of d2d array (KRFunits_dataset_2d)";
const std::string kDelay = "delaytime input must be length of d2d array (KRFunits_dataset_2d)";

// The checks do not stop at the first fault: point data with three empty lists must give all four
// messages, histogram first, then L2, theta and delaytime.
INSTANTIATE_TEST_SUITE_P(
    Cases, Units2dRefusal,
    ::testing::Values(UnitsRefusal{"L2OneShort", kHist, {1, 2}, 1, 2, 2, {kL2}},
                      UnitsRefusal{"L2AndThetaShort", kHist, {1, 2}, 1, 1, 2, {kL2, kTheta}},
                      UnitsRefusal{"DelaytimeLong", kHist, {1, 2}, 2, 2, 3, {kDelay}},
                      UnitsRefusal{"PointDataAlongBothAxes", kPoints, {1, 2}, 2, 2, 2, {kNotHistogram}},
                      UnitsRefusal{"PointDataAndEveryLengthWrong", kPoints, {1, 2}, 0, 0, 0,
                                   {kNotHistogram, kL2, kTheta, kDelay}},
                      // The kernels take x as boundaries, whatever y holds.
                      UnitsRefusal{"PointDataAlongXOnly", kPoints, {0, 1, 2}, 2, 2, 2, {kNotHistogram}}),
    name_of);

TEST_F(Units2d, UnreadableDatasetsAreRefusedBeforeTheirRowsAreRead) {
  KRTdataset_2d d = tof(kHist, {1, 2}, {{4, 6}, {8, 9}}, {{0.2, 0.3}, {0.4, 0.5}});
  // The first extent runs along x, so this error array has two bins and one row.
  KRFallocDims(d.error, {2, 1}, status);  // one row of errors for two rows of signal
  const Doubles two{2, 2};
  const KRTaxis target = code_axis("$e");
  Results results = used_results();
  // Starts out valid, so that the check after the call shows that a refusal resets the result.
  // This differs from the array form, whose old results survive.
  KRTdataset_2d one = tof({0, 1}, {5}, {{5}}, {{0.5}});
  KRFunits_dataset_2d(d, results, status, 0, 0, 10, two, two, two, target);
  expect_unchanged(results);
  // Each of the three calls gets its own status; with a shared one, a single failure would hide
  // that the others had not reported any.
  KRTstatus spectrum_status;
  KRFunits_spectrum_dataset_2d(d, 1, one, 0, 0, 10, 2, 0.5, 0, target, spectrum_status);
  EXPECT_FALSE(one.base.valid);
  std::vector<KRTdataset_2d> array{d};
  KRTstatus rebin_status;
  // One value per element of the array, so the lengths are right and the sizes of the arrays are
  // the only reason for a refusal.
  const Doubles L2{2}, theta{0.5}, delay{0};
  KRFunits_rebin_dataset_2d(array, rebin_status, 0, 0, 10, L2, theta, delay, target);
  EXPECT_EQ(values_of(array[0].x), kHist);
  EXPECT_TRUE(failed(status) && failed(spectrum_status) && failed(rebin_status));
  const std::string text = "signal, error, x and y arrays of dataset_2d do not agree in size ";
  // Nothing was read from the console between the calls, so the three messages arrive together, in
  // call order, told apart by the routine named at the end.
  EXPECT_EQ(printed(), (Lines{E(text + "(KRFunits_dataset_2d)"), E(text + "(KRFunits_spectrum_dataset_2d)"),
                              E(text + "(KRFunits_rebin_dataset_2d)")}));
}

// ---------------------------------------------------------------------------------------------
// One row

TEST_F(Units2d, SpectrumConvertsOneRowAndRefusesRowsOutsideTheDataset) {
  const KRTdataset_2d d = tof({1000, 2000, 4000}, {5, 6}, {{4, 6}, {10, 20}}, {{0.2, 0.3}, {1, 2}});
  const KRTaxis target = code_axis("$e");
  KRTdataset_2d r;
  // Rows are numbered from 1: row 2 is {10, 20} with y = 6, and its values come out reversed as
  // energies ascend.
  KRFunits_spectrum_dataset_2d(d, 2, r, 0, 0, 10, 2, 0.5, 0, target, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(near(values_of(r.x), {energy(4000, 12), energy(2000, 12), energy(1000, 12)}));
  EXPECT_EQ(rows_of(r.signal), (Rows{{20, 10}}));
  EXPECT_EQ(values_of(r.y), Doubles{6});
  expect_labels(r, d, target);
  EXPECT_TRUE(r.base.valid);

  // The nearest numbers on either side of the accepted range 1 to 2. r still holds the converted
  // row when the loop begins, so the checks also show that a refusal clears it.
  for (const std::int32_t j : {0, 3}) {
    KRFunits_spectrum_dataset_2d(d, j, r, 0, 0, 10, 2, 0.5, 0, target, status);
    EXPECT_EQ(printed(), Lines{E("row " + std::to_string(j) +
                                 " is not a row of a dataset_2d of 2 rows (KRFunits_spectrum_dataset_2d)")});
    EXPECT_FALSE(r.base.valid);
    EXPECT_FALSE(r.x.associated());
  }
}

// ---------------------------------------------------------------------------------------------
// An array of single-row datasets in place

/// A single-row dataset of time-of-flight histogram data under its own entry name.
KRTdataset_2d single_row(const Doubles& x, double y, const Doubles& signal, const Doubles& error, const char* name) {
  KRTdataset_2d d = tof(x, {y}, {signal}, {error});
  d.base.entry_name = name;
  return d;
}

// The elements differ in their number of bins, two and one, and in entry name, so that sizes or
// labels carried over from one element to the next would be noticed.
std::vector<KRTdataset_2d> two_elements() {
  return {single_row({1000, 2000, 4000}, 7, {4, 6}, {0.2, 0.3}, "first"),
          single_row({1500, 3000}, 8, {5}, {0.5}, "second")};
}

TEST_F(Units2d, RebinFormConvertsEveryElementInPlace) {
  std::vector<KRTdataset_2d> array = two_elements();
  // These copies share the arrays of the elements, so they keep the old data pointers: below, a
  // different pointer means a new array and an equal one means the array was kept.
  const std::vector<KRTdataset_2d> before = array;
  const KRTaxis target = code_axis("$e");
  const Doubles L2{2, 4}, theta{0.5, 0.7}, delay{0, 500};
  KRFunits_rebin_dataset_2d(array, status, 0, 0, 10, L2, theta, delay, target);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));

  EXPECT_TRUE(near(values_of(array[0].x), {energy(4000, 12), energy(2000, 12), energy(1000, 12)}));
  EXPECT_EQ(rows_of(array[0].signal), (Rows{{6, 4}}));
  EXPECT_EQ(rows_of(array[0].error), (Rows{{0.3, 0.2}}));
  // Element 2 has the path 10 + 4 = 14 and a delay of 500, so the times 3000 and 1500 count as
  // 2500 and 1000.
  EXPECT_TRUE(near(values_of(array[1].x), {energy(3000, 14, 500), energy(1500, 14, 500)}));
  EXPECT_EQ(rows_of(array[1].signal), (Rows{{5}}));
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE("element " + std::to_string(k + 1));
    const KRTdataset_2d& e = array[k];
    // The converted x must be a new array; overwriting the old one would change every other
    // dataset that shares it. The y array is not converted and stays the same storage.
    EXPECT_NE(e.x.data(), before[k].x.data());
    EXPECT_TRUE(matlab_backed(e.x) && matlab_backed(e.signal) && matlab_backed(e.error));
    EXPECT_EQ(values_of(e.y), values_of(before[k].y));
    EXPECT_EQ(e.y.data(), before[k].y.data());
    EXPECT_TRUE(same_axis(e.x_axis, target));
    EXPECT_TRUE(same_axis(e.y_axis, before[k].y_axis));
    EXPECT_TRUE(same_axis(e.s_axis, before[k].s_axis));
    EXPECT_EQ(texts_of(e.title), texts_of(before[k].title));
    // In place an element keeps its entry name, unlike the single-row results made from a larger
    // dataset, which are named "unknown".
    EXPECT_EQ(e.base.entry_name, before[k].base.entry_name);
    EXPECT_TRUE(e.base.valid);
  }
}

TEST_F(Units2d, RebinFormStopsAtAFailingKernelAndLeavesThatElement) {
  std::vector<KRTdataset_2d> array = two_elements();
  const double* second_x = array[1].x.data();
  const Doubles L2{2, 0}, theta{0.5, 0.5}, delay{0, 0};  // no flight path for element 2
  KRFunits_rebin_dataset_2d(array, status, 0, 0, 0, L2, theta, delay, code_axis("$e"));
  EXPECT_EQ(printed(), Lines{E(kParams)});
  // There is no rollback: after a kernel failure the array is mixed, with element 1 in the new
  // units and element 2 still in time of flight.
  EXPECT_EQ(array[0].x_axis.code, "$e");
  EXPECT_EQ(array[1].x.data(), second_x);
  EXPECT_EQ(values_of(array[1].x), (Doubles{1500, 3000}));
  EXPECT_EQ(array[1].x_axis.code, "$t");
}

// The second element is given as a function, so the dataset is built while the test runs and not
// when the table is set up.
struct RebinRefusal {
  std::string name;
  std::function<KRTdataset_2d()> second;
  std::size_t l2, theta, delay;
  Texts want;
};
void PrintTo(const RebinRefusal& c, std::ostream* os) { *os << c.name; }

class Units2dRebinRefusal : public Units2d, public ::testing::WithParamInterface<RebinRefusal> {};

TEST_P(Units2dRebinRefusal, ReportsAndConvertsNoElement) {
  const RebinRefusal& c = GetParam();
  // The first element is convertible in every case. That it stays in "$t" shows that all elements
  // are checked before any is converted, whereas a kernel failure comes too late for that.
  std::vector<KRTdataset_2d> array{two_elements()[0], c.second()};
  const std::vector<KRTdataset_2d> before = array;
  const std::size_t made = arrays_made();
  const Doubles L2(c.l2, 2), theta(c.theta, 0.5), delay(c.delay, 0);
  KRFunits_rebin_dataset_2d(array, status, 0, 0, 10, L2, theta, delay, code_axis("$e"));
  EXPECT_EQ(printed(), shown_all(c.want));
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(arrays_made(), made);
  for (std::size_t k = 0; k < 2; ++k) {
    // Equal pointers show that the arrays were not replaced.
    EXPECT_EQ(array[k].x.data(), before[k].x.data());
    EXPECT_EQ(array[k].signal.data(), before[k].signal.data());
    EXPECT_EQ(array[k].x_axis.code, "$t");
  }
}

KRTdataset_2d good_second() { return two_elements()[1]; }

// An element must have exactly one row, so both three rows and none are refused, and the message
// counts elements from 1. In the cases with a wrong element the lengths are right, and the other
// way round, so each case has one kind of fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, Units2dRebinRefusal,
    ::testing::Values(
        RebinRefusal{"L2AndThetaShort", good_second, 1, 1, 2,
                     {"L2 input must be length of d2d array", "theta input must be length of d2d array"}},
        RebinRefusal{"DelaytimeLong", good_second, 2, 2, 3, {"delaytime input must be length of d2d array"}},
        RebinRefusal{"PointData", [] { return tof({1000, 2000}, {1}, {{4, 6}}, {{0.2, 0.3}}); }, 2, 2, 2,
                     {"units change only permitted on histogram data "}},
        RebinRefusal{"ThreeRows",
                     [] { return tof({1000, 2000}, {1, 2, 3}, {{4}, {5}, {6}}, {{0.4}, {0.5}, {0.6}}); }, 2, 2, 2,
                     {"dataset_2d element 2 holds 3 rows: units change in place converts single-row datasets "
                      "only (KRFunits_rebin_dataset_2d)"}},
        RebinRefusal{"NoRows", [] { return tof({1000}, {}, {}, {}); }, 2, 2, 2,
                     {"dataset_2d element 2 holds 0 rows: units change in place converts single-row datasets "
                      "only (KRFunits_rebin_dataset_2d)"}}),
    name_of);

}  // namespace
}  // namespace vx
