// Reductions of data objects: rows rebinned onto one grid, the flat background of one dataset, the
// change of units with each workspace's effective detector, and integration into a result object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

using test::axis_of;
using test::DatasetValues;
using test::Doubles;
using test::E;
using test::Lines;
using test::printed;
using test::values_of;

class OneGrid : public testing::StandinTest {};

TEST_F(OneGrid, FirstRowTakesTheGridTheOthersItsBoundaries) {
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
    KRFrebin_onto_one_grid_data(rows, result, s, c.with_descriptor ? std::optional(Vec<const double>(descriptor))
                                                                   : std::nullopt,
                                c.reference);
    EXPECT_FALSE(failed(s)) << c.what << standin::take_output();
    const DatasetValues got = values_of(result);
    EXPECT_TRUE(got.valid) << c.what;
    EXPECT_EQ(got.x, c.x) << c.what;
    EXPECT_EQ(got.y, (Doubles{1, 2, 3})) << c.what;
    EXPECT_EQ(got.ny, 3) << c.what;
    // Counts spread evenly: one per unit of x inside each row's range.
    const Index nx = got.nx;
    for (Index j = 0; j < nx; ++j) {
      const double width = c.x[static_cast<std::size_t>(j + 1)] - c.x[static_cast<std::size_t>(j)];
      EXPECT_DOUBLE_EQ(got.signal[static_cast<std::size_t>(j)], width) << c.what;
      EXPECT_DOUBLE_EQ(got.signal[static_cast<std::size_t>(2 * nx + j)], width) << c.what;
    }
    // Each row was released once its rebinned copy existed.
    for (const KRTdataset_2d& r : rows) EXPECT_FALSE(KRFvalid(r) || r.signal.associated()) << c.what;
  }
}

TEST_F(OneGrid, AFailureStillReleasesTheRowsLeft) {
  std::vector<KRTdataset_2d> rows{test::labelled({0, 4, 8}, {1}, {{4, 4}}, {{2, 2}}),
                                  test::labelled({1, 3, 5}, {2}, {{2, 2, 2}}, {{1, 1, 1}}),  // point data
                                  test::labelled({0, 8}, {3}, {{8}}, {{4}})};
  const Doubles descriptor{0, 2, 8};
  KRTdataset_2d result;
  KRTstatus s;
  KRFrebin_onto_one_grid_data(rows, result, s, Vec<const double>(descriptor));
  EXPECT_EQ(printed(), Lines{E("rebinning of data only permitted on histogram data")});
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
    map = test::map_of({{101, {1, 2}}, {102, {3}}, {103, {4, 5}}, {104, {6, 7}}, {106, {8, 9}}});
    mask = test::mask_of({5, 6, 7});
    data = test::populated(population(map, mask));
    KRTstatus s;
    KRFcopy(data.datasets.flat()[0], original, s);
    standin::take_output();
  }

  /// The data object holding n copies of the dataset population made.
  void copies(std::int32_t n) {
    KRTstatus s;
    PlainArray<KRTdataset_2d, 1> many;
    KRFalloc(many, n, s);
    for (KRTdataset_2d& d : many.flat()) KRFcopy(original, d, s);
    KRFdealloc(data.datasets, s);
    std::swap(data.datasets, many);
  }

  KRTmap map;
  KRTmask mask;
  KRTdata data;
  KRTdataset_2d original;
};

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
    EXPECT_EQ(got[1 - c.corrected], before) << c.what;
    // Time channels of 1500 us: [5032, 11032] holds four whole channels, the limits cut two.
    const DatasetValues& d = got[c.corrected];
    double level = 0;
    for (Index j = 0; j < d.nx; ++j) {
      const double lo = std::max(x1, before.x[static_cast<std::size_t>(j)]);
      const double hi = std::min(x2, before.x[static_cast<std::size_t>(j + 1)]);
      if (hi > lo) level += before.signal[static_cast<std::size_t>(j)] * (hi - lo);
    }
    level /= x2 - x1;
    for (Index j = 0; j < d.nx; ++j)
      EXPECT_TRUE(test::near(d.signal[static_cast<std::size_t>(j)], before.signal[static_cast<std::size_t>(j)] - level))
          << c.what << " bin " << j;
    EXPECT_EQ(d.x, before.x);
  }
  // Equal limits are not refused: the levels are not finite.
  KRTstatus s;
  KRFbackground_data(data, x1, x1, s);
  EXPECT_FALSE(std::isfinite(data.datasets.flat()[0].signal(0, 0)));
  standin::take_output();
}

