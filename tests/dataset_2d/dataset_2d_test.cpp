// Two-dimensional datasets: the check and its order, make, create and createxyze, set and get, the
// row guard, labels, the functions of every value and the division of every row by a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "binding/class_template.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/dataset_2d_arith.hpp"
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
using test::printed;
using test::Rows;
using test::rows_of;
using test::Texts;
using test::texts_of;
using test::values_of;

constexpr const char* kNoY = "dataset_2d%y must be associated with an array (KRFcheck_dataset_2d)";
constexpr const char* kNoX = "dataset_2d%x must be associated with an array (KRFcheck_dataset_2d)";
constexpr const char* kNoSignal = "dataset_2d%signal must be associated with an array (KRFcheck_dataset_2d)";
constexpr const char* kNoError = "dataset_2d%error must be associated with an array (KRFcheck_dataset_2d)";
constexpr const char* kNoTitle = "dataset_2d%title array must be allocated (KRFcheck_dataset_2d)";
// Messages are compared whole, so the two spaces before the bracket here and in the next text are
// part of what is expected.
constexpr const char* kEmpty = "must have at least one element in signal array  (KRFcheck_dataset_2d)";
constexpr const char* kShapes = "signal and error data incompatible  (KRFcheck_dataset_2d)";
constexpr const char* kXLength = "neither histogram or point data defined along x-axis (KRFcheck_dataset_2d)";
constexpr const char* kYLength = "neither histogram or point data defined along y-axis (KRFcheck_dataset_2d)";

class Dataset2d : public testing::StandinTest {
 protected:
  // A failure stays in the status and silences later calls given it, so a test that goes on after
  // an error takes a second status.
  KRTstatus status;
};

// The check.

struct CheckCase {
  const char* name;
  // The signal has sx values along x and sy along y. An axis fits with as many values as its
  // extent (points) or one more (histogram boundaries).
  int lx, ly, sx, sy, ex, ey;  // lengths of x and y and extents of signal and error; -1: absent
  bool title;
  Texts want;
};
// GoogleTest finds this by its parameter type and prints the case's name instead of its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Dataset2dCheck : public testing::StandinTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Dataset2dCheck, ReportsInItsOrderAndChangesNothing) {
  const CheckCase& c = GetParam();
  KRTstatus status;
  KRTdataset_2d d;
  // Only a negative length leaves an array out. Zero still allocates one, which is how the
  // zero-row case gets past the tests for missing arrays.
  if (c.lx >= 0) KRFallocDims_ext_d1(d.x, c.lx, status);
  if (c.ly >= 0) KRFallocDims_ext_d1(d.y, c.ly, status);
  if (c.sx >= 0) KRFallocDims(d.signal, {c.sx, c.sy}, status);
  if (c.ex >= 0) KRFallocDims(d.error, {c.ex, c.ey}, status);
  // A title of extent 0 is enough here: the check asks whether the title is allocated, not whether
  // it holds a line.
  if (c.title) d.title.allocate({0});
  KRFcheck(d, status);
  EXPECT_EQ(failed(status), !c.want.empty());
  // The order of the messages is compared too. printed() hands over what has been printed since it
  // was last asked, so a second use in a test sees only newer lines.
  EXPECT_EQ(printed(), shown_all(c.want));
  // The check never marks a dataset valid, not even when it finds nothing to report.
  EXPECT_FALSE(d.base.valid);
}

// All missing arrays are reported together, y before x, and any of them ends the check before
// lengths are compared: x of 9 over a signal of 2 goes unmentioned when the title is absent.
// Otherwise every later test runs. With a 0-by-5 signal, x of 3 is neither 0 nor 1 and is reported
// after the empty signal, while y of 5 fits. Lengths are measured against the signal, so an error
// array of 3 rows under 4 gives the shape message alone.
INSTANTIATE_TEST_SUITE_P(
    All, Dataset2dCheck,
    ::testing::Values(CheckCase{"default_object", -1, -1, -1, -1, -1, -1, false, {kNoY, kNoX, kNoSignal, kNoError, kNoTitle}},
                      CheckCase{"title_absent_stops_before_lengths", 9, 9, 2, 2, 2, 2, false, {kNoTitle}},
                      CheckCase{"histogram_x_points_y", 11, 4, 10, 4, 10, 4, true, {}},
                      CheckCase{"points_x_histogram_y", 10, 5, 10, 4, 10, 4, true, {}},
                      CheckCase{"x_two_longer", 12, 4, 10, 4, 10, 4, true, {kXLength}},
                      CheckCase{"y_shorter", 10, 3, 10, 4, 10, 4, true, {kYLength}},
                      CheckCase{"error_fewer_rows", 10, 4, 10, 4, 10, 3, true, {kShapes}},
                      CheckCase{"zero_rows_still_compares", 3, 5, 0, 5, 0, 5, true, {kEmpty, kXLength}}),
    test::name_of);

