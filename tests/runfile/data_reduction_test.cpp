// Reductions of data objects: rows rebinned onto one grid, the flat background of one dataset, the
// change of units with each workspace's effective detector (with and without rebinning), rebinning,
// regrouping, rebunching and shifting along x, and integration into a result object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "kernels/geometry.hpp"
#include "mapping/bridge.hpp"
#include "runfile/data_reduction.hpp"
#include "runfile/data_support.hpp"

namespace vx {
namespace {

using test::code_axis;
using test::DatasetValues;
using test::Doubles;
using test::E;
using test::Lines;
using test::Rows;
using test::printed;
using test::values_of;

// These tests need no run: the rows are built from literal boundaries and counts, so the expected
// numbers can be worked out by hand.
class OneGrid : public testing::StandinTest {};

// Each case gives either a descriptor or a reference. It sets the boundaries of the first row, and
// those boundaries then serve for the rows after it, so rows of 2, 3 and 1 bins end up in one
// dataset with a single x array.
TEST_F(OneGrid, FirstRowTakesTheGridTheOthersItsBoundaries) {
  // Start, step and end: 0, 2, 8 stands for the boundaries 0, 2, 4, 6, 8 expected in the first
  // case.
  const Doubles descriptor{0, 2, 8};
  const KRTdataset_2d reference = test::labelled({1, 4, 7}, {0}, {{0, 0}}, {{0, 0}});
  struct Case {
    const char* what;
    bool with_descriptor;
    const KRTdataset_2d* reference;
    Doubles x;
  };
  const Case cases[] = {
      {"a descriptor", true, nullptr, {0, 2, 4, 6, 8}},
      {"a reference", false, &reference, {1, 4, 7}},
  };
  for (const Case& c : cases) {
    // Three rows on grids of their own, one count per unit of x.
    std::vector<KRTdataset_2d> rows{test::labelled({0, 4, 8}, {1}, {{4, 4}}, {{2, 2}}),
                                    test::labelled({1, 3, 5, 7}, {2}, {{2, 2, 2}}, {{1, 1, 1}}),
                                    test::labelled({0, 8}, {3}, {{8}}, {{4}})};
    KRTdataset_2d result;
    KRTstatus s;
    // The call uses up the rows it is given, which is why they are built inside the loop and not
    // shared by the two cases.
    KRFrebin_onto_one_grid_data(rows, result, s, c.with_descriptor ? std::optional(Vec<const double>(descriptor))
                                                                   : std::nullopt,
                                c.reference);
    EXPECT_FALSE(failed(s)) << c.what << standin::take_output();
    const DatasetValues got = values_of(result);
    EXPECT_TRUE(got.valid) << c.what;
    EXPECT_EQ(got.x, c.x) << c.what;
    // The y value of each input row is kept, in the order of the vector, so the rows can still be
    // told apart after joining.
    EXPECT_EQ(got.y, (Doubles{1, 2, 3})) << c.what;
    EXPECT_EQ(got.ny, 3) << c.what;
    // Counts spread evenly: one per unit of x inside each row's range.
    const Index nx = got.nx;
    // Signal is stored row after row, so 2 * nx + j is bin j of the third row. The second row is
    // left out because it only covers 1 to 7: with the descriptor its first bin, 0 to 2, receives
    // the one count between 1 and 2, not the bin width of 2.
    for (Index j = 0; j < nx; ++j) {
      const double width = c.x[static_cast<std::size_t>(j + 1)] - c.x[static_cast<std::size_t>(j)];
      EXPECT_DOUBLE_EQ(got.signal[static_cast<std::size_t>(j)], width) << c.what;
      EXPECT_DOUBLE_EQ(got.signal[static_cast<std::size_t>(2 * nx + j)], width) << c.what;
    }
    // Each row was released once its rebinned copy existed.
    for (const KRTdataset_2d& r : rows) EXPECT_FALSE(KRFvalid(r) || r.signal.associated()) << c.what;
  }
}

// The second row cannot be rebinned: three x values for three signal values are points, while a
// histogram has one boundary more than it has bins. The rows before and after it are emptied as
// well, so a caller must not read the rows again after a failure, just as after a success.
TEST_F(OneGrid, AFailureStillReleasesTheRowsLeft) {
  std::vector<KRTdataset_2d> rows{test::labelled({0, 4, 8}, {1}, {{4, 4}}, {{2, 2}}),
                                  test::labelled({1, 3, 5}, {2}, {{2, 2, 2}}, {{1, 1, 1}}),  // point data
                                  test::labelled({0, 8}, {3}, {{8}}, {{4}})};
  const Doubles descriptor{0, 2, 8};
  KRTdataset_2d result;
  KRTstatus s;
  KRFrebin_onto_one_grid_data(rows, result, s, Vec<const double>(descriptor));
  EXPECT_EQ(printed(), Lines{E("rebinning of data only permitted on histogram data")});
  // The first row could be rebinned, but a result holding only part of the rows is not marked
  // valid.
  EXPECT_FALSE(KRFvalid(result));
  for (const KRTdataset_2d& r : rows) EXPECT_FALSE(r.signal.associated());
}

// ---------------------------------------------------------------------------------------------
// Data objects of a run

class DataReductionTest : public test::DataRunTest {
 protected:
  void SetUp() override {
    DataRunTest::SetUp();
    open_run(9, 12);
    // With spectra 5, 6 and 7 masked, workspace 103 keeps only spectrum 4, workspace 104 keeps
    // none, and the others keep all of theirs. The numbers skip 105, so the last workspace is 106
    // at position 5 and a number cannot be mistaken for a position.
    map = test::map_of({{101, {1, 2}}, {102, {3}}, {103, {4, 5}}, {104, {6, 7}}, {106, {8, 9}}});
    mask = test::mask_of({5, 6, 7});
    data = test::populated(population(map, mask));
    KRTstatus s;
    // The reductions change data.datasets in place, so the tests need an untouched copy to build
    // their inputs and expected results from.
    KRFcopy(data.datasets.flat()[0], original, s);
    // Drops what the preparation printed; otherwise the first printed() of a test would also
    // return those lines.
    standin::take_output();
  }

