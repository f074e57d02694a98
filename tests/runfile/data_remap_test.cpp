// Data objects through their bridge and workspace: spectra regrouped into the workspaces of a new
// map and mask, the spectra of a mask of workspaces, the incident energy from two monitor rows and
// the area of one monitor's peak.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "datasets/dataset_2d_peaks.hpp"
#include "mapping/bridge.hpp"
#include "runfile/data_remap.hpp"
#include "runfile/data_support.hpp"
#include "runfile/flight_times.hpp"
#include "runfile/runfile_support.hpp"

namespace vx {
namespace {

using test::DatasetValues;
using test::Doubles;
using test::E;
using test::Groups;
using test::Ints;
using test::Lines;
using test::printed;
using test::values_of;

using test::F;
// It is compared without the E() or F() wrapper that the other messages in these tests get, and
// the status stays good when it is printed.
constexpr const char* kIncommensurate = "old workspace-spectra mapping is incomensurate with new remapping";

// ---------------------------------------------------------------------------------------------
// Remapping

/// Eight spectra, each its own workspace (numbered as the spectrum), nothing masked.
class RemapTest : public test::DataRunTest {
 protected:
  // One spectrum per workspace keeps the rows of the dataset in the order of the spectra, so row k
  // of the old data is spectrum k. The 0 in the mask matches no spectrum, which leaves nothing
  // masked.
  void SetUp() override {
    DataRunTest::SetUp();
    open_run(8, 12);
    data = populated_with({{1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}, {5, {5}}, {6, {6}}, {7, {7}}, {8, {8}}}, {0});
  }

  // Both sides of a comparison are built here: the object to be remapped, and the one populated
  // directly with the new map and mask.
  KRTdata populated_with(const Groups& groups, const Ints& masked) {
    const KRTmap map = test::map_of(groups);
    const KRTmask mask = test::mask_of(masked);
    return test::populated(population(map, mask));
  }

