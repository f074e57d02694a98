// Operations on one spectrum other than arithmetic: integration, rebunching, rebinning, regrouping,
// shift, derivatives, spike removal, labels, catenation and the units change. Each is checked for its
// numbers, for what the result takes from the input (title, axes, flag, base part, valid flag), and
// for refusals that must leave the result the default object with nothing allocated.
#include "datasets/dataset_1d_algorithms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "standin_fixture.hpp"
#include "dataset_support.hpp"
#include "support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::shown;
using test::shown_all;
using test::E;
using test::grid_of;
using test::kNaN;
using test::Lines;
using test::lines_of;
using test::name_of;
using test::near;
using test::printed;
using test::Texts;
using test::texts_of;
using test::values_of;
using test::matlab_backed;

using Opt = std::optional<double>;

// Signals and errors of 1 are used in several tests, so a new bin that joins two or three whole
// ones has an error, added in quadrature, of exactly one of these roots.
const double kRoot2 = std::sqrt(2.0);
const double kRoot3 = std::sqrt(3.0);

/// Records of MATLAB-backed real vectors: unchanged when a routine allocated nothing.
std::size_t vectors_made() { return memory_registry_size<double, 1>(); }

::testing::AssertionResult same_axis(const KRTaxis& got, const KRTaxis& want) {
  // The allocated state is compared as well as the text, so a caption that was never allocated
  // cannot pass for one that holds no text. The base part is compared member by member: name,
  // valid flag and initialised flag.
  if (got.base.entry_name == want.base.entry_name && got.base.valid == want.base.valid &&
      got.base.initialised == want.base.initialised && texts_of(got.caption) == texts_of(want.caption) &&
      got.caption.allocated() == want.caption.allocated() && got.units == want.units && got.code == want.code)
    return ::testing::AssertionSuccess();
  // The message prints code and units alone. When both pairs look the same in a failure, the
  // difference lies in the caption or in the base part.
  return ::testing::AssertionFailure() << "axes differ: code '" << got.code.trimmed() << "' and '"
                                       << want.code.trimmed() << "', units '" << got.units.trimmed() << "' and '"
                                       << want.units.trimmed() << "'";
}

class Algorithms : public testing::StandinTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so this status starts fresh every time.
  // Tests that loop over refusals declare a status of their own per case instead, since a failure
  // left here would carry over into the next case.
  KRTstatus status;

  /// A valid dataset under entry name "own": two title lines, a signal axis of its own and the x axis
  /// of code "$t" from the unit table.
  static KRTdataset_1d make(const Doubles& x, const Doubles& signal, const Doubles& error, bool distribution = false) {
    return test::dataset_1d_of(x, signal, error, {.x_distribution = distribution, .must_succeed = true});
  }

  /// A result that already holds something, so that a reset shows.
  static KRTdataset_1d used_result() {
    // One bin from 0 to 1, with arrays, title and axes filled in and the valid flag set. A routine
    // that merely skipped its work would leave all of this behind, and expect_default or
    // expect_arrays would notice.
    KRTdataset_1d r = make({0, 1}, {5}, {0.5});
    // The name "old" differs from both "unknown", the default, and "own", the name that make gives
    // its datasets. An entry name that was neither reset nor copied from the input therefore shows
    // up.
    r.base.entry_name = "old";
    return r;
  }

  /// Title, both axes and the distribution flag equal to the source's.
  static void expect_descriptive(const KRTdataset_1d& result, const KRTdataset_1d& source) {
    EXPECT_EQ(texts_of(result.title), texts_of(source.title));
    EXPECT_TRUE(same_axis(result.s_axis, source.s_axis));
    EXPECT_TRUE(same_axis(result.x_axis, source.x_axis));
    EXPECT_EQ(result.x_distribution, source.x_distribution);
  }

  /// The default object: nothing allocated, not valid, entry name "unknown".
  static void expect_default(const KRTdataset_1d& r) {
    // One associated array is enough to fail this. The three are tested together because a refusal
    // halfway through could leave x made and the others not.
    EXPECT_FALSE(r.x.associated() || r.signal.associated() || r.error.associated());
    EXPECT_FALSE(r.title.allocated());
    EXPECT_FALSE(r.s_axis.caption.allocated() || r.x_axis.caption.allocated());
    EXPECT_FALSE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, "unknown");
    EXPECT_FALSE(r.x_distribution);
  }

  /// A refusal: its lines on the console, a failed status, the default object and no vector made
  /// since `before`.
  static void expect_refused(const KRTdataset_1d& result, const KRTstatus& s, const Lines& lines, std::size_t before) {
    // The whole list of lines is compared, so an extra message or a different order fails as well
    // as a missing one.
    EXPECT_EQ(printed(), lines);
    EXPECT_TRUE(failed(s));
    expect_default(result);
    // `before` has to be read after the input, the reference and the used result are built,
    // because each of those makes vectors too. The used result loses its arrays during the call,
    // and the count is expected to stay the same even so.
    EXPECT_EQ(vectors_made(), before);
  }

  /// A new, valid result of fresh MATLAB-backed storage.
  static void expect_new_valid(const KRTdataset_1d& r, const char* entry_name = "unknown") {
    // The default name suits routines that build their result from nothing, such as rebin or cat.
    // The derivative and spike tests pass "own", because those routines hand on the input's base
    // part.
    EXPECT_TRUE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, entry_name);
    EXPECT_TRUE(matlab_backed(r.x) && matlab_backed(r.signal) && matlab_backed(r.error));
  }

  // Lengths matter as much as values: x holds one value more than signal for a histogram and the
  // same number for points. The NaN rebinning tests put NaN in the wanted lists, so they rely on
  // near taking NaN against NaN as a match.
  static void expect_arrays(const KRTdataset_1d& r, const Doubles& x, const Doubles& signal, const Doubles& error) {
    EXPECT_TRUE(near(values_of(r.x), x));
    EXPECT_TRUE(near(values_of(r.signal), signal));
    EXPECT_TRUE(near(values_of(r.error), error));
  }
};

// ---------------------------------------------------------------------------------------------
// Integration