  /// The data object holding n copies of the dataset population made.
  void copies(std::int32_t n) {
    // The source is original and not the array being replaced, so a test may call this again after
    // a reduction has changed or joined the datasets.
    KRTstatus s;
    PlainArray<KRTdataset_2d, 1> many;
    KRFalloc(many, n, s);
    for (KRTdataset_2d& d : many.flat()) KRFcopy(original, d, s);
    // The old array is freed before the swap, so the local array leaves empty-handed and the
    // object alone holds the new datasets.
    KRFdealloc(data.datasets, s);
    std::swap(data.datasets, many);
  }

  KRTmap map;
  KRTmask mask;
  KRTdata data;
  KRTdataset_2d original;
};

// The index counts from 1 and defaults to the first dataset: no index corrects element 0, index 2
// corrects element 1. The object is refilled for each case, since the first case leaves its first
// dataset already corrected.
TEST_F(DataReductionTest, BackgroundCorrectsOneDatasetOnly) {
  const DatasetValues before = values_of(original);
  const double x1 = 5000, x2 = 11000;
  struct Case {
    const char* what;
    std::optional<std::int32_t> index;
    std::size_t corrected;
  };
  const Case cases[] = {{"no index", std::nullopt, 0}, {"index 2", 2, 1}};
  for (const Case& c : cases) {
    copies(2);
    KRTstatus s;
    KRFbackground_data(data, x1, x2, s, c.index);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    const std::vector<DatasetValues> got = values_of(data);
    ASSERT_EQ(got.size(), 2u);
    // With two datasets, 1 - corrected is the position of the other one, which must come back
    // exactly as it was.
    EXPECT_EQ(got[1 - c.corrected], before) << c.what;
    // Time channels of 1500 us: [5032, 11032] holds four whole channels, the limits cut two.
    const DatasetValues& d = got[c.corrected];
    // The level is the mean of the signal over the range, each channel weighted by the part of it
    // that lies inside. The channel ending at 5032, for instance, counts with only the 32 us after
    // 5000, and the sum is divided by the 6000 us between the limits.
    double level = 0;
    for (Index j = 0; j < d.nx; ++j) {
      const double lo = std::max(x1, before.x[static_cast<std::size_t>(j)]);
      const double hi = std::min(x2, before.x[static_cast<std::size_t>(j + 1)]);
      if (hi > lo) level += before.signal[static_cast<std::size_t>(j)] * (hi - lo);
    }
    level /= x2 - x1;
    // The level is taken from every bin of the row, also from those outside the limits. Only the
    // first row is compared, since j runs over the first nx values.
    for (Index j = 0; j < d.nx; ++j)
      EXPECT_TRUE(test::near(d.signal[static_cast<std::size_t>(j)], before.signal[static_cast<std::size_t>(j)] - level))
          << c.what << " bin " << j;
    EXPECT_EQ(d.x, before.x);
  }
  // Equal limits are not refused: the levels are not finite.
  KRTstatus s;
  // The mean is taken over a range of zero width here, so it has no finite value, and that carries
  // over to the signal it is subtracted from. A caller has to keep the limits apart itself.
  KRFbackground_data(data, x1, x1, s);
  EXPECT_FALSE(std::isfinite(data.datasets.flat()[0].signal(0, 0)));
  standin::take_output();
}

TEST_F(DataReductionTest, BackgroundOfADatasetNotHeldRefused) {
  // The object holds one dataset, so 1 is the only index that fits; 0 and 2 are its neighbours on
  // either side.
  for (const std::int32_t index : {0, 2}) {
    KRTstatus s;
    KRFbackground_data(data, 5000, 11000, s, index);
    EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFbackground_data)")}) << index;
  }
  // Leaving out the index does not help an object without datasets: the default, the first one, is
  // missing too.
  KRTdata empty;
  KRTstatus s;
  KRFbackground_data(empty, 5000, 11000, s);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFbackground_data)")});
}

