// New bins for two-dimensional datasets: rebinning, rebunching and regrouping along x, along y and
// along both. The one-axis cases run along each axis in turn; the two-axis routines are checked
// against the one-axis ones, and the rebin against the one-dimensional rebin, bit for bit. Every
// success is checked for its labels, its MATLAB-backed arrays and an untouched input; refusals
// before allocation must leave the reset result with nothing allocated.
#include "datasets/dataset_2d_rebin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "binding/class_template.hpp"
#include "dataset_2d/support_2d.hpp"
#include "kernels/rebin.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::shown;
using test::shown_all;
using test::E;
using test::flat_of;
using test::grid_of;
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

// Unit errors add in quadrature, so joining two or three bins of error 1 gives an error of root 2
// or root 3. These constants stand above the case tables because objects at namespace scope in one
// source file are initialised in the order of their definitions.
const double kRoot2 = std::sqrt(2.0);
const double kRoot3 = std::sqrt(3.0);

using test::arrays_made;
using test::same_axis;

// Both ends are included, so count_up(0, 10) gives the 11 boundaries of ten unit bins. The
// comparison with the end is exact because the callers pass small whole numbers, which a double
// steps through without rounding.
Doubles count_up(double from, double to) {
  Doubles v;
  for (double x = from; x <= to; x += 1) v.push_back(x);
  return v;
}

/// Elements of a strided view.
Doubles list_of(Vec<const double> v) {
  // The elements are read one by one through the view's own index. A spectrum along y is not
  // contiguous in memory, so copying a block from the start of the view would pick up values of
  // other spectra.
  Doubles d;
  for (Index i = 0; i < v.size(); ++i) d.push_back(v[i]);
  return d;
}

/// A valid dataset under entry name "own": two title lines, axes of codes "$cts", "$t" and "$w".
KRTdataset_2d make(const Doubles& x, const Doubles& y, const Rows& signal, const Rows& error,
                   bool x_distribution = false, bool y_distribution = false) {
  return test::dataset_2d_of(x, y, signal, error,
                             {.title = {"run 7", "vanadium"},
                              .x_distribution = x_distribution,
                              .y_distribution = y_distribution,
                              .must_succeed = true});
}

/// A result that already holds something, so that a reset shows.
KRTdataset_2d used_result() {
  // Each part differs from what a reset leaves: both distribution flags are set, the entry name is
  // not "unknown", and the arrays, title and captions are present. A routine that returned early
  // without resetting its result would fail expect_default.
  KRTdataset_2d r = make({0, 1}, {0, 1}, {{5}}, {{0.5}}, true, true);
  r.base.entry_name = "old";
  return r;
}

/// A bare dataset that holds only one axis array: all a rebin reads of a reference.
KRTdataset_2d reference_of(std::optional<Doubles> x, std::optional<Doubles> y) {
  KRTstatus s;
  KRTdataset_2d r;
  const auto put = [&](PtrArray<double, 1>& a, const std::optional<Doubles>& v) {
    // An absent list leaves the array unassociated, so a routine that looked at the wrong axis of
    // the reference would find no boundaries there instead of quietly using some.
    if (!v) return;
    KRFallocDims_ext_d1(a, static_cast<std::int32_t>(v->size()), s);
    std::copy(v->begin(), v->end(), a.data());
  };
  put(r.x, x);
  put(r.y, y);
  return r;
}

/// What the dataset held before a routine ran, to show that it was not changed.
struct Snapshot {
  Doubles x, y, signal, error;
  // The addresses are kept only to be compared, never followed. They show a source array that was
  // reallocated or pointed elsewhere even when its numbers came out the same.
  const double *px, *py, *ps, *pe;
  Texts title;
  explicit Snapshot(const KRTdataset_2d& d)
      : x(values_of(d.x)), y(values_of(d.y)), signal(d.signal.flat().begin(), d.signal.flat().end()),
        error(d.error.flat().begin(), d.error.flat().end()), px(d.x.data()), py(d.y.data()), ps(d.signal.data()),
        pe(d.error.data()), title(texts_of(d.title)) {}
  /// Bit for bit, so that a NaN is the same as itself.
  bool operator==(const Snapshot& o) const {
    // The sizes are compared first so that memcmp stays inside both lists. The test for an empty
    // list is needed because the data pointer of an empty vector may be null, which memcmp must
    // not be given even for a length of zero.
    const auto same = [](const Doubles& a, const Doubles& b) {
      return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    };
    return same(x, o.x) && same(y, o.y) && same(signal, o.signal) && same(error, o.error) && px == o.px &&
           py == o.py && ps == o.ps && pe == o.pe && title == o.title;
  }
};

// Base of the test classes below. Its two static checks describe the two states a result may end
// in: complete and labelled like its source, or reset to the default object.
class Rebin2dTest : public testing::StandinTest {
 protected:
  // One status runs through all the calls of a test. Once it has failed, later routines only reset
  // their result, so a test that makes several calls can check the status once after the last of
  // them.
  KRTstatus status;

  /// Title, axes and distribution flags of the source; the base part of a new object, marked valid;
  /// all four arrays MATLAB-backed and none of them the source's.
  static void expect_labelled_valid(const KRTdataset_2d& r, const KRTdataset_2d& d) {
    EXPECT_EQ(texts_of(r.title), texts_of(d.title));
    EXPECT_TRUE(same_axis(r.s_axis, d.s_axis));
    EXPECT_TRUE(same_axis(r.x_axis, d.x_axis));
    EXPECT_TRUE(same_axis(r.y_axis, d.y_axis));
    EXPECT_EQ(r.x_distribution, d.x_distribution);
    EXPECT_EQ(r.y_distribution, d.y_distribution);
    EXPECT_TRUE(r.base.valid);
    // The source is named "own" and the used result "old", so "unknown" shows that the base part
    // was neither copied from the source nor left over from before.
    EXPECT_EQ(r.base.entry_name, "unknown");
    EXPECT_TRUE(matlab_backed(r.x) && matlab_backed(r.y) && matlab_backed(r.signal) && matlab_backed(r.error));
    // The axis that is not rebinned has the same values in source and result, so only the address
    // can tell a copy from a shared array.
    EXPECT_NE(r.x.data(), d.x.data());
    EXPECT_NE(r.y.data(), d.y.data());
  }

  /// The default object: nothing associated, no title or captions, not valid.
  static void expect_default(const KRTdataset_2d& r) {
    EXPECT_FALSE(r.x.associated() || r.y.associated() || r.signal.associated() || r.error.associated());
    EXPECT_FALSE(r.title.allocated());
    EXPECT_FALSE(r.s_axis.caption.allocated() || r.x_axis.caption.allocated() || r.y_axis.caption.allocated());
    EXPECT_FALSE(r.base.valid);
    EXPECT_EQ(r.base.entry_name, "unknown");
    EXPECT_FALSE(r.x_distribution || r.y_distribution);
  }
};

// ---------------------------------------------------------------------------------------------
// One-axis cases, each run along x and along y. The dataset holds two spectra along the axis
// under test: the case's values and errors, and twice them; the other axis holds the histogram
// boundaries 10, 20, 30.

enum class Along { x, y };

// Two bins, to match the two spectra that laid_out makes. The values are far from those of the
// tested axes, so swapping the two axes would show.
const Doubles kOther{10, 20, 30};

// Builds the same physical case along either axis, so one table entry tests both directions. The
// distribution flag goes to the axis under test and the other axis keeps plain counts.
KRTdataset_2d laid_out(Along along, const Doubles& axis, const Doubles& values, const Doubles& errors,
                       bool distribution) {
  // The second spectrum is twice the first, in values and errors alike, so that mixed-up spectra
  // or a wrong stride show. Rebinning, rebunching and regrouping are linear in the values and
  // scale the errors by the same factor, so the expected lists can simply be doubled too.
  const auto twice = [](Doubles v) {
    for (double& e : v) e *= 2;
    return v;
  };
  // Each inner list of Rows is one spectrum along x at a fixed y bin, so along x the two spectra
  // are the two rows as they stand.
  if (along == Along::x) return make(axis, kOther, {values, twice(values)}, {errors, twice(errors)}, distribution);
  Rows s, e;
  for (std::size_t j = 0; j < values.size(); ++j) {
    // Along y each value becomes a row of its own with its double beside it: the values {1, 2, 3}
    // give the rows {1, 2}, {2, 4}, {3, 6}, and each spectrum is then read down the rows.
    s.push_back({values[j], 2 * values[j]});
    e.push_back({errors[j], 2 * errors[j]});
  }
  return make(kOther, axis, s, e, false, distribution);
}