struct IntegrateCase {
  // No field says histogram or points; the lengths decide, as in the data itself. An empty `lines`
  // also stands for success, because the test expects a failed status exactly when there is a
  // message to print.
  std::string name;
  Doubles x, signal, error;
  bool distribution;
  double xmin, xmax;
  double val, err;
  Lines lines;
};

// Deriving from the fixture and from WithParamInterface gives the TEST_P bodies both the shared
// helpers and GetParam. The other parameterised suites are put together in the same way.
class Integrate : public Algorithms, public ::testing::WithParamInterface<IntegrateCase> {};

TEST_P(Integrate, GivesTheKernelsIntegral) {
  const IntegrateCase& c = GetParam();
  const KRTdataset_1d d = make(c.x, c.signal, c.error, c.distribution);
  // Starting from 7 and 7 shows that the result is written even on refusal: the one-point case
  // expects 0 and 0, which a default value could have hidden.
  KRTdatum result{7, 7};
  KRFintegrate_dataset_1d(result, d, c.xmin, c.xmax, status);
  EXPECT_TRUE(near(result.val, c.val));
  EXPECT_TRUE(near(result.err, c.err));
  EXPECT_EQ(printed(), c.lines);
  EXPECT_EQ(failed(status), !c.lines.empty());
}

// As a histogram on unit bins these values sum to 15; as points at 0 to 4 their trapezoid integral
// is 12. Only the number of x values passed beside them makes the difference.
const Doubles kRamp{1, 2, 3, 4, 5};
// The parentheses matter: they ask for five values of 0.1, while braces would make a vector of the
// two values 5 and 0.1.
const Doubles kTenths(5, 0.1);

// From 0.5 the first bin counts by half: 0.5 + 2 + 3 + 4 + 5 = 14.5, with squared error 0.05² + 4
// × 0.1² = 0.0425. The distribution gives 1 × 2 + 2 × 3 = 8 with squared error 0.2² + 0.3² = 0.13.
// The points give 0.5 + 2 + 3 + 4 + 2.5 = 12, with squared error 2 × 0.05² + 3 × 0.1² = 0.035.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Integrate,
    ::testing::Values(
        IntegrateCase{
            "HistogramBetweenLimits", {0, 1, 2, 3, 4, 5}, kRamp, kTenths, false, 0.5, 5, 14.5, std::sqrt(0.0425), {}},
        IntegrateCase{"NaNLimitsTakeTheWholeAxis",
                      {0, 1, 2, 3, 4, 5},
                      kRamp,
                      kTenths,
                      false,
                      kNaN,
                      kNaN,
                      15,
                      std::sqrt(0.05),
                      {}},
        // A distribution is per unit of x: each value counts with its bin width.
        IntegrateCase{"DistributionByWidths", {0, 2, 5}, {1, 2}, {0.1, 0.1}, true, kNaN, kNaN, 8, std::sqrt(0.13), {}},
        // Trapezoids: the end points weigh half a step, the inner ones a whole step.
        IntegrateCase{
            "PointsByTrapezoids", {0, 1, 2, 3, 4}, kRamp, kTenths, false, kNaN, kNaN, 12, std::sqrt(0.035), {}},
        IntegrateCase{"OnePointIsRefused",
                      {1},
                      {2},
                      {0.1},
                      false,
                      kNaN,
                      kNaN,
                      0,
                      0,
                      {E("Must have at least two data points to perform integration (integrate_1d_points)")}}),
    name_of);

// ---------------------------------------------------------------------------------------------
// Rebunching

struct RebunchCase {
  // `n` is how many neighbours are joined into one. It need not divide the number of bins or
  // points, and it may exceed it; what is left at the end forms a shorter last group.
  std::string name;
  Doubles x, signal, error;
  bool distribution;
  std::int32_t n;
  Doubles want_x, want_signal, want_error;
};

class Rebunch : public Algorithms, public ::testing::WithParamInterface<RebunchCase> {};

TEST_P(Rebunch, JoinsNeighboursIntoANewValidResult) {
  const RebunchCase& c = GetParam();
  const KRTdataset_1d d = make(c.x, c.signal, c.error, c.distribution);
  KRTdataset_1d result = used_result();
  KRFrebunch_dataset_1d(result, d, c.n, status);
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
  expect_arrays(result, c.want_x, c.want_signal, c.want_error);
  expect_new_valid(result);
  expect_descriptive(result, d);
}

// Counts add up while points are averaged. Histogram bins 1 and 2 give 3 with error √(0.01 +
// 0.01); the first two points give x 0.5, signal 1.5 and error √(0.01 + 0.04) / 2. The
// distribution weighs by width: (2 × 1 + 1 × 2) / 3 = 4/3, with error √(0.3² + 0.6²) / 3.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Rebunch,
    ::testing::Values(
        // The last bin holds input bin 5 alone.
        RebunchCase{"HistogramByTwo",
                    {0, 1, 2, 3, 4, 5},
                    kRamp,
                    kTenths,
                    false,
                    2,
                    {0, 2, 4, 5},
                    {3, 7, 5},
                    {std::sqrt(0.02), std::sqrt(0.02), 0.1}},
        // The third point is point 5 with its own error.
        RebunchCase{"PointsByTwo",
                    {0, 1, 2, 3, 4},
                    kRamp,
                    {0.1, 0.2, 0.3, 0.4, 0.5},
                    false,
                    2,
                    {0.5, 2.5, 4},
                    {1.5, 3.5, 5},
                    {std::sqrt(0.05) / 2, 0.25, 0.5}},
        RebunchCase{"MoreThanTheBins", {0, 1, 2, 3, 4, 5}, kRamp, kTenths, false, 10, {0, 5}, {15}, {std::sqrt(0.05)}},
        // A distribution is averaged over the widths of the joined bins.
        RebunchCase{"DistributionByWidths",
                    {0, 1, 3},
                    {2, 1},
                    {0.3, 0.3},
                    true,
                    2,
                    {0, 3},
                    {4.0 / 3},
                    {std::sqrt(0.09 + 0.36) / 3}}),
    name_of);