// The first call splits the single dataset of five rows into five datasets, one for each
// workspace. The second call finds five datasets already and converts them one to one, so the same
// function works on both layouts.
TEST_F(DataReductionTest, UnitsGiveOneDatasetPerWorkspaceThenConvertEach) {
  const KRTaxis wavelength = code_axis("$lam"), d_spacing = code_axis("$d");
  // A separate population gives the dataset in its original time units, as the one inside data is
  // replaced by the first call.
  const KRTdataset_2d grouped = test::populated(population(map, mask)).datasets.flat()[0];
  const KRTdetector& eff = data.workspace.eff_det;
  const auto& good = data.workspace.effdet_index.good_index;
  const auto& total = data.workspace.effdet_index.total_index;
  // The expected conversions below use 12 and a delay raised by 100: the first value enters with
  // its sign turned and takes the place of the 99 passed, and the second is added to the delay of
  // each detector.
  const std::array<double, 2> mon_ref{-12, 100};
  KRTstatus s;
  KRFunits_data(data, s, 0, 0, 99, wavelength, &mon_ref);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(data.datasets.size(), 5);
  // Indices into the effective detectors count from 1, and 0 in good_index means that the
  // workspace has no unmasked spectrum. Workspace 104, at w = 3, is such a case and falls back on
  // total_index; the 1 is taken off for access from 0.
  for (Index w = 0; w < 5; ++w) {
    // All masked (workspace 104): the effective detector of all its spectra.
    const Index e = (good(w) != 0 ? good(w) : total(w)) - 1;
    KRTdataset_2d want;
    // The detector angles are held in degrees while this worker takes radians, hence the factor.
    KRFunits_spectrum_dataset_2d(grouped, static_cast<std::int32_t>(w) + 1, want, 0, 0, 12, eff.L2(e),
                                 eff.theta(e) * kRadiansPerDegree, eff.delay_time(e) + 100, wavelength, s);
    EXPECT_EQ(values_of(data.datasets.flat()[static_cast<std::size_t>(w)]), values_of(want)) << w;
  }
  // Again: each dataset converted in place with its own workspace's detector.
  KRFunits_data(data, s, 0, 0, 99, d_spacing, &mon_ref);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(data.datasets.size(), 5);
  // Position 1 is workspace 102, whose only spectrum, 3, is unmasked, so good_index can be used
  // here without the fallback.
  const Index e = good(1) - 1;
  KRTdataset_2d want;
  // The expected dataset goes from time to d-spacing in one step, while the data went through
  // wavelength. Rounding can differ between the two routes, so the boundary is compared with a
  // tolerance and not for equality.
  KRFunits_spectrum_dataset_2d(grouped, 2, want, 0, 0, 12, eff.L2(e), eff.theta(e) * kRadiansPerDegree,
                               eff.delay_time(e) + 100, d_spacing, s);
  const DatasetValues got = values_of(data.datasets.flat()[1]);
  EXPECT_EQ(got.x_code, "$d");
  EXPECT_TRUE(test::near(got.x.front(), values_of(want).x.front()));
}

