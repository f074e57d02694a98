// The population of data objects from a synthetic raw file: the chunk plan and its refusals, the
// spectra read and summed into workspaces, every processing path in one chunk and in several (which
// must not change a bit of the result), the units warning, the monitor reference and the chunk
// routines on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "kernels/geometry.hpp"
#include "mapping/bridge.hpp"
#include "mapping/workspace.hpp"
#include "runfile/data_reduction.hpp"
#include "runfile/data_support.hpp"

namespace vx {
namespace {

using test::code_axis;
using test::DatasetValues;
using test::Doubles;
using test::E;
using test::Group;
using test::Groups;
using test::Ints;
using test::Lines;
using test::printed;
using test::values_of;

// Expected word for word when units are changed with neither rebin nor integrate set. The tests
// compare printed output as whole lines, so a change to the library's wording or to the routine
// name in brackets has to be made here too.
constexpr const char* kUnitsWarning =
    "units change on dataset during population without rebinning or integrating, are you sure? (KRFpopulate_data)";

// ---------------------------------------------------------------------------------------------
// The chunk plan

class ChunkPlanTest : public testing::StandinTest {};

// A chunk's size is workspaces x spectra in each x time channels x 16 bytes, compared with the
// limit in units of 1,048,576 bytes. While it is too large the number of workspaces is halved; the
// count and the last chunk's share follow from the final size. The 70,000 case halves three times:
// 2,240,000,000, 1,120,000,000 and 560,000,000 bytes exceed 524,288,000, and 280,000,000 fits,
// which leaves 8750 workspaces in each of 8 chunks.
TEST_F(ChunkPlanTest, SizesHalvedUntilEveryChunkFits) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> total_spec;
    std::int32_t ntc1;
    // The pair is the wanted number of workspaces per chunk, then the memory limit in MB. The plan
    // beside it is size, number of chunks and workspaces in the last chunk.
    ChunkPair chunk;
    ChunkPlan plan;
  };
  // Each element is one workspace and its value the number of spectra in it: 200 workspaces of ten
  // spectra, 70,000 of one, and ten of one.
  const std::vector<std::int32_t> ten_each(200, 10), one_each(70000, 1), ten(10, 1);
  const Case cases[] = {
      // 100 workspaces need 16,000,000 bytes, more than 10 MB; 50 need 8,000,000.
      {"halving", ten_each, 1000, {100, 10}, {50, 4, 50}},
      // 2,240,000,000 bytes: a 32-bit count wraps to a negative one that would pass.
      {"70,000 x 2000 at 500 MB", one_each, 2000, {70000, 500}, {8750, 8, 8750}},
      // 4096 MB shifted in 32 bits is 0, which nothing passes.
      {"a limit above 2 GB", one_each, 2000, {70000, 4096}, {70000, 1, 70000}},
      {"chunks of 4, 4 and 2", ten, 100, {4, 100}, {4, 3, 2}},
      {"a size larger than the workspaces", ten, 100, {50, 100}, {50, 1, 10}},
      {"(0, 0): one chunk, no limit", ten, 100, {0, 0}, {10, 1, 10}},
      {"the monitors' (-1, 0)", ten, 0, kOneChunk, {10, 1, 10}},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    const std::optional<ChunkPlan> plan = KRFplan_chunks_data(c.total_spec, c.ntc1, c.chunk, s);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    ASSERT_TRUE(plan.has_value()) << c.what;
    // Size stays as asked even when it exceeds the workspaces there are: (50, 100) on ten
    // workspaces keeps 50, and last, 10, tells how many the one chunk really holds.
    EXPECT_EQ(std::tuple(plan->size, plan->count, plan->last), std::tuple(c.plan.size, c.plan.count, c.plan.last))
        << c.what;
  }
  // Chunk m holds workspaces (m - 1) size + 1 on, the last one fewer.
  const ChunkPlan p{4, 3, 2};
  EXPECT_EQ(std::tuple(p.first(1), p.workspaces(1), p.first(3), p.workspaces(3)), std::tuple(1, 4, 9, 2));
}