// Histograms and points go through different kernels, and the name at the end of the message tells
// which one refused. Zero and a negative factor are both tried, so a check for zero alone would
// not pass.
TEST_F(Algorithms, RebunchByLessThanOneMakesNothing) {
  const struct {
    bool histogram;
    std::int32_t n;
    const char* message;
  } cases[] = {{true, 0, "Check that the bunching factor is at least 1 (KRFrebunch_1d_hist)"},
               {true, -3, "Check that the bunching factor is at least 1 (KRFrebunch_1d_hist)"},
               {false, 0, "Check that the bunching factor is at least 1 (KRFrebunch_1d_points)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // Both inputs have two signal values; the third x value is what turns the first into a
    // histogram.
    const KRTdataset_1d d = c.histogram ? make({0, 1, 2}, {1, 2}, {0.1, 0.1}) : make({0, 1}, {1, 2}, {0.1, 0.1});
    KRTdataset_1d result = used_result();
    const std::size_t before = vectors_made();
    KRTstatus s;
    KRFrebunch_dataset_1d(result, d, c.n, s);
    expect_refused(result, s, Lines{E(c.message)}, before);
  }
}

// ---------------------------------------------------------------------------------------------
// Rebinning

TEST_F(Algorithms, RebinOntoADescriptorSharesBinsOut) {
  const KRTdataset_1d d = make({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, Doubles(10, 1), Doubles(10, 1));
  // The descriptor reads as start, step, end. Steps of 3 from 0 reach 9 and the end at 10 closes a
  // short last bin, which is kept with its single count. Regrouping, by contrast, drops a trailing
  // bin that is too short.
  const Doubles bounds{0, 3, 10};
  KRTdataset_1d result = used_result();
  KRFrebin_dataset_1d(result, status, d, Vec<const double>(bounds));
  EXPECT_TRUE(printed().empty());
  expect_arrays(result, {0, 3, 6, 9, 10}, {3, 3, 3, 1}, {kRoot3, kRoot3, kRoot3, 1});
  expect_new_valid(result);
  expect_descriptive(result, d);
}

TEST_F(Algorithms, RebinKeepsTheXAxisAsItStands) {
  // A copy of an axis that is not valid would take its base part only; the result takes it all.
  KRTdataset_1d d = make({0, 1, 2}, {1, 1}, {1, 1});
  d.x_axis.base.valid = false;
  d.x_axis.base.entry_name = "tof axis";
  // The boundaries become 0, 1.5 and 2, so the input bin from 1 to 2 is cut in half. Its count of
  // 1 is shared as 0.5 and 0.5, which gives the 1.5 and 0.5 checked below.
  const Doubles bounds{0, 1.5, 2};
  KRTdataset_1d result;
  KRFrebin_dataset_1d(result, status, d, Vec<const double>(bounds));
  EXPECT_TRUE(same_axis(result.x_axis, d.x_axis));
  EXPECT_EQ(texts_of(result.x_axis.caption), Texts{"time-of-flight"});
  EXPECT_TRUE(near(values_of(result.signal), {1.5, 0.5}));
}

/// Overlap of every input bin with every output bin, each input bin spread evenly over its width.
void overlap_rebin(const Doubles& xin, const Doubles& yin, const Doubles& ein, const Doubles& xout, bool distribution,
                   Doubles& yout, Doubles& eout) {
  // This is the plain form of the calculation, comparing all pairs of bins, so that the routine
  // can be checked against something that does not depend on its way of stepping through the
  // boundaries. Output bins that meet no input keep a signal and error of zero.
  yout.assign(xout.size() - 1, 0);
  eout.assign(xout.size() - 1, 0);
  for (std::size_t l = 0; l + 1 < xout.size(); ++l) {
    double y = 0, e2 = 0;
    for (std::size_t k = 0; k + 1 < xin.size(); ++k) {
      // For bins that do not meet, the smaller upper edge lies at or below the larger lower edge,
      // so the difference is zero or negative. Bins 0 to 2 and 1 to 4 give min(2, 4) - max(0, 1) =
      // 1.
      const double overlap = std::min(xin[k + 1], xout[l + 1]) - std::max(xin[k], xout[l]);
      // Skipping is more than a shortcut. A negative overlap would subtract signal, and a zero one
      // times NaN is still NaN, so a bin that only touches the output bin would spoil it.
      if (overlap <= 0) continue;
      // Counts: the overlapping fraction of the bin; a distribution: value times overlap.
      const double w = distribution ? overlap : overlap / (xin[k + 1] - xin[k]);
      // Errors are weighted like the values and then added in quadrature. Half of a bin with 4
      // counts and error 2 contributes 2 to the sum and 1 to the squared error.
      y += yin[k] * w;
      e2 += (ein[k] * w) * (ein[k] * w);
    }
    // A distribution is turned back into a value per unit of x by the full width of the output
    // bin, even where the input covers just part of it. Counts need no such step.
    const double width = distribution ? xout[l + 1] - xout[l] : 1;
    yout[l] = y / width;
    eout[l] = std::sqrt(e2) / width;
  }
}

// Returns n + 1 boundaries for n bins. Each width is at least 0.1, so the values strictly increase
// and no bin is empty, which overlap_rebin needs when it divides by a width.
Doubles boundaries(std::mt19937& gen, double start, int n) {
  std::uniform_real_distribution<double> width(0.1, 2.0);
  Doubles x{start};
  for (int i = 0; i < n; ++i) x.push_back(x.back() + width(gen));
  return x;
}

TEST_F(Algorithms, RebinOntoAReferenceMatchesTheOverlaps) {
  // The fixed seed makes a failing trial repeatable, and the trial number in the trace tells which
  // one it was. The standard does not fix how its distributions turn the generator's output into
  // numbers, so another library may test other grids.
  std::mt19937 gen(20240517);
  std::uniform_real_distribution<double> value(0.0, 10.0), error(0.0, 1.0);
  std::uniform_int_distribution<int> bins(1, 12);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    // The two remainders cycle through all four combinations in every four trials: trial 0 is
    // counts with full cover, 1 a distribution with full cover, 2 counts with partial cover and 3
    // a distribution with partial cover.
    const bool distribution = trial % 2 == 1;
    const Doubles xin = boundaries(gen, 0.0, bins(gen));
    Doubles yin, ein;
    for (std::size_t k = 0; k + 1 < xin.size(); ++k) {
      yin.push_back(value(gen));
      ein.push_back(error(gen));
    }
    // Every other reference covers the input wholly; the rest may start or end inside it.
    const bool covers = trial % 4 < 2;
    // The input starts at 0, so a start at -1 lies below it. The other start, at 30% of the
    // input's last boundary, lies inside, so part of the input always falls outside the reference
    // and is lost.
    Doubles xref = covers ? boundaries(gen, -1.0, bins(gen)) : boundaries(gen, xin.back() * 0.3, bins(gen));
    // Random widths may stop short of the input's end. One more boundary beyond it makes the cover
    // complete, which the comparison of totals further down depends on.
    if (covers && xref.back() < xin.back()) xref.push_back(xin.back() + 0.5);
    const KRTdataset_1d d = make(xin, yin, ein, distribution);
    // Only the reference's x is read: it need be neither valid nor histogram data.
    KRTdataset_1d reference;
    KRFallocDims_ext_d1(reference.x, static_cast<std::int32_t>(xref.size()), status);
    std::copy(xref.begin(), xref.end(), reference.x.data());

    KRTdataset_1d result;
    KRFrebin_dataset_1d(result, status, d, std::nullopt, &reference);
    // The checks below would read arrays that a failed call may not have made, so the test stops
    // here instead of carrying on.
    ASSERT_FALSE(failed(status));
    Doubles want_y, want_e;
    overlap_rebin(xin, yin, ein, xref, distribution, want_y, want_e);
    expect_arrays(result, xref, want_y, want_e);
    expect_new_valid(result);
    // The result has to hold its own x array. If it shared the reference's storage, a later change
    // to one of them would alter the other.
    EXPECT_NE(result.x.data(), reference.x.data());
    if (covers) {
      // Rebinning keeps the total if no input is left out: the plain sum for counts, and the sum
      // of value times width for a distribution. The tolerance scales with the total because
      // rounding does too.
      const auto total = [&](const Doubles& x, const Doubles& y) {
        double t = 0;
        for (std::size_t k = 0; k < y.size(); ++k) t += distribution ? y[k] * (x[k + 1] - x[k]) : y[k];
        return t;
      };
      EXPECT_NEAR(total(xref, values_of(result.signal)), total(xin, yin), 1e-12 * total(xin, yin));
    }
  }
  EXPECT_TRUE(printed().empty());
}

// A NaN reaches the new bins its bin overlaps and no other: onto the dataset's own boundaries the
// input comes back, and onto a coarser grid on its edges only the bin that holds it is NaN.
TEST_F(Algorithms, RebinKeepsANanInTheBinsItsBinOverlaps) {
  // The hand-written `want` covers counts only. For distributions the expected values come from
  // overlap_rebin alone, which the same cases have already been held against as counts.
  struct Case {
    const char* what;
    Doubles x, signal;
    Doubles onto;  // as a reference
    Doubles want;  // counts; the errors are NaN where the signal is
  };
  const Doubles six{0, 1, 2, 3, 4, 5, 6};
  // On six unit bins, {NaN, 2, 3, 4, 5, 6} onto 0, 2, 4, 6 gives NaN, 3 + 4 = 7 and 5 + 6 = 11. A
  // running sum carried from one output bin to the next would let the NaN leak into the 7. In the
  // last case the bin from 2 to 3 is cut at 2.5, so both halves are NaN.
  const Case cases[] = {
      {"own boundaries, NaN in the middle", {0, 1, 2, 3}, {1, kNaN, 3}, {0, 1, 2, 3}, {1, kNaN, 3}},
      {"own boundaries, NaN first", {0, 1, 2, 3}, {kNaN, 2, 3}, {0, 1, 2, 3}, {kNaN, 2, 3}},
      {"own boundaries, NaN last", {0, 1, 2, 3}, {1, 2, kNaN}, {0, 1, 2, 3}, {1, 2, kNaN}},
      {"coarser on its edges, NaN first", six, {kNaN, 2, 3, 4, 5, 6}, {0, 2, 4, 6}, {kNaN, 7, 11}},
      {"coarser on its edges, NaN in the middle", six, {1, 2, 3, kNaN, 5, 6}, {0, 2, 4, 6}, {3, kNaN, 11}},
      {"coarser on its edges, NaN last", six, {1, 2, 3, 4, 5, kNaN}, {0, 3, 6}, {6, kNaN}},
      {"across the new edges, both bins", six, {1, 2, kNaN, 4, 5, 6}, {0, 2.5, 6}, {kNaN, kNaN}},
  };
  for (const Case& c : cases)
    for (const bool distribution : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (distribution ? ", distribution" : ", counts"));
      Doubles error;
      for (double v : c.signal) error.push_back(std::isnan(v) ? kNaN : 0.5);
      const KRTdataset_1d d = make(c.x, c.signal, error, distribution);
      KRTdataset_1d reference;
      KRFallocDims_ext_d1(reference.x, static_cast<std::int32_t>(c.onto.size()), status);
      std::copy(c.onto.begin(), c.onto.end(), reference.x.data());
      KRTdataset_1d result;
      KRFrebin_dataset_1d(result, status, d, std::nullopt, &reference);
      ASSERT_FALSE(failed(status));
      // The helper is first compared with the hand-written counts and only then used to judge the
      // routine, so a mistake in the helper cannot quietly agree with one in the routine.
      Doubles want_y, want_e;
      overlap_rebin(c.x, c.signal, error, c.onto, distribution, want_y, want_e);
      if (!distribution) {
        EXPECT_TRUE(near(want_y, c.want)) << "the reference";
      }
      expect_arrays(result, c.onto, want_y, want_e);
    }
  EXPECT_TRUE(printed().empty());
}