TEST_F(DataReductionTest, UnitsRefusals) {
  const KRTaxis d_spacing = code_axis("$d");
  // Two datasets and five workspaces: nothing converted.
  copies(2);
  const std::vector<DatasetValues> before = values_of(data);
  KRTstatus s;
  // Only a single dataset or one for each workspace can be matched to the detectors. Two against
  // five fails the length check of each of the three detector lists, so three messages appear for
  // one call.
  KRFunits_data(data, s, 0, 0, 10, d_spacing);
  EXPECT_EQ(printed(), (Lines{E("L2 input must be length of d2d array"), E("theta input must be length of d2d array"),
                              E("delaytime input must be length of d2d array")}));
  EXPECT_EQ(values_of(data), before);
  KRTdata empty;
  KRTstatus t;
  KRFunits_data(empty, t, 0, 0, 10, d_spacing);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFunits_data)")});
  // An error from before: nothing changes.
  KRTstatus earlier = test::failed_status();
  KRFunits_data(data, earlier, 0, 0, 10, d_spacing);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(data), before);
}

// ---------------------------------------------------------------------------------------------
// Reductions that leave one dataset, and the shift

/// A reduction of a whole data object.
using Reduce = std::function<void(KRTdata&, KRTstatus&)>;
/// The same worker on one dataset alone.
using Alone = std::function<void(KRTdataset_2d&, const KRTdataset_2d&, KRTstatus&)>;

// The seven boundaries are 2000, 5000, 8000, 11000, 14000, 17000 and 20000, which makes six bins.
const Doubles kTimeBins{2000, 3000, 20000};     // boundaries 2000 to 20000 in steps of 3000 us
const Doubles kWavelengthBins{1, 0.5, 5};       // 1 to 5 in steps of 0.5 A
constexpr double kShift = 250;

// These wrappers fix the parameters of each reduction, so the tables of several tests can run them
// through one signature. Their expected results rest on the same constants, so a change to a
// constant reaches both sides.
void rebin_by_descriptor(KRTdata& d, KRTstatus& s) { KRFrebin_data(d, s, Vec<const double>(kTimeBins)); }
void units_rebin_to_wavelength(KRTdata& d, KRTstatus& s) {
  KRFunits_rebin_data(d, s, 0, 0, 10, code_axis("$lam"), Vec<const double>(kWavelengthBins));
}
void regroup_by_3000(KRTdata& d, KRTstatus& s) { KRFregroup_data(d, kTimeBins, s); }
void rebunch_by_5(KRTdata& d, KRTstatus& s) { KRFrebunch_data(d, 5, s); }
void shift_x(KRTdata& d, KRTstatus& s) { KRFshift_x_data(d, kShift, s); }

/// The rows of a dataset's values repeated n times, as a join of n equal datasets stacks them.
DatasetValues stacked(DatasetValues v, std::size_t n) {
  // A copy of the single block is needed because v grows in the loop; appending v to itself would
  // double it at each step. The x values are not repeated, as the rows share them. With n = 1
  // nothing is added; n must be at least 1.
  const DatasetValues one = v;
  for (std::size_t k = 1; k < n; ++k) {
    v.y.insert(v.y.end(), one.y.begin(), one.y.end());
    v.signal.insert(v.signal.end(), one.signal.begin(), one.signal.end());
    v.error.insert(v.error.end(), one.error.begin(), one.error.end());
  }
  v.ny = one.ny * static_cast<Index>(n);
  return v;
}