TEST_F(Dataset2d, HistogramTestsFollowTheSignalsExtents) {
  KRTdataset_2d d = test::dataset_of({0, 1, 2, 3}, {5, 6}, {{1, 2, 3}, {4, 5, 6}}, {{0, 0, 0}, {0, 0, 0}});
  // Four x values over three columns are boundaries, while two y values over two rows are points.
  EXPECT_TRUE(KRFhist_x_dataset_2d(d));
  EXPECT_FALSE(KRFhist_y_dataset_2d(d));
  EXPECT_EQ(KRFsize_x_dataset_2d(d), 4);
  EXPECT_EQ(KRFsize_y_dataset_2d(d), 2);
  KRFdestroy(d, status);
  // Sizes can still be asked after the destroy; an array that is gone counts as 0.
  EXPECT_EQ(KRFsize_y_dataset_2d(d), 0);
  EXPECT_FALSE(d.base.valid || d.title.allocated() || d.x_distribution || d.y_distribution);
}

TEST_F(Dataset2d, MakeReportsOnlyTheMissingTitle) {
  KRTdataset_2d d;
  // The first two flags belong to x, the last two to y. As a histogram, 101 x values leave 100
  // bins, while 5 y points keep 5 rows.
  KRFmake_dataset_2d(d, 101, 5, true, true, false, false, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(d.base.valid && d.x_distribution && !d.y_distribution);
  EXPECT_EQ(d.x.size(), 101);
  EXPECT_EQ(d.y.size(), 5);
  EXPECT_EQ(d.signal.extents(), (std::array<Index, 2>{100, 5}));
  EXPECT_EQ(d.error.extents(), (std::array<Index, 2>{100, 5}));
  EXPECT_TRUE(std::all_of(d.signal.flat().begin(), d.signal.flat().end(), [](double v) { return v == 0; }));
  EXPECT_TRUE(matlab_backed(d.signal) && matlab_backed(d.x));
  // Making sets the valid flag but allocates no title, so a dataset can be marked valid and still
  // fail the check until its title is filled in.
  KRFcheck(d, status);
  EXPECT_EQ(printed(), shown_all({kNoTitle}));
}

TEST_F(Dataset2d, CreatexyzeGivesTitleAndBlankAxes) {
  KRTdataset_2d d = test::dataset_of({0, 1, 2, 3}, {10, 20}, {{1, 3, 5}, {2, 4, 6}}, {{.1, .1, .1}, {.1, .1, .1}});
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(texts_of(d.title), Texts{"title"});
  // The axes are usable at once: each is valid, with the bare code "$" and a caption of one blank
  // line rather than none.
  for (const KRTaxis* a : {&d.s_axis, &d.x_axis, &d.y_axis}) {
    EXPECT_TRUE(a->base.valid);
    EXPECT_EQ(a->code.trimmed(), "$");
    EXPECT_EQ(texts_of(a->caption), Texts{""});
  }
  EXPECT_FALSE(d.x_distribution || d.y_distribution);
  EXPECT_EQ(rows_of(d.signal), (Rows{{1, 3, 5}, {2, 4, 6}}));
  EXPECT_TRUE(matlab_backed(d.signal) && matlab_backed(d.error) && matlab_backed(d.x) && matlab_backed(d.y));
}

TEST_F(Dataset2d, CreatexyzeOfInconsistentArraysIsValidAndReported) {
  // One x value fits neither 3 nor 4, and the errors are 2 wide under a signal 3 wide. The two y
  // values match the two rows, so y draws no message.
  KRTdataset_2d d = test::dataset_of({0}, {10, 20}, {{1, 3, 5}, {2, 4, 6}}, {{1, 1}, {1, 1}});
  // The valid flag says that the dataset was initialised, not that its arrays agree; only the
  // check tells that.
  EXPECT_TRUE(d.base.valid);
  KRFcheck(d, status);
  EXPECT_EQ(printed(), shown_all({kShapes, kXLength}));
}

TEST_F(Dataset2d, CreateWithAnInvalidAxisLeavesTheDefaultImageMarkedValid) {
  const KRTdataset_2d good = test::dataset_of({0, 1}, {0}, {{1}}, {{1}});
  KRTdataset_2d d;
  const Doubles one{1};
  // This is a view of `one`, which must outlive the create call. It serves as both signal and
  // error.
  const Grid<const double, 2> s(one.data(), {1, 1});
  // Every field is given and fits the others, one bin between x of 0 and 1, so the default-built x
  // axis is the only cause for refusal.
  KRFcreate_fields(d,
                   Given<KRTdataset_2d>()
                       .with(&KRTdataset_2d::title, good.title.flat())
                       .with(&KRTdataset_2d::signal, s)
                       .with(&KRTdataset_2d::error, s)
                       .with(&KRTdataset_2d::s_axis, good.s_axis)
                       .with(&KRTdataset_2d::x, good.x.grid().flat())
                       .with(&KRTdataset_2d::x_axis, KRTaxis{})
                       .with(&KRTdataset_2d::x_distribution, false)
                       .with(&KRTdataset_2d::y, good.y.grid().flat())
                       .with(&KRTdataset_2d::y_axis, good.y_axis)
                       .with(&KRTdataset_2d::y_distribution, false),
                   status);
  EXPECT_EQ(printed(), shown_all({"KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_2d)"}));
  EXPECT_TRUE(d.base.valid);
  // Nothing given has been stored although the flag is set, so code that meets a valid dataset
  // must still look whether its arrays are there.
  EXPECT_FALSE(d.x.associated() || d.title.allocated());
}

TEST_F(Dataset2d, SetRefusalsChangeNothing) {
  KRTdataset_2d d;
  const Doubles x{1, 2};
  const Grid<const double, 1> gx = grid_of(x);
  KRFset_fields(d, status, Given<KRTdataset_2d>().with(&KRTdataset_2d::x, gx.flat()));
  EXPECT_EQ(printed(), shown_all({"Set can only be called on an initialised object (KRFset_dataset_2d)"}));
  EXPECT_FALSE(d.x.associated());
  KRTdataset_2d ref;
  // The first refusal is still in `status` and would silence the next call, so the reference's
  // message needs a fresh one.
  KRTstatus s2;
  // Neither dataset is initialised, but only the reference is complained of: with a reference
  // given, the target need not be valid.
  KRFset_fields(d, s2, {}, &ref);
  EXPECT_EQ(printed(), shown_all({"Reference object MUST be initialised (KRFset_dataset_2d)"}));
  // An error already in the status stops a set on a valid dataset too.
  KRTdataset_2d v = test::dataset_of({0, 1}, {0}, {{1}}, {{1}});
  // s2 still holds the refusal of the reference, so this set neither prints nor writes.
  KRFset_fields(v, s2, Given<KRTdataset_2d>().with(&KRTdataset_2d::x, gx.flat()));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(v.x), (Doubles{0, 1}));
}

