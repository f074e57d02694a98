// The monitor peaks of a run: the peak of every monitor row searched in the window around the
// arrival time at the incident energy, NaN moments for a monitor without one, the refusals of monitor
// data the search cannot read, and the incident energy from the mean times of two monitors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "datasets/support.hpp"
#include "runfile/moments.hpp"
#include "runfile/peaks.hpp"
#include "runfile/runfile_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::F;
using test::Ints;
using test::ints_of;
using test::Lines;
using test::printed;
namespace syn = vx::synthetic;

// The text names monitors 1 and 4 whichever monitor failed; the tests below meet the same line
// after a failure of monitor 3. It is compared bare, without the severity prefix that E and F add.
constexpr const char* kExpected = "Failure with Monitor 1 or 4 is expected";

/// The console of a monitor whose window holds no peak: the search's messages, then the line.
Lines no_peak(std::int32_t monitor) {
  // The order is the order of printing: the search's own message first, then the one with the
  // monitor index set in a field of four, then the fixed line.
  return {E("No peak found in data that satisfies prominence criterion (KRFget_moments)"),
          E("no valid peak found, check Tmin & Tmax :Monitor index:" + fortran_int(monitor, 4) +
            " (KRFmoments_dataset_2d)"),
          kExpected};
}
// The first list is taken by value, so the append works on this function's own copy and callers
// may pass temporaries or lists they still need.
Lines joined(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Doubles values_of(const PtrArray<double, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

/// The lengths of every moment array, the datum arrays' signals and errors included.
std::vector<Index> moment_lengths(const KRTmoments& m) {
  return {m.area.signal.size(), m.area.error.size(), m.bkgd_xmean.size(), m.bkgd_error.size(), m.xmax.size(),
          m.c_fwhh.size(),      m.fwhh.size(),       m.xmean.signal.size(), m.xmean.error.size(),
          m.sigma.signal.size(), m.g1.signal.size(), m.g2.signal.size()};
}

/// Every measure of row i, NaN or not.
std::vector<double> row_measures(const KRTmoments& m, std::size_t i) {
  // The row counts from 0, so monitor k of the console messages is row k - 1 here. The loop goes
  // over pointers, so no moment array is copied to read one element of it.
  std::vector<double> v;
  for (const PtrArray<double, 1>* a : {&m.area.signal, &m.area.error, &m.bkgd_xmean, &m.bkgd_error, &m.xmax,
                                       &m.c_fwhh, &m.fwhh, &m.xmean.signal, &m.xmean.error, &m.sigma.signal,
                                       &m.sigma.error, &m.g1.signal, &m.g1.error, &m.g2.signal, &m.g2.error})
    v.push_back(a->flat()[i]);
  return v;
}

// Adds nothing to the fixture it derives from; it gives these tests a suite name of their own.
class PeaksFromMonitors : public test::RunfileTest {};

// ---------------------------------------------------------------------------------------------
// Peaks of the monitors of a run

TEST_F(PeaksFromMonitors, EveryMonitorOfARunHasItsPeakAtItsArrivalTime) {
  const syn::InstrumentRun run = test::small_run(4);
  const KRTdata monitors = monitor_data_of(write_run("RUN.RAW", run), run);
  KRTpeaks peaks;
  // Set before the search so that the check further down can show that the search leaves this
  // field alone.
  peaks.integral_units = "uAh";
  KRTstatus status;
  KRFpeaks_from_monitors(peaks, monitors, run.ei, run.L1, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFvalid(peaks) && KRFvalid(peaks.moments));
  EXPECT_EQ(ints_of(peaks.monitor_no), (Ints{1, 2, 3, 4}));
  // The 12 is the number of arrays that moment_lengths lists and the 4 the number of monitors; an
  // array added to that list needs the 12 changed here and in the test of a repeated search.
  EXPECT_EQ(moment_lengths(peaks.moments), std::vector<Index>(12, 4));
  EXPECT_EQ(peaks.integral_units, "uAh") << "only the monitor numbers and the moments change";
  const std::vector<double> L2 = syn::run_L2(run);
  const std::vector<float> delays = syn::run_delays(run);
  for (std::size_t k = 0; k < 4; ++k) {
    // The secondary path is narrowed to float before the arrival time is worked out, as it is for
    // the distances in the energy test below.
    const double t = test::arrival(run.L1, static_cast<float>(L2[k]), run.ei, delays[k]);
    EXPECT_NEAR(peaks.moments.xmean.signal.flat()[k], t, 0.2) << k;
    // The peak's width is a fraction of the flight time alone, so the delay is taken off the
    // arrival time before scaling. The tolerance is five percent of the width at the full time.
    EXPECT_NEAR(peaks.moments.sigma.signal.flat()[k], run.width * (t - delays[k]), 0.05 * run.width * t) << k;
    EXPECT_GT(peaks.moments.area.signal.flat()[k], 0) << k;
  }
}

TEST_F(PeaksFromMonitors, TheWindowSurroundsTheArrivalTimeAtTheIncidentEnergy) {
  // ei 100 meV, L1 10 m, L2 -1.5 m: the window is [1748.9976049133443, 2137.663842299898] us. Narrow
  // peaks 25 us inside and outside either end.
  const double lo = 1748.9976049133443, hi = 2137.663842299898;
  // The flight path is 10 - 1.5 = 8.5 m, so neutrons of 100 meV arrive after about 2286.27 * 8.5 /
  // sqrt(100) = 1943.33 us, and the window is that time less and plus ten percent. The peaks lie
  // near 1724, 1774, 2113 and 2163 us: the first and last are outside.
  const Doubles t0{lo - 25, lo + 25, hi - 25, hi + 25};
  // The axis reaches well past both ends of the window, so the outer peaks are in the data and
  // only the window can keep them from being found.
  const Doubles x = test::boundaries_of(1600, 2300, 0.5);
  std::vector<Doubles> signal, error;
  for (double t : t0) {
    const test::PeakRow r = test::peak_row(x, t, 3, 1000, 1);
    signal.push_back(r.signal);
    error.push_back(r.error);
  }
  // All four monitors get the same path and no delay, hence one common window; the position of its
  // peak is all that tells one row from another.
  const KRTdata monitors =
      test::monitor_data(test::rows_dataset(x, {1, 2, 3, 4}, signal, error), Doubles(4, -1.5), Doubles(4, 0));
  KRTpeaks peaks;
  KRTstatus status;
  KRFpeaks_from_monitors(peaks, monitors, 100, 10, status);
  EXPECT_EQ(printed(), joined(no_peak(1), no_peak(4)));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFvalid(peaks));
  const Doubles xmean = values_of(peaks.moments.xmean.signal);
  // Stops the test here on a wrong length, since the lines below index all four elements.
  ASSERT_EQ(xmean.size(), 4u);
  EXPECT_TRUE(std::isnan(xmean[0]));
  EXPECT_NEAR(xmean[1], t0[1], 0.01);
  EXPECT_NEAR(xmean[2], t0[2], 0.01);
  EXPECT_TRUE(std::isnan(xmean[3]));
}

TEST_F(PeaksFromMonitors, AMonitorWithoutAPeakGetsNaNAndThePopulationGoesOn) {
  const Doubles L2{-1.5, -4.5, -3};
  // A true flag makes a monitor without a peak: the first and third here, on either side of a good
  // one, so the middle row shows that the search recovers and that its result lands in its own
  // row.
  const KRTdata monitors = test::monitors_at(10, 100, L2, {0, 0.25, 0.5}, {true, false, true});
  KRTpeaks peaks;
  KRTstatus status;
  KRFpeaks_from_monitors(peaks, monitors, 100, 10, status);
  EXPECT_EQ(printed(), joined(no_peak(1), no_peak(3)));
  EXPECT_FALSE(failed(status)) << "the status is emptied after each failed monitor";
  EXPECT_TRUE(KRFvalid(peaks));
  EXPECT_EQ(ints_of(peaks.monitor_no), (Ints{1, 2, 3}));
  for (std::size_t k : {0u, 2u})
    for (double v : row_measures(peaks.moments, k)) EXPECT_TRUE(std::isnan(v)) << k;
  for (double v : row_measures(peaks.moments, 1)) EXPECT_FALSE(std::isnan(v));
  EXPECT_NEAR(peaks.moments.xmean.signal.flat()[1], test::arrival(10, -4.5, 100, 0.25), 0.01);
}

TEST_F(PeaksFromMonitors, EachWindowIsThatOfTheFlightPathOfTheMonitorsWorkspace) {
  // Monitors at -4.5, 3 and -2 m. After a mask the first workspace has two effective detectors (its
  // unmasked spectrum, entry 1, and all of its spectra, entry 2 at -3 m); the third workspace has
  // every spectrum masked, and only its entry of all spectra (5).
  const KRTdata unmasked = test::monitors_at(10, 100, {-4.5, 3, -2}, {0, 0, 0});
  // The first list gives each workspace's entry of unmasked spectra, counted from 1 with 0 for
  // none, the second its entry of all spectra. Workspace 2 therefore uses entry 3, at 3 m. Taking
  // entry 2 for it would put the window around 1600 us, while its peak is near 2972 us.
  const KRTdata masked =
      test::with_effective_detectors(unmasked, {1, 3, 0}, {2, 3, 4}, {-4.5, -3, 3, -2}, {0, 0, 0, 0});
  KRTpeaks reference, peaks;
  KRTstatus status;
  KRFpeaks_from_monitors(reference, unmasked, 100, 10, status);
  EXPECT_EQ(printed(), Lines{});
  KRFpeaks_from_monitors(peaks, masked, 100, 10, status);
  // The search's own messages are absent: without a flight path there is no window, so that
  // monitor is not searched at all.
  EXPECT_EQ(printed(),
            (Lines{E("monitor workspace 3 has every spectrum masked, no flight path to it (KRFpeaks_from_monitors)"),
                   kExpected}));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(ints_of(peaks.monitor_no), (Ints{1, 2, 3}));
  const Doubles xmean = values_of(peaks.moments.xmean.signal), want = values_of(reference.moments.xmean.signal);
  ASSERT_EQ(xmean.size(), 3u);
  // Exact equality is meant: the same data searched in the same window must give the same number,
  // so any change of window that moved the result would show.
  EXPECT_EQ(xmean[0], want[0]);
  EXPECT_EQ(xmean[1], want[1]);
  EXPECT_NEAR(xmean[1], test::arrival(10, 3, 100, 0), 0.01);
  EXPECT_TRUE(std::isnan(xmean[2]));
}

TEST_F(PeaksFromMonitors, AnotherSearchReplacesMonitorNumbersAndMoments) {
  KRTpeaks peaks;
  KRTstatus status;
  KRFpeaks_from_monitors(peaks, test::monitors_at(10, 100, {-1.5, -4.5, -3}, {0, 0, 0}), 100, 10, status);
  // Set between the two searches, so its survival shows that the second one replaces the numbers
  // and moments without resetting the rest of the peaks.
  peaks.moments_units = "microseconds";
  KRFpeaks_from_monitors(peaks, test::monitors_at(10, 100, {-2}, {0}), 100, 10, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(ints_of(peaks.monitor_no), Ints{1});
  EXPECT_EQ(moment_lengths(peaks.moments), std::vector<Index>(12, 1));
  EXPECT_NEAR(peaks.moments.xmean.signal.flat()[0], test::arrival(10, -2, 100, 0), 0.01);
  EXPECT_EQ(peaks.moments_units, "microseconds");
}

TEST_F(PeaksFromMonitors, MonitorDataTheSearchCannotReadAreRefused) {
  const KRTdata good = test::monitors_at(10, 100, {-1.5, -4.5}, {0, 0});
  KRTdata two = good;
  two.datasets.allocate({2});
  KRTstatus copies;
  // Both elements are copied from the original, which must still hold its one dataset after the
  // other object's array is allocated anew.
  KRFcopy(good.datasets.flat()[0], two.datasets.flat()[0], copies);
  KRFcopy(good.datasets.flat()[0], two.datasets.flat()[1], copies);
  KRTdata none = good;
  none.datasets.release();
  // Three monitor workspaces for a dataset of two rows.
  KRTdata short_rows = test::monitor_data(good.datasets.flat()[0], {-1.5, -4.5, -3}, {0, 0, 0});
  struct Case {
    const char* what;
    const KRTdata* monitors;
    double ei;
    std::string line;
  };
  // The refusals differ in severity, F for the datasets and E for the energy, yet each must leave
  // the status failed.
  const Case cases[] = {
      {"two datasets", &two, 100, F("mon_data datasets not properly rebinned,(KRFpeaks_from_monitors)")},
      {"no dataset", &none, 100, F("mon_data holds no dataset,(KRFpeaks_from_monitors)")},
      {"fewer rows than monitor workspaces", &short_rows, 100,
       F("mon_data dataset holds 2 rows for 3 monitor workspaces,(KRFpeaks_from_monitors)")},
      {"no energy", &good, 0, E("incident energy must be positive and finite (KRFpeaks_from_monitors)")},
      {"a NaN energy", &good, test::kNaN, E("incident energy must be positive and finite (KRFpeaks_from_monitors)")},
  };
  for (const Case& c : cases) {
    // Peaks and status are new for each case, because a status that already holds an error would
    // stop the next search before its own check.
    KRTpeaks peaks;
    KRTstatus status;
    KRFpeaks_from_monitors(peaks, *c.monitors, c.ei, 10, status);
    EXPECT_EQ(printed(), Lines{c.line}) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    // Neither the validity marks nor the monitor numbers may be set, so a refused call leaves no
    // half-filled peaks behind.
    EXPECT_FALSE(KRFvalid(peaks) || peaks.monitor_no.associated() || KRFvalid(peaks.moments)) << c.what;
  }
  // A status that holds an error already: nothing is searched, and the error stays.
  KRTpeaks peaks;
  KRTstatus status = test::failed_status();
  KRFpeaks_from_monitors(peaks, good, 100, 10, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(KRFvalid(peaks));
}

// ---------------------------------------------------------------------------------------------
// The incident energy from two monitors

TEST_F(PeaksFromMonitors, TheEnergyOfTwoMonitorsOnlyWhenTheFlagIsOne) {
  const syn::InstrumentRun run = test::small_run(2);
  const KRTdata monitors = monitor_data_of(write_run("RUN.RAW", run), run);
  KRTpeaks peaks;
  KRTstatus status;
  KRFpeaks_from_monitors(peaks, monitors, run.ei, run.L1, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  const std::vector<double> L2 = syn::run_L2(run);
  const double d1 = run.L1 + static_cast<float>(L2[0]), d2 = run.L1 + static_cast<float>(L2[1]);
  // The flag must equal 1: being nonzero or positive is not enough, as 2 and -1 show. The preset
  // 55 has to come back untouched.
  for (std::int32_t flag : {0, 2, -1}) {
    double energy = 55;
    KRFgetei_peaks(peaks, {1, 2, flag}, energy, d1, d2, status);
    EXPECT_EQ(printed(), Lines{}) << flag;
    EXPECT_EQ(energy, 55) << flag;
  }
  double energy = 55;
  KRFgetei_peaks(peaks, {1, 2, 1}, energy, d1, d2, status);
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(energy, run.ei, 0.2) << "near the writer's energy";
  std::string line = "Incident Energy calculated = ";
  append_fortran_f(line, energy, 10, 3);
  EXPECT_EQ(printed(), Lines{line + " meV"});
  // The monitors the other way round give the same energy.
  double reverse = 0;
  // Monitors and distances are swapped together. The differences of distance and time both change
  // sign, which cancels in the speed and so in the energy.
  KRFgetei_peaks(peaks, {2, 1, 1}, reverse, d2, d1, status);
  printed();
  EXPECT_DOUBLE_EQ(reverse, energy);
}

TEST_F(PeaksFromMonitors, EnergyFromMeanTimes) {
  // Mean times 1000, 1000 + 2286.27.. / sqrt(80.5) and that again: 80.5 meV over one metre.
  const double dt = syn::kMicrosecondsPerMetre / std::sqrt(80.5);
  KRTmoments m;
  KRTstatus status;
  // The third time repeats the second on purpose, for the case of equal mean times below.
  const Doubles times{1000, 1000 + dt, 1000 + dt}, errors{1, 1, 1};
  KRFcreate_fields(m.xmean, test::datum_fields(times, errors), status);
  // Only the mean times are filled, so the moments are marked valid by hand; the energy needs no
  // other measure.
  KRFmark_valid(m);
  double ei = -1;
  KRFei_moments(m, {1, 2}, 0, 1, ei, status);
  EXPECT_NEAR(ei, 80.5, 1e-9);
  const Lines lines = printed();
  EXPECT_EQ(lines, Lines{"Incident Energy calculated =     80.500 meV"});
  // The label with its trailing space takes 29 characters, the number a field of 10 and the unit
  // with its space 4, which makes 43.
  EXPECT_EQ(lines.front().size(), 43u);
  double reverse = -1;
  KRFei_moments(m, {2, 1}, 1, 0, reverse, status);
  printed();
  EXPECT_DOUBLE_EQ(reverse, ei);
  EXPECT_FALSE(failed(status));

  struct Case {
    const char* what;
    std::array<std::int32_t, 2> monitors;
    std::string line;
  };
  // Three peaks allow the indices 1 to 3, so 4 and 0 fall just outside. Peaks 2 and 3 pass that
  // check, but one metre over a time difference of zero gives no finite energy.
  const Case cases[] = {
      {"a peak past the list", {1, 4}, E("monitor indices 1, 4 outside the 3 peaks of the moments (KRFei_moments)")},
      {"a peak before the list", {0, 2}, E("monitor indices 0, 2 outside the 3 peaks of the moments (KRFei_moments)")},
      {"equal mean times", {2, 3}, E("incident energy from the monitor peaks is not finite (KRFei_moments)")},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    double kept = 7;
    KRFei_moments(m, c.monitors, 0, 1, kept, s);
    EXPECT_EQ(printed(), Lines{c.line}) << c.what;
    EXPECT_TRUE(failed(s)) << c.what;
    // The output keeps its preset 7, so a caller's earlier energy survives a failed call.
    EXPECT_EQ(kept, 7) << c.what;
  }
}

}  // namespace
}  // namespace vx