/// Spectrum k (0 or 1) along the axis.
Doubles line_of(const PtrArray<double, 2>& a, Along along, Index k) {
  // The first index runs along x. Column k is therefore the whole x spectrum of y bin k, and row k
  // is the y spectrum of x bin k.
  return along == Along::x ? list_of(a.column(k)) : list_of(a.row(k));
}

const PtrArray<double, 1>& axis_of(const KRTdataset_2d& d, Along along) { return along == Along::x ? d.x : d.y; }
const PtrArray<double, 1>& other_of(const KRTdataset_2d& d, Along along) { return along == Along::x ? d.y : d.x; }

/// The new axis, both spectra and their errors as the case wants them, and the other axis copied.
void expect_lines(const KRTdataset_2d& r, Along along, const Doubles& axis, const Doubles& values,
                  const Doubles& errors) {
  // Some expected lists hold NaN, and NaN never equals itself under ==, so the lists are compared
  // with near, which also allows for rounding in values such as root 3.
  EXPECT_TRUE(near(values_of(axis_of(r, along)), axis));
  EXPECT_TRUE(near(values_of(other_of(r, along)), kOther));
  const Index bins = static_cast<Index>(values.size());
  // The tested axis must have as many bins as the expected list and the other axis must still have
  // its two spectra. Checking the extents separately catches a transposed result, whose total size
  // would be right.
  EXPECT_EQ(r.signal.extent(along == Along::x ? 0 : 1), bins);
  EXPECT_EQ(r.signal.extent(along == Along::x ? 1 : 0), 2);
  EXPECT_EQ(r.error.extents(), r.signal.extents());
  Doubles v2 = values, e2 = errors;
  for (double& v : v2) v *= 2;
  for (double& e : e2) e *= 2;
  EXPECT_TRUE(near(line_of(r.signal, along, 0), values));
  EXPECT_TRUE(near(line_of(r.error, along, 0), errors));
  EXPECT_TRUE(near(line_of(r.signal, along, 1), v2));
  EXPECT_TRUE(near(line_of(r.error, along, 1), e2));
}

// Each case runs twice under Combine, once for each axis, and gtest wants every test name in a
// suite to be different, so the axis is added to the case's name.
template <class Case>
std::string along_name(const ::testing::TestParamInfo<std::tuple<Case, Along>>& info) {
  return std::get<0>(info.param).name + (std::get<1>(info.param) == Along::x ? "AlongX" : "AlongY");
}

// ---------------------------------------------------------------------------------------------
// Rebinning

struct RebinCase {
  // A case fills either the descriptor or the reference. The test passes on just that one, since
  // the routines refuse both together and also refuse neither.
  std::string name;
  Doubles axis, values, errors;
  bool distribution;
  Doubles descriptor;  // empty: the reference's boundaries below
  Doubles reference;
  // The expected axis is written out even when a reference supplies it, because a descriptor only
  // implies its boundaries: {0, 3, 10} has to become 0, 3, 6, 9, 10.
  Doubles want_axis, want_values, want_errors;
};

class Rebin2dAlong : public Rebin2dTest, public ::testing::WithParamInterface<std::tuple<RebinCase, Along>> {};

TEST_P(Rebin2dAlong, SharesBinsOutOntoTheNewBoundaries) {
  const auto& [c, along] = GetParam();
  const KRTdataset_2d d = laid_out(along, c.axis, c.values, c.errors, c.distribution);
  const Snapshot before(d);
  // The reference carries boundaries on the tested axis alone; its other axis and its signal and
  // error arrays are unassociated, so the routine must manage without them.
  const KRTdataset_2d reference =
      along == Along::x ? reference_of(c.reference, std::nullopt) : reference_of(std::nullopt, c.reference);
  std::optional<Vec<const double>> descriptor;
  // The descriptor is a view of the case's own list and does not own the numbers. The case is the
  // test's parameter and outlives the call.
  if (!c.descriptor.empty()) descriptor = Vec<const double>(c.descriptor);
  const KRTdataset_2d* ref = c.descriptor.empty() ? &reference : nullptr;

  // The result starts out holding other data of another shape, so anything left over from before
  // would show in the checks that follow.
  KRTdataset_2d result = used_result();
  if (along == Along::x)
    KRFrebin_x_dataset_2d(result, status, d, descriptor, ref);
  else
    KRFrebin_y_dataset_2d(result, status, d, descriptor, ref);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  expect_lines(result, along, c.want_axis, c.want_values, c.want_errors);
  expect_labelled_valid(result, d);
  EXPECT_TRUE(Snapshot(d) == before);
}

// Ten unit bins with a count and an error of 1 in each: a new bin made of n whole bins must hold n
// with an error of root n, which makes the expected lists below easy to work out by hand.
const Doubles kTen = count_up(0, 10);
const Doubles kOnes10(10, 1);

// A new bin takes the covered fraction of each old bin's count, and errors take the same fraction
// before adding in quadrature. From unit counts, the bin 0.5 to 2 gets 0.5 + 1 = 1.5 with error
// sqrt(0.25 + 1) = sqrt(1.25). Distributions are weighted by width and divided by the new width:
// values 2 and 4 on {0, 1, 3} give (2*1 + 4*1) / 2 = 3 on 0 to 2, with error root 2 / 2. A
// negative step is logarithmic: {1, -1, 8} doubles each boundary, giving 1, 2, 4, 8.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Rebin2dAlong,
    ::testing::Combine(
        ::testing::Values(
            // Linear steps of 3: the last bin of the range is narrower.
            RebinCase{"StepsOfThree", kTen, kOnes10, kOnes10, false, {0, 3, 10}, {},
                      {0, 3, 6, 9, 10}, {3, 3, 3, 1}, {kRoot3, kRoot3, kRoot3, 1}},
            RebinCase{"StepsEndingOnTheLimit", kTen, kOnes10, kOnes10, false, {0, 3, 9}, {},
                      {0, 3, 6, 9}, {3, 3, 3}, {kRoot3, kRoot3, kRoot3}},
            // Limits equal to the dataset's own: the input again.
            RebinCase{"OwnLimits", {0, 1, 3, 4}, {1, 2, 3}, {0.1, 0.2, 0.3}, true, {0, 4}, {},
                      {0, 1, 3, 4}, {1, 2, 3}, {0.1, 0.2, 0.3}},
            RebinCase{"Logarithmic", kTen, kOnes10, kOnes10, false, {1, -1, 8}, {},
                      {1, 2, 4, 8}, {1, 2, 4}, {1, kRoot2, 2}},
            RebinCase{"HalvedCounts", {0, 2}, {10}, {4}, false, {0, 1, 2}, {}, {0, 1, 2}, {5, 5}, {2, 2}},
            // 10 per unit stays 10 per unit.
            RebinCase{"HalvedDistribution", {0, 2}, {10}, {4}, true, {0, 1, 2}, {}, {0, 1, 2}, {10, 10}, {4, 4}},
            RebinCase{"ReferenceOverlapping", {0, 1, 2, 3, 4}, {1, 1, 1, 1}, {1, 1, 1, 1}, false, {},
                      {0.5, 2, 4.5}, {0.5, 2, 4.5}, {1.5, 2}, {std::sqrt(1.25), kRoot2}},
            RebinCase{"ReferenceDistribution", {0, 1, 3}, {2, 4}, {1, 1}, true, {}, {0, 2, 3},
                      {0, 2, 3}, {3, 4}, {kRoot2 / 2, 1}},
            RebinCase{"ReferenceOutsideGivesZeros", {0, 1, 2}, {1, 2}, {0.1, 0.2}, false, {}, {20, 21, 22},
                      {20, 21, 22}, {0, 0}, {0, 0}},
            // A NaN stays in the bins its bin overlaps: onto the dataset's own boundaries it comes back
            // where it was, and an output bin that only touches its bin keeps its value.
            RebinCase{"OwnBoundariesNanFirst", {0, 1, 2, 3}, {kNaN, 2, 3}, {kNaN, 0.2, 0.3}, false, {},
                      {0, 1, 2, 3}, {0, 1, 2, 3}, {kNaN, 2, 3}, {kNaN, 0.2, 0.3}},
            RebinCase{"OwnBoundariesNanInTheMiddle", {0, 1, 2, 3}, {1, kNaN, 3}, {0.1, kNaN, 0.3}, false, {},
                      {0, 1, 2, 3}, {0, 1, 2, 3}, {1, kNaN, 3}, {0.1, kNaN, 0.3}},
            RebinCase{"OwnBoundariesNanLast", {0, 1, 2, 3}, {1, 2, kNaN}, {0.1, 0.2, kNaN}, true, {},
                      {0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, kNaN}, {0.1, 0.2, kNaN}},
            RebinCase{"OwnLimitsNan", {0, 1, 3, 4}, {1, kNaN, 3}, {0.1, kNaN, 0.3}, true, {0, 4}, {},
                      {0, 1, 3, 4}, {1, kNaN, 3}, {0.1, kNaN, 0.3}},
            RebinCase{"CoarserOnItsEdgesNan", count_up(0, 6), {1, 2, kNaN, 4, 5, 6}, {1, 1, kNaN, 1, 1, 1}, false,
                      {}, {0, 2, 4, 6}, {0, 2, 4, 6}, {3, kNaN, 11}, {kRoot2, kNaN, kRoot2}},
            RebinCase{"CoarserOnItsEdgesNanDistribution", count_up(0, 6), {1, 2, 3, 4, 5, kNaN},
                      {1, 1, 1, 1, 1, kNaN}, true, {0, 3, 6}, {}, {0, 3, 6}, {2, kNaN}, {kRoot3 / 3, kNaN}},
            // A NaN in the error alone, its value finite, stays in the errors of the bins its bin
            // overlaps in the same way.
            RebinCase{"OwnBoundariesNanErrorAlone", {0, 1, 2, 3}, {1, 2, 3}, {0.1, kNaN, 0.3}, false, {},
                      {0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3}, {0.1, kNaN, 0.3}},
            RebinCase{"OwnLimitsNanErrorAlone", {0, 1, 3, 4}, {1, 2, 3}, {0.1, 0.2, kNaN}, true, {0, 4}, {},
                      {0, 1, 3, 4}, {1, 2, 3}, {0.1, 0.2, kNaN}},
            RebinCase{"CoarserOnItsEdgesNanErrorAlone", count_up(0, 6), {1, 2, 3, 4, 5, 6}, {1, 1, kNaN, 1, 1, 1},
                      false, {}, {0, 2, 4, 6}, {0, 2, 4, 6}, {3, 7, 11}, {kRoot2, kNaN, kRoot2}},
            RebinCase{"CoarserOnItsEdgesNanErrorAloneDistribution", count_up(0, 6), {1, 2, 3, 4, 5, 6},
                      {1, 1, 1, kNaN, 1, 1}, true, {0, 3, 6}, {}, {0, 3, 6}, {2, 5}, {kRoot3 / 3, kNaN}}),
        ::testing::Values(Along::x, Along::y)),
    along_name<RebinCase>);