TEST_F(DataReductionTest, BackgroundOfADatasetNotHeldRefused) {
  for (const std::int32_t index : {0, 2}) {
    KRTstatus s;
    KRFbackground_data(data, 5000, 11000, s, index);
    EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFbackground_data)")}) << index;
  }
  KRTdata empty;
  KRTstatus s;
  KRFbackground_data(empty, 5000, 11000, s);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFbackground_data)")});
}

TEST_F(DataReductionTest, UnitsGiveOneDatasetPerWorkspaceThenConvertEach) {
  const KRTaxis wavelength = axis_of("$lam"), d_spacing = axis_of("$d");
  const KRTdataset_2d grouped = test::populated(population(map, mask)).datasets.flat()[0];
  const KRTdetector& eff = data.workspace.eff_det;
  const auto& good = data.workspace.effdet_index.good_index;
  const auto& total = data.workspace.effdet_index.total_index;
  const std::array<double, 2> mon_ref{-12, 100};
  KRTstatus s;
  KRFunits_data(data, s, 0, 0, 99, wavelength, &mon_ref);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(data.datasets.size(), 5);
  for (Index w = 0; w < 5; ++w) {
    // All masked (workspace 104): the effective detector of all its spectra.
    const Index e = (good(w) != 0 ? good(w) : total(w)) - 1;
    KRTdataset_2d want;
    KRFunits_spectrum_dataset_2d(grouped, static_cast<std::int32_t>(w) + 1, want, 0, 0, 12, eff.L2(e),
                                 eff.theta(e) * kRadiansPerDegree, eff.delay_time(e) + 100, wavelength, s);
    EXPECT_EQ(values_of(data.datasets.flat()[static_cast<std::size_t>(w)]), values_of(want)) << w;
  }
  // Again: each dataset converted in place with its own workspace's detector.
  KRFunits_data(data, s, 0, 0, 99, d_spacing, &mon_ref);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(data.datasets.size(), 5);
  const Index e = good(1) - 1;
  KRTdataset_2d want;
  KRFunits_spectrum_dataset_2d(grouped, 2, want, 0, 0, 12, eff.L2(e), eff.theta(e) * kRadiansPerDegree,
                               eff.delay_time(e) + 100, d_spacing, s);
  const DatasetValues got = values_of(data.datasets.flat()[1]);
  EXPECT_EQ(got.x_code, "$d");
  EXPECT_TRUE(test::near(got.x.front(), values_of(want).x.front()));
}

TEST_F(DataReductionTest, UnitsRefusals) {
  const KRTaxis d_spacing = axis_of("$d");
  // Two datasets and five workspaces: nothing converted.
  copies(2);
  const std::vector<DatasetValues> before = values_of(data);
  KRTstatus s;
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

TEST_F(DataReductionTest, IntegrateIntoAResultObject) {
  copies(3);
  const std::vector<DatasetValues> before = values_of(data);
  const std::array<double, 2> range{5000, 11000};
  KRTstatus s;
  KRTdata result;
  KRFcopy(data, result, s);  // it holds something: replaced
  KRFintegrate_data(result, data, range, s);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid_data(result));
  ASSERT_EQ(result.datasets.size(), 3);
  KRTdataset_2d want;
  KRFintegrate_x_d2d_dataset_2d(want, data.datasets.flat()[0], range[0], range[1], s);
  for (const KRTdataset_2d& d : result.datasets.flat()) EXPECT_EQ(values_of(d), values_of(want));
  EXPECT_EQ(values_of(want).x, (Doubles{5000, 11000}));
  EXPECT_TRUE(KRFequal_bridge(result.bridge, data.bridge));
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
  KRFintegrate_data(data, empty, {0, 1}, s);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFintegrate_data)")});
  ASSERT_EQ(data.datasets.size(), 1);
  EXPECT_EQ(values_of(data.datasets.flat()[0]), kept);
}

}  // namespace
}  // namespace vx