// A reference with no overlap is not an error: the new bins are made, hold zero signal and zero
// error, and the result is valid.
TEST_F(Algorithms, RebinOntoAReferenceBeyondTheDataGivesZeros) {
  const KRTdataset_1d d = make({0, 1, 2}, {1, 2}, {0.1, 0.2});
  const KRTdataset_1d reference = make({20, 21, 22}, {0, 0}, {0, 0});
  KRTdataset_1d result;
  KRFrebin_dataset_1d(result, status, d, std::nullopt, &reference);
  EXPECT_TRUE(printed().empty());
  expect_arrays(result, {20, 21, 22}, {0, 0}, {0, 0});
  expect_new_valid(result);
}

TEST_F(Algorithms, RebinWithNeitherBoundsNorReferenceIsCheckedEmpty) {
  const KRTdataset_1d d = make({0, 1, 2}, {1, 2}, {0.1, 0.2});
  KRTdataset_1d result;
  KRFrebin_dataset_1d(result, status, d, std::nullopt);
  EXPECT_EQ(printed(), (Lines{shown("dataset_1d%x must be associated with an array (KRFcheck_dataset_1d)"),
                              shown("dataset_1d%signal must be associated with an array (KRFcheck_dataset_1d)"),
                              shown("dataset_1d%error must be associated with an array (KRFcheck_dataset_1d)")}));
  // The messages concern the result, whose arrays were never made; the input has all three. The
  // routine still goes on to set the valid flag and to take over title, axes and distribution
  // flag.
  EXPECT_TRUE(result.base.valid);
  expect_descriptive(result, d);
}