TEST_F(Dataset2d, SetOfANewXLengthLeavesTheSignalAndReports) {
  KRTdataset_2d d = test::dataset_of({0, 1, 2}, {0}, {{1, 2}}, {{1, 1}});
  const Doubles x{0, 1, 2, 3, 4};
  const Grid<const double, 1> gx = grid_of(x);
  // The new x is stored although the dataset no longer agrees: 5 values over 2 columns, where 2 or
  // 3 would fit. The set does not roll back, so after a failure the caller is left with the new x
  // beside the old signal.
  KRFset_fields(d, status, Given<KRTdataset_2d>().with(&KRTdataset_2d::x, gx.flat()));
  EXPECT_EQ(printed(), shown_all({kXLength}));
  EXPECT_EQ(values_of(d.x), x);
  EXPECT_EQ(rows_of(d.signal), (Rows{{1, 2}}));
}

TEST_F(Dataset2d, SetFromAReferenceTakesEveryField) {
  const KRTdataset_2d ref = test::dataset_of({0, 1, 2}, {7, 8}, {{1, 2}, {3, 4}}, {{.1, .2}, {.3, .4}});
  KRTdataset_2d d;
  // The default-built target is accepted because the reference supplies every field, and it comes
  // out valid.
  KRFset_fields(d, status, {}, &ref);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(rows_of(d.error), (Rows{{.1, .2}, {.3, .4}}));
  EXPECT_EQ(values_of(d.y), (Doubles{7, 8}));
  // The values are copied into storage of their own, so changing one dataset later leaves the
  // other alone.
  EXPECT_NE(d.signal.data(), ref.signal.data());
}