  KRTdata data;
};

/// Row j of a dataset's values (signal or error).
Doubles row_of(const Doubles& values, Index nx, Index j) {
  // The rows lie one after another and j counts from 0: with nx = 12, row 2 is the range from 24
  // up to, but not including, 36.
  return {values.begin() + j * nx, values.begin() + (j + 1) * nx};
}

// The result is checked in two ways: against sums made by hand from the old rows, and against a
// population with the new map straight from the raw spectra. The second also covers the bridge and
// the effective detectors.
TEST_F(RemapTest, PairsSumTheirUnmaskedSpectra) {
  const Groups pairs{{101, {1, 2}}, {102, {3, 4}}, {103, {5, 6}}, {104, {7, 8}}};
  struct Case {
    const char* what;
    Ints masked;
    std::vector<Ints> summed;  // old rows (1-based) summed into each new workspace; none: all masked
  };
  // With spectra 5, 6 and 7 masked, workspace 103 loses both of its spectra and gets an empty
  // list, while 104 is left with spectrum 8 alone.
  const Case cases[] = {
      {"nothing masked", {0}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
      {"one pair masked, one partly", {5, 6, 7}, {{1, 2}, {3, 4}, {}, {8}}},
  };
  const DatasetValues old = values_of(data.datasets.flat()[0]);
  const Index nx = old.nx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Remapping changes the object in place, so each case starts from a newly populated one; the
    // old rows were read once before the loop.
    KRTdata remapped = populated_with({{1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}, {5, {5}}, {6, {6}}, {7, {7}}, {8, {8}}},
                                      {0});
    const KRTmap map = test::map_of(pairs);
    const KRTmask mask = test::mask_of(c.masked);
    KRTstatus s;
    KRFremap_data(remapped, map, mask, detector, spectra, s);
    EXPECT_EQ(printed(), Lines{});
    EXPECT_TRUE(KRFvalid(remapped));
    ASSERT_EQ(remapped.datasets.size(), 1);
    const DatasetValues got = values_of(remapped.datasets.flat()[0]);
    EXPECT_EQ(got.y, (Doubles{101, 102, 103, 104}));
    EXPECT_EQ(got.y_code, "$wkno");
    EXPECT_EQ(got.x, old.x);
    EXPECT_EQ(got.x_code, old.x_code);
    ASSERT_EQ(got.ny, 4);
    for (std::size_t j = 0; j < c.summed.size(); ++j) {
      // A workspace with no unmasked spectrum is expected to hold NaN and not 0, which would look
      // like a measured count of nothing. The NaN stays in place as its list has no rows to add,
      // and it also passes through the square root below.
      Doubles signal(static_cast<std::size_t>(nx), c.summed[j].empty() ? test::kNaN : 0.0);
      Doubles squares(signal);
      // Signals add up, while errors add as squares with the root taken at the end: errors 3 and 4
      // combine to 5. The listed rows count from 1, hence k - 1.
      for (const std::int32_t k : c.summed[j]) {
        const Doubles s_k = row_of(old.signal, nx, k - 1), e_k = row_of(old.error, nx, k - 1);
        for (std::size_t i = 0; i < signal.size(); ++i) {
          signal[i] += s_k[i];
          squares[i] += e_k[i] * e_k[i];
        }
      }
      for (double& e : squares) e = std::sqrt(e);
      EXPECT_TRUE(test::same_values(row_of(got.signal, nx, static_cast<Index>(j)), signal)) << "workspace " << j;
      EXPECT_TRUE(test::same_values(row_of(got.error, nx, static_cast<Index>(j)), squares)) << "workspace " << j;
    }
    // The object is what a population with the new map and mask makes of the raw spectra.
    const KRTdata direct = populated_with(pairs, c.masked);
    EXPECT_EQ(got, values_of(direct.datasets.flat()[0]));
    EXPECT_TRUE(KRFequal_bridge(remapped.bridge, direct.bridge));
    EXPECT_EQ(test::ints_of(remapped.bridge.ws_bridge.bad_spectra_flag),
              test::ints_of(direct.bridge.ws_bridge.bad_spectra_flag));
    EXPECT_EQ(test::ints_of(remapped.workspace.work_no), (Ints{101, 102, 103, 104}));
    EXPECT_EQ(test::ints_of(remapped.workspace.effdet_index.good_index),
              test::ints_of(direct.workspace.effdet_index.good_index));
    // Effective detectors cannot be taken over from the old object: each new workspace covers two
    // spectra, and the mask decides which of them count.
    EXPECT_EQ(test::rows_of(remapped.workspace.eff_det), test::rows_of(direct.workspace.eff_det));
  }
}

// In the first case the counts of spectra 1 and 2 are already summed, and spectrum 1 alone cannot
// be taken out of the sum again. In the second case the new map asks for spectrum 4, which the old
// data do not hold.
TEST_F(RemapTest, IncommensurateMappingsChangeNothing) {
  struct Case {
    const char* what;
    Groups old_groups, new_groups;
  };
  const Case cases[] = {
      {"an old workspace of two spectra, one used",
       {{1, {1, 2}}, {2, {3}}, {3, {4}}},
       {{101, {1}}, {102, {3, 4}}}},
      {"a spectrum beyond the old ones", {{1, {1}}, {2, {2}}, {3, {3}}}, {{101, {2, 3}}, {102, {4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRTdata d = populated_with(c.old_groups, {0});
    const std::vector<DatasetValues> before = values_of(d);
    KRTbridge bridge;
    KRTstatus s;
    // The remap works in place, so the bridge has to be copied before the call to have something
    // to compare with.
    KRFcopy(d.bridge, bridge, s);
    const Ints work_no = test::ints_of(d.workspace.work_no);
    KRFremap_data(d, test::map_of(c.new_groups), test::mask_of({0}), detector, spectra, s);
    EXPECT_EQ(printed(), Lines{kIncommensurate});
    // The status does not fail here. A caller that looks only at the status cannot tell this
    // outcome from a finished remap.
    EXPECT_FALSE(failed(s));
    EXPECT_EQ(values_of(d), before);
    EXPECT_TRUE(KRFequal_bridge(d.bridge, bridge));
    EXPECT_EQ(test::ints_of(d.workspace.work_no), work_no);
  }
}

// Remapping looks up an old workspace by its row, so the object must hold exactly one dataset with
// as many rows as the bridge has workspaces. Each case breaks one such condition in an otherwise
// good copy.
TEST_F(RemapTest, ObjectsThatAreNotOneRowPerOldWorkspaceRefused) {
  const KRTmap map = test::map_of({{101, {1, 2}}, {102, {3, 4}}});
  const KRTmask mask = test::mask_of({0});
  struct Case {
    const char* what;
    std::function<void(KRTdata&, KRTstatus&)> make;
    std::string message;
  };
  const Case cases[] = {
      {"no datasets", [](KRTdata& d, KRTstatus& s) { KRFdealloc(d.datasets, s); },
       E("there must be data in datasets element(KRFremap_data)")},
      {"an empty datasets array",
       [](KRTdata& d, KRTstatus& s) {
         KRFdealloc(d.datasets, s);
         KRFalloc(d.datasets, 0, s);
       },
       E("there must be data in datasets element(KRFremap_data)")},
      {"two datasets",
       [](KRTdata& d, KRTstatus& s) {
         PlainArray<KRTdataset_2d, 1> two;
         KRFalloc(two, 2, s);
         // The second dataset makes the row for a workspace ambiguous, even though both are equal
         // here.
         for (KRTdataset_2d& e : two.flat()) KRFcopy(d.datasets.flat()[0], e, s);
         KRFdealloc(d.datasets, s);
         std::swap(d.datasets, two);
       },
       F("det_data datasets not properly rebinned,(KRFremap_data)")},
      {"two rows for eight workspaces",
       [](KRTdata& d, KRTstatus& s) {
         KRTdataset_2d rows = test::rows_dataset({0, 1}, {1, 2}, {{1}, {2}}, {{1}, {1}});
         // The old dataset is released before the swap, so its arrays are not left behind in the
         // local variable.
         KRFdestroy(d.datasets.flat()[0], s);
         std::swap(d.datasets.flat()[0], rows);
       },
       E("det_data dataset holds 2 rows for 8 workspaces of its mapping,(KRFremap_data)")},
      {"an object not valid", [](KRTdata& d, KRTstatus&) { KRFclear_valid(d); },
       E("Set can only be called on an initialised object (KRFset_data)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRTdata d;
    KRTstatus s;
    KRFcopy(data, d, s);
    c.make(d, s);
    // Taken after make has altered the object, because the refusal has to preserve the altered
    // state. The bridge can be compared with the fixture's, as none of the alterations touches it.
    const std::vector<DatasetValues> before = values_of(d);
    KRFremap_data(d, map, mask, detector, spectra, s);
    EXPECT_EQ(printed(), Lines{c.message});
    EXPECT_EQ(values_of(d), before);
    EXPECT_TRUE(KRFequal_bridge(d.bridge, data.bridge));
  }
}

// ---------------------------------------------------------------------------------------------
// Spectra of a mask of workspaces

class TubesToSpectra : public testing::StandinTest {
 protected:
  /// A data object of ten workspaces of two spectra each, numbered from `first`.
  static KRTdata bridged(std::int32_t first) {
    // Workspace w, counted from 0, holds spectra 2w + 1 and 2w + 2: numbered from 1, workspace 2
    // has spectra 3 and 4, and workspace 5 has 9 and 10.
    Groups groups;
    for (std::int32_t w = 0; w < 10; ++w) groups.push_back({first + w, {2 * w + 1, 2 * w + 2}});
    KRTstatus s;
    KRTdata d;
    // Spectrum 3 is masked, and the first cases still expect it in the output. The list names the
    // spectra that belong to a workspace, whether masked or not.
    KRFpopulate_bridge(d.bridge, test::map_of(groups), test::mask_of({3}), s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return d;
  }
};

TEST_F(TubesToSpectra, TheSpectraOfTheListedWorkspacesInMaskOrder) {
  constexpr const char* kNotAWorkspace =
      "Workspace in mask is not a workspace of the bridge (KRFmask_workspaces_ws_bridge)";
  struct Case {
    const char* what;
    std::int32_t first;
    Ints workspaces;
    Ints spectra;  // none: the mask not valid
  };
  // Numbered from 101, the bridge has workspaces at positions 2 and 5 but none with these numbers,
  // so the entries are refused and not taken as positions. In the case {2, 0} the good entry does
  // not save the list: no partial mask comes out.
  const Case cases[] = {
      {"workspaces 2 and 5", 1, {2, 5}, {3, 4, 9, 10}},
      {"in the mask's order", 1, {5, 2}, {9, 10, 3, 4}},
      {"a bridge numbered from 101", 101, {2, 5}, {}},
      {"an entry 0", 1, {2, 0}, {}},
      {"an entry below 0", 1, {-1}, {}},
      {"an entry beyond the workspaces", 1, {2, 11}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KRTdata d = bridged(c.first);
    // The old entry 99 must not survive. A caller that ignores a failure would otherwise go on
    // with the mask of an earlier call.
    KRTmask out = test::mask_of({99});  // replaced either way
    KRTstatus s;
    KRFtubes_to_spectra_data(d, test::mask_of(c.workspaces), out, s);
    if (c.spectra.empty()) {
      EXPECT_EQ(printed(), Lines{E(kNotAWorkspace)});
      EXPECT_FALSE(KRFvalid(out));
      EXPECT_FALSE(out.mask_array.associated());
    } else {
      EXPECT_EQ(printed(), Lines{});
      EXPECT_TRUE(KRFvalid(out));
      EXPECT_EQ(test::ints_of(out.mask_array), c.spectra);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Incident energy and peak area of monitor rows

constexpr double kL1 = 10;
const Doubles kMonitorL2{-4.5, -1.5, 3};  // 5.5, 8.5 and 13 m from the moderator
const Doubles kNoDelays{0, 0, 0};

class MonitorRows : public testing::StandinTest {};

// The time of flight falls with the square root of the energy, so the fixed search range suits 100
// meV, where the first peak comes at about 1257 us, but not 1 or 2000 meV. An estimate moves the
// window to where the peak is.
TEST_F(MonitorRows, GeteiFindsBothPeaksInTheirWindows) {
  struct Case {
    const char* what;
    double ei, estimate;
    bool found;
  };
  // Without an estimate the first peak is searched between 400 and 12000 us: at 1 meV monitor 1's
  // peak comes at 12574 us, at 2000 meV at 281 us.
  const Case cases[] = {
      {"100 meV, no estimate", 100, 0, true},   {"100 meV, estimate 100", 100, 100, true},
      {"1 meV, no estimate", 1, 0, false},      {"1 meV, estimate 1", 1, 1, true},
      {"2000 meV, no estimate", 2000, 0, false}, {"2000 meV, estimate 2000", 2000, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KRTdata monitors = test::monitors_at(kL1, c.ei, kMonitorL2, kNoDelays);
    // The variable works both ways: it carries the estimate in, with 0 for none, and the measured
    // energy out. It must be set again before each call.
    double ei = c.estimate;
    std::array<double, 6> record{};
    KRTstatus s;
    // The rows count from 1, so this is the pair 5.5 and 8.5 m from the moderator.
    KRFgetei_data(monitors, ei, record, {1, 2}, kL1, 500, s);
    const Lines console = printed();
    if (c.found) {
      EXPECT_FALSE(failed(s));
      EXPECT_NEAR(ei, c.ei, 1e-3 * c.ei);
      ASSERT_EQ(console.size(), 3u);
      EXPECT_EQ(console[0].rfind("Incident Energy = ", 0), 0u) << console[0];
      // The record holds three values per monitor: the peak time, the peak's area, and that area
      // divided by the 500 passed to the call. The second monitor follows from index 3.
      EXPECT_NEAR(record[0], test::arrival(kL1, kMonitorL2[0], c.ei, 0), 1e-3 * record[0]);
      EXPECT_NEAR(record[3], test::arrival(kL1, kMonitorL2[1], c.ei, 0), 1e-3 * record[3]);
      EXPECT_DOUBLE_EQ(record[2], record[1] / 500);
      EXPECT_DOUBLE_EQ(record[5], record[4] / 500);
    } else {
      EXPECT_TRUE(failed(s));
      // On failure the estimate is overwritten with 0, so it cannot be mistaken for a measured
      // energy.
      EXPECT_EQ(ei, 0);
      ASSERT_FALSE(console.empty());
      EXPECT_NE(console.back().find("(KRFmoments_dataset_2d)"), std::string::npos) << console.back();
    }
  }
}

// The cases lie on both sides of the limits: row 3 is the last one allowed for three monitors, and
// row 4 the first one refused. Rows below 1 are refused, and so is an object with a single
// monitor, since the energy needs a flight time between two.
TEST_F(MonitorRows, GeteiRefusesMonitorsItCannotUse) {
  constexpr const char* kInappropriate =
      "getei called on an inappropriate KRTdata object or monitor index values invalid (KRFgetei_data)";
  const KRTdata three = test::monitors_at(kL1, 100, kMonitorL2, kNoDelays);
  const KRTdata one = test::monitors_at(kL1, 100, {-4.5}, {0});
  KRTdata none;
  KRTstatus t;
  KRFcopy(three, none, t);
  KRFdealloc(none.datasets, t);
  // Three effective detectors, two rows.
  KRTdata short_rows;
  // The dataset has two rows while the workspace copied over it describes three monitors. Row 3 is
  // then within the detectors but beyond the data, which shows that both limits are checked.
  KRFcopy(test::monitors_at(kL1, 100, {-4.5, -1.5}, {0, 0}), short_rows, t);
  KRFcopy(three.workspace, short_rows.workspace, t);
  struct Case {
    const char* what;
    const KRTdata* monitors;
    std::array<std::int32_t, 2> rows;
    std::string refusal;  // empty: accepted
  };
  const Case cases[] = {
      {"m2 the last monitor", &three, {1, 3}, ""},
      {"m2 one beyond", &three, {1, 4}, E(kInappropriate)},
      {"m1 0", &three, {0, 2}, E(kInappropriate)},
      {"m1 below 0", &three, {-1, 2}, E(kInappropriate)},
      {"one monitor", &one, {1, 1}, E(kInappropriate)},
      {"a row beyond the dataset", &short_rows, {1, 3}, E(kInappropriate)},
      {"no datasets", &none, {1, 2}, E("there must be data in datasets element(KRFgetei_data)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The estimate is a good one, so the 0 expected after a refusal must have been written by the
    // call.
    double ei = 100;
    std::array<double, 6> record{};
    KRTstatus s;
    KRFgetei_data(*c.monitors, ei, record, c.rows, kL1, 1, s);
    const Lines console = printed();
    if (c.refusal.empty()) {
      EXPECT_FALSE(failed(s));
      EXPECT_NEAR(ei, 100, 0.1);
      EXPECT_EQ(console.size(), 3u);
    } else {
      EXPECT_EQ(console, Lines{c.refusal});
      EXPECT_EQ(ei, 0);
    }
  }
}

/// Monitors at -4.5 and 3 m as population leaves them when the first workspace also holds a spectrum
/// at -1.5 m that is masked: its effective detectors are those of its unmasked spectrum (entry 1) and
/// of both spectra (entry 2, at -3 m on average), the second workspace's is entry 3.
KRTdata partly_masked(const KRTdata& unmasked) {
  // The two index lists are good_index and total_index, counted from 1: unmasked spectra use
  // entries 1 and 3, all spectra use 2 and 3. The monitor in row 2 therefore belongs to entry 3;
  // taking entry 2 would put it at -3 m and not at 3 m.
  return test::with_effective_detectors(unmasked, {1, 3}, {2, 3}, {-4.5, -3, 3}, {0, 0, 0});
}

// The peaks are the same in both objects and only the detector tables differ. Any difference in
// the result would mean that a flight path was read from the wrong entry.
TEST_F(MonitorRows, AMaskedSpectrumLeavesTheFlightPathOfItsWorkspace) {
  const KRTdata unmasked = test::monitors_at(kL1, 100, {-4.5, 3}, kNoDelays);
  const KRTdata masked = partly_masked(unmasked);
  double ei = 100, reference = 100;
  std::array<double, 6> record{}, reference_record{};
  KRTstatus s;
  KRFgetei_data(unmasked, reference, reference_record, {1, 2}, kL1, 1, s);
  const Lines reference_lines = printed();
  // The same call on the masked object has to print the same three lines, so the energy and times
  // shown to the user agree as well.
  KRFgetei_data(masked, ei, record, {1, 2}, kL1, 1, s);
  EXPECT_EQ(printed(), reference_lines);
  EXPECT_FALSE(failed(s));
  EXPECT_NEAR(reference, 100, 0.1);
  // Compared for equality and not with a tolerance: the same path and the same counts go through
  // the same arithmetic.
  EXPECT_EQ(ei, reference);
  EXPECT_EQ(record, reference_record);
  // The peak area of the second monitor, whose effective detector is entry 3.
  double area = -1, reference_area = -2;
  KRFpeakarea_data(unmasked, kL1, 100, 2, reference_area, s);
  KRFpeakarea_data(masked, kL1, 100, 2, area, s);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_GT(reference_area, 0);
  EXPECT_EQ(area, reference_area);
}

TEST_F(MonitorRows, AMonitorWithEverySpectrumMaskedHasNoFlightPath) {
  // The second workspace's only spectrum masked: it has no effective detector of unmasked spectra.
  const KRTdata masked = test::with_effective_detectors(test::monitors_at(kL1, 100, {-4.5, 3}, kNoDelays), {1, 0},
                                                        {1, 2}, {-4.5, 3}, {0, 0});
  const std::string none = "monitor workspace 2 has every spectrum masked, no flight path to it";
  double ei = 100;
  std::array<double, 6> record{};
  KRTstatus s;
  KRFgetei_data(masked, ei, record, {1, 2}, kL1, 1, s);
  EXPECT_EQ(printed(), Lines{E(none + " (KRFgetei_data)")});
  EXPECT_EQ(ei, 0);
  double area = -1;
  // A status of its own, because the one above has failed, and a call given a failed status would
  // not be a test of this refusal.
  KRTstatus t;
  KRFpeakarea_data(masked, kL1, 100, 2, area, t);
  EXPECT_EQ(printed(), Lines{E(none + " (KRFpeakarea_data)")});
  EXPECT_EQ(area, 0);
  // The first monitor is still measured.
  KRTstatus u;
  // The mask only matters for the row asked for: the same object gives an area for monitor 1
  // although monitor 2 cannot be used.
  KRFpeakarea_data(masked, kL1, 100, 1, area, u);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_GT(area, 0);
}

// The energy given only places the window; the peak stays where the 100 meV neutrons arrive.
// Varying the energy thus moves the window over a fixed peak.
TEST_F(MonitorRows, PeakAreaInTheWindowAboutTheArrivalTime) {
  const KRTdata monitors = test::monitors_at(kL1, 100, kMonitorL2, kNoDelays);
  const KRTdataset_2d& d = monitors.datasets.flat()[0];
  // The peak of monitor 2 holds 1000 counts at its centre, sigma 1% of its time, bins of 0.5 us.
  const double t = test::arrival(kL1, kMonitorL2[1], 100, 0), counts = 1000 * 0.01 * t * std::sqrt(2 * std::numbers::pi) / 0.5;
  struct Case {
    double lateness;  // peak time over the arrival time at the energy given
    bool found;
  };
  // At 0.95 and 1.05 the peak lies about five sigma inside the nearer edge of the window, so
  // practically its whole area is found. At 0.85 and 1.15 it lies about as far outside.
  const Case cases[] = {{1.0, true}, {0.95, true}, {1.05, true}, {0.85, false}, {1.15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateness);
    // The energy at which neutrons would arrive at t / lateness.
    const double ei = 100 * c.lateness * c.lateness;
    double area = -1;
    KRTstatus s;
    KRFpeakarea_data(monitors, kL1, ei, 2, area, s);
    if (c.found) {
      EXPECT_EQ(printed(), Lines{});
      EXPECT_NEAR(area, counts, 1e-3 * counts);
      // The window is 0.9 to 1.1 (single precision) of the arrival time.
      const double path = kL1 + kMonitorL2[1];
      double centre = 0, want = 0;
      // The constants turn path over root energy directly into the two limits in time. Using them
      // here, and not 0.9 and 1.1 times the arrival time, gives the same rounding, which the exact
      // comparison below needs.
      KRFmoments_dataset_2d(d, 2, path * kPeakWindowLow / std::sqrt(ei), path * kPeakWindowHigh / std::sqrt(ei),
                            centre, want, s);
      EXPECT_EQ(area, want);
    } else {
      EXPECT_TRUE(failed(s));
      EXPECT_EQ(area, 0);
      // Takes away the message of the failed search, so the next case starts with nothing printed.
      standin::take_output();
    }
  }
}

// The conditions are checked before a window is worked out, because each of them would leave it
// without a meaning: no data, no such row, or an energy whose root cannot be divided by.
TEST_F(MonitorRows, PeakAreaRefusals) {
  constexpr const char* kIndex =
      "peak area called on an inappropriate KRTdata object or monitor index value invalid (KRFpeakarea_data)";
  constexpr const char* kEnergy =
      "peak area called with an incident energy that is not positive and finite (KRFpeakarea_data)";
  const KRTdata three = test::monitors_at(kL1, 100, kMonitorL2, kNoDelays);
  KRTstatus t;
  KRTdata two_datasets, none;
  KRFcopy(three, two_datasets, t);
  KRFrealloc(two_datasets.datasets, 2, true, t);
  // The added element needs real data, so that the refusal is due to the number of datasets and
  // not to an empty one.
  KRFcopy(three.datasets.flat()[0], two_datasets.datasets.flat()[1], t);
  KRFcopy(three, none, t);
  KRFdealloc(none.datasets, t);
  struct Case {
    const char* what;
    const KRTdata* monitors;
    std::int32_t row;
    double ei;
    std::string refusal;
  };
  // NaN and infinity have cases of their own because a plain test for an energy of 0 or less lets
  // both through: a comparison with NaN is false, and infinity is greater than 0.
  const Case cases[] = {
      {"two chunk datasets", &two_datasets, 1, 100, F("mon_data datasets not properly rebinned,(KRFpeakarea_data)")},
      {"no datasets", &none, 1, 100, E("there must be data in datasets element(KRFpeakarea_data)")},
      {"monitor 0", &three, 0, 100, E(kIndex)},
      {"monitor beyond the three", &three, 4, 100, E(kIndex)},
      {"energy 0", &three, 1, 0, E(kEnergy)},
      {"energy below 0", &three, 1, -100, E(kEnergy)},
      {"energy NaN", &three, 1, test::kNaN, E(kEnergy)},
      {"energy infinite", &three, 1, test::kInf, E(kEnergy)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither a sensible area nor the value after a refusal, so the 0 checked below must come from
    // the call.
    double area = -1;
    KRTstatus s;
    KRFpeakarea_data(*c.monitors, kL1, c.ei, c.row, area, s);
    EXPECT_EQ(printed(), Lines{c.refusal});
    EXPECT_EQ(area, 0);
  }
}

}  // namespace
}  // namespace vx