struct RebinRefusal {
  std::string name;
  bool points;
  Doubles bounds;       // empty: none
  Doubles reference_x;  // empty: no reference; {NaN}: a reference without x
  Lines lines;
};

class RebinRefused : public Algorithms, public ::testing::WithParamInterface<RebinRefusal> {};

TEST_P(RebinRefused, LeavesTheDefaultObjectAndAllocatesNothing) {
  const RebinRefusal& c = GetParam();
  const KRTdataset_1d d = c.points ? make({0, 1}, {1, 2}, {0.1, 0.1}) : make({0, 1, 2}, {1, 2}, {0.1, 0.1});
  KRTdataset_1d reference;
  // The test for an empty list has to come first, since element 0 is read right after it. A NaN
  // leaves the reference without an x array, which differs from passing no reference at all.
  if (!c.reference_x.empty() && !std::isnan(c.reference_x[0])) {
    KRFallocDims_ext_d1(reference.x, static_cast<std::int32_t>(c.reference_x.size()), status);
    std::copy(c.reference_x.begin(), c.reference_x.end(), reference.x.data());
  }
  KRTdataset_1d result = used_result();
  const std::size_t before = vectors_made();
  std::optional<Vec<const double>> bounds;
  if (!c.bounds.empty()) bounds = Vec<const double>(c.bounds);
  // An empty list turns into a null pointer, the routine's way of being told that there is no
  // reference. Bounds are handled likewise by leaving the optional without a value.
  KRFrebin_dataset_1d(result, status, d, bounds, c.reference_x.empty() ? nullptr : &reference);
  expect_refused(result, status, c.lines, before);
}

const std::string kRebinPoints = "rebinning of data only permitted on histogram data ";
const std::string kRebinBoth = "a reference and descriptor variable passed for X dimension";
const std::string kShortReference = "reference x array must hold at least two bin boundaries (KRFrebin_dataset_1d)";

// Point data passed with both bounds and reference prints both messages, the one about points
// first, so the first check does not end the checking. A reference of one value and one without x
// give the same message, because neither can bound a single bin.
INSTANTIATE_TEST_SUITE_P(
    Datasets, RebinRefused,
    ::testing::Values(RebinRefusal{"PointData", true, {0, 2}, {}, {shown(kRebinPoints)}},
                      RebinRefusal{"BoundsAndReference", false, {0, 2}, {0, 1, 2}, {E(kRebinBoth)}},
                      RebinRefusal{"PointDataWithBoth", true, {0, 2}, {0, 1, 2}, {shown(kRebinPoints), E(kRebinBoth)}},
                      RebinRefusal{"ReferenceOfOneValue", false, {}, {1}, {E(kShortReference)}},
                      RebinRefusal{"ReferenceWithoutX", false, {}, {kNaN}, {E(kShortReference)}},
                      // The counting call refuses the descriptor before anything is made.
                      RebinRefusal{"DescriptorDecreasing",
                                   false,
                                   {2, 0},
                                   {},
                                   {E("ERROR: Check boundaries monotonically increasing (rebin_1d_hist_get_xarr)")}}),
    name_of);

// ---------------------------------------------------------------------------------------------
// Regrouping

struct RegroupCase {
  // `params` holds start, step and end, in that order. The number of wanted boundaries is free of
  // the input's, because regrouping never cuts a bin and so uses input boundaries only.
  std::string name;
  Doubles x, signal, error;
  bool distribution;
  Doubles params;
  Doubles want_x, want_signal, want_error;
};

class Regroup : public Algorithms, public ::testing::WithParamInterface<RegroupCase> {};

TEST_P(Regroup, JoinsWholeBinsIntoANewValidResult) {
  const RegroupCase& c = GetParam();
  const KRTdataset_1d d = make(c.x, c.signal, c.error, c.distribution);
  KRTdataset_1d result = used_result();
  KRFregroup_dataset_1d(result, d, c.params, status);
  EXPECT_TRUE(printed().empty());
  expect_arrays(result, c.want_x, c.want_signal, c.want_error);
  expect_new_valid(result);
  expect_descriptive(result, d);
}

// With step -1 each new boundary is at least double the last: 1, 2, 4, 8, 16. The bins join 1, 2,
// 4 and 8 unit bins, with errors equal to the square roots of those counts. In the distribution, 0
// to 1 is narrower than 1.5, so 0 to 3 is joined: (1 × 1 + 2 × 2) / 3 = 5/3, and the last bin, of
// width 1, is dropped.
INSTANTIATE_TEST_SUITE_P(Datasets, Regroup,
                         ::testing::Values(
                             // Bins of at least 1.5: [0, 2] and [2, 4]; the trailing [4, 5] is short of the step and
                             // dropped, so the last boundary is 4.
                             RegroupCase{"UnitBins",
                                         {0, 1, 2, 3, 4, 5},
                                         Doubles(5, 1),
                                         Doubles(5, 1),
                                         false,
                                         {0, 1.5, 5},
                                         {0, 2, 4},
                                         {2, 2},
                                         {kRoot2, kRoot2}},
                             // A negative step asks for bins each at least twice as wide as their lower boundary.
                             RegroupCase{"LogarithmicStep",
                                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                         Doubles(15, 1),
                                         Doubles(15, 1),
                                         false,
                                         {1, -1, 16},
                                         {1, 2, 4, 8, 16},
                                         {1, 2, 4, 8},
                                         {1, kRoot2, 2, std::sqrt(8.0)}},
                             RegroupCase{"DistributionByWidths",
                                         {0, 1, 3, 4},
                                         {1, 2, 3},
                                         {0.1, 0.1, 0.1},
                                         true,
                                         {0, 1.5, 4},
                                         {0, 3},
                                         {5.0 / 3},
                                         {std::sqrt(0.01 + 0.04) / 3}}),
                         name_of);