TEST_F(Rebin2dTest, RebinYOntoAReferenceTakesItsYBoundariesOnly) {
  // Three by four histogram bins onto a reference of five x and three y boundaries: 3 by 2.
  const KRTdataset_2d d = make({0, 1, 2, 3}, {0, 1, 2, 3, 4}, Rows(4, Doubles(3, 1)), Rows(4, Doubles(3, 1)));
  // The reference has its own x boundaries, four x bins instead of three, and a signal of zeros.
  // If anything but its y array were used, the extents, the x values or the sums would come out
  // differently.
  const KRTdataset_2d reference =
      make({0, 5, 6, 7, 8}, {0, 2, 4}, Rows(2, Doubles(4, 0)), Rows(2, Doubles(4, 0)));
  KRTdataset_2d result;
  KRFrebin_y_dataset_2d(result, status, d, std::nullopt, &reference);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(result.signal.extent(0), 3);
  EXPECT_EQ(result.signal.extent(1), 2);
  EXPECT_EQ(result.error.extents(), result.signal.extents());
  EXPECT_EQ(values_of(result.x), values_of(d.x));
  EXPECT_EQ(values_of(result.y), (Doubles{0, 2, 4}));
  // Each new y bin joins two rows of ones, so every element is exactly 2 and can be compared
  // without a tolerance.
  EXPECT_EQ(rows_of(result.signal), (Rows{{2, 2, 2}, {2, 2, 2}}));
  expect_labelled_valid(result, d);
}

TEST_F(Rebin2dTest, RebinXYOntoItsOwnBoundariesKeepsANanInItsBin) {
  // Three x bins by three y bins, a NaN in the middle one; the reference holds the dataset's own boundaries.
  const Rows signal = {{1, 2, 3}, {4, kNaN, 6}, {7, 8, 9}}, error = {{1, 1, 1}, {1, kNaN, 1}, {1, 1, 1}};
  // All bins are one unit wide, so counts and distributions must give the same numbers here; the
  // two passes differ only in which branch of the arithmetic they take.
  for (const bool distribution : {false, true}) {
    SCOPED_TRACE(distribution ? "distribution" : "counts");
    const KRTdataset_2d d = make({0, 1, 2, 3}, {0, 1, 2, 3}, signal, error, distribution, distribution);
    KRTdataset_2d result;
    // The dataset serves as its own reference on both axes, so the NaN goes through two rebins. If
    // a bin took up the NaN of a neighbour it merely touches, the x step would fill the middle row
    // and the y step would then fill all nine bins.
    KRFrebin_xy_dataset_2d(result, status, d, std::nullopt, &d, std::nullopt, &d);
    EXPECT_EQ(printed(), Lines{});
    EXPECT_TRUE(near(flat_of(rows_of(result.signal)), flat_of(signal)));
    EXPECT_TRUE(near(flat_of(rows_of(result.error)), flat_of(error)));
  }
}

TEST_F(Rebin2dTest, RebinXYInBothOrdersOfDescriptorAndReference) {
  // Four by two unit bins, each with count 1 and error 1.
  const KRTdataset_2d d = make(count_up(0, 4), count_up(0, 2), Rows(2, Doubles(4, 1)), Rows(2, Doubles(4, 1)));
  const Snapshot before(d);
  // Descriptors of one step of 2 along each axis; references of the boundaries they give.
  const Doubles x_desc{0, 2, 4}, y_desc{0, 2, 2}, x_bounds{0, 2, 4}, y_bounds{0, 2};
  const KRTdataset_2d x_ref = reference_of(x_bounds, std::nullopt), y_ref = reference_of(std::nullopt, y_bounds);
  // A single axis cannot take a descriptor and a reference together, so the two passes swap which
  // axis has which. Both describe the same new bins and must therefore give the same result.
  for (const bool descriptor_along_x : {true, false}) {
    SCOPED_TRACE(descriptor_along_x ? "descriptor along x" : "reference along x");
    KRTdataset_2d result = used_result();
    if (descriptor_along_x)
      KRFrebin_xy_dataset_2d(result, status, d, Vec<const double>(x_desc), nullptr, std::nullopt, &y_ref);
    else
      KRFrebin_xy_dataset_2d(result, status, d, std::nullopt, &x_ref, Vec<const double>(y_desc), nullptr);
    EXPECT_EQ(printed(), Lines{});
    EXPECT_EQ(values_of(result.x), x_bounds);
    EXPECT_EQ(values_of(result.y), y_bounds);
    // Each new bin covers two by two old ones, so its count is 4. Its error grows to root 2 in the
    // x step and to sqrt(2 + 2) = 2 in the y step.
    EXPECT_EQ(rows_of(result.signal), (Rows{{4, 4}}));
    EXPECT_EQ(rows_of(result.error), (Rows{{2, 2}}));
    expect_labelled_valid(result, d);
  }
  EXPECT_TRUE(Snapshot(d) == before);
}

// Makes n bins from n + 1 boundaries. No width is below 0.1, so the boundaries always increase
// strictly, as the routines demand of a reference.
Doubles random_boundaries(std::mt19937& gen, double start, int n) {
  std::uniform_real_distribution<double> width(0.1, 2.0);
  Doubles x{start};
  for (int i = 0; i < n; ++i) x.push_back(x.back() + width(gen));
  return x;
}

// Gives ny rows of nx values. The range reaches down to -1 and the same function also fills the
// error arrays, so negative errors occur too.
Rows random_rows(std::mt19937& gen, Index nx, Index ny) {
  std::uniform_real_distribution<double> value(-1.0, 10.0);
  Rows r(static_cast<std::size_t>(ny), Doubles(static_cast<std::size_t>(nx)));
  for (Doubles& row : r)
    for (double& v : row) v = value(gen);
  return r;
}