// Each reduction runs twice, first on one dataset and then on several. The first result is checked
// against the worker itself, and then becomes the yardstick for the second.
TEST_F(DataReductionTest, DatasetCountsOfTheReductions) {
  const KRTdataset_2d reference = test::labelled({2000, 8000, 20000}, {0}, {{0, 0}}, {{0, 0}});
  struct Case {
    const char* what;
    Reduce reduce;
    Alone alone;          // null: no single worker (the conversion goes workspace by workspace)
    bool keeps_datasets;  // several datasets stay several
    bool per_workspace;   // the several datasets are one per workspace, as a conversion leaves them
  };
  const Case cases[] = {
      {"rebin by descriptor", rebin_by_descriptor,
       [](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) {
         KRFrebin_x_dataset_2d(r, s, d, Vec<const double>(kTimeBins));
       },
       false, false},
      {"rebin by reference", [&](KRTdata& d, KRTstatus& s) { KRFrebin_data(d, s, std::nullopt, &reference); },
       [&](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) {
         KRFrebin_x_dataset_2d(r, s, d, std::nullopt, &reference);
       },
       false, false},
      {"regroup", regroup_by_3000,
       [](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFregroup_x_dataset_2d(r, d, kTimeBins, s); },
       false, false},
      {"rebunch", rebunch_by_5,
       [](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) { KRFrebunch_x_dataset_2d(r, d, 5, s); }, false,
       false},
      {"shift", shift_x,
       [](KRTdataset_2d& r, const KRTdataset_2d& d, KRTstatus& s) {
         KRFshift_dataset_2d(r, d, s, kShift, std::nullopt);
       },
       true, false},
      {"units with rebinning", units_rebin_to_wavelength, nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One dataset: edited in place, as the worker makes it alone.
    copies(1);
    KRTstatus s;
    c.reduce(data, s);
    EXPECT_EQ(printed(), Lines{});
    ASSERT_EQ(data.datasets.size(), 1);
    const DatasetValues one = values_of(data.datasets.flat()[0]);
    EXPECT_TRUE(one.valid);
    if (c.alone) {
      KRTdataset_2d want;
      // The worker gets original because data has already been reduced at this point.
      c.alone(want, original, s);
      EXPECT_EQ(one, values_of(want));
    } else {
      // The conversion uses a different detector for each row, so no single worker call gives the
      // whole result. The unit, the nine boundaries and one row per workspace are checked instead.
      EXPECT_EQ(one.x_code, "$lam");
      EXPECT_EQ(one.x, (Doubles{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}));
      EXPECT_EQ(one.ny, 5);
    }
    // Several: joined into one (the same rows stacked), or each edited.
    if (c.per_workspace) {
      // Three copies would not fit the five workspaces of a conversion. Splitting original by rows
      // gives the matching five datasets of one row each.
      PlainArray<KRTdataset_2d, 1> rows;
      KRFexpand_arrayd2d_dataset_2d(original, s, rows);
      KRFdealloc(data.datasets, s);
      std::swap(data.datasets, rows);
    } else {
      copies(3);
    }
    c.reduce(data, s);
    EXPECT_EQ(printed(), Lines{});
    if (c.keeps_datasets) {
      ASSERT_EQ(data.datasets.size(), 3);
      // A shift does not join: each of the three equal inputs must match the single shifted one.
      for (const DatasetValues& v : values_of(data)) EXPECT_EQ(v, one);
    } else {
      ASSERT_EQ(data.datasets.size(), 1);
      // Joining the five one-row datasets gives back the five rows of the single case, so the
      // factor is 1. Three copies of five rows give 15, so the factor is 3.
      EXPECT_EQ(values_of(data.datasets.flat()[0]), stacked(one, c.per_workspace ? 1 : 3));
    }
  }
}

TEST_F(DataReductionTest, RebinOfDatasetsOnOwnGridsGivesOneGrid) {
  const KRTdataset_2d reference = test::labelled({2500, 9000, 21000}, {0}, {{0, 0}}, {{0, 0}});
  struct Case {
    const char* what;
    std::optional<Vec<const double>> descriptor;
    const KRTdataset_2d* reference;
    Doubles x;
  };
  const Case cases[] = {
      {"a descriptor", Vec<const double>(kTimeBins), nullptr, {2000, 5000, 8000, 11000, 14000, 17000, 20000}},
      {"a reference", std::nullopt, &reference, {2500, 9000, 21000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Datasets 2 and 3 on grids 700 and 1400 us later.
    copies(3);
    KRTstatus s;
    std::vector<KRTdataset_2d> kept(3);
    for (std::size_t k = 0; k < 3; ++k) {
      KRTdataset_2d& d = data.datasets.flat()[k];
      KRTdataset_2d moved;
      // The shifts are 0, 700 and 1400 us, so the first dataset keeps its grid and the three have
      // no common boundaries to begin with.
      KRFshift_dataset_2d(moved, d, s, 700.0 * static_cast<double>(k), std::nullopt);
      KRFtake_dataset_data(d, moved, s);
      // The inputs are kept before the reduction runs, since it replaces the three datasets by
      // one.
      KRFcopy(d, kept[k], s);
    }
    KRFrebin_data(data, s, c.descriptor, c.reference);
    EXPECT_EQ(printed(), Lines{});
    ASSERT_EQ(data.datasets.size(), 1);
    const DatasetValues got = values_of(data.datasets.flat()[0]);
    EXPECT_EQ(got.x, c.x);
    // The first with what was given, the others onto the first one's boundaries.
    KRTdataset_2d first;
    // The first dataset alone sees the descriptor or reference of the case. The later ones are
    // rebinned with this result as their reference, which is what makes it possible to stack the
    // rows under one x array.
    KRFrebin_x_dataset_2d(first, s, kept[0], c.descriptor, c.reference);
    DatasetValues want = values_of(first);
    for (std::size_t k = 1; k < 3; ++k) {
      KRTdataset_2d later;
      KRFrebin_x_dataset_2d(later, s, kept[k], std::nullopt, &first);
      const DatasetValues v = values_of(later);
      want.y.insert(want.y.end(), v.y.begin(), v.y.end());
      want.signal.insert(want.signal.end(), v.signal.begin(), v.signal.end());
      want.error.insert(want.error.end(), v.error.begin(), v.error.end());
    }
    // The row count is raised once, after the loop has appended the rows of the second and third
    // dataset.
    want.ny *= 3;
    EXPECT_EQ(got, want);
    EXPECT_FALSE(failed(s)) << standin::take_output();
  }
}

// An array that was not allocated and one allocated with length 0 must give the same refusal, as
// the reductions go on to read the first dataset.
TEST_F(DataReductionTest, ReductionsRefuseAnObjectWithoutDatasets) {
  struct Case {
    const char* routine;
    Reduce reduce;
  };
  const Case cases[] = {{"KRFunits_rebin_data", units_rebin_to_wavelength},
                        {"KRFrebin_data", rebin_by_descriptor},
                        {"KRFregroup_data", regroup_by_3000},
                        {"KRFrebunch_data", rebunch_by_5},
                        {"KRFshift_x_data", shift_x}};
  for (const Case& c : cases) {
    for (const bool allocated : {false, true}) {
      SCOPED_TRACE(std::string(c.routine) + (allocated ? ", allocated empty" : ", unallocated"));
      // A populated object but for its datasets.
      KRTstatus s;
      KRTdata empty;
      // Copying a populated object keeps its bridge and workspace in place, so the refusal can
      // only come from the datasets.
      KRFcopy(data, empty, s);
      KRFdealloc(empty.datasets, s);
      if (allocated) KRFalloc(empty.datasets, 0, s);
      c.reduce(empty, s);
      EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(" + std::string(c.routine) + ")")});
      EXPECT_EQ(empty.datasets.size(), 0);
    }
  }
}

// The choice between descriptor and reference must be made by the caller: giving none or both is
// an error, and no order of preference applies.
TEST_F(DataReductionTest, RefusalsAndEarlierErrorsChangeNothing) {
  const KRTdataset_2d reference = test::labelled({2000, 8000, 20000}, {0}, {{0, 0}}, {{0, 0}});
  const KRTaxis wavelength = code_axis("$lam");
  const Vec<const double> bins(kWavelengthBins);
  struct Case {
    const char* what;
    Reduce reduce;
    Lines console;
  };
  const Case cases[] = {
      {"rebin, neither", [](KRTdata& d, KRTstatus& s) { KRFrebin_data(d, s, std::nullopt); },
       {E("neither a reference nor a descriptor variable passed (KRFrebin_data)")}},
      {"rebin, both", [&](KRTdata& d, KRTstatus& s) { KRFrebin_data(d, s, Vec<const double>(kTimeBins), &reference); },
       {E("a reference and a descriptor variable cannot be passed together (KRFrebin_data)")}},
      {"units rebin, neither",
       [&](KRTdata& d, KRTstatus& s) { KRFunits_rebin_data(d, s, 0, 0, 10, wavelength, std::nullopt); },
       {E("neither a reference nor a descriptor variable passed (KRFunits_rebin_data)")}},
      {"units rebin, both",
       [&](KRTdata& d, KRTstatus& s) { KRFunits_rebin_data(d, s, 0, 0, 10, wavelength, bins, &reference); },
       {E("a reference and a descriptor variable cannot be passed together (KRFunits_rebin_data)")}},
  };
  // Three datasets do not match the five workspaces either, yet the two conversion cases print
  // only the message about their arguments.
  copies(3);
  const std::vector<DatasetValues> before = values_of(data);
  for (const Case& c : cases) {
    KRTstatus s;
    c.reduce(data, s);
    EXPECT_EQ(printed(), c.console) << c.what;
    EXPECT_EQ(values_of(data), before) << c.what;
  }
  // An error from before: none of them touches the object.
  for (const Reduce& reduce : {Reduce(units_rebin_to_wavelength), Reduce(rebin_by_descriptor),
                               Reduce(regroup_by_3000), Reduce(rebunch_by_5), Reduce(shift_x)}) {
    // A new failed status for each reduction, so none of them depends on what the one before left
    // in it.
    KRTstatus earlier = test::failed_status();
    reduce(data, earlier);
    EXPECT_EQ(printed(), Lines{});
    EXPECT_EQ(values_of(data), before);
  }
}

// An invalid dataset can be left in the object after a failure, so its datasets are not to be used
// before the status has been looked at. The three inputs are gone by then; only one element
// remains.
TEST_F(DataReductionTest, AWorkerRefusalStandsInTheStatus) {
  // Rebunching by 0 bins: the worker's message, once (the join stops at the first dataset), and one
  // dataset that is not valid, which the caller does not use.
  copies(3);
  KRTstatus s;
  KRFrebunch_data(data, 0, s);
  EXPECT_EQ(printed(), Lines{E("Check that the bunching factor is at least 1 (KRFrebunch_2d_hist_x)")});
  ASSERT_EQ(data.datasets.size(), 1);
  EXPECT_FALSE(KRFvalid(data.datasets.flat()[0]));
}

TEST_F(DataReductionTest, IntegrateIntoAResultObject) {
  copies(3);
  const std::vector<DatasetValues> before = values_of(data);
  const std::array<double, 2> range{5000, 11000};
  KRTstatus s;
  KRTdata result;
  // The result starts out as a full copy of the input, to show that old contents are dropped and
  // the integrals are not added to them.
  KRFcopy(data, result, s);  // it holds something: replaced
  KRFintegrate_data(result, data, range, s);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(result));
  ASSERT_EQ(result.datasets.size(), 3);
  KRTdataset_2d want;
  // One expected dataset is enough because the three inputs are equal. It must be made before the
  // call that writes into data, which replaces the datasets it is computed from.
  KRFintegrate_x_d2d_dataset_2d(want, data.datasets.flat()[0], range[0], range[1], s);
  for (const KRTdataset_2d& d : result.datasets.flat()) EXPECT_EQ(values_of(d), values_of(want));
  EXPECT_EQ(values_of(want).x, (Doubles{5000, 11000}));
  EXPECT_TRUE(KRFequal_bridge(result.bridge, data.bridge));
  // Different storage matters because input and result live on separately: changing or freeing one
  // bridge must leave the other intact.
  EXPECT_NE(result.bridge.ws_bridge.work_no.data(), data.bridge.ws_bridge.work_no.data());  // a copy
  EXPECT_EQ(test::ints_of(result.workspace.work_no), (test::Ints{101, 102, 103, 104, 106}));
  EXPECT_EQ(values_of(data), before);
  // The result may be the input itself.
  KRFintegrate_data(data, data, range, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  ASSERT_EQ(data.datasets.size(), 3);
  EXPECT_EQ(values_of(data.datasets.flat()[2]), values_of(want));
}

TEST_F(DataReductionTest, IntegrateRefusesAnInputWithoutDatasets) {
  KRTdata empty;
  const DatasetValues kept = values_of(data.datasets.flat()[0]);
  KRTstatus s;
  // The refusal comes before the result is touched: data is the result here and keeps its dataset,
  // whereas a successful call replaces the contents.
  KRFintegrate_data(data, empty, {0, 1}, s);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFintegrate_data)")});
  ASSERT_EQ(data.datasets.size(), 1);
  EXPECT_EQ(values_of(data.datasets.flat()[0]), kept);
}

}  // namespace
}  // namespace vx