TEST_F(Algorithms, RegroupRefusalsMakeNothing) {
  // The list tries too few parameters as well as none, so the length has to be checked before the
  // values are read. In the last case a step of 10 cannot fit between 3 and 4, which leaves no bin
  // to return.
  const struct {
    const char* name;
    bool points;
    Doubles params;
    const char* message;
  } cases[] = {
      {"points", true, {0, 1, 2}, "regrouping of data only permitted on histogram data "},
      {"two parameters", false, {0, 1}, "Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)"},
      {"no parameters", false, {}, "Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)"},
      {"no whole bin", false, {3, 10, 4}, "No complete output bins in range XMIN to XMAX (KRFregroup_1d_hist)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KRTdataset_1d d = c.points ? make({0, 1, 2, 3}, {1, 1, 1, 1}, {1, 1, 1, 1})
                                     : make({0, 1, 2, 3, 4, 5}, Doubles(5, 1), Doubles(5, 1));
    KRTdataset_1d result = used_result();
    const std::size_t before = vectors_made();
    KRTstatus s;
    KRFregroup_dataset_1d(result, d, c.params, s);
    expect_refused(result, s, Lines{shown(c.message)}, before);
  }
}

// ---------------------------------------------------------------------------------------------
// Shift

TEST_F(Algorithms, ShiftMovesXAndKeepsTheRest) {
  // A shift of zero is tried too, since it must still produce a separate, valid result and not a
  // shortcut to the input. With 1.5 the boundaries 0, 1, 3 become 1.5, 2.5, 4.5; the widths stay
  // the same, so the signal of a distribution needs no correction.
  for (const double shift : {0.0, 1.5}) {
    SCOPED_TRACE(shift);
    KRTdataset_1d d = make({0, 1, 3}, {1, 2}, {0.1, 0.2}, true);
    d.base.valid = false;  // the result is valid all the same
    KRTdataset_1d result = used_result();
    KRFshift_dataset_1d(result, d, status, shift);
    expect_arrays(result, {shift, 1 + shift, 3 + shift}, {1, 2}, {0.1, 0.2});
    EXPECT_NE(result.signal.data(), d.signal.data());
    expect_new_valid(result);
    expect_descriptive(result, d);
  }
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
}

// ---------------------------------------------------------------------------------------------
// Labels

TEST_F(Algorithms, LabelsComeFromBothAxes) {
  // The units follow the caption in brackets, on its last line for the two-line signal caption. A
  // distribution is per unit of x, so the x units are added after a slash; the x label is the same
  // in both passes.
  for (const bool distribution : {false, true}) {
    const KRTdataset_1d d = make({0, 1}, {1}, {0.1}, distribution);
    TextLines x_label, s_label;
    KRFmake_label_dataset_1d(d, x_label, s_label, status);
    EXPECT_EQ(texts_of(x_label), Texts{"time-of-flight (Microsecond)"});
    EXPECT_EQ(texts_of(s_label),
              (Texts{"neutron", distribution ? "counts (per frame / Microsecond)" : "counts (per frame)"}));
  }
  EXPECT_TRUE(printed().empty());
}

// ---------------------------------------------------------------------------------------------
// Derivatives

struct DerivCase {
  std::string name;
  // A plain function pointer lets both derivatives run through the same tests, as their signatures
  // are equal. It also serves to tell them apart where the kernel's name is needed.
  void (*routine)(KRTdataset_1d&, const KRTdataset_1d&, KRTstatus&);
  Doubles want_signal, want_error;
};

class Derivative : public Algorithms, public ::testing::WithParamInterface<DerivCase> {};

TEST_P(Derivative, OfPointsOnAnUnevenGrid) {
  const DerivCase& c = GetParam();
  // The points lie on y = x², so at x = 1 both the first and the second derivative are 2. The
  // slopes 1 and 4 are weighted by the opposite spacing: (1 × 2 + 4 × 1) / 3 = 2, whereas a plain
  // mean would give 2.5. The end points have one neighbour only and are set to zero.
  const KRTdataset_1d d = make({0, 1, 3}, {0, 1, 9}, {0.1, 0.1, 0.1});
  KRTdataset_1d result = used_result();
  c.routine(result, d, status);
  EXPECT_TRUE(printed().empty());
  expect_arrays(result, {0, 1, 3}, c.want_signal, c.want_error);
  expect_new_valid(result, "own");
  expect_descriptive(result, d);
}

TEST_P(Derivative, OfHistogramsAtTheBinCentresKeepsTheBoundaries) {
  const DerivCase& c = GetParam();
  const Doubles signal{0, 1, 9, 4}, error{0.1, 0.2, 0.3, 0.4};
  const KRTdataset_1d hist = make({0, 1, 3, 7, 8}, signal, error);
  // These are the midpoints of the boundaries 0, 1, 3, 7, 8. Running the same signal as points at
  // those places gives the expected values without working them out by hand.
  const KRTdataset_1d centres = make({0.5, 2, 5, 7.5}, signal, error);
  KRTdataset_1d from_hist, from_points;
  c.routine(from_hist, hist, status);
  c.routine(from_points, centres, status);
  EXPECT_TRUE(printed().empty());
  expect_arrays(from_hist, {0, 1, 3, 7, 8}, values_of(from_points.signal), values_of(from_points.error));
  // Two results that are all zero would agree as well, so this makes sure that there was something
  // to compare.
  EXPECT_NE(values_of(from_hist.signal), Doubles(4, 0));
}

TEST_P(Derivative, TakesTheInputsBaseThenBecomesValid) {
  // Two bins have no inner point, so signal and error are zero throughout. The interest is in the
  // base part: the name "own" comes from the input, while the valid flag is set although the
  // input's is cleared.
  KRTdataset_1d d = make({0, 1, 3}, {1, 2}, {0.1, 0.1});
  d.base.valid = false;
  KRTdataset_1d result;
  GetParam().routine(result, d, status);
  expect_arrays(result, {0, 1, 3}, {0, 0}, {0, 0});
  expect_new_valid(result, "own");
  EXPECT_TRUE(printed().empty());
}

TEST_P(Derivative, OfDecreasingXIsReportedAndTheResultFinished) {
  const DerivCase& c = GetParam();
  const KRTdataset_1d d = make({0, 2, 1}, {0, 1, 9}, {0.1, 0.1, 0.1});
  KRTdataset_1d result;
  c.routine(result, d, status);
  // Comparing the function pointers picks the kernel named in the message, so one test body serves
  // both derivatives.
  const std::string kernel = c.routine == KRFderiv1_dataset_1d ? "KRFderiv_1_1d" : "KRFderiv_2_1d";
  EXPECT_EQ(printed(), Lines{E("x array not monotonically increasing(" + kernel + ")")});
  EXPECT_EQ(values_of(result.x), (Doubles{0, 2, 1}));
  expect_new_valid(result, "own");
  // The axis copies do nothing once the status holds the kernel's error; title and flag still come.
  EXPECT_EQ(texts_of(result.title), texts_of(d.title));
  EXPECT_TRUE(result.x_axis.code.blank() && result.s_axis.code.blank());
}

// The errors follow from the weights of the three points, each with error 0.1. For the first
// derivative these are -2/3, 1/2 and 1/6, giving 0.1 × √(13/18) ≈ 0.085; for the second they are
// 2/3, -1 and 1/3, giving 0.1 × √(14/9) ≈ 0.125.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Derivative,
    ::testing::Values(DerivCase{"First", KRFderiv1_dataset_1d, {0, 2, 0}, {0, 0.08498365855987976, 0}},
                      DerivCase{"Second", KRFderiv2_dataset_1d, {0, 2, 0}, {0, 0.12472191289246472, 0}}),
    name_of);