TEST_F(Dataset2d, GetFillsALongerTitleListWithBlankLines) {
  const KRTdataset_2d d = test::dataset_of({0, 1}, {0}, {{1}}, {{1}});
  TextLines title = lines_of({"a", "b", "c"});
  KRFget_fields(d, status, Wanted<KRTdataset_2d>().with(&KRTdataset_2d::title, &title));
  // The caller's list keeps its three lines. The single title line goes first and the old "b" and
  // "c" are blanked, not left standing.
  EXPECT_EQ(texts_of(title), (Texts{"title", "", ""}));
}

TEST_F(Dataset2d, GetIntoAWrongShapeFillsNaNAndCopiesTheRest) {
  const KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5}, {{1, 2}}, {{1, 1}});
  Doubles s(3, 0.0), y(1, 0.0);
  // The signal is 2 by 1, so this 3-by-1 receiver cannot match it.
  Grid<double, 2> gs(s.data(), {3, 1});
  Grid<double, 1> gy(y.data(), {1});
  // Starts true, the opposite of the dataset's flag, so that reading false proves it was written.
  bool xd = true;
  KRFget_fields(d, status,
                Wanted<KRTdataset_2d>()
                    .with(&KRTdataset_2d::signal, gs)
                    .with(&KRTdataset_2d::x_distribution, &xd)
                    .with(&KRTdataset_2d::y, gy.flat()));
  EXPECT_EQ(printed(), shown_all({"supplied array must be correct shape to receivearray (KRFget_real)"}));
  // A receiver of the wrong shape is filled with NaN from end to end, with no part of the signal
  // in it. The fields asked for after it still arrive, as y and the flag show.
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](double v) { return std::isnan(v); }));
  EXPECT_EQ(y, Doubles{5});
  EXPECT_FALSE(xd);
}

TEST_F(Dataset2d, GetAllocSizesTheCallersArrays) {
  const KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5, 6}, {{1, 2}, {3, 4}}, {{1, 1}, {2, 2}});
  // These start without a size, and the call gives them the dataset's extents. The fixed views of
  // the plain get must have the right shape beforehand.
  PlainArray<double, 2> s;
  PlainArray<double, 1> x;
  TextLines title;
  KRFget_alloc_fields(d, status,
                      WantedAlloc<KRTdataset_2d>()
                          .with(&KRTdataset_2d::title, &title)
                          .with(&KRTdataset_2d::signal, &s)
                          .with(&KRTdataset_2d::x, &x));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(s.extents(), (std::array<Index, 2>{2, 2}));
  // x is the first index and runs fastest in storage, so the flat order is one row after the
  // other.
  EXPECT_EQ(Doubles(s.flat().begin(), s.flat().end()), (Doubles{1, 2, 3, 4}));
  EXPECT_EQ(Doubles(x.flat().begin(), x.flat().end()), (Doubles{0, 1, 2}));
  EXPECT_EQ(texts_of(title), Texts{"title"});
}

TEST_F(Dataset2d, GetPtrRefersToTheDatasetsOwnStorage) {
  KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5}, {{1, 2}}, {{1, 1}});
  // The names are bound by position, so they must follow the order in which the function returns
  // the fields.
  const auto& [title, signal, error, s_axis, x, x_axis, x_distribution, y, y_axis, y_distribution] =
      KRFget_ptr_fields(d);
  // Written after the views were taken: a copy would still show 2 here.
  d.signal(1, 0) = 9;
  EXPECT_EQ(signal(1, 0), 9);
  EXPECT_EQ(y.data(), d.y.data());
  EXPECT_EQ(&x_axis, &d.x_axis);
}