// Halving ends at one workspace, so a workspace that alone exceeds the limit cannot be planned.
// The maximum in the message is the limit divided by 16 bytes x channels, rounded down: 1,048,576
// / (16 x 2000) = 32.77 gives 32, and with one channel 1,048,576 / 16 = 65536. Without workspaces
// the refusal is the same whether or not a limit is given, but zero channels are refused just
// against a limit: the plan above accepts them with kOneChunk.
TEST_F(ChunkPlanTest, RefusedPlans) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> total_spec;
    std::int32_t ntc1;
    ChunkPair chunk;
    std::string message;
  };
  const std::string too_many = "too many spectra:";
  const std::string tail = ", for pre-defined memory limit, maximum possible per chunk: ";
  const Case cases[] = {
      {"a workspace of 40 spectra at 1 MB", {40}, 2000, {1, 1}, too_many + "40" + tail + "32 (KRFpopulate_data)"},
      {"a limit of 0 MB", {1, 1, 1}, 10, {4, 0}, too_many + "1" + tail + "0 (KRFpopulate_data)"},
      // Numbers past eight digits are written in full.
      {"a workspace of 123,456,789 spectra", {123456789}, 1, {1, 1},
       too_many + "123456789" + tail + "65536 (KRFpopulate_data)"},
      {"no workspaces, a size", {}, 10, {4, 100},
       "no workspaces to read: the map and mask leave none (KRFpopulate_data)"},
      {"no workspaces, one chunk", {}, 10, kOneChunk,
       "no workspaces to read: the map and mask leave none (KRFpopulate_data)"},
      {"no time channels against a limit", {1, 1}, 0, {1, 1},
       "the raw files hold no time channels: no chunk can be sized for the memory limit (KRFpopulate_data)"},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    // A refusal shows in three ways that must agree: no plan, a failed status and exactly one
    // error line.
    EXPECT_FALSE(KRFplan_chunks_data(c.total_spec, c.ntc1, c.chunk, s).has_value()) << c.what;
    EXPECT_TRUE(failed(s)) << c.what;
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Population

class DataPopulationTest : public test::DataRunTest {
 protected:
  // The base class has to be set up before open_run can be used. The maps and masks made here are
  // shared by the tests below, which choose between the grouped map with its mask and the
  // one-to-one map without one.
  void SetUp() override {
    DataRunTest::SetUp();
    open_run(9, 12);
    // Workspace numbers apart from the spectra, and every kind of workspace: two spectra, one,
    // one of two masked, all masked, none.
    groups = {{101, {1, 2}}, {102, {3}}, {103, {4, 5}}, {104, {6, 7}}, {105, {}}, {106, {8, 9}}};
    map = test::map_of(groups);
    mask = test::mask_of({5, 6, 7});
    one_to_one = test::map_of({{1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}, {5, {5}}, {6, {6}}, {7, {7}}, {8, {8}}, {9, {9}}});
    // Spectra are numbered from 1, so a mask naming just spectrum 0 leaves every spectrum of the
    // run good.
    no_mask = test::mask_of({0});
    // Takes away whatever opening the run printed, since the tests compare printed() with exact
    // lines and would otherwise count the setup's output as their own.
    standin::take_output();
  }

  Groups groups;
  KRTmap map, one_to_one;
  KRTmask mask, no_mask;
};

TEST_F(DataPopulationTest, OneToOneHoldsTheSpectraAsRead) {
  // The limits (0, 0) ask for one chunk, so the data object ends with a single dataset that can be
  // compared whole with a direct read of the same spectra.
  const KRTdata data = test::populated(population(one_to_one, no_mask, {0, 0}));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(data));
  EXPECT_TRUE(KRFvalid(data.bridge) && KRFvalid(data.workspace));
  ASSERT_EQ(data.datasets.size(), 1);
  const KRTdataset_2d& d = data.datasets.flat()[0];
  DatasetValues want = values_of(read_alone({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The direct read is labelled by spectrum; population labels y by workspace number. With one
  // spectrum per workspace, numbered alike, that code is the one expected difference.
  want.y_code = "$wkno";
  EXPECT_EQ(values_of(d), want);
  EXPECT_EQ(test::ints_of(data.workspace.work_no), (Ints{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(DataPopulationTest, SpectraSummedIntoWorkspaces) {
  const KRTdataset_2d spectra_read = read_alone({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Spectra count from 1 and rows from 0, so spectrum 8 is row 7 of the direct read.
  const auto row = [&](const PtrArray<double, 2>& a, Index spectrum) { return test::row_of(a, spectrum - 1); };
  const Index nx = spectra_read.nx();
  // Workspace rows: sums of the good spectra, errors in quadrature.
  std::vector<Doubles> signal, error;
  // Builds one expected workspace row from its unmasked spectra: signals add, errors add as
  // squares with the root taken once at the end. An empty list leaves both rows at zero, which is
  // what a workspace without spectra must hold.
  const auto add = [&](std::vector<Index> good) {
    Doubles s(static_cast<std::size_t>(nx), 0.0), v(s.size(), 0.0);
    for (Index k : good)
      for (Index j = 0; j < nx; ++j) {
        s[static_cast<std::size_t>(j)] += row(spectra_read.signal, k)[static_cast<std::size_t>(j)];
        v[static_cast<std::size_t>(j)] += std::pow(row(spectra_read.error, k)[static_cast<std::size_t>(j)], 2);
      }
    for (double& e : v) e = std::sqrt(e);
    signal.push_back(s);
    error.push_back(v);
  };
  add({1, 2});
  add({3});
  // Workspace 103 lists spectra 4 and 5, but 5 is masked, so spectrum 4 alone makes the row.
  add({4});
  signal.push_back(Doubles(static_cast<std::size_t>(nx), test::kNaN));  // all masked
  error.push_back(signal.back());
  add({});  // no spectra
  add({8, 9});
  // The rows are laid end to end in workspace order, the same layout as the dataset's values: nx
  // numbers for 101, then nx for 102, and so on.
  Doubles flat_signal, flat_error;
  for (std::size_t i = 0; i < signal.size(); ++i) {
    flat_signal.insert(flat_signal.end(), signal[i].begin(), signal[i].end());
    flat_error.insert(flat_error.end(), error[i].begin(), error[i].end());
  }
  // Six workspaces are read as one chunk, as six chunks of one, and as chunks of 4 and 2. The
  // chunks of one matter because the all-masked workspace and the empty one then each make up a
  // whole chunk.
  for (const ChunkPair chunk : {ChunkPair{0, 0}, ChunkPair{1, 100}, ChunkPair{4, 100}}) {
    const KRTdata data = test::populated(population(map, mask, chunk));
    EXPECT_EQ(printed(), Lines{});
    ASSERT_EQ(data.datasets.size(), 1) << chunk[0];
    const DatasetValues got = values_of(data.datasets.flat()[0]);
    EXPECT_TRUE(got.valid);
    EXPECT_EQ(got.y, (Doubles{101, 102, 103, 104, 105, 106})) << chunk[0];
    EXPECT_EQ(got.y_code, "$wkno");
    EXPECT_EQ(got.x, values_of(spectra_read).x);
    // The row of workspace 104 is NaN, which is unequal to itself under ==, so the vectors go
    // through same_values instead.
    EXPECT_TRUE(test::same_values(got.signal, flat_signal)) << chunk[0];
    EXPECT_TRUE(test::same_values(got.error, flat_error)) << chunk[0];
  }
}

/// The processing paths, each in one chunk and in several: one bit changed by the plan is a fault.
TEST_F(DataPopulationTest, SeveralChunksGiveWhatOneChunkGives) {
  const KRTaxis d_spacing = code_axis("$d"), tof = code_axis("$t");
  const Doubles tof_bins{2500, 3000, 19000};
  // Boundaries taken from the data: the converted x of the chunk's first row between the limits.
  const Doubles from_data{0.5, 0, 40};
  // Two ranges because integration is done on the x in force at that point: time of flight when
  // the units are left alone, d-spacing after a change of units.
  const std::array<double, 2> range{5000, 12000}, d_range{1.5, 3.5};
  constexpr std::array<double, 2> kBackground{15000, 19000};
  KRToptions background_on;
  background_on.bgrd = true;
  struct Case {
    const char* what;
    bool units, rebin, integrate;
    // A null pointer here means the argument is left out of the request. The others point at the
    // locals above, which outlive the loop.
    const Doubles* params;
    const KRTaxis* axis;
    const std::array<double, 2>* integration;
    bool background;
  };
  const Case cases[] = {
      {"plain", false, false, false, nullptr, nullptr, nullptr, false},
      {"background", false, false, false, nullptr, nullptr, nullptr, true},
      {"integrate", false, false, true, nullptr, nullptr, &range, false},
      {"rebin", false, true, false, &tof_bins, nullptr, nullptr, false},
      {"units and rebin on boundaries from the data", true, true, false, &from_data, &d_spacing, nullptr, false},
      {"units and integrate", true, false, true, nullptr, &d_spacing, &d_range, false},
      {"units already the axis's", true, false, false, nullptr, &tof, nullptr, false},
      {"units and rebin, units already the axis's", true, true, false, &tof_bins, &tof, nullptr, false},
  };
  for (const Case& c : cases) {
    std::vector<DatasetValues> one;
    // The first entry, one chunk, is the reference for the rest. For the six workspaces the others
    // make six chunks of 1, two of 3, and one of 5 followed by one of 1. When boundaries come from
    // the data, these plans agree just because every later chunk is put on the grid of the first
    // chunk; a grid taken from its own first row would differ.
    for (const ChunkPair chunk : {ChunkPair{0, 0}, ChunkPair{1, 100}, ChunkPair{3, 100}, ChunkPair{5, 100}}) {
      DataPopulation p = population(map, mask, chunk);
      p.units = c.units;
      p.rebin = c.rebin;
      p.integrate = c.integrate;
      if (c.params) p.rebin_params = Vec<const double>(*c.params);
      p.axis = c.axis;
      if (c.integration) p.integration = *c.integration;
      // The switch is on in every case, but limits are given in the background case alone, so the
      // other cases also run with the switch set and nothing to subtract.
      p.options = &background_on;
      if (c.background) p.background = kBackground;
      p.emode = 0;
      p.L1 = 10;
      const KRTdata data = test::populated(p);
      // The warning depends on the flags and not on whether x really changes: it is expected for
      // the case whose axis already has the data's units. Printed output is checked on each pass,
      // so several chunks must still give it once.
      EXPECT_EQ(printed(), c.units && !c.rebin && !c.integrate ? Lines{kUnitsWarning} : Lines{}) << c.what;
      const std::vector<DatasetValues> got = values_of(data);
      // Whatever the number of chunks read, they come out joined as one dataset of six rows. A
      // change of units without rebinning keeps to that here because x already has the axis's
      // units; a real conversion is split by workspace, as a later test shows.
      ASSERT_EQ(got.size(), 1u) << c.what << " " << chunk[0];
      EXPECT_EQ(got[0].y, (Doubles{101, 102, 103, 104, 105, 106})) << c.what;
      if (one.empty())
        one = got;
      else
        EXPECT_EQ(got, one) << c.what << ", chunks of " << chunk[0];
    }
    if (c.units) {
      EXPECT_EQ(one[0].x_code, c.axis->code.trimmed()) << c.what;
    }
    // Integration leaves one value per workspace, whichever units the range was given in.
    if (c.integrate && !c.rebin) {
      EXPECT_EQ(one[0].nx, 1) << c.what;
    }
  }
}

// With both flags set the rebin is done and the integration range is ignored without a message.
// The same request is populated twice, with integration added the second time, and must give
// identical values.
TEST_F(DataPopulationTest, RebinBeatsIntegrate) {
  const Doubles bins{2500, 2500, 17500};
  const std::array<double, 2> range{5000, 12000};
  DataPopulation p = population(map, mask);
  p.rebin = true;
  p.rebin_params = Vec<const double>(bins);
  const std::vector<DatasetValues> rebinned = values_of(test::populated(p));
  p.integrate = true;
  p.integration = range;
  EXPECT_EQ(values_of(test::populated(p)), rebinned);
  ASSERT_EQ(rebinned.size(), 1u);
  // Start, step and end: 2500 in steps of 2500 up to 17500 makes seven boundaries, so six
  // channels. An integrated result would have just one.
  EXPECT_EQ(rebinned[0].x, (Doubles{2500, 5000, 7500, 10000, 12500, 15000, 17500}));
}

// The background limits take effect when the options have bgrd set or when no options are given at
// all; options with bgrd left at its default suppress them. A null options pointer therefore does
// not mean the same as default options.
TEST_F(DataPopulationTest, BackgroundOnlyWithItsSwitch) {
  const std::array<double, 2> background{15000, 19000};
  DataPopulation p = population(one_to_one, no_mask);
  const KRTdata plain = test::populated(p);
  p.background = background;
  KRToptions off;
  p.options = &off;
  EXPECT_EQ(values_of(test::populated(p)), values_of(plain));
  // Switched on, or without options: each spectrum less its mean between the limits.
  KRToptions on;
  on.bgrd = true;
  // The expected result is a plain population with the subtraction applied afterwards. That works
  // because each workspace is one spectrum, so it does not matter whether the background goes
  // before or after grouping.
  KRTdata want = test::populated(population(one_to_one, no_mask));
  KRTstatus s;
  KRFbackground_data(want, background[0], background[1], s);
  for (const KRToptions* options : {static_cast<const KRToptions*>(&on), static_cast<const KRToptions*>(nullptr)}) {
    p.options = options;
    EXPECT_EQ(values_of(test::populated(p)), values_of(want));
    // Guards the comparison above: if the subtraction changed nothing, both sides would agree
    // without showing that the switch works.
    EXPECT_NE(values_of(want), values_of(plain));
  }
}

// After a change of units each workspace has an x of its own, and with no rebin to bring them to a
// common grid they cannot share a dataset. The spectra are grouped first and each workspace's sum
// is then converted with its effective detector, whereas with a rebin the spectra are converted
// one by one before grouping.
TEST_F(DataPopulationTest, UnitsWithoutRebinningGiveOneDatasetPerWorkspace) {
  const KRTaxis d_spacing = code_axis("$d");
  // Workspaces with detectors: two spectra, one, one of two masked, all masked.
  const Groups with_detectors{{101, {1, 2}}, {102, {3}}, {103, {4, 5}}, {104, {6, 7}}, {106, {8, 9}}};
  const KRTmap detected = test::map_of(with_detectors);
  std::vector<DatasetValues> one;
  // Five workspaces in one chunk, then in chunks of 2, 2 and 1. Both must give five datasets in
  // workspace order, independent of where the chunks end.
  for (const ChunkPair chunk : {ChunkPair{0, 0}, ChunkPair{2, 100}}) {
    DataPopulation p = population(detected, mask, chunk);
    p.units = true;
    p.axis = &d_spacing;
    p.L1 = 10;
    const KRTdata data = test::populated(p);
    EXPECT_EQ(printed(), Lines{kUnitsWarning});
    const std::vector<DatasetValues> got = values_of(data);
    ASSERT_EQ(got.size(), with_detectors.size()) << chunk[0];
    for (std::size_t w = 0; w < with_detectors.size(); ++w) {
      EXPECT_EQ(got[w].y, Doubles{static_cast<double>(with_detectors[w].work_no)});
      EXPECT_EQ(got[w].x_code, "$d");
      // Index 3 is workspace 104. Its x must still be finite, as asked of every workspace here,
      // although its counts are NaN.
      EXPECT_TRUE(std::isfinite(got[w].x.front()));
    }
    // All masked: NaN counts on the x of all its detectors.
    EXPECT_TRUE(std::isnan(got[3].signal.front()) && std::isnan(got[3].error.back()));
    if (one.empty())
      one = got;
    else
      EXPECT_EQ(got, one) << "chunks of " << chunk[0];
  }
  // Each workspace with its effective detector: workspace 101 against a conversion of its row.
  const KRTdata grouped = test::populated(population(detected, mask));
  const KRTdataset_2d& g = grouped.datasets.flat()[0];
  const KRTdetector& eff = grouped.workspace.eff_det;
  // good_index counts from 1, hence the subtraction before it is used on the effective detector's
  // arrays. Workspace 101 has no masked spectra, so it has a good entry; a workspace with
  // everything masked would have 0 there.
  const Index e = grouped.workspace.effdet_index.good_index(0) - 1;
  KRTstatus s;
  KRTdataset_2d want;
  // The effective detector keeps theta in degrees while the conversion takes radians. Passing the
  // angle unscaled would still give a dataset, but on a wrong d-spacing axis.
  KRFunits_spectrum_dataset_2d(g, 1, want, 0, 0, 10, eff.L2(e), eff.theta(e) * kRadiansPerDegree,
                               eff.delay_time(e), d_spacing, s);
  EXPECT_FALSE(failed(s));
  EXPECT_EQ(one[0], values_of(want));
  // A workspace of no spectrum has no detector to convert with.
  DataPopulation p = population(map, mask);
  p.units = true;
  p.axis = &d_spacing;
  p.L1 = 10;
  KRTdata data;
  KRFpopulate_data(data, p, s);
  EXPECT_EQ(printed(), (Lines{kUnitsWarning, E("ERROR: Check the parameters: emode, delta, x1, x2, twotheta, efix "
                                               "(KRFunits_get_len_arr)")}));
}

TEST_F(DataPopulationTest, MonitorReferenceReplacesThePrimaryPathAndShiftsTheDelays) {
  const KRTaxis d_spacing = code_axis("$d");
  const std::array<double, 2> mon_ref{-10, 250};
  const Doubles bins{0.5, 0, 40};
  DataPopulation p = population(one_to_one, no_mask);
  p.units = true;
  p.rebin = true;
  p.rebin_params = Vec<const double>(bins);
  p.axis = &d_spacing;
  p.L1 = 99;  // not used: the reference's distance takes its place
  p.mon_ref = mon_ref;
  const KRTdata data = test::populated(p);
  // Row 1: spectrum 1 converted with |-10| m and its detector's delay + 250 us, then rebinned.
  const KRTdataset_2d read = read_alone({1});
  KRTstatus s;
  KRTdataset_2d converted, want;
  // The literals belong to spectrum 1 and follow the order of the routine's arguments: primary
  // path 10, secondary path 4.25, angle 27 degrees, delay.
  KRFunits_spectrum_dataset_2d(read, 1, converted, 0, 0, 10, 4.25, 27 * kRadiansPerDegree, 0.5 + 250, d_spacing, s);
  KRFrebin_x_dataset_2d(want, s, converted, Vec<const double>(bins));
  ASSERT_FALSE(failed(s)) << standin::take_output();
  const DatasetValues got = values_of(data.datasets.flat()[0]);
  EXPECT_EQ(got.x, values_of(want).x);
  // A row is nx consecutive values, so the first nx of the population are spectrum 1. Its grid can
  // stand for the whole dataset because boundaries from the data are taken from the first row.
  EXPECT_TRUE(test::same_values(Doubles(got.signal.begin(), got.signal.begin() + got.nx), values_of(want).signal));
  EXPECT_TRUE(test::same_values(Doubles(got.error.begin(), got.error.begin() + got.nx), values_of(want).error));
}

// A fixture of its own, because it opens a run of 40 spectra by 2000 channels and needs none of
// the maps and masks of the small run.
class TooManySpectra : public test::DataRunTest {};

TEST_F(TooManySpectra, ForTheLimitOnlyBridgeAndWorkspaceChange) {
  open_run(40, 2000);
  const KRTmask no_mask = test::mask_of({0});
  Ints forty(40);
  std::iota(forty.begin(), forty.end(), 1);
  const KRTmap one_workspace = test::map_of({{1, forty}});
  // The first population has no limit in its way and succeeds, which gives the data object
  // datasets to lose. The second asks for 1 MB, where 40 x 2000 x 16 = 1,280,000 bytes do not fit
  // and one workspace cannot be split.
  KRTdata data = test::populated(population(one_workspace, no_mask));
  const double* before = data.datasets.flat()[0].signal.data();
  KRTstatus s;
  KRFpopulate_data(data, population(one_workspace, no_mask, {1, 1}), s);
  EXPECT_EQ(printed(), Lines{E("too many spectra:40, for pre-defined memory limit, maximum possible per chunk: 32 "
                               "(KRFpopulate_data)")});
  ASSERT_EQ(data.datasets.size(), 1);
  // Comparing addresses and not values shows that the old signal array was neither replaced nor
  // filled again: a refused plan leaves earlier datasets where they were.
  EXPECT_EQ(data.datasets.flat()[0].signal.data(), before);
}

// Each case spoils one argument of an otherwise complete request. The flags demand their partner:
// rebin needs parameters, units an axis, integrate a range.
TEST_F(DataPopulationTest, MissingArgumentsRefused) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*change)(DataPopulation&);
    std::string message;
  };
  const Case cases[] = {
      {"no map", [](DataPopulation& p) { p.map = nullptr; },
       "a map, a mask, raw files, a detector and spectra must be given (KRFpopulate_data)"},
      {"no raw files", [](DataPopulation& p) { p.raws = {}; },
       "a map, a mask, raw files, a detector and spectra must be given (KRFpopulate_data)"},
      {"rebin without parameters", [](DataPopulation& p) { p.rebin = true; },
       "rebin parameters must be given to rebin (KRFpopulate_data)"},
      {"units without an axis", [](DataPopulation& p) { p.units = true; },
       "an axis must be given to change units (KRFpopulate_data)"},
      {"integrate without a range", [](DataPopulation& p) { p.integrate = true; },
       "an integration range must be given to integrate (KRFpopulate_data)"},
  };
  for (const Case& c : cases) {
    DataPopulation p = population(map, mask);
    c.change(p);
    KRTstatus s;
    KRTdata data;
    KRFpopulate_data(data, p, s);
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
    // The check comes before any building: neither the data object nor its bridge may have become
    // valid.
    EXPECT_FALSE(KRFvalid(data) || KRFvalid(data.bridge)) << c.what;
  }
}

/// A run larger than the pieces population reads at a time (about 4 MB): the result is what the
/// chunk routines make of all spectra read at once.
class LargeRun : public test::DataRunTest {};

TEST_F(LargeRun, ReadInPiecesAsIfReadAtOnce) {
  // At 16 bytes for signal and error, 300 spectra x 2000 channels come to 9,600,000 bytes, well
  // past one piece.
  open_run(300, 2000);
  Groups single, pairs;
  for (std::int32_t k = 1; k <= 300; ++k) single.push_back({k, {k}});
  // Workspace k holds spectra 2k - 1 and 2k, so 1 has 1 and 2, and 150 has 299 and 300. Masking
  // spectrum 7 leaves workspace 4 with spectrum 8 alone, while in the one-to-one map it leaves
  // workspace 7 with nothing good.
  for (std::int32_t k = 1; k <= 150; ++k) pairs.push_back({k, {2 * k - 1, 2 * k}});
  const KRTmap one_to_one = test::map_of(single), paired = test::map_of(pairs);
  const KRTmask mask = test::mask_of({7});
  const KRTaxis d_spacing = code_axis("$d");
  const Doubles from_data{0.5, 0, 40};
  const std::array<double, 2> range{5000, 12000};
  Ints all(300);
  std::iota(all.begin(), all.end(), 1);
  struct Case {
    const char* what;
    const KRTmap* map;
    bool units, rebin, integrate;
  };
  const Case cases[] = {
      {"plain, two spectra a workspace", &paired, false, false, false},
      {"integrated, two spectra a workspace", &paired, false, false, true},
      {"units and rebin on boundaries from the data", &one_to_one, true, true, false},
  };
  for (const Case& c : cases) {
    DataPopulation p = population(*c.map, mask, {0, 0});
    p.units = c.units;
    p.rebin = c.rebin;
    p.integrate = c.integrate;
    // Parameters, axis and range are filled in for every case; the three flags decide which of
    // them are used.
    p.rebin_params = Vec<const double>(from_data);
    p.axis = &d_spacing;
    p.integration = range;
    p.L1 = 10;
    KRTdata data = test::populated(p);
    const std::vector<DatasetValues> got = values_of(data);
    // All spectra at once through the chunk routines, as one chunk.
    KRTstatus s;
    // The values to test were copied into got, so the object can be reused: its bridge and
    // workspace are right for the chunk routines, and just the dataset is exchanged for the
    // ungrouped spectra.
    KRFdestroy(data.datasets.flat()[0], s);
    data.datasets.flat()[0] = read_alone(all);
    if (c.units) {
      // The last flag, false, says x is not yet in the axis's units, so the conversion is done
      // before the rebin. Like the integration below, it works on single spectra and has to come
      // before the grouping, which replaces the spectra rows by workspace rows.
      KRFunits_rebin_chunk_data(data, spectra, detector, 10, 0, 0, Vec<const double>(from_data), d_spacing, 1, false,
                                s);
    } else if (c.integrate) {
      KRTdataset_2d integrated;
      KRFintegrate_x_d2d_dataset_2d(integrated, data.datasets.flat()[0], range[0], range[1], s);
      KRFtake_dataset_data(data.datasets.flat()[0], integrated, s);
    }
    std::vector<std::int32_t> workspaces(c.map->work_no.flat().size());
    std::iota(workspaces.begin(), workspaces.end(), 1);
    // The trailing numbers are the dataset, the first workspace in it and how many it holds:
    // dataset 1 with all workspaces, so the routine sees the whole run as one chunk.
    KRFgroup_chunk_data(data, workspaces, s, 1, 1, static_cast<std::int32_t>(workspaces.size()));
    EXPECT_FALSE(failed(s)) << c.what << standin::take_output();
    EXPECT_EQ(got, values_of(data)) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Population against the counts themselves

/// Runs of two periods whose counts are zeros, small and large numbers (up to 2^31 - 1) over an odd
/// number of time channels of unequal widths, plain or compressed, one with negative counts and one
/// with a channel of no width. Their populations must be, bit for bit, what the counts the reader
/// gives make: summed over the raw files, divided by the widths (the errors' square roots too), and
/// summed into the workspaces as the grouping sums, each error a magnitude.
class CountsPopulation : public test::DataRunTest {
 protected:
  // Nine spectra are an odd number, so pairing them leaves one workspace with a single spectrum,
  // and the two ways of summing in expected() are both used.
  static constexpr std::int32_t kSpectra = 9, kChannels = 37;

  // Names the entries of files; kFiles, being last, is their number. plain must stay first,
  // because TearDown closes from compressed on.
  enum File : std::size_t { plain, compressed, other, negative, no_width, kFiles };

  static synthetic::SyntheticRaw described(std::uint32_t seed, bool packed, bool negatives, bool zero_width) {
    synthetic::SyntheticRaw r;
    r.nsp1 = kSpectra;
    r.nmon = 0;
    r.nper = 2;
    r.ntc1 = kChannels;
    r.compression = packed ? 1 : 0;
    // Widths grow by 74 from channel to channel, starting at 1537 and 1611, so dividing by a
    // neighbour's width cannot go unnoticed. There is one boundary more than channels.
    for (std::int32_t i = 0; i <= kChannels; ++i) r.tcb1.push_back(2000 + 1500 * i + 37 * i * i);
    // The eleventh channel now begins and ends at the same time. Division by its zero width gives
    // infinity, or NaN where the count is 0 too, and both must come out alike.
    if (zero_width) r.tcb1[11] = r.tcb1[10];
    // The xorshift state must not be 0, which would repeat for ever; the seeds 1 to 4 keep it
    // non-zero. The same seed gives the same counts, so the plain and the compressed file of seed
    // 1 differ just in how they are stored.
    std::uint32_t x = 2463534242u + seed;
    // Spectrum 0 and channel 0 are stored as well, in both periods: 10 x 2 x 38 = 760 counts.
    for (std::size_t k = 0; k < std::size_t{kSpectra + 1} * 2 * (kChannels + 1); ++k) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const std::uint32_t kind = x % 4;
      std::int32_t c = kind == 0   ? 0
                       : kind == 1 ? static_cast<std::int32_t>(x % 50)
                       : kind == 2 ? static_cast<std::int32_t>(x % 100000)
                                   : static_cast<std::int32_t>(x >> 1);
      // Subtracting one makes a zero count negative as well (0 becomes -1). The largest count,
      // 2^31 - 1, becomes -2^31, which still fits.
      if (negatives && k % 13 == 5) c = -c - 1;
      r.counts.push_back(c);
    }
    return r;
  }

  void SetUp() override {
    DataRunTest::SetUp();
    open_described(described(1, false, false, false), "PLAIN.RAW");
    // The plain file is the fixture's own raw file; the other four are opened here and belong to
    // this class.
    files[plain] = raw;
    files[compressed] = opened(write("PACKED.RAW", described(1, true, false, false)));
    files[other] = opened(write("OTHER.RAW", described(2, true, false, false)));
    files[negative] = opened(write("NEGATIVE.RAW", described(3, false, true, false)));
    files[no_width] = opened(write("NOWIDTH.RAW", described(4, false, false, true)));
    standin::take_output();
  }

  void TearDown() override {
    KRTstatus s;
    // Starts after plain, which is the base fixture's raw file and is left to it. These four are
    // closed before the base class is taken down.
    for (std::size_t k = compressed; k < kFiles; ++k) KRFclose_raw_file(files[k], s);
    DataRunTest::TearDown();
  }

  /// Signal and error of the workspaces, nx by workspaces, from the counts of spectrum s of the
  /// period (source-wide numbers for period 0) in each file.
  std::pair<Doubles, Doubles> expected(std::vector<KRTraw_file>& raws, const test::Groups& groups,
                                       std::int32_t period) {
    KRTstatus s;
    const std::vector<double> x = test::boundaries(raws[0]);
    const std::size_t nx = x.size() - 1;
    // Each period takes kSpectra + 1 = 10 places, so spectrum 3 of period 2 is number 13 in the
    // file. Periods 0 and 1 both give offset 0.
    const std::int32_t offset = (std::max(period, 1) - 1) * (kSpectra + 1);
    const auto rates = [&](std::int32_t spectrum) {
      // The sum is kept in double: the counts of two or three files can pass 2^31, and whole
      // numbers of this size add exactly, whatever the order of the files.
      Doubles sum(nx, 0.0), signal(nx), error(nx);
      for (KRTraw_file& r : raws) {
        std::vector<std::int32_t> counts(nx + 1);
        KRFget_data_i1(r, offset + spectrum, Vec<std::int32_t>(counts), s);
        // The reader delivers channel 0 first, and it belongs to no bin, so bin i takes counts[i +
        // 1].
        for (std::size_t i = 0; i < nx; ++i) sum[i] += counts[i + 1];
      }
      for (std::size_t i = 0; i < nx; ++i) {
        signal[i] = sum[i] / (x[i + 1] - x[i]);
        // The root is taken of the sum over the files and not file by file. A negative sum gives
        // NaN, which is expected to carry through to the result.
        error[i] = std::sqrt(sum[i]) / (x[i + 1] - x[i]);
      }
      return std::pair(signal, error);
    };
    Doubles signal, error;
    for (const test::Group& g : groups) {
      Doubles ws(nx, 0.0), we(nx, 0.0);
      for (const std::int32_t spectrum : g.spectra) {
        const auto [sg, er] = rates(spectrum);
        for (std::size_t i = 0; i < nx; ++i) {
          ws[i] = g.spectra.size() == 1 ? sg[i] : ws[i] + sg[i];
          // A single spectrum is copied with its error made positive, while several add up
          // squares. std::abs also clears the sign bit of a NaN, which the comparison by bits
          // would see.
          we[i] = g.spectra.size() == 1 ? std::abs(er[i]) : we[i] + er[i] * er[i];
        }
      }
      if (g.spectra.size() > 1)
        for (double& e : we) e = std::sqrt(e);
      signal.insert(signal.end(), ws.begin(), ws.end());
      error.insert(error.end(), we.begin(), we.end());
    }
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return {signal, error};
  }

  // Comparing bit patterns lets a NaN match the same NaN and tells 0.0 from -0.0, neither of which
  // == on doubles does.
  static std::vector<std::uint64_t> bits_of(const Doubles& v) {
    std::vector<std::uint64_t> b(v.size());
    std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
    return b;
  }

  KRTraw_file files[kFiles];
};

TEST_F(CountsPopulation, SignalAndErrorAreTheCountsOverTheWidthsBitForBit) {
  test::Groups all, range, pairs;
  for (std::int32_t k = 1; k <= kSpectra; ++k) all.push_back({k, {k}});
  for (std::int32_t k = 3; k <= 7; ++k) range.push_back({100 + k, {k}});
  // Workspaces 1, 3, 5 and 7 hold two spectra each and workspace 9 holds spectrum 9 alone. In
  // chunks of two workspaces that lone one is also a chunk of its own.
  for (std::int32_t k = 1; k <= kSpectra; k += 2)
    pairs.push_back({k, k < kSpectra ? Ints{k, k + 1} : Ints{k}});
  struct Case {
    const char* what;
    std::vector<File> raws;
    std::int32_t period;
    ChunkPair chunk;
    const test::Groups* groups;
  };
  const Case cases[] = {
      {"plain, one chunk", {plain}, 1, {0, 0}, &all},
      {"plain, second period, chunks of 2", {plain}, 2, {2, 100}, &all},
      {"plain, period 0, a spectrum range in chunks of 3", {plain}, 0, {3, 100}, &range},
      {"compressed, second period", {compressed}, 2, {0, 0}, &all},
      {"compressed, pairs in chunks of 2", {compressed}, 1, {2, 100}, &pairs},
      {"two files, second period", {plain, other}, 2, {0, 0}, &all},
      {"two files, a spectrum range in chunks of 2", {other, plain}, 1, {2, 1}, &range},
      {"three files, pairs", {plain, other, compressed}, 2, {0, 0}, &pairs},
      {"negative counts", {negative}, 1, {0, 0}, &all},
      {"negative counts, second period, pairs in chunks of 2", {negative}, 2, {2, 100}, &pairs},
      {"negative counts added to others", {negative, plain}, 2, {3, 100}, &range},
      {"a channel of no width", {no_width}, 1, {0, 0}, &all},
      {"a channel of no width, pairs", {no_width}, 2, {0, 0}, &pairs},
  };
  const KRTmask none = test::mask_of({0});
  for (const Case& c : cases) {
    std::vector<KRTraw_file> raws;
    for (const File f : c.raws) raws.push_back(files[f]);
    const KRTmap map = test::map_of(*c.groups);
    DataPopulation p = population(map, none, c.chunk);
    // The span does not own the files, so raws must live until the population is done.
    p.raws = std::span(raws);
    p.period = c.period;
    const KRTdata data = test::populated(p);
    ASSERT_EQ(data.datasets.size(), 1) << c.what;
    const DatasetValues got = values_of(data.datasets.flat()[0]);
    const auto [signal, error] = expected(raws, *c.groups, c.period);
    EXPECT_EQ(bits_of(got.signal), bits_of(signal)) << c.what;
    EXPECT_EQ(bits_of(got.error), bits_of(error)) << c.what;
    Doubles numbers;
    for (const test::Group& g : *c.groups) numbers.push_back(g.work_no);
    EXPECT_EQ(got.y, numbers) << c.what;
    EXPECT_EQ(got.x, test::boundaries(raws[0])) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The chunk routines on their own

/// A data object of the workspaces with its bridge and effective-detector index, nothing masked
/// unless `masked` says so, and the given datasets.
KRTdata data_of(const Groups& groups, const Ints& masked, std::vector<KRTdataset_2d> datasets) {
  KRTstatus s;
  KRTdata data;
  KRFpopulate_bridge(data.bridge, test::map_of(groups), test::mask_of(masked), s);
  Ints good, total;
  // Numbers the effective detectors as a workspace needs them: one entry when nothing or
  // everything is masked, two when some is, first for the good spectra and then for all. With
  // spectrum 6 masked, the workspaces {1}, {2,3}, {4,5,6}, {7}, {8} get good 1, 2, 3, 5, 6 and
  // total 1, 2, 4, 5, 6.
  std::int32_t next = 1;
  for (const Group& g : groups) {
    // An empty workspace counts as not masked, otherwise it would get good index 0 like one whose
    // spectra are all masked, and the two must give different results: 0 and NaN.
    bool all = !g.spectra.empty(), some = false;
    for (std::int32_t sp : g.spectra) {
      const bool m = std::find(masked.begin(), masked.end(), sp) != masked.end();
      all = all && m;
      some = some || m;
    }
    good.push_back(all ? 0 : next);
    total.push_back(all || !some ? next : next + 1);
    next += some && !all ? 2 : 1;
  }
  KRTeffdet_index index;
  KRFcreate_fields(
      index,
      Given<KRTeffdet_index>().with(&KRTeffdet_index::good_index, good).with(&KRTeffdet_index::total_index, total), s);
  Ints work_no;
  for (const Group& g : groups) work_no.push_back(g.work_no);
  KRFcreate_fields(data.workspace,
                   Given<KRTworkspace>().with(&KRTworkspace::work_no, work_no).with(&KRTworkspace::effdet_index, index),
                   s);
  KRFalloc(data.datasets, static_cast<std::int32_t>(datasets.size()), s);
  for (std::size_t i = 0; i < datasets.size(); ++i) std::swap(data.datasets.flat()[i], datasets[i]);
  KRFmark_valid(data);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return data;
}

// These tests build their data objects by hand with data_of and open no raw file.
class ChunkRoutines : public testing::StandinTest {};

TEST_F(ChunkRoutines, GroupingSumsGoodSpectraOfTheChunksWorkspaces) {
  // Chunk 2 of chunks of two workspaces: workspaces 3 and 4, spectra 4 to 7 (rows 1 to 4).
  const Groups groups{{11, {1}}, {12, {2, 3}}, {13, {4, 5, 6}}, {14, {7}}, {15, {8}}};
  const test::Rows signal{{1, 2}, {10, 20}, {100, 200}, {1000, 2000}};
  const test::Rows error{{3, 1}, {4, 2}, {12, 0}, {7, 8}};
  struct Case {
    const char* what;
    Ints masked;
    Doubles signal, error;
  };
  const Case cases[] = {
      {"nothing masked", {}, {111, 222, 1000, 2000}, {13, std::sqrt(5.0), 7, 8}},
      {"a masked spectrum left out", {6}, {11, 22, 1000, 2000}, {5, std::sqrt(5.0), 7, 8}},
      {"all masked", {4, 5, 6, 7}, {test::kNaN, test::kNaN, test::kNaN, test::kNaN},
       {test::kNaN, test::kNaN, test::kNaN, test::kNaN}},
  };
  for (const Case& c : cases) {
    // The first dataset is a filler that puts the tested one in second place, so taking rows by
    // their number in the whole run instead of within the chunk would go wrong.
    KRTdata data = data_of(groups, c.masked,
                           {test::dataset_of({0, 1, 2}, {1}, {{0, 0}}, {{0, 0}}),
                            test::labelled({0, 1, 2}, {4, 5, 6, 7}, signal, error, true)});
    KRTstatus s;
    const std::vector<std::int32_t> chunk{3, 4};
    // Dataset 2, whose first workspace is number 3, with 2 workspaces in it.
    KRFgroup_chunk_data(data, chunk, s, 2, 3, 2);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    const DatasetValues got = values_of(data.datasets.flat()[1]);
    EXPECT_TRUE(test::same_values(got.signal, c.signal)) << c.what << ::testing::PrintToString(got.signal);
    EXPECT_TRUE(test::same_values(got.error, c.error)) << c.what << ::testing::PrintToString(got.error);
    EXPECT_EQ(got.y, (Doubles{13, 14})) << c.what;
    EXPECT_EQ(got.y_code, "$wkno");
    EXPECT_EQ(got.x, (Doubles{0, 1, 2}));
    EXPECT_EQ(got.x_code, "$t");  // labels kept
    EXPECT_TRUE(got.x_distribution);
  }
  // A workspace listing no spectrum is 0, not NaN.
  KRTdata empty = data_of({{1, {}}, {2, {1}}}, {}, {test::dataset_of({0, 1}, {1}, {{5}}, {{-2}})});
  KRTstatus s;
  const std::vector<std::int32_t> both{1, 2};
  KRFgroup_chunk_data(empty, both, s, 1, 1, 2);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_EQ(values_of(empty.datasets.flat()[0]).signal, (Doubles{0, 5}));
  EXPECT_EQ(values_of(empty.datasets.flat()[0]).error, (Doubles{0, 2}));  // the magnitude
}

TEST_F(ChunkRoutines, LaterChunksTakeChunkOnesGrid) {
  // Chunk 1 already on its grid; chunk 2 only rebinned (units already the axis's) onto it, whatever
  // the descriptor would make of its own x.
  const KRTdataset_2d chunk1 = test::labelled({0, 5, 10}, {1}, {{1, 1}}, {{1, 1}});
  const KRTdataset_2d chunk2 = test::labelled({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {2}, {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                              {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}});
  KRTdata data = data_of({{1, {1}}, {2, {2}}}, {}, {chunk1, chunk2});
  // On its own this descriptor gives 0, 2, 4, 6, 8, 10, so a result of 0, 5, 10 can come from
  // chunk 1's grid alone.
  const Doubles own_grid{0, 2, 10};
  KRTspectra spectra;
  KRTdetector detector;
  KRTstatus s;
  // The flag true says the units already match, so the default-built spectra and detector are
  // enough: there is nothing to convert.
  KRFunits_rebin_chunk_data(data, spectra, detector, 10, 0, 0, Vec<const double>(own_grid), data.datasets.flat()[1].x_axis,
                            2, true, s);
  EXPECT_FALSE(failed(s)) << standin::take_output();
  EXPECT_EQ(values_of(data.datasets.flat()[1]).x, (Doubles{0, 5, 10}));
  // Chunk 1 takes the descriptor.
  KRFunits_rebin_chunk_data(data, spectra, detector, 10, 0, 0, Vec<const double>(own_grid), data.datasets.flat()[1].x_axis,
                            1, true, s);
  EXPECT_EQ(values_of(data.datasets.flat()[0]).x, (Doubles{0, 2, 4, 6, 8, 10}));
  // A dataset the object does not hold.
  KRFunits_rebin_chunk_data(data, spectra, detector, 10, 0, 0, Vec<const double>(own_grid), data.datasets.flat()[1].x_axis,
                            3, true, s);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFunits_rebin_chunk_data)")});
}

}  // namespace
}  // namespace vx