// ---------------------------------------------------------------------------------------------
// Spike removal

struct UnspikeCase {
  std::string name;
  Doubles signal;
  // An optional without a value leaves that test out. The bounds may also be NaN, which likewise
  // replaces nothing in the smooth data.
  Opt ymin, ymax, fac, sfac;
  Doubles want_signal;
};

class Unspike : public Algorithms, public ::testing::WithParamInterface<UnspikeCase> {};

TEST_P(Unspike, ReplacesWhatTheTestsAskFor) {
  const UnspikeCase& c = GetParam();
  const KRTdataset_1d d = make({0, 1, 2, 3, 4}, c.signal, kTenths);
  KRTdataset_1d result = used_result();
  KRFunspike_dataset_1d(result, d, c.ymin, c.ymax, c.fac, c.sfac, status);
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(near(values_of(result.signal), c.want_signal));
  EXPECT_TRUE(near(values_of(result.x), {0, 1, 2, 3, 4}));
  expect_new_valid(result, "own");
  expect_descriptive(result, d);
}

const Doubles kSmooth{1, 2, 3, 4, 5};
const Doubles kPeak{1, 1, 10, 1, 1};

// A replaced point takes the value between its neighbours: 100 between 2 and 4 becomes 3. In the
// peak data the neighbours suggest 1, so 10 exceeds twice that but not twenty times. Its excess of
// 9 is far more than 3 errors of 0.1, yet below 100 of them.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Unspike,
    ::testing::Values(UnspikeCase{"NothingAsked", kPeak, {}, {}, {}, {}, kPeak},
                      UnspikeCase{"NaNBoundsOnSmoothData", kSmooth, kNaN, kNaN, {}, {}, kSmooth},
                      UnspikeCase{"AboveTheUpperBound", {1, 2, 100, 4, 5}, {}, 50.0, {}, {}, kSmooth},
                      UnspikeCase{"BelowTheLowerBound", {1, 2, -100, 4, 5}, 0.0, {}, {}, {}, kSmooth},
                      UnspikeCase{"BeyondTheFactor", kPeak, {}, {}, 2.0, {}, Doubles(5, 1)},
                      UnspikeCase{"WithinTheFactor", kPeak, {}, {}, 20.0, {}, kPeak},
                      UnspikeCase{"BeyondTheDeviations", kPeak, {}, {}, {}, 3.0, Doubles(5, 1)},
                      UnspikeCase{"WithinTheDeviations", kPeak, {}, {}, {}, 100.0, kPeak}),
    name_of);

TEST_F(Algorithms, UnspikeInterpolatesHistogramsBetweenBinCentres) {
  // Centres 0.5, 1.5, 4, 6.5: the spike at 4 lies halfway between its good neighbours.
  const KRTdataset_1d d = make({0, 1, 2, 6, 7}, {1, 2, 100, 8}, {0.1, 0.1, 0.1, 0.1});
  KRTdataset_1d result;
  KRFunspike_dataset_1d(result, d, std::nullopt, 50.0, std::nullopt, std::nullopt, status);
  EXPECT_TRUE(printed().empty());
  // The neighbours 2 and 8 at equal distance give 5, with error √(0.1² + 0.1²) / 2 = 0.1 / √2.
  // Interpolating at the lower boundaries 1, 2 and 6 would give 3.2 instead, so the value shows
  // which positions are used.
  expect_arrays(result, {0, 1, 2, 6, 7}, {1, 2, 5, 8}, {0.1, 0.1, 0.1 / kRoot2, 0.1});
}

TEST_F(Algorithms, UnspikeResultIsValidExactlyWhenTheInputIs) {
  // Here the valid flag is handed on from the input, unlike the derivatives, which always set it.
  // Even when nothing is replaced, the result gets a signal array of its own.
  for (const bool valid : {true, false}) {
    KRTdataset_1d d = make({0, 1, 2}, {1, 2, 3}, {0.1, 0.1, 0.1});
    d.base.valid = valid;
    KRTdataset_1d result;
    KRFunspike_dataset_1d(result, d, kNaN, kNaN, std::nullopt, std::nullopt, status);
    EXPECT_EQ(result.base.valid, valid);
    EXPECT_EQ(result.base.entry_name, "own");
    EXPECT_EQ(values_of(result.signal), (Doubles{1, 2, 3}));
    EXPECT_NE(result.signal.data(), d.signal.data());
  }
}