/// The one-dimensional rebin of every spectrum of s, e along dimension dim (0: x, 1: y).
void rebin_lines(int dim, Vec<const double> xin, const Grid<const double, 2>& s, const Grid<const double, 2>& e,
                 Vec<const double> xout, bool distribution, Doubles& so, Doubles& eo) {
  // The number of spectra is the extent of the other dimension: with dim 0 there is one spectrum
  // for each y bin, with dim 1 one for each x bin.
  const Index m = xout.size() - 1, lines = s.extent(1 - dim);
  // The length of the output along x, which is the distance in memory between neighbours along y.
  // It is the new number of bins when x is rebinned, otherwise the x extent of the input.
  const Index rows = dim == 0 ? m : s.extent(0);
  // Both lists are sized and cleared here, so callers can reuse the same pair from one call to the
  // next.
  so.assign(static_cast<std::size_t>(m * lines), 0);
  eo.assign(so.size(), 0);
  KRTstatus st;
  for (Index k = 0; k < lines; ++k) {
    const Vec<const double> sin = dim == 0 ? s.column(k) : s.row(k), ein = dim == 0 ? e.column(k) : e.row(k);
    // Places spectrum k in an output stored with x running fastest. Along x it is a contiguous
    // block starting at k * m. Along y it starts at element k and steps over whole rows: with 3 x
    // bins and 2 new y bins, spectrum 1 goes to elements 1 and 4.
    const Index start = dim == 0 ? k * m : k, stride = dim == 0 ? 1 : rows;
    KRFrebin_1d_hist(xin, sin, ein, xout, Vec<double>(so.data() + start, m, stride),
                     Vec<double>(eo.data() + start, m, stride), distribution, st);
  }
  // The one status collects the outcome of every line, so a single check after the loop covers
  // them all.
  EXPECT_FALSE(failed(st));
}

Doubles flat(const PtrArray<double, 2>& a) { return Doubles(a.flat().begin(), a.flat().end()); }

TEST_F(Rebin2dTest, RebinEqualsTheOneDimensionalRebinOfEveryLineBitForBit) {
  // The seed is fixed, so a failing trial comes back on the next run with the same standard
  // library.
  std::mt19937 gen(20240611);
  std::uniform_int_distribution<int> small(1, 20), large(1, 300);
  // The distribution flag alternates with the trial's parity and the choice of the long axis goes
  // by thirds, so the twelve trials meet each of the six combinations twice.
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const bool distribution = trial % 2 == 1;
    // Many rows in some trials, so that the kernels' blocks of spectra end part-way.
    const int nx = trial % 3 == 0 ? large(gen) : small(gen), ny = trial % 3 == 1 ? large(gen) : small(gen);
    const Doubles x = random_boundaries(gen, 0.5, nx), y = random_boundaries(gen, 0.5, ny);
    // The y flag is the opposite of the x flag, so a routine that used the flag of the wrong axis
    // would not match the line-by-line result.
    const KRTdataset_2d d =
        make(x, y, random_rows(gen, nx, ny), random_rows(gen, nx, ny), distribution, !distribution);
    const Snapshot before(d);
    // Linear, logarithmic and copied steps; a reference starting inside the data.
    const Doubles x_desc{0.2, 0.7, x[x.size() / 2] + 0.01, -0.05, x.back() + 1, 0, x.back() + 3};
    // The range begins 0.3 below the first boundary and ends 0.2 above the last, so the outermost
    // new bins reach past the data; the last one is cut short unless the steps of 1.3 happen to
    // end on the limit.
    const Doubles y_desc{y.front() - 0.3, 1.3, y.back() + 0.2};
    const KRTdataset_2d x_ref = reference_of(random_boundaries(gen, x.back() * 0.3, small(gen)), std::nullopt);
    // Starts at -1 while the data start at 0.5, so the first new bins may be partly or wholly
    // empty.
    const KRTdataset_2d y_ref = reference_of(std::nullopt, random_boundaries(gen, -1, small(gen)));

    KRTdataset_2d rx, ry, rxy, ryx;
    KRFrebin_x_dataset_2d(rx, status, d, Vec<const double>(x_desc));
    KRFrebin_y_dataset_2d(ry, status, d, std::nullopt, &y_ref);
    // The two-axis calls share their x descriptor with rx and their y reference with ry, so all
    // four results can be checked against the same one-dimensional rebins.
    KRFrebin_xy_dataset_2d(rxy, status, d, Vec<const double>(x_desc), nullptr, std::nullopt, &y_ref);
    KRFrebin_xy_dataset_2d(ryx, status, d, std::nullopt, &x_ref, Vec<const double>(y_desc), nullptr);
    // The test must stop here on a failure, because the lines below read the arrays of the
    // results.
    ASSERT_FALSE(failed(status));
    EXPECT_EQ(printed(), Lines{});

    Doubles s, e;
    // The boundaries that the descriptor expands to are taken from the result, and the contents
    // are recomputed on them one spectrum at a time.
    rebin_lines(0, d.x.vec(), d.signal.grid(), d.error.grid(), rx.x.vec(), distribution, s, e);
    // Plain equality with no tolerance: the two-dimensional kernels must do the arithmetic of the
    // one-dimensional one in the same order, since another order of summation could change the
    // last bits.
    EXPECT_EQ(flat(rx.signal), s);
    EXPECT_EQ(flat(rx.error), e);
    rebin_lines(1, d.y.vec(), d.signal.grid(), d.error.grid(), y_ref.y.vec(), !distribution, s, e);
    EXPECT_EQ(values_of(ry.y), values_of(y_ref.y));
    EXPECT_EQ(flat(ry.signal), s);
    EXPECT_EQ(flat(ry.error), e);

    // Two axes: along x, then along y of that.
    for (const auto& [r, xout] : {std::pair{&rxy, rx.x.vec()}, std::pair{&ryx, x_ref.x.vec()}}) {
      // The expected result is built in two stages like the routine's: sx and ex hold the data
      // with the new x bins and the old y bins.
      Doubles sx, ex;
      rebin_lines(0, d.x.vec(), d.signal.grid(), d.error.grid(), xout, distribution, sx, ex);
      const Index mx = xout.size() - 1;
      // The views lay the flat lists out as mx by ny without copying them, so sx and ex must stay
      // alive and unchanged until the y step has read them.
      const Grid<const double, 2> gs(sx.data(), {mx, d.ny()}), ge(ex.data(), {mx, d.ny()});
      rebin_lines(1, d.y.vec(), gs, ge, r->y.vec(), !distribution, s, e);
      EXPECT_EQ(values_of(r->x), list_of(xout));
      EXPECT_EQ(flat(r->signal), s);
      EXPECT_EQ(flat(r->error), e);
      expect_labelled_valid(*r, d);
    }
    expect_labelled_valid(rx, d);
    expect_labelled_valid(ry, d);
    EXPECT_TRUE(Snapshot(d) == before);
  }
}