TEST_F(Dataset2d, RowGuardRefusesWhatTheRowsCannotBeWalkedBy) {
  KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5, 6}, {{1, 2}, {3, 4}}, {{1, 1}, {2, 2}});
  EXPECT_TRUE(KRFrows_readable_dataset_2d(d, "here", status));
  // Allocating again replaces the array, leaving one row of errors under two of signal.
  KRFallocDims(d.error, {2, 1}, status);
  EXPECT_FALSE(KRFrows_readable_dataset_2d(d, "here", status));
  // The text in brackets is the caller's name passed to the guard, so a message shows which
  // operation refused.
  EXPECT_EQ(printed(), shown_all({"signal, error, x and y arrays of dataset_2d do not agree in size (here)"}));
  KRTdataset_2d e = test::dataset_of({0, 1, 2}, {5, 6}, {{1, 2}, {3, 4}}, {{1, 1}, {2, 2}});
  e.y.nullify();
  // A fresh status, so that the refusal below comes from the missing y and not from the error
  // already recorded.
  KRTstatus s;
  EXPECT_FALSE(KRFrows_readable_dataset_2d(e, "here", s));
}

TEST_F(Dataset2d, MakeLabelJoinsCaptionsAndUnits) {
  KRTdataset_2d d = test::dataset_of({0, 1}, {0}, {{1}}, {{1}});
  d.x_axis = test::axis_of("energy transfer", "meV", "$w");
  d.s_axis = test::axis_of("Intensity", "Counts", "$");
  // A distribution along x is per unit of x, so the signal's label gains "/ meV". The y flag stays
  // false and adds nothing.
  d.x_distribution = true;
  TextLines xl, yl, sl;
  KRFmake_label_dataset_2d(d, xl, yl, sl, status);
  EXPECT_EQ(texts_of(xl), Texts{"energy transfer (meV)"});
  EXPECT_EQ(texts_of(sl), Texts{"Intensity (Counts / meV)"});
}

// Functions and the division by a vector along x.

TEST_F(Dataset2d, Log10ErrorsAreEOverSLn10AndTheResultKeepsTheLabels) {
  // The signals 10, 100 and 1 have the exact logarithms 1, 2 and 0.
  KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5, 6}, {{10, 100}, {1, 2}}, {{1, 1}, {0.5, 0.5}});
  d.base.entry_name = "mine";
  KRTdataset_2d r;
  KRFlog10_dataset_2d(r, d, status);
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(rows_of(r.signal), (Rows{{1, 2}, {0, std::log10(2.0)}}));
  // Exact equality fixes the arithmetic: the signal is multiplied by ln 10 before the error is
  // divided by the product. Dividing twice could differ in the last bit.
  EXPECT_EQ(r.error(1, 0), 1 / (100 * std::numbers::ln10));
  EXPECT_EQ(r.error(0, 1), 0.5 / (1 * std::numbers::ln10));
  EXPECT_TRUE(r.base.valid);
  EXPECT_EQ(r.base.entry_name, "mine");
  EXPECT_EQ(values_of(r.x), values_of(d.x));
  EXPECT_EQ(values_of(r.y), values_of(d.y));
  EXPECT_TRUE(matlab_backed(r.signal) && matlab_backed(r.x));
}

TEST_F(Dataset2d, AFunctionOfMismatchedShapesLeavesTheResultInvalid) {
  KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5, 6}, {{1, 2}, {3, 4}}, {{1, 1}, {2, 2}});
  KRFallocDims(d.error, {2, 1}, status);
  KRTdataset_2d r;
  KRFexp_dataset_2d(r, d, status);
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(r.base.valid);
  // Takes the message without comparing its wording.
  printed();
}

TEST_F(Dataset2d, DivideByAVectorAlongXDividesEveryRow) {
  const KRTdataset_2d d = test::dataset_of({0, 1, 2}, {5, 6}, {{2, 4}, {6, 8}}, {{1, 1}, {2, 2}});
  // There is one divisor per x index, used for every row: 2, 4 becomes 1, 1 and 6, 8 becomes 3, 2.
  // The divisors carry no errors, so the dataset's errors are simply divided by them too.
  const Doubles a{2, 4};
  KRTdataset_2d r;
  KRFdivide_dataset_2d_array_X(r, d, grid_of(a).vec(), status);
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(rows_of(r.signal), (Rows{{1, 1}, {3, 2}}));
  EXPECT_EQ(rows_of(r.error), (Rows{{0.5, 0.25}, {1, 0.5}}));
  EXPECT_TRUE(r.base.valid);
}

}  // namespace
}  // namespace vx