// ---------------------------------------------------------------------------------------------
// Catenation

TEST_F(Algorithms, CatJoinsPointsUnderTheFirstsAxesTitleAndFlag) {
  // The second dataset differs from the first in title, x axis and distribution flag, so it would
  // show if any of them were taken from there. The differences do not prevent joining: the arrays
  // are simply put one after the other.
  KRTdataset_1d datasets[2] = {make({0, 1, 2}, {1, 2, 3}, {0.1, 0.2, 0.3}), make({10, 11}, {4, 5}, {0.4, 0.5}, true)};
  KRTaxis energy;
  KRFcreate_code_axis(energy, "$e", status);
  // KRFcopy takes the source first and the target second, so this gives the second dataset the
  // energy axis.
  KRFcopy(energy, datasets[1].x_axis, status);
  datasets[1].title = lines_of({"other"});
  KRTdataset_1d result = used_result();
  KRFcat_dataset_1d(datasets, result, status);
  EXPECT_TRUE(printed().empty());
  expect_arrays(result, {0, 1, 2, 10, 11}, {1, 2, 3, 4, 5}, {0.1, 0.2, 0.3, 0.4, 0.5});
  expect_new_valid(result);
  expect_descriptive(result, datasets[0]);
}

TEST_F(Algorithms, CatRefusalsCopyNothing) {
  KRTdataset_1d signal_short;  // x of three values, one signal value: neither histogram nor points
  KRFallocDims_ext_d1(signal_short.x, 3, status);
  KRFallocDims_ext_d1(signal_short.signal, 1, status);
  KRFallocDims_ext_d1(signal_short.error, 1, status);
  KRTdataset_1d error_short = make({0, 1, 2}, {1, 2, 3}, {0.1, 0.1, 0.1});
  // This replaces the error array of three values by one of two. Signal and x still have equal
  // lengths, so the dataset looks like point data and only a check of the error length can refuse
  // it.
  KRFallocDims_ext_d1(error_short.error, 2, status);
  const KRTdataset_1d points = make({0, 1}, {1, 2}, {0.1, 0.1});
  const KRTdataset_1d histogram = make({0, 1, 2}, {1, 2}, {0.1, 0.1});

  // The messages number the datasets from 1, so element 2 is the second in the list. In two cases
  // the bad dataset comes after a good one, which shows that the whole list is checked before
  // anything is allocated or copied.
  const struct {
    const char* name;
    std::vector<KRTdataset_1d> datasets;
    std::string message;
  } cases[] = {
      {"none", {}, "at least one dataset_1d is needed for catenation (KRFcat_dataset_1d)"},
      {"histogram second", {points, histogram}, "catenation of dataset_1d arrays only possible with point data"},
      {"signal short",
       {points, signal_short},
       "signal or error array of element 2 shorter than its x array (KRFcat_dataset_1d)"},
      {"error short", {error_short}, "signal or error array of element 1 shorter than its x array (KRFcat_dataset_1d)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTdataset_1d result = used_result();
    const std::size_t before = vectors_made();
    KRTstatus s;
    KRFcat_dataset_1d(c.datasets, result, s);
    expect_refused(result, s, Lines{E(c.message)}, before);
  }
}

// ---------------------------------------------------------------------------------------------
// Units change

TEST_F(Algorithms, UnitsToTheSameCodeAndUnitsChangeNothing) {
  KRTdataset_1d d = make({1000, 2000, 3000}, {4, 6}, {0.2, 0.3});
  // The address is kept to show that the x array is left in place, not replaced by another one
  // with equal values.
  const double* x = d.x.data();
  const KRTaxis target = test::axis_of("flight time", "Microsecond", "$t");  // captions are not compared
  KRFunits_dataset_1d(d, status, 0, 0, 10, 2, 0.5, 0, target);
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(d.x.data(), x);
  EXPECT_EQ(values_of(d.x), (Doubles{1000, 2000, 3000}));
  EXPECT_EQ(texts_of(d.x_axis.caption), Texts{"time-of-flight"});
}

TEST_F(Algorithms, UnitsConvertTheBoundariesAndTakeTheTargetAxis) {
  KRTdataset_1d d = make({1000, 2000, 3000}, {4, 6}, {0.2, 0.3});
  // The routine changes its dataset in place, so the title and signal axis to compare with have to
  // be kept beforehand.
  const KRTdataset_1d before = d;
  KRTaxis target;
  KRFcreate_code_axis(target, "$lam", status);
  const double x1 = 10, x2 = 2;  // elastic: the whole flight path converts
  KRFunits_dataset_1d(d, status, 0, 0, x1, x2, 0.5, 0, target);
  EXPECT_TRUE(printed().empty());
  // Wavelength is proportional to flight time divided by path, here 10 + 2 = 12, so each boundary
  // is multiplied by one factor. The signal holds counts per bin, and moving the boundaries leaves
  // those as they are.
  const double per_us = units::kWavelengthTof / (x1 + x2);
  expect_arrays(d, {1000 * per_us, 2000 * per_us, 3000 * per_us}, {4, 6}, {0.2, 0.3});
  EXPECT_TRUE(same_axis(d.x_axis, target));
  EXPECT_TRUE(same_axis(d.s_axis, before.s_axis));
  EXPECT_EQ(texts_of(d.title), texts_of(before.title));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(d.base.entry_name, "own");
}

TEST_F(Algorithms, UnitsOfPointDataAreRefused) {
  KRTdataset_1d d = make({1000, 2000}, {4, 6}, {0.2, 0.3});
  KRTaxis target;
  KRFcreate_code_axis(target, "$lam", status);
  KRFunits_dataset_1d(d, status, 0, 0, 10, 2, 0.5, 0, target);
  EXPECT_EQ(printed(), Lines{shown("units change only permitted on histogram data ")});
  // Input and result are the same object here, so a refusal must leave it as it was instead of
  // resetting it to the default: x keeps its values and the axis keeps its code.
  EXPECT_EQ(values_of(d.x), (Doubles{1000, 2000}));
  EXPECT_EQ(d.x_axis.code, "$t");
}

}  // namespace
}  // namespace vx