/// Same bits, NaNs and signed zeros included.
::testing::AssertionResult same_bits(const PtrArray<double, 2>& got, const Doubles& want) {
  // The size test comes first so that memcmp cannot read past the end of the shorter array.
  // Comparing the lists with == would not do: it finds NaN unequal to itself and takes 0.0 and
  // -0.0 as equal.
  if (got.flat().size() == want.size() && std::memcmp(got.data(), want.data(), want.size() * sizeof(double)) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the bits differ";
}

// Rebinning along x, onto a reference or a descriptor, finer or coarser, partly or wholly outside
// the data, keeps the bits of the one-dimensional rebin of every spectrum alone, for an odd number
// of spectra of every kind of value: negative, signed zeros, infinities, NaN, subnormal.
TEST_F(Rebin2dTest, RebinXKeepsTheBitsOfTheOneDimensionalRebinOfEverySpectrum) {
  std::mt19937 gen(7031);
  const Doubles x = random_boundaries(gen, -1.5, 45);
  const double inf = std::numeric_limits<double>::infinity();
  // Eight kinds of value. Infinities of both signs are included because their sum in one new bin
  // is NaN, and the subnormal would become zero in arithmetic that flushes such numbers.
  const Doubles odd{-3.5, 0.0, -0.0, inf, -inf, kNaN, 4.9e-320, 1e300};
  Rows signal = random_rows(gen, 45, 9), error = random_rows(gen, 45, 9);
  // Spectrum j gets its odd values in bins j, j + 7, j + 14 and so on. The offset puts them in
  // different bins from one spectrum to the next, so a kernel that handles several spectra
  // together cannot treat them all alike.
  for (std::size_t j = 0; j < signal.size(); ++j)
    for (std::size_t i = j; i < signal[j].size(); i += 7) {
      // The step of 7 shares no factor with the 8 kinds, so the marks within one spectrum are all
      // of different kinds. The error uses another multiple of j: in spectrum 1, bin 1 gets a
      // signal of -0.0 and an error of minus infinity, while spectra 0, 4 and 8 pair equal kinds.
      signal[j][i] = odd[(i + j) % odd.size()];
      error[j][i] = odd[(i + 3 * j) % odd.size()];
    }
  const double lo = x.front(), hi = x.back();
  // The 120 new widths come from the same range as the data's and start 0.3 after the first
  // boundary, so the new and old boundaries interleave rather than coincide.
  const KRTdataset_2d finer = reference_of(random_boundaries(gen, lo + 0.3, 120), std::nullopt);
  // Nothing overlaps this reference. The bits must still agree, including the sign of the zeros.
  const KRTdataset_2d outside = reference_of(Doubles{hi + 1, hi + 2, hi + 4}, std::nullopt);
  // Steps of 3.7 are wider than any data bin, which is at most 2, and the range sticks out at both
  // ends. The logarithmic one multiplies by 1.3, giving 0.5, 0.65, 0.845 and so on; it has to
  // start above zero although the data begin at -1.5.
  const Doubles coarser{lo - 2, 3.7, hi + 3}, logarithmic{0.5, -0.3, hi - 0.4};
  for (bool distribution : {false, true}) {
    const KRTdataset_2d d = make(x, count_up(0, 9), signal, error, distribution);
    for (int target = 0; target < 4; ++target) {
      SCOPED_TRACE(::testing::Message() << "target " << target << (distribution ? ", distribution" : ", counts"));
      KRTdataset_2d r;
      if (target == 0) KRFrebin_x_dataset_2d(r, status, d, std::nullopt, &finer);
      if (target == 1) KRFrebin_x_dataset_2d(r, status, d, std::nullopt, &outside);
      if (target == 2) KRFrebin_x_dataset_2d(r, status, d, Vec<const double>(coarser));
      if (target == 3) KRFrebin_x_dataset_2d(r, status, d, Vec<const double>(logarithmic));
      // The arrays of r are read next, so a failed call must end the test here.
      ASSERT_FALSE(failed(status));
      Doubles s, e;
      rebin_lines(0, d.x.vec(), d.signal.grid(), d.error.grid(), r.x.vec(), distribution, s, e);
      EXPECT_TRUE(same_bits(r.signal, s));
      EXPECT_TRUE(same_bits(r.error, e));
      expect_labelled_valid(r, d);
    }
  }
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// Refusals, shared by the three kinds

/// What is wrong with the dataset of a refusal: x {0..5} (5 bins) and y {0..3} (3 rows) otherwise.
enum class Flaw { none, points_x, points_y, no_x, no_y, long_y, error_shape };

// Builds the input of a refusal. An unknown or plain flaw falls through to the sound dataset,
// which is then damaged as asked.
KRTdataset_2d flawed(Flaw flaw) {
  const Rows ones(3, Doubles(5, 1));
  switch (flaw) {
    // Five x values for five columns make point data along x: bins would need six boundaries. The
    // case below does the same along y with three values for three rows.
    case Flaw::points_x: return make(count_up(0, 4), count_up(0, 3), ones, ones);
    case Flaw::points_y: return make(count_up(0, 5), count_up(0, 2), ones, ones);
    default: break;
  }
  // The dataset is first made whole and damaged afterwards, because make demands that its
  // construction succeeds.
  KRTdataset_2d d = make(count_up(0, 5), count_up(0, 3), ones, ones);
  KRTstatus s;
  if (flaw == Flaw::no_x) d.x.nullify();
  if (flaw == Flaw::no_y) d.y.nullify();
  // Six y values fit neither reading of three rows, which would need three points or four
  // boundaries.
  if (flaw == Flaw::long_y) KRFallocDims_ext_d1(d.y, 6, s);
  // The error array loses one row while signal, x and y still agree, so only a check that compares
  // error with signal can notice it.
  if (flaw == Flaw::error_shape) KRFallocDims(d.error, {5, 2}, s);
  return d;
}

using Call = std::function<void(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status)>;

// One refused call with the exact lines it must print, in order. The call is stored as a function
// of result, dataset and status, so routines with different parameters fit in one table.
struct Refusal {
  std::string name;
  Flaw flaw;
  Call call;
  Lines lines;
  bool allocates = false;  // refused by a kernel once the result's arrays are made
};

class RefusalTest : public Rebin2dTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  // The whole check for a refusal, shared by the three suites below, which differ only in their
  // tables.
  void run() {
    const Refusal& c = GetParam();
    const KRTdataset_2d d = flawed(c.flaw);
    const Snapshot before(d);
    KRTdataset_2d result = used_result();
    // Counted after the dataset and the used result have been made, so the difference after the
    // call is what the routine itself allocated.
    const std::size_t made = arrays_made();
    c.call(result, d, status);
    EXPECT_EQ(printed(), c.lines);
    EXPECT_TRUE(failed(status));
    EXPECT_FALSE(result.base.valid);
    // This holds for late refusals too: even when the arrays were already made, the result has not
    // been given a title.
    EXPECT_FALSE(result.title.allocated());
    // A refusal by a kernel that fills the arrays comes after they were allocated, so the check
    // for a default object applies only to the earlier refusals.
    if (!c.allocates) {
      expect_default(result);
      EXPECT_EQ(arrays_made(), made);
    }
    EXPECT_TRUE(Snapshot(d) == before);
  }
};

// The view refers to the caller's list and copies nothing. The argument must therefore outlive
// every call made with it, which is why the tables pass named constants and not braces.
std::optional<Vec<const double>> bounds(const Doubles& b) { return Vec<const double>(b); }

/// A bare dataset that holds only one axis array. The tables are made before any test runs, so the
/// storage is the dataset's own list, kept for the whole program, rather than MATLAB-backed.
const KRTdataset_2d* bare(Along along, Doubles values) {
  struct Held {
    Doubles values;
    KRTdataset_2d d;
  };
  // A deque keeps its elements in place when more are added at the end. The pointers handed out
  // earlier, and the array each dataset points to, stay valid; a growing vector would move them.
  static std::deque<Held> held;
  // The numbers are moved into their final home first and the dataset is pointed at them
  // afterwards, so that it refers to the stored list and not to the argument.
  Held& h = held.emplace_back(Held{std::move(values), {}});
  (along == Along::x ? h.d.x : h.d.y).associate(h.values.data(), {static_cast<Index>(h.values.size())});
  return &h.d;
}
const KRTdataset_2d* without_arrays() {
  // Created at the first call, which happens while the tables are being built, so it does not
  // depend on the order in which other globals are initialised.
  static const KRTdataset_2d none;
  return &none;
}

// As descriptors, two values are a lower and an upper limit with no step, so the dataset's own
// boundaries between them are kept. The others are each faulty in one way: a single value,
// reversed limits, a last boundary that falls back, and a NaN, for which no comparison of order
// holds.
const Doubles kTwo{0, 2}, kThree{0, 1, 2}, kOne{1}, kDown{2, 0}, kDownRef{0, 2, 1}, kNaNRef{0, kNaN, 2};
// Logarithmic steps multiply the lower limit, so from zero they would never get anywhere and must
// be refused.
const Doubles kLogAtZero{0, -1, 4};

// The one-axis text ends in a space and the two-axis text below does not. They are kept as
// separate constants because the printed lines are compared whole.
const std::string kRebinPoints = "rebinning of data only permitted on histogram data ";
const std::string kRebinPointsXY = "rebinning of data only permitted on histogram data";
// The x routine writes "and" where the y routine and the two-axis routine write "AND", so three
// constants are needed for nearly the same message.
const std::string kBothX = "a reference and descriptor variable passed for X dimension";
const std::string kBothXY = "a reference AND descriptor variable passed for X dimension";
const std::string kBothY = "a reference AND descriptor variable passed for Y dimension";
const std::string kNoneX = "neither a reference nor a descriptor variable passed for X dimension";
const std::string kNoneY = "neither a reference nor a descriptor variable passed for Y dimension";
const std::string kBadRefX = "reference x array must hold at least two strictly increasing bin boundaries";
const std::string kBadRefY = "reference y array must hold at least two strictly increasing bin boundaries";
std::string unreadable(const std::string& routine) {
  return "signal, error, x and y arrays of dataset_2d do not agree in size (" + routine + ")";
}

// The lambda copies the view and the pointer, not the boundaries behind them, so those must live
// until the test runs. It also reorders the arguments: the rebin routines take the status second,
// the rebunch and regroup routines take it last.
Call rebin_x(std::optional<Vec<const double>> desc, const KRTdataset_2d* ref) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFrebin_x_dataset_2d(r, s, d, desc, ref); };
}
Call rebin_y(std::optional<Vec<const double>> desc, const KRTdataset_2d* ref) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFrebin_y_dataset_2d(r, s, d, desc, ref); };
}
Call rebin_xy(std::optional<Vec<const double>> xd, const KRTdataset_2d* xr, std::optional<Vec<const double>> yd,
              const KRTdataset_2d* yr) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) {
    KRFrebin_xy_dataset_2d(r, s, d, xd, xr, yd, yr);
  };
}

