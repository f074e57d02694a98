// Run files integrated along x into a result run file (monitors, detectors or both, the other part
// copied unchanged, the header copied), and the monitor count around the expected arrival time
// corrected for the helium-3 efficiency, with its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kernels/he3.hpp"
#include "runfile/runfile_reduction.hpp"
#include "runfile/runfile_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::F;
using test::Lines;
using test::printed;
namespace syn = vx::synthetic;

Doubles values_of(const PtrArray<double, 2>& a) { return {a.flat().begin(), a.flat().end()}; }
Doubles values_of(const PtrArray<double, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

/// Data of rows of counts per microsecond over unit bins from 0 to nx.
KRTdata data_of(const std::vector<Doubles>& counts, const Doubles& L2) {
  const std::size_t nx = counts.front().size();
  Doubles x, y;
  for (std::size_t i = 0; i <= nx; ++i) x.push_back(static_cast<double>(i));
  std::vector<Doubles> error;
  for (std::size_t j = 0; j < counts.size(); ++j) {
    y.push_back(static_cast<double>(j + 1));
    Doubles e;
    for (double c : counts[j]) e.push_back(std::sqrt(c));
    error.push_back(e);
  }
  return test::monitor_data(test::rows_dataset(x, y, counts, error), L2, Doubles(L2.size(), 0));
}

/// A chopper run of two monitors and three detectors with a header to copy.
KRTrunfile run_of() {
  KRTrunfile r;
  r.inst = test::valid_instrument(kInstrumentChopper);
  r.title = "integrated";
  r.run_number = 4321;
  r.total_charge = 12.5;
  r.total_good_frames = 7;
  KRTstatus status;
  // Histories of one line each, for the header copy to carry.
  PlainArray<Text256, 1> lines;
  lines.allocate({1});
  lines.flat()[0] = "homer";
  KRFset_history(r.program_name, status, &lines);
  KRFset_history(r.command_line, status, &lines);
  KRFcopy_data(data_of({{1, 2, 3, 4}, {10, 20, 30, 40}}, {-1.5, -4.5}), r.mon_data, status);
  KRFcopy_data(data_of({{1, 1, 1, 1}, {2, 4, 6, 8}, {0, 5, 0, 5}}, {4, 4, 4}), r.det_data, status);
  KRFmark_valid_runfile(r);
  EXPECT_FALSE(failed(status));
  return r;
}

class RunfileIntegrationAndMoncorr : public test::RunfileTest {};

// ---------------------------------------------------------------------------------------------
// Integration along x (these need the integration of data objects)

TEST_F(RunfileIntegrationAndMoncorr, IntegrationsFillAResultRunFile) {
  const KRTrunfile run = run_of();
  const Doubles mon_before = values_of(run.mon_data.datasets.flat()[0].signal);
  const Doubles det_before = values_of(run.det_data.datasets.flat()[0].signal);
  enum Kind { mon, det, both };
  struct Case {
    const char* what;
    Kind kind;
    std::array<double, 2> range;
    Doubles mon_signal, det_signal, x;  // empty: the part copied unchanged
  };
  const double nan = test::kNaN;
  const Case cases[] = {
      {"monitors over the whole x", mon, {nan, nan}, {10, 100}, {}, {0, 4}},
      {"detectors over the whole x", det, {nan, nan}, {}, {4, 20, 10}, {0, 4}},
      {"both over bins 2 and 3", both, {1, 3}, {5, 50}, {2, 10, 5}, {1, 3}},
  };
  for (const Case& c : cases) {
    KRTrunfile result;
    KRTstatus status;
    switch (c.kind) {
      case mon: KRFintegrate_x_mon_runfile(result, run, c.range, status); break;
      case det: KRFintegrate_x_det_runfile(result, run, c.range, status); break;
      case both: KRFintegrate_x_runfile(result, run, c.range, status); break;
    }
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_TRUE(KRFvalid_runfile(result)) << c.what;
    EXPECT_TRUE(KRFvalid_data(result.mon_data) && KRFvalid_data(result.det_data)) << c.what;
    // One bin per workspace holding its counts; the part not integrated exactly the run's.
    ASSERT_EQ(KRFcount_datasets_data(result.mon_data), 1) << c.what;
    ASSERT_EQ(KRFcount_datasets_data(result.det_data), 1) << c.what;
    const KRTdataset_2d& m = result.mon_data.datasets.flat()[0];
    const KRTdataset_2d& d = result.det_data.datasets.flat()[0];
    if (c.mon_signal.empty()) {
      EXPECT_EQ(values_of(m.signal), mon_before) << c.what;
      EXPECT_EQ(values_of(m.x), values_of(run.mon_data.datasets.flat()[0].x)) << c.what;
    } else {
      EXPECT_EQ(values_of(m.signal), c.mon_signal) << c.what;
      EXPECT_EQ(values_of(m.x), c.x) << c.what;
    }
    if (c.det_signal.empty()) {
      EXPECT_EQ(values_of(d.signal), det_before) << c.what;
      EXPECT_EQ(values_of(d.x), values_of(run.det_data.datasets.flat()[0].x)) << c.what;
    } else {
      EXPECT_EQ(values_of(d.signal), c.det_signal) << c.what;
      EXPECT_EQ(values_of(d.x), c.x) << c.what;
    }
    // The header, instrument and workspaces come with it; the run is not changed.
    EXPECT_EQ(result.title, "integrated") << c.what;
    EXPECT_EQ(result.run_number, 4321) << c.what;
    EXPECT_EQ(result.total_charge, 12.5) << c.what;
    EXPECT_EQ(result.total_good_frames, 7) << c.what;
    EXPECT_TRUE(KRFvalid(result.inst.ci)) << c.what;
    EXPECT_EQ(result.program_name.counter, 1) << c.what;
    EXPECT_EQ(test::ints_of(result.det_data.workspace.work_no), (test::Ints{1, 2, 3})) << c.what;
    EXPECT_EQ(values_of(run.mon_data.datasets.flat()[0].signal), mon_before) << c.what;
    EXPECT_EQ(values_of(run.det_data.datasets.flat()[0].signal), det_before) << c.what;
  }
}

TEST_F(RunfileIntegrationAndMoncorr, AFailedIntegrationLeavesTheRestUnset) {
  KRTrunfile run = run_of();
  run.mon_data.datasets.release();
  KRTrunfile result;
  KRTstatus status;
  KRFintegrate_x_runfile(result, run, {1, 3}, status);
  printed();
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(KRFvalid_runfile(result));
  EXPECT_FALSE(KRFvalid_data(result.det_data)) << "the detectors are not integrated after the monitors failed";
  EXPECT_EQ(result.run_number, 0);
}

// ---------------------------------------------------------------------------------------------
// The efficiency-corrected monitor count

TEST_F(RunfileIntegrationAndMoncorr, MonitorCountAroundTheArrivalTimeOverTheEfficiency) {
  // One monitor at -1.5 m of a 12 m instrument; a peak at 10.5 m for 60 meV on no background.
  const double ei = 60, L1 = 12;
  const double t0 = (L1 - 1.5) * 252.8000030517578 * 9.043999671936035 / std::sqrt(ei);
  const Doubles x = test::boundaries_of(std::floor(0.8 * t0), std::ceil(1.2 * t0), 1);
  const test::PeakRow row = test::peak_row(x, t0, 5, 400, 0);
  KRTrunfile run;
  run.inst = test::valid_instrument(kInstrumentChopper);
  run.inst.moderator.distance = L1;
  run.mon_data = test::monitor_data(test::rows_dataset(x, {1}, {row.signal}, {row.error}), {-1.5}, {0});
  double counts = 0;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) counts += row.signal[i] * (x[i + 1] - x[i]);
  double result = 0;
  KRTstatus status;
  KRFmoncorr_runfile(run, result, ei, 60, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(result, counts / KRFhe3_tube_efficiency(ei, 10.0), 1e-6 * counts);
  // A narrower window holds less.
  double narrow = 0;
  KRFmoncorr_runfile(run, narrow, ei, 5, status);
  EXPECT_LT(narrow, 0.8 * result);
  EXPECT_GT(narrow, 0.5 * result);
}

TEST_F(RunfileIntegrationAndMoncorr, MonitorCountRefusals) {
  const KRTdata one = data_of({{1, 2, 3, 4}}, {-1.5});
  KRTrunfile good;
  good.inst = test::valid_instrument(kInstrumentChopper);
  KRTstatus copies;
  KRFcopy_data(one, good.mon_data, copies);
  KRTrunfile two_datasets = good;
  two_datasets.mon_data.datasets.allocate({2});
  KRFcopy(one.datasets.flat()[0], two_datasets.mon_data.datasets.flat()[0], copies);
  KRFcopy(one.datasets.flat()[0], two_datasets.mon_data.datasets.flat()[1], copies);
  KRTrunfile no_dataset = good;
  no_dataset.mon_data.datasets.release();
  KRTrunfile no_workspace = good;
  KRFclear_valid(no_workspace.mon_data.workspace);
  KRTrunfile two_monitors = good;
  KRFcopy_data(data_of({{1, 2, 3, 4}, {1, 2, 3, 4}}, {-1.5, -4.5}), two_monitors.mon_data, copies);
  struct Case {
    const char* what;
    const KRTrunfile* run;
    double ei;
    std::string line;
  };
  const Case cases[] = {
      {"two datasets", &two_datasets, 60, "mon_data datasets not properly rebinned,(KRFeffic_norm_runfile)"},
      {"no dataset", &no_dataset, 60, "mon_data holds no dataset,(KRFmoncorr_runfile)"},
      {"no workspace", &no_workspace, 60, "mon_data holds no valid workspace,(KRFmoncorr_runfile)"},
      {"two monitor workspaces", &two_monitors, 60,
       "monitor data should have only one workspace,(KRFeffic_norm_runfile)"},
      {"no energy", &good, 0, "incident energy must be positive and finite,(KRFmoncorr_runfile)"},
      {"a negative energy", &good, -5, "incident energy must be positive and finite,(KRFmoncorr_runfile)"},
      {"a NaN energy", &good, test::kNaN, "incident energy must be positive and finite,(KRFmoncorr_runfile)"},
  };
  for (const Case& c : cases) {
    double result = 7;
    KRTstatus status;
    KRFmoncorr_runfile(*c.run, result, c.ei, 10, status);
    EXPECT_EQ(printed(), Lines{F(c.line)}) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(result, 7) << c.what;
  }
}

}  // namespace
}  // namespace vx