class Rebin2dRefused : public RefusalTest {};
TEST_P(Rebin2dRefused, LeavesTheResultNotValid) { run(); }

// The dataset has x from 0 to 5 and y from 0 to 3, so kTwo is a valid range on both axes and each
// refusal comes from the one thing its case changes. PointsAndBoth expects two lines because the
// second check still runs after the first has failed. The cases marked true pass the counting of
// new bins, which needs only the boundaries, and fail when the kernel compares the error array
// with the signal.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Rebin2dRefused,
    ::testing::Values(
        Refusal{"PointsAlongX", Flaw::points_x, rebin_x(bounds(kTwo), nullptr), {shown(kRebinPoints)}},
        Refusal{"PointsAlongY", Flaw::points_y, rebin_y(bounds(kTwo), nullptr), {shown(kRebinPoints)}},
        Refusal{"BothAlongX", Flaw::none, rebin_x(bounds(kTwo), bare(Along::x, kThree)), {E(kBothX)}},
        Refusal{"PointsAndBoth", Flaw::points_x, rebin_x(bounds(kTwo), bare(Along::x, kThree)),
                {shown(kRebinPoints), E(kBothX)}},
        Refusal{"BothAlongY", Flaw::none, rebin_y(bounds(kTwo), bare(Along::y, kThree)), {E(kBothY)}},
        Refusal{"NeitherAlongX", Flaw::none, rebin_x(std::nullopt, nullptr), {E(kNoneX)}},
        Refusal{"NeitherAlongY", Flaw::none, rebin_y(std::nullopt, nullptr), {E(kNoneY)}},
        Refusal{"ReferenceOfOneValue", Flaw::none, rebin_x(std::nullopt, bare(Along::x, kOne)),
                {E(kBadRefX + " (KRFrebin_x_dataset_2d)")}},
        Refusal{"ReferenceWithoutX", Flaw::none, rebin_x(std::nullopt, without_arrays()),
                {E(kBadRefX + " (KRFrebin_x_dataset_2d)")}},
        Refusal{"ReferenceDecreasing", Flaw::none, rebin_x(std::nullopt, bare(Along::x, kDownRef)),
                {E(kBadRefX + " (KRFrebin_x_dataset_2d)")}},
        Refusal{"ReferenceWithNaN", Flaw::none, rebin_x(std::nullopt, bare(Along::x, kNaNRef)),
                {E(kBadRefX + " (KRFrebin_x_dataset_2d)")}},
        Refusal{"ReferenceWithoutY", Flaw::none, rebin_y(std::nullopt, without_arrays()),
                {E(kBadRefY + " (KRFrebin_y_dataset_2d)")}},
        // The counting call refuses a faulty descriptor before anything is made.
        Refusal{"DescriptorOfOneValue", Flaw::none, rebin_x(bounds(kOne), nullptr),
                {E("ERROR: Check size of xbounds array (rebin_1d_hist_get_xarr)")}},
        Refusal{"DescriptorDecreasing", Flaw::none, rebin_y(bounds(kDown), nullptr),
                {E("ERROR: Check boundaries monotonically increasing (rebin_1d_hist_get_xarr)")}},
        Refusal{"LogarithmicFromZero", Flaw::none, rebin_x(bounds(kLogAtZero), nullptr),
                {E("ERROR: Logarithmic bins starting with XLO <= 0 forbidden (rebin_1d_hist_get_xarr)")}},
        // The axis array that is copied is read by no kernel.
        Refusal{"NoYAlongX", Flaw::no_y, rebin_x(bounds(kTwo), nullptr), {E(unreadable("KRFrebin_x_dataset_2d"))}},
        Refusal{"LongYAlongX", Flaw::long_y, rebin_x(bounds(kTwo), nullptr),
                {E(unreadable("KRFrebin_x_dataset_2d"))}},
        Refusal{"NoXAlongY", Flaw::no_x, rebin_y(bounds(kTwo), nullptr), {E(unreadable("KRFrebin_y_dataset_2d"))}},
        Refusal{"ErrorOfOtherShape", Flaw::error_shape, rebin_x(bounds(kTwo), nullptr),
                {E("Check sizes of input arrays (KRFrebin_2d_hist)")}, true},
        Refusal{"XYPointsAlongY", Flaw::points_y, rebin_xy(bounds(kTwo), nullptr, bounds(kTwo), nullptr),
                {E(kRebinPointsXY)}},
        Refusal{"XYBothAlongBoth", Flaw::none,
                rebin_xy(bounds(kTwo), bare(Along::x, kThree), bounds(kTwo), bare(Along::y, kThree)),
                {E(kBothXY), E(kBothY)}},
        Refusal{"XYNeitherAlongY", Flaw::none, rebin_xy(bounds(kTwo), nullptr, std::nullopt, nullptr), {E(kNoneY)}},
        // Both axes are counted before the x step makes anything.
        Refusal{"XYShortYReference", Flaw::none, rebin_xy(bounds(kTwo), nullptr, std::nullopt, bare(Along::y, kOne)),
                {E(kBadRefY + " (KRFrebin_xy_dataset_2d)")}},
        Refusal{"XYFaultyYDescriptor", Flaw::none,
                rebin_xy(std::nullopt, bare(Along::x, kThree), bounds(kDown), nullptr),
                {E("ERROR: Check boundaries monotonically increasing (rebin_1d_hist_get_xarr)")}},
        Refusal{"XYErrorOfOtherShape", Flaw::error_shape, rebin_xy(bounds(kTwo), nullptr, bounds(kTwo), nullptr),
                {E("Check sizes of input arrays (KRFrebin_2d_hist)")}, true}),
    test::name_of);

// ---------------------------------------------------------------------------------------------
// Rebunching

struct RebunchCase {
  // Histogram or point data is not stated by a flag but follows from the lengths, in the case as
  // in the dataset itself.
  std::string name;
  Doubles axis, values, errors;  // one value fewer than axis: histogram data, else points
  bool distribution;
  // Bins or points per bunch. The last bunch takes what is left over, so n may exceed the length
  // of the axis.
  std::int32_t n;
  Doubles want_axis, want_values, want_errors;
};

class Rebunch2dAlong : public Rebin2dTest, public ::testing::WithParamInterface<std::tuple<RebunchCase, Along>> {};

TEST_P(Rebunch2dAlong, JoinsEveryNBinsOrPoints) {
  const auto& [c, along] = GetParam();
  const KRTdataset_2d d = laid_out(along, c.axis, c.values, c.errors, c.distribution);
  const Snapshot before(d);
  KRTdataset_2d result = used_result();
  if (along == Along::x)
    KRFrebunch_x_dataset_2d(result, d, c.n, status);
  else
    KRFrebunch_y_dataset_2d(result, d, c.n, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  expect_lines(result, along, c.want_axis, c.want_values, c.want_errors);
  expect_labelled_valid(result, d);
  EXPECT_TRUE(Snapshot(d) == before);
}

// Every value is different, so a bunch that begins one bin off gives another sum: in threes the
// ramp gives 6, 15, 24 and the lone 10.
const Doubles kRamp10 = count_up(1, 10);

// Counts add up, so seven at a time over five bins gives one bin of 15 with error root 5. A
// distribution is weighted by width: 1 on a unit bin and 2 on a bin of two give (1 + 4) / 3 = 5/3,
// with error sqrt(0.01 + 0.04) / 3. Points are averaged in position and value: x of 1 and 2
// becomes 1.5, values 1 and 3 become 2, and the error is root 2 / 2.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Rebunch2dAlong,
    ::testing::Combine(
        ::testing::Values(
            // The last bunch is the tenth bin alone.
            RebunchCase{"TenBinsByThree", kTen, kRamp10, kOnes10, false, 3, {0, 3, 6, 9, 10}, {6, 15, 24, 10},
                        {kRoot3, kRoot3, kRoot3, 1}},
            RebunchCase{"FiveBinsByTwo", count_up(0, 5), count_up(1, 5), Doubles(5, 1), false, 2, {0, 2, 4, 5},
                        {3, 7, 5}, {kRoot2, kRoot2, 1}},
            RebunchCase{"CountAboveTheBins", count_up(0, 5), count_up(1, 5), Doubles(5, 1), false, 7, {0, 5}, {15},
                        {std::sqrt(5.0)}},
            RebunchCase{"ByOne", {0, 1, 3}, {1, 2}, {0.5, 0.25}, false, 1, {0, 1, 3}, {1, 2}, {0.5, 0.25}},
            RebunchCase{"DistributionByWidths", {0, 1, 3, 4}, {1, 2, 3}, {0.1, 0.1, 0.1}, true, 2, {0, 3, 4},
                        {5.0 / 3, 3}, {std::sqrt(0.05) / 3, 0.1}},
            // Means over 2, 2 and 1 points.
            RebunchCase{"FivePointsByTwo", {1, 2, 4, 8, 16}, {1, 3, 5, 7, 9}, Doubles(5, 1), false, 2, {1.5, 6, 16},
                        {2, 6, 9}, {kRoot2 / 2, kRoot2 / 2, 1}}),
        ::testing::Values(Along::x, Along::y)),
    along_name<RebunchCase>);

TEST_F(Rebin2dTest, RebunchXYEqualsAlongXThenAlongYBitForBit) {
  std::mt19937 gen(7);
  for (const bool x_histogram : {true, false}) {
    for (const bool y_histogram : {true, false}) {
      SCOPED_TRACE(std::string(x_histogram ? "x bins, " : "x points, ") + (y_histogram ? "y bins" : "y points"));
      // Neither length divides evenly: 11 by threes gives bunches of 3, 3, 3, 2 and 7 by twos
      // gives 2, 2, 2, 1. Both axes end in a short bunch and the result is 4 by 4.
      const Index nx = 11, ny = 7;
      Doubles x = random_boundaries(gen, 0, 11), y = random_boundaries(gen, 0, 7);
      // Dropping the last boundary leaves one coordinate for each value, which turns the axis into
      // point data without touching the signal.
      if (!x_histogram) x.pop_back();
      if (!y_histogram) y.pop_back();
      const KRTdataset_2d d = make(x, y, random_rows(gen, nx, ny), random_rows(gen, nx, ny), true, false);
      const Snapshot before(d);
      KRTdataset_2d rxy, rx, want;
      KRFrebunch_xy_dataset_2d(rxy, d, 3, 2, status);
      KRFrebunch_x_dataset_2d(rx, d, 3, status);
      // The y step works on the result of the x step. Going through y first could round
      // differently, and the comparison below allows no difference.
      KRFrebunch_y_dataset_2d(want, rx, 2, status);
      ASSERT_FALSE(failed(status));
      EXPECT_EQ(printed(), Lines{});
      EXPECT_EQ(values_of(rxy.x), values_of(want.x));
      EXPECT_EQ(values_of(rxy.y), values_of(want.y));
      EXPECT_EQ(rxy.signal.extents(), (std::array<Index, 2>{4, 4}));
      EXPECT_EQ(flat(rxy.signal), flat(want.signal));
      EXPECT_EQ(flat(rxy.error), flat(want.error));
      // The labels are compared with the original dataset, so the two-axis routine must carry them
      // through both steps.
      expect_labelled_valid(rxy, d);
      EXPECT_TRUE(Snapshot(d) == before);
    }
  }
}

Call rebunch_x(std::int32_t n) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFrebunch_x_dataset_2d(r, d, n, s); };
}
Call rebunch_y(std::int32_t n) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFrebunch_y_dataset_2d(r, d, n, s); };
}
// Takes the bunch length along x first and along y second, in the same order as the routine.
Call rebunch_xy(std::int32_t nx, std::int32_t ny) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFrebunch_xy_dataset_2d(r, d, nx, ny, s); };
}
// The name in the message is that of the kernel, so the expected text also shows which one was
// chosen: a length of 0 on bins along x is refused by KRFrebunch_2d_hist_x, and -2 on points by
// KRFrebunch_2d_points_x.
std::string bunch_below_one(const std::string& kernel) {
  return "Check that the bunching factor is at least 1 (" + kernel + ")";
}

class Rebunch2dRefused : public RefusalTest {};
TEST_P(Rebunch2dRefused, LeavesTheResultNotValid) { run(); }

// The kernels refuse before they allocate.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Rebunch2dRefused,
    ::testing::Values(
        Refusal{"ZeroAlongX", Flaw::none, rebunch_x(0), {E(bunch_below_one("KRFrebunch_2d_hist_x"))}},
        Refusal{"NegativePointsAlongX", Flaw::points_x, rebunch_x(-2), {E(bunch_below_one("KRFrebunch_2d_points_x"))}},
        Refusal{"ZeroAlongY", Flaw::none, rebunch_y(0), {E(bunch_below_one("KRFrebunch_2d_hist_y"))}},
        Refusal{"ZeroPointsAlongY", Flaw::points_y, rebunch_y(0), {E(bunch_below_one("KRFrebunch_2d_points_y"))}},
        Refusal{"XYZeroAlongX", Flaw::none, rebunch_xy(0, 1), {E(bunch_below_one("KRFrebunch_2d_xy"))}},
        Refusal{"XYZeroAlongY", Flaw::none, rebunch_xy(1, 0), {E(bunch_below_one("KRFrebunch_2d_xy"))}},
        Refusal{"NoYAlongX", Flaw::no_y, rebunch_x(2), {E(unreadable("KRFrebunch_x_dataset_2d"))}},
        Refusal{"NoXAlongY", Flaw::no_x, rebunch_y(2), {E(unreadable("KRFrebunch_y_dataset_2d"))}},
        Refusal{"ErrorOfOtherShape", Flaw::error_shape, rebunch_x(2),
                {E("Sizes of signal and error arrays do not correspond (KRFrebunch_2d_hist_x)")}},
        Refusal{"XYLongY", Flaw::long_y, rebunch_xy(2, 2),
                {E("Sizes of y and signal arrays do not correspond (KRFrebunch_2d_xy)")}}),
    test::name_of);

// ---------------------------------------------------------------------------------------------
// Regrouping

struct RegroupCase {
  std::string name;
  Doubles axis, values, errors;
  bool distribution;
  // Lower limit, step and upper limit; a negative step makes the groups grow in proportion, so -1
  // asks for each group to reach twice its start.
  Doubles params;
  Doubles want_axis, want_values, want_errors;
};

class Regroup2dAlong : public Rebin2dTest, public ::testing::WithParamInterface<std::tuple<RegroupCase, Along>> {};

// Unlike a rebin, a regroup never splits a bin, so the new boundaries are a subset of the old ones
// and may cover less than the limits asked for.
TEST_P(Regroup2dAlong, JoinsWholeBins) {
  const auto& [c, along] = GetParam();
  const KRTdataset_2d d = laid_out(along, c.axis, c.values, c.errors, c.distribution);
  const Snapshot before(d);
  KRTdataset_2d result = used_result();
  if (along == Along::x)
    KRFregroup_x_dataset_2d(result, d, c.params, status);
  else
    KRFregroup_y_dataset_2d(result, d, c.params, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  expect_lines(result, along, c.want_axis, c.want_values, c.want_errors);
  expect_labelled_valid(result, d);
  EXPECT_TRUE(Snapshot(d) == before);
}

// A group starts on a data boundary and ends at the first one that is at least a step away; the
// next group starts there. With {0, 1.5, 5} on unit bins the targets are 1.5 and 3.5, giving the
// boundaries 2 and 4. With {1.5, 2, 5} the first boundary inside is 2 and the group ends at 4,
// holding 3 + 4 = 7; the next would need 6. In the distribution case 0 to 1.5 extends to 3, and a
// group from 3 would need 4.5.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Regroup2dAlong,
    ::testing::Combine(
        ::testing::Values(
            // The group that would start at 4 cannot reach 5.5 and is dropped.
            RegroupCase{"WidthOfOneAndAHalf", count_up(0, 5), Doubles(5, 1), Doubles(5, 1), false, {0, 1.5, 5},
                        {0, 2, 4}, {2, 2}, {kRoot2, kRoot2}},
            RegroupCase{"InsideTheLimits", count_up(0, 5), count_up(1, 5), Doubles(5, 1), false, {1.5, 2, 5},
                        {2, 4}, {7}, {kRoot2}},
            RegroupCase{"Logarithmic", count_up(1, 16), Doubles(15, 1), Doubles(15, 1), false, {1, -1, 16},
                        {1, 2, 4, 8, 16}, {1, 2, 4, 8}, {1, kRoot2, 2, std::sqrt(8.0)}},
            RegroupCase{"DistributionByWidths", {0, 1, 3, 4}, {1, 2, 3}, {0.1, 0.1, 0.1}, true, {0, 1.5, 4}, {0, 3},
                        {5.0 / 3}, {std::sqrt(0.05) / 3}}),
        ::testing::Values(Along::x, Along::y)),
    along_name<RegroupCase>);

TEST_F(Rebin2dTest, RegroupXYEqualsAlongXThenAlongYBitForBit) {
  std::mt19937 gen(11);
  const Index nx = 23, ny = 17;
  const Doubles x = random_boundaries(gen, 1, 23), y = random_boundaries(gen, 0, 17);
  const KRTdataset_2d d = make(x, y, random_rows(gen, nx, ny), random_rows(gen, nx, ny), true, false);
  const Snapshot before(d);
  // The x step of 0.1 is no more than the smallest width drawn, so along x the call mainly cuts
  // out a range. The y step of 2.5 is more than the widest bin, so each y group joins at least two
  // bins. Both ranges start inside the data.
  const Doubles px{x[2], 0.1, x[20]}, py{y[1], 2.5, y.back()};
  KRTdataset_2d rxy, rx, want;
  KRFregroup_xy_dataset_2d(rxy, d, px, py, status);
  KRFregroup_x_dataset_2d(rx, d, px, status);
  KRFregroup_y_dataset_2d(want, rx, py, status);
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(rxy.x), values_of(want.x));
  EXPECT_EQ(values_of(rxy.y), values_of(want.y));
  // The number of groups depends on the random widths, so it is taken from the two separate steps
  // and not written out as a number.
  EXPECT_EQ(rxy.signal.extents(), want.signal.extents());
  EXPECT_EQ(flat(rxy.signal), flat(want.signal));
  EXPECT_EQ(flat(rxy.error), flat(want.error));
  expect_labelled_valid(rxy, d);
  EXPECT_TRUE(Snapshot(d) == before);
}

// The parameters are captured as a copy of the whole list, so the tables may pass them in braces,
// unlike the descriptors given to bounds.
Call regroup_x(Doubles p) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFregroup_x_dataset_2d(r, d, p, s); };
}
Call regroup_y(Doubles p) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFregroup_y_dataset_2d(r, d, p, s); };
}
Call regroup_xy(Doubles px, Doubles py) {
  return [=](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFregroup_xy_dataset_2d(r, d, px, py, s); };
}

// The same text is expected from the one-axis and the two-axis routines, so one constant is enough
// here.
const std::string kRegroupPoints = "regrouping of data only permitted on histogram data ";
const std::string kThreeParams = "Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)";

class Regroup2dRefused : public RefusalTest {};
TEST_P(Regroup2dRefused, LeavesTheResultNotValid) { run(); }

// With x from 0 to 5, the parameters {0, 10, 5} fail because the first group would have to reach
// 10, and {6, 1, 8} because no boundary lies at or above 6. The y cases expect YMIN and YMAX in
// the text although the same kernel name follows. PointsAndTwoParameters prints two lines, as the
// parameters are still checked after the point data is refused. The error array is not looked at
// while groups are counted, so a wrong shape is found only after allocation.
INSTANTIATE_TEST_SUITE_P(
    Datasets, Regroup2dRefused,
    ::testing::Values(
        Refusal{"PointsAlongX", Flaw::points_x, regroup_x({0, 1, 2}), {shown(kRegroupPoints)}},
        Refusal{"PointsAlongY", Flaw::points_y, regroup_y({0, 1, 2}), {shown(kRegroupPoints)}},
        Refusal{"XYPointsAlongY", Flaw::points_y, regroup_xy({0, 1, 2}, {0, 1, 2}), {shown(kRegroupPoints)}},
        Refusal{"PointsAndTwoParameters", Flaw::points_x, regroup_x({0, 1}), {shown(kRegroupPoints), E(kThreeParams)}},
        Refusal{"TwoParameters", Flaw::none, regroup_y({0, 1}), {E(kThreeParams)}},
        Refusal{"StepWiderThanTheRange", Flaw::none, regroup_x({0, 10, 5}),
                {E("No complete output bins in range XMIN to XMAX (KRFregroup_1d_hist)")}},
        Refusal{"LowAboveTheLastBoundary", Flaw::none, regroup_x({6, 1, 8}),
                {E("No complete input bins in range XMIN to XMAX (KRFregroup_1d_hist)")}},
        Refusal{"StepWiderThanTheRangeAlongY", Flaw::none, regroup_y({0, 10, 3}),
                {E("No complete output bins in range YMIN to YMAX (KRFregroup_1d_hist)")}},
        Refusal{"LowAboveTheLastBoundaryAlongY", Flaw::none, regroup_y({6, 1, 8}),
                {E("No complete input bins in range YMIN to YMAX (KRFregroup_1d_hist)")}},
        Refusal{"LimitsReversed", Flaw::none, regroup_x({5, 1, 0}), {E("Check that XMIN < XMAX (regroup_1d_hist)")}},
        Refusal{"LogarithmicFromZero", Flaw::none, regroup_x({0, -1, 5}),
                {E("Check XMIN > 0 for logarithmic bins (regroup_1d_hist)")}},
        // Both axes are counted before the x step makes anything.
        Refusal{"XYFaultyY", Flaw::none, regroup_xy({0, 1, 5}, {6, 1, 8}),
                {E("No complete input bins in range YMIN to YMAX (KRFregroup_1d_hist)")}},
        Refusal{"XYTwoParametersAlongY", Flaw::none, regroup_xy({0, 1, 5}, {0, 1}), {E(kThreeParams)}},
        Refusal{"NoYAlongX", Flaw::no_y, regroup_x({0, 1, 5}), {E(unreadable("KRFregroup_x_dataset_2d"))}},
        Refusal{"NoXAlongY", Flaw::no_x, regroup_y({0, 1, 3}), {E(unreadable("KRFregroup_y_dataset_2d"))}},
        // Counted, then refused by the kernel that fills: along y too, and along x after both counts.
        Refusal{"ErrorOfOtherShape", Flaw::error_shape, regroup_x({0, 1, 5}),
                {E("Check sizes of input histogram data arrays (KRFregroup_1d_hist)")}, true},
        Refusal{"ErrorOfOtherShapeAlongY", Flaw::error_shape, regroup_y({0, 1, 3}),
                {E("Check sizes of input histogram data arrays (KRFregroup_1d_hist)")}, true},
        Refusal{"XYErrorOfOtherShape", Flaw::error_shape, regroup_xy({0, 1, 5}, {0, 1, 3}),
                {E("Check sizes of input histogram data arrays (KRFregroup_1d_hist)")}, true}),
    test::name_of);

// ---------------------------------------------------------------------------------------------

TEST_F(Rebin2dTest, AnEarlierErrorStopsEveryRoutineAfterTheReset) {
  // The dataset and all the arguments are sound, so the calls would succeed if they ran; only the
  // earlier error can hold them back.
  const KRTdataset_2d d = flawed(Flaw::none);
  // The descriptor calls keep views of b, so b must stay in scope for the whole loop, while the
  // regroup calls copy p. Its range of 0 to 3 fits both axes.
  const Doubles b{0, 2}, p{0, 1, 3};
  const Call calls[] = {rebin_x(bounds(b), nullptr), rebin_y(bounds(b), nullptr),
                        rebin_xy(bounds(b), nullptr, bounds(b), nullptr), rebunch_x(2), rebunch_y(2),
                        rebunch_xy(2, 2), regroup_x(p), regroup_y(p), regroup_xy(p, p)};
  for (const Call& call : calls) {
    // Each call gets a failed status and a used result of its own, so that no routine benefits
    // from the reset done by the one before it.
    KRTstatus s = test::failed_status();
    KRTdataset_2d result = used_result();
    const std::size_t made = arrays_made();
    call(result, d, s);
    // The earlier error belongs to whoever reported it, so the routine adds no line of its own.
    EXPECT_EQ(printed(), Lines{});
    // The reset has to come before the look at the status: the caller gets an empty default object
    // after an error and cannot mistake old contents for a new result.
    expect_default(result);
    EXPECT_EQ(arrays_made(), made);
  }
}

}  // namespace
}  // namespace vx
