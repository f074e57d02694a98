// Run files converted to other units (time of flight of a chopper instrument referred to monitor 2),
// operated on along x (the monitors, the detectors or both, the detectors only after monitors
// without an error), corrected for a flat background, integrated along x into a result run file
// (the other part copied unchanged, the header copied), and the monitor count around the expected
// arrival time corrected for the helium-3 efficiency, with their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernels/he3.hpp"
#include "runfile/data_reduction.hpp"
#include "runfile/runfile_reduction.hpp"
#include "runfile/runfile_reduction_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::Lines;
using test::Ints;
using test::printed;
namespace syn = vx::synthetic;

// The copy is in storage order with the x index running fastest, so a signal of three workspaces
// and four bins comes out as four values of workspace 1, then four of workspace 2, then four of
// workspace 3. The expected lists of the tests below are written in that order. Being a copy, it
// also serves as a snapshot to compare with after a call.
Doubles values_of(const PtrArray<double, 2>& a) { return {a.flat().begin(), a.flat().end()}; }
Doubles values_of(const PtrArray<double, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

using test::data_of;
using test::run_of;

// Supplies the one-monitor run whose true count and arrival time are known in closed form, so the
// count tests can compute what they expect instead of storing it.
class RunfileIntegrationAndMoncorr : public test::RunfileTest {
 protected:
  /// One monitor at -1.5 m of a 12 m chopper instrument, a peak at its arrival time for 60 meV on
  /// no background.
  struct MonitorRun {
    // The monitor's L2 is -1.5 m, so its flight path is L1 + L2 = 12 - 1.5 = 10.5 m.
    double ei = 60, L1 = 12;
    Doubles x;
    test::PeakRow row;
    KRTrunfile run;
  };
  static MonitorRun monitor_run() {
    MonitorRun m;
    // With 10.5 m and 60 meV this comes to about 3099.2 us. The arrival time scales with the path
    // and with 1/sqrt(ei), so a change of L1, ei or the -1.5 m here must go together with the L2
    // given to monitor_data below.
    const double t0 = (m.L1 - 1.5) * 252.8000030517578 * 9.043999671936035 / std::sqrt(m.ei);
    // For t0 near 3099.2 the boundaries run from 2479 to 3720 in steps of 1 us. The bins are 1 us
    // wide, so counts per microsecond and counts per bin are the same number.
    m.x = test::boundaries_of(std::floor(0.8 * t0), std::ceil(1.2 * t0), 1);
    // Sigma is 5 us and the height 400 counts a bin, so the peak holds about 400 * 5 * 2.507 =
    // 5013 counts and lies far inside the x range.
    m.row = test::peak_row(m.x, t0, 5, 400, 0);
    m.run.inst = test::valid_instrument(kInstrumentChopper);
    m.run.inst.moderator.distance = m.L1;
    // The single row has y = 1, which monitor_data turns into workspace number 1, and a delay of
    // 0, so the peak sits at the plain flight time.
    m.run.mon_data = test::monitor_data(test::rows_dataset(m.x, {1}, {m.row.signal}, {m.row.error}), {-1.5}, {0});
    return m;
  }
};

// ---------------------------------------------------------------------------------------------
// Integration along x (these need the integration of data objects)

TEST_F(RunfileIntegrationAndMoncorr, IntegrationsFillAResultRunFile) {
  const KRTrunfile run = run_of();
  // Snapshots taken before any call. They serve twice: as the expected values of a part that is
  // copied over, and at the end of each case as proof that the source run kept its values.
  const Doubles mon_before = values_of(run.mon_data.datasets.flat()[0].signal);
  const Doubles det_before = values_of(run.det_data.datasets.flat()[0].signal);
  enum Kind { mon, det, both };
  struct Case {
    const char* what;
    Kind kind;
    std::array<double, 2> range;
    Doubles mon_signal, det_signal, x;  // empty: the part copied unchanged
  };
  // A range of two NaN stands for no limits: the cases using it expect the single bin to span the
  // whole axis, {0, 4}.
  const double nan = test::kNaN;
  // The counts are sums over bins 1 us wide. For the second detector workspace, 2, 4, 6, 8 per
  // microsecond give 20 over the whole x, and 4 + 6 = 10 between 1 and 3.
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
    // printed() hands over the lines collected since it was last asked, so each pass of the loop
    // sees the messages of its own call.
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_TRUE(KRFvalid(result)) << c.what;
    EXPECT_TRUE(KRFvalid(result.mon_data) && KRFvalid(result.det_data)) << c.what;
    // One bin per workspace holding its counts; the part not integrated exactly the run's.
    ASSERT_EQ(KRFcount_datasets_data(result.mon_data), 1) << c.what;
    // An ASSERT rather than an EXPECT, because datasets.flat()[0] is read next and must exist. A
    // failure ends the whole test, including the cases still to come.
    ASSERT_EQ(KRFcount_datasets_data(result.det_data), 1) << c.what;
    const KRTdataset_2d& m = result.mon_data.datasets.flat()[0];
    const KRTdataset_2d& d = result.det_data.datasets.flat()[0];
    // An empty expected list marks the part that was not integrated. It must keep its four bins
    // and its x axis, not just its total.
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
  // Without a monitor dataset the first of the two steps fails, while the detector data are still
  // good and could be integrated.
  run.mon_data.datasets.release();
  KRTrunfile result;
  KRTstatus status;
  KRFintegrate_x_runfile(result, run, {1, 3}, status);
  printed();
  EXPECT_TRUE(failed(status));
  EXPECT_FALSE(KRFvalid(result));
  EXPECT_FALSE(KRFvalid(result.det_data)) << "the detectors are not integrated after the monitors failed";
  // The run carries 4321, so 0 shows that the header is not copied into a result whose integration
  // failed.
  EXPECT_EQ(result.run_number, 0);
}

// ---------------------------------------------------------------------------------------------
// The efficiency-corrected monitor count

TEST_F(RunfileIntegrationAndMoncorr, MonitorCountAroundTheArrivalTimeOverTheEfficiency) {
  // The peak at 10.5 m.
  const MonitorRun m = monitor_run();
  const KRTrunfile& run = m.run;
  const Doubles& x = m.x;
  const test::PeakRow& row = m.row;
  const double ei = m.ei;
  double counts = 0;
  // Signal is a density per microsecond, so it is multiplied by the bin width to get counts. This
  // sum over the whole axis is the reference for the wide window.
  for (std::size_t i = 0; i + 1 < x.size(); ++i) counts += row.signal[i] * (x[i + 1] - x[i]);
  double result = 0;
  KRTstatus status;
  // A window of 60 us is 12 sigma of the peak, so practically nothing of it is cut off and the
  // full sum can be expected.
  KRFmoncorr_runfile(run, result, ei, 60, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  // The efficiency divides the count, so the result is the number of neutrons that would have to
  // arrive to give the counts seen. The tolerance is relative, about 0.005 for 5013 counts.
  EXPECT_NEAR(result, counts / KRFhe3_tube_efficiency(ei, 10.0), 1e-6 * counts);
  // A narrower window holds less.
  double narrow = 0;
  KRFmoncorr_runfile(run, narrow, ei, 5, status);
  // Both results are divided by the same efficiency, so their ratio is that of the counts. About
  // 68% of a Gaussian lies within one sigma, 5 us on either side, which falls between the bounds.
  // A window 5 us wide in total would hold about 38% and fail the lower one.
  EXPECT_LT(narrow, 0.8 * result);
  EXPECT_GT(narrow, 0.5 * result);
}

TEST_F(RunfileIntegrationAndMoncorr, MonitorCountOfAPartlyMaskedWorkspace) {
  // The monitor's workspace also holds a masked spectrum: two effective detectors, that of its
  // unmasked spectrum (-1.5 m) first and that of all its spectra (-3 m).
  const MonitorRun m = monitor_run();
  const KRTrunfile& run = m.run;
  const double ei = m.ei;
  KRTrunfile masked = run;
  // Workspace 1 must be seen through entry 1, its good index. With entry 2 the path would be 12 -
  // 3 = 9 m and the expected arrival about 2656 us, some 443 us before the peak, so the narrow
  // window would find nothing.
  masked.mon_data = test::with_effective_detectors(run.mon_data, {1}, {2}, {-1.5, -3}, {0, 0});
  double want = 0, result = 0;
  KRTstatus status;
  KRFmoncorr_runfile(run, want, ei, 5, status);
  KRFmoncorr_runfile(masked, result, ei, 5, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  // Guards the comparison that follows: two zero counts would be equal as well.
  EXPECT_GT(want, 0);
  // Exact equality is meant. The same path, window and rows must go through the same arithmetic,
  // whatever other effective detectors are present.
  EXPECT_EQ(result, want);
  // Every spectrum masked: no flight path.
  masked.mon_data = test::with_effective_detectors(run.mon_data, {0}, {1}, {-1.5}, {0});
  // A value the routine could not produce by chance, to show that the result is left alone when
  // there is no flight path.
  result = 7;
  KRFmoncorr_runfile(masked, result, ei, 5, status);
  EXPECT_EQ(printed(),
            Lines{test::E("monitor workspace 1 has every spectrum masked, no flight path to it (KRFmoncorr_runfile)")});
  EXPECT_EQ(result, 7);
}

TEST_F(RunfileIntegrationAndMoncorr, MonitorCountRefusals) {
  const KRTdata one = data_of({{1, 2, 3, 4}}, {-1.5});
  // The sound run from which the others start. Each of them differs from it in one respect, so a
  // refusal can be put down to that one change.
  KRTrunfile good;
  good.inst = test::valid_instrument(kInstrumentChopper);
  KRTstatus copies;
  KRFcopy(one, good.mon_data, copies);
  KRTrunfile two_datasets = good;
  // Both datasets are filled with the same sound rows, so it is their number that is refused and
  // not their content.
  two_datasets.mon_data.datasets.allocate({2});
  KRFcopy(one.datasets.flat()[0], two_datasets.mon_data.datasets.flat()[0], copies);
  KRFcopy(one.datasets.flat()[0], two_datasets.mon_data.datasets.flat()[1], copies);
  KRTrunfile no_dataset = good;
  no_dataset.mon_data.datasets.release();
  KRTrunfile no_workspace = good;
  // The workspace keeps its arrays and loses just its valid flag, so the refusal has to come from
  // the flag.
  KRFclear_valid(no_workspace.mon_data.workspace);
  KRTrunfile two_monitors = good;
  KRFcopy(data_of({{1, 2, 3, 4}, {1, 2, 3, 4}}, {-1.5, -4.5}), two_monitors.mon_data, copies);
  struct Case {
    const char* what;
    const KRTrunfile* run;
    double ei;
    std::string line;
  };
  // The lines are compared as full text, including the routine name at the end, which for two of
  // the cases is KRFeffic_norm_runfile. NaN has its own case because every ordered comparison with
  // it is false, so a check for ei <= 0 would let it through.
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
    // Exactly one line is expected: a refusal must stop the routine before later checks add
    // messages of their own.
    EXPECT_EQ(printed(), Lines{test::F(c.line)}) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(result, 7) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// The time reference of monitor 2

constexpr const char* kNoMonitor2 = "monitor 2 not found in monitor list,(KRFpopulate_runfile)";

/// Peaks of the monitor numbers and mean times.
void set_peaks(KRTpeaks& peaks, const Ints& monitor_no, const Doubles& xmean) {
  KRTstatus s;
  // The two lists are sized separately, so a case can give them different lengths. Sizing them on
  // every call lets one run be used for lists of 2, 0 and 3 entries in turn.
  KRFallocDims_ext_i1(peaks.monitor_no, static_cast<std::int32_t>(monitor_no.size()), s);
  KRFallocDims_ext_d1(peaks.moments.xmean.signal, static_cast<std::int32_t>(xmean.size()), s);
  std::copy(monitor_no.begin(), monitor_no.end(), peaks.monitor_no.flat().begin());
  std::copy(xmean.begin(), xmean.end(), peaks.moments.xmean.signal.flat().begin());
  // Set for empty lists too, so the case without peaks tests a valid object of no entries and not
  // an invalid one.
  KRFmark_valid(peaks);
  EXPECT_FALSE(failed(s));
}

TEST_F(RunfileIntegrationAndMoncorr, Monitor2FromThePeaksTheLastEntryWinning) {
  // Monitors at -1.5 and -4.5 m, delayed by 0.5 and 1.5 us.
  KRTrunfile run = run_of();
  // The delays differ so that taking the delay of the wrong monitor shows: for a peak at 200 us,
  // 1.5 gives 198.5 and 0.5 would give 199.5.
  run.mon_data.workspace.eff_det.delay_time.flat()[0] = 0.5;
  run.mon_data.workspace.eff_det.delay_time.flat()[1] = 1.5;
  struct Case {
    const char* what;
    Ints monitor_no;
    Doubles xmean;
    // The L2 of the monitor, then its mean peak time less its delay, as in 200 - 1.5 = 198.5.
    std::array<double, 2> ref;
    Lines lines;
  };
  // The position in the list picks the detector and the time, not the monitor number: with {2, 1}
  // monitor 2 is entry 1, at -1.5 m with 100 - 0.5 = 99.5 us. In the length refusals the number in
  // brackets is the smaller of the two limits, 2 when two detectors meet three times and 1 when
  // they meet one time.
  const Case cases[] = {
      {"monitor 2 second", {1, 2}, {100, 200}, {-4.5, 198.5}, {}},
      {"monitor 2 first", {2, 1}, {100, 200}, {-1.5, 99.5}, {}},
      {"2 twice: the last entry", {2, 2}, {100, 200}, {-4.5, 198.5}, {}},
      {"no monitor 2", {1, 3}, {100, 200}, {0, 0}, {test::F(kNoMonitor2)}},
      {"no peaks", {}, {}, {0, 0}, {test::F(kNoMonitor2)}},
      {"a list longer than the monitors",
       {1, 2, 2},
       {100, 200, 300},
       {0, 0},
       {test::F("monitor list of 3 entries is longer than the monitor detectors and peak times (2),"
          "(KRFmonitor2_offset_runfile)")}},
      {"a list longer than the peak times",
       {1, 2},
       {100},
       {0, 0},
       {test::F("monitor list of 2 entries is longer than the monitor detectors and peak times (1),"
          "(KRFmonitor2_offset_runfile)")}},
  };
  for (const Case& c : cases) {
    set_peaks(run.peaks, c.monitor_no, c.xmean);
    // Start values other than zero show that the routine itself sets (0, 0) when it finds no
    // reference.
    std::array<double, 2> ref{7, 7};
    KRTstatus status;
    KRFmonitor2_offset_runfile(run, ref, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    // In this table every expected line is a failure, so an empty list of lines also means a
    // status without error.
    EXPECT_EQ(failed(status), !c.lines.empty()) << c.what;
    EXPECT_EQ(ref, c.ref) << c.what;
  }
}

TEST_F(RunfileIntegrationAndMoncorr, Monitor2IsSeenThroughItsWorkspacesUnmaskedSpectra) {
  // The first workspace also holds a masked spectrum: effective detectors of its unmasked spectrum
  // (entry 1), of all its spectra (entry 2, -3 m, 9 us) and of the second workspace (entry 3).
  const KRTrunfile run = run_of();
  KRTrunfile masked = run;
  // Workspace 2 is seen through entry 3. Using its position 2 as the entry would give -3 m and 200
  // - 9 = 191 us in place of -4.5 m and 198.5 us.
  masked.mon_data = test::with_effective_detectors(run.mon_data, {1, 3}, {2, 3}, {-1.5, -3, -4.5}, {0.5, 9, 1.5});
  set_peaks(masked.peaks, {1, 2}, {100, 200});
  std::array<double, 2> ref{7, 7};
  KRTstatus status;
  KRFmonitor2_offset_runfile(masked, ref, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(ref, (std::array<double, 2>{-4.5, 198.5}));
  // Its only spectrum masked: no flight path, the reference stays (0, 0).
  masked.mon_data = test::with_effective_detectors(run.mon_data, {1, 0}, {1, 2}, {-1.5, -4.5}, {0.5, 1.5});
  // The peaks set above are still in place and ref still holds (-4.5, 198.5), so the zeros
  // expected below must be written by this call.
  KRFmonitor2_offset_runfile(masked, ref, status);
  EXPECT_EQ(printed(), Lines{test::E("monitor workspace 2 has every spectrum masked, no flight path to it "
                                     "(KRFmonitor2_offset_runfile)")});
  EXPECT_EQ(ref, (std::array<double, 2>{0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Units (the conversion itself is the data object's)

class RunfileUnits : public test::PopulatedRunTest {
 protected:
  /// The detector data as the data object converts the run's, with monitor peak k of the run as the
  /// time reference or none (by reference: GCC 12 takes the copy of an empty optional for a read of
  /// an uninitialised value).
  static std::vector<test::DatasetValues> converted(const KRTrunfile& run, const char* target,
                                                    const std::optional<std::size_t>& k) {
    // The conversion changes its data in place, so it works on a copy and the caller's run can be
    // converted again with another reference.
    KRTrunfile expected = test::copy_of(run);
    KRTstatus s;
    std::int32_t emode = -1;
    double L1 = 0, efixed = test::kNaN;
    KRFgetei_instrument(expected.inst, s, emode, &L1, &efixed);
    std::array<double, 2> ref{};
    if (k) {
      const KRTdetector& eff = run.mon_data.workspace.eff_det;
      const auto i = static_cast<Index>(*k);
      // Peak k is paired with effective detector k directly, without the good index. This needs a
      // run in which entry k belongs to workspace k, as it does without a monitor mask.
      ref = {eff.L2(i), run.peaks.moments.xmean.signal.flat()[*k] - eff.delay_time(i)};
    }
    KRFunits_data(expected.det_data, s, emode, efixed, L1, test::code_axis(target), k ? &ref : nullptr);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return test::values_of(expected.det_data);
  }
};

TEST_F(RunfileUnits, TimeOfFlightOfAChopperInstrumentCountsFromMonitor2) {
  const KRTrunfile populated = populated_run();
  // The cases below write two monitor numbers over this list without resizing it, so it must hold
  // exactly two entries.
  ASSERT_EQ(test::ints_of(populated.peaks.monitor_no), (Ints{1, 2}));
  enum Kind { chopper, diffraction };
  // Values from 0 up are indices of monitor peaks, so 1 means the second peak. The two negative
  // values are markers and must not be used as an index.
  constexpr int kNone = -1, kUnchanged = -2;
  struct Case {
    const char* what;
    Ints monitor_no;
    const char* x_code;
    Kind kind;
    const char* target;
    int reference;  // the monitor peak referred to, none, or the data left as they were
    Lines lines;
  };
  const Case cases[] = {
      {"monitor 2 of the peaks", {1, 2}, "$t", chopper, "$w", 1, {}},
      {"monitor 2 twice: the last entry", {2, 2}, "$t", chopper, "$w", 1, {}},
      {"monitor 2 the first entry", {2, 1}, "$t", chopper, "$w", 0, {}},
      {"no monitor 2", {1, 3}, "$t", chopper, "$w", kUnchanged, {test::F(kNoMonitor2)}},
      {"energies need no reference", {1, 3}, "$e", chopper, "$w", kNone, {}},
      {"a diffraction instrument needs no reference", {1, 3}, "$t", diffraction, "$d", kNone, {}},
  };
  for (const Case& c : cases) {
    // The altered run is kept in `prepared` and converted in a second copy, so it can serve both
    // as the unchanged data and as the input of the expected conversion.
    KRTrunfile prepared = test::copy_of(populated);
    KRTstatus status;
    std::copy(c.monitor_no.begin(), c.monitor_no.end(), prepared.peaks.monitor_no.flat().begin());
    // Just the code of the axis changes and the x values stay as they are. That is enough, since
    // the code decides whether monitor 2 is looked for and both conversions start from the same
    // numbers.
    KRFcreate_code_axis(prepared.det_data.datasets.flat()[0].x_axis, c.x_code, status);
    if (c.kind == diffraction) {
      // The chopper part must lose its flag as well as the diffraction part gaining one, otherwise
      // the run would hold two kinds of instrument.
      KRFclear_valid(prepared.inst.ci);
      prepared.inst.di = test::valid(KRTdiffraction_instrument{});
      prepared.inst.inst_type = kInstrumentDiffraction;
    }
    KRTrunfile run = test::copy_of(prepared);
    KRFunits_runfile(run, status, test::code_axis(c.target));
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(failed(status), !c.lines.empty()) << c.what;
    if (c.reference == kUnchanged) {
      // A missing reference stops the routine before the conversion, so the detectors keep their
      // units and values and the checks on converted data do not apply.
      EXPECT_EQ(test::values_of(run.det_data), test::values_of(prepared.det_data)) << c.what;
      continue;
    }
    // One dataset per workspace, each converted with the reference, or none, given.
    EXPECT_EQ(KRFcount_datasets_data(run.det_data), 4) << c.what;
    const auto k = c.reference == kNone ? std::nullopt : std::optional<std::size_t>(c.reference);
    EXPECT_EQ(test::values_of(run.det_data), converted(prepared, c.target, k)) << c.what;
    // The monitors are not converted: they stay in one dataset, while the detectors are split into
    // one per workspace.
    EXPECT_TRUE(KRFvalid(run.mon_data) && KRFcount_datasets_data(run.mon_data) == 1) << c.what;
  }
  // The reference moves the energy transfers: the cases above tell it apart.
  EXPECT_NE(converted(populated, "$w", 1), converted(populated, "$w", std::nullopt));
  EXPECT_NE(converted(populated, "$w", 1), converted(populated, "$w", 0));
}

TEST_F(RunfileUnits, RebinnedUnitsReferToMonitor2AsWell) {
  const KRTrunfile populated = populated_run();
  const Doubles rebin{-400, 1, 90};
  KRTrunfile run = test::copy_of(populated);
  KRTstatus status;
  KRFunitsrebin_runfile(run, status, test::code_axis("$w"), test::vec_of(rebin));
  const Lines lines = printed();
  EXPECT_EQ(lines, Lines{});
  EXPECT_FALSE(failed(status));
  // The data object's conversion and rebinning with the monitor-2 reference.
  KRTrunfile expected = test::copy_of(populated);
  const KRTdetector& eff = populated.mon_data.workspace.eff_det;
  // Index 1 is monitor 2, the populated run listing its monitors as {1, 2}.
  const std::array<double, 2> ref{eff.L2(1), populated.peaks.moments.xmean.signal.flat()[1] - eff.delay_time(1)};
  double L1 = 0, efixed = 0;
  std::int32_t emode = 0;
  KRFgetei_instrument(expected.inst, status, emode, &L1, &efixed);
  KRFunits_rebin_data(expected.det_data, status, emode, efixed, L1, test::code_axis("$w"), test::vec_of(rebin),
                      nullptr, &ref);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  // Common boundaries let all workspaces share one x axis, so a single dataset is left where the
  // conversion alone gives four.
  ASSERT_EQ(KRFcount_datasets_data(run.det_data), 1);
  EXPECT_EQ(test::values_of(run.det_data), test::values_of(expected.det_data));
}

TEST_F(RunfileUnits, Refusals) {
  const KRTrunfile populated = populated_run();
  const std::string kNotValid = "KRTrunfile+det_data object must be valid for units conversion (KRFunits_runfile)";
  const std::string kNoMode =
      "the instrument holds neither a chopper nor a diffraction instrument: no energy mode for the units "
      "conversion (KRFunits_runfile)";
  enum Fault { not_valid, no_dataset, empty_datasets, no_energy_mode, long_monitor_list };
  struct Case {
    const char* what;
    Fault fault;
    bool rebin;
    Lines lines;
  };
  const Case cases[] = {
      {"detector data not valid", not_valid, false, {E(kNotValid)}},
      {"detector data not valid, rebinned", not_valid, true, {E(kNotValid)}},
      // No x code to test: no monitor 2 is looked for, though the peaks lack it.
      {"no detector dataset", no_dataset, false, {E("there must be data in datasets element(KRFunits_data)")}},
      {"an empty list of datasets",
       empty_datasets,
       false,
       {E("there must be data in datasets element(KRFunits_data)")}},
      {"neither kind of instrument", no_energy_mode, false, {E(kNoMode)}},
      {"neither kind of instrument, rebinned", no_energy_mode, true, {E(kNoMode)}},
      {"more peaks than monitors",
       long_monitor_list,
       false,
       {test::F("monitor list of 3 entries is longer than the monitor detectors and peak times (2),"
          "(KRFmonitor2_offset_runfile)")}},
  };
  const Doubles rebin{-400, 1, 90};
  for (const Case& c : cases) {
    KRTrunfile run = test::copy_of(populated);
    switch (c.fault) {
      case not_valid: KRFclear_valid(run.det_data); break;
      case no_dataset: run.det_data.datasets.release(); break;
      case empty_datasets: run.det_data.datasets.allocate({0}); break;
      // No diffraction part is set in its place, so the instrument holds neither kind.
      case no_energy_mode: KRFclear_valid(run.inst.ci); break;
      case long_monitor_list: set_peaks(run.peaks, {1, 2, 2}, {1000, 2000, 3000}); break;
    }
    if (c.fault == no_dataset || c.fault == empty_datasets) set_peaks(run.peaks, {1, 3}, {1000, 2000});
    // Taken after the fault is put in, so a run whose datasets were released is compared with its
    // own empty state.
    const std::vector<test::DatasetValues> before = test::values_of(run.det_data);
    KRTstatus status;
    if (c.rebin)
      KRFunitsrebin_runfile(run, status, test::code_axis("$w"), test::vec_of(rebin));
    else
      KRFunits_runfile(run, status, test::code_axis("$w"));
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(test::values_of(run.det_data), before) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Operations along x (these need the data objects' routines)

/// The x values of every dataset of the data object.
std::vector<Doubles> xs_of(const KRTdata& d) {
  std::vector<Doubles> xs;
  for (const KRTdataset_2d& set : d.datasets.flat()) xs.push_back(values_of(set.x));
  return xs;
}

using RunOperation = std::function<void(KRTrunfile&, KRTstatus&)>;

// One table serves two tests: the first checks the new x of the parts worked on, the second takes
// the entries that work on both parts and lets their monitors fail.
struct PartsCase {
  const char* what;
  RunOperation operation;
  bool monitors, detectors;  // the parts it works on
  Doubles x;                 // what their x become
};

// vec_of gives a view, so the list has to outlive the call, which a constant at namespace scope
// does. These edges join the bins 0 to 4 in pairs, the same x that rebunching by 2 produces.
const Doubles kBoundaries{0, 2, 4};
const std::vector<PartsCase>& parts_cases() {
  // Built on the first call and kept, so the returned reference stays good for loops in several
  // tests.
  static const std::vector<PartsCase> cases{
      {"rebin_x_det", [](KRTrunfile& r, KRTstatus& s) { KRFrebin_x_det_runfile(r, s, test::vec_of(kBoundaries)); },
       false, true, {0, 2, 4}},
      {"rebin_x_mon", [](KRTrunfile& r, KRTstatus& s) { KRFrebin_x_mon_runfile(r, s, test::vec_of(kBoundaries)); },
       true, false, {0, 2, 4}},
      {"rebin_x", [](KRTrunfile& r, KRTstatus& s) { KRFrebin_x_runfile(r, s, test::vec_of(kBoundaries)); }, true,
       true, {0, 2, 4}},
      {"regroup_x_det", [](KRTrunfile& r, KRTstatus& s) { KRFregroup_x_det_runfile(r, kBoundaries, s); }, false,
       true, {0, 2, 4}},
      {"regroup_x_mon", [](KRTrunfile& r, KRTstatus& s) { KRFregroup_x_mon_runfile(r, kBoundaries, s); }, true,
       false, {0, 2, 4}},
      {"regroup_x", [](KRTrunfile& r, KRTstatus& s) { KRFregroup_x_runfile(r, kBoundaries, s); }, true, true,
       {0, 2, 4}},
      {"rebunch_x_det", [](KRTrunfile& r, KRTstatus& s) { KRFrebunch_x_det_runfile(r, 2, s); }, false, true,
       {0, 2, 4}},
      {"rebunch_x_mon", [](KRTrunfile& r, KRTstatus& s) { KRFrebunch_x_mon_runfile(r, 2, s); }, true, false,
       {0, 2, 4}},
      {"rebunch_x", [](KRTrunfile& r, KRTstatus& s) { KRFrebunch_x_runfile(r, 2, s); }, true, true, {0, 2, 4}},
      {"shift_x", [](KRTrunfile& r, KRTstatus& s) { KRFshift_x_runfile(r, 5, s); }, true, true, {5, 6, 7, 8, 9}},
  };
  return cases;
}

TEST_F(RunfileIntegrationAndMoncorr, OperationsAlongXOnTheirParts) {
  const KRTrunfile original = run_of();
  for (const PartsCase& c : parts_cases()) {
    KRTrunfile run = test::copy_of(original);
    KRTstatus status;
    c.operation(run, status);
    const Lines lines = printed();
    EXPECT_EQ(lines, Lines{}) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    // The part worked on takes the new x; the other is exactly as it was.
    const auto expect_part = [&](const KRTdata& now, const KRTdata& before, bool worked, const char* part) {
      // The expected value is a list holding one x, so this comparison also demands that the part
      // still has exactly one dataset.
      if (worked)
        EXPECT_EQ(xs_of(now), std::vector<Doubles>{c.x}) << c.what << " " << part;
      else
        EXPECT_EQ(test::values_of(now), test::values_of(before)) << c.what << " " << part;
    };
    expect_part(run.mon_data, original.mon_data, c.monitors, "monitors");
    expect_part(run.det_data, original.det_data, c.detectors, "detectors");
  }
}

// A NaN reaches the new bins its bin overlaps and no other: onto boundaries on the old edges, the
// bin before the one that holds it keeps its value.
TEST_F(RunfileIntegrationAndMoncorr, RebinKeepsANanInTheBinsItsBinOverlaps) {
  KRTrunfile run = run_of();
  KRTdataset_2d& d = run.det_data.datasets.flat()[0];
  // Indices count from 0: x bin 2 of workspace 2, the bin from 2 to 3 us.
  d.signal(2, 1) = d.error(2, 1) = test::kNaN;  // row 2, 4, NaN, 8 per microsecond
  KRTstatus status;
  KRFrebin_x_det_runfile(run, status, test::vec_of(kBoundaries));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  const KRTdataset_2d& r = run.det_data.datasets.flat()[0];
  ASSERT_EQ(r.nx(), 2);
  // The mean density over the new width: (2 * 1 + 4 * 1) / 2 = 3.
  EXPECT_EQ(r.signal(0, 1), 3);
  // Errors add in squares. The old ones are the roots of 2 and 4 counts, so the new one is sqrt(6)
  // / 2, about 1.22.
  EXPECT_DOUBLE_EQ(r.error(0, 1), std::sqrt(2.0 + 4.0) / 2);
  // The new bin from 2 to 4 takes in the NaN and the 8; the 8 cannot rescue the sum.
  EXPECT_TRUE(std::isnan(r.signal(1, 1)) && std::isnan(r.error(1, 1)));
  // The third workspace, 0, 5, 0, 5 per microsecond, has no NaN and averages to 2.5 in both bins,
  // so the NaN does not spread across workspaces.
  EXPECT_EQ(r.signal(0, 2), 2.5);
  EXPECT_EQ(r.signal(1, 2), 2.5);
}

TEST_F(RunfileIntegrationAndMoncorr, BothPartsTheDetectorsOnlyAfterMonitorsWithoutError) {
  // An error already in the status stops the detector step as well.
  {
    // Here the data are sound and it is the status handed in that is bad, so nothing but that
    // status can hold the detectors back.
    KRTrunfile run = run_of();
    KRTstatus status = test::failed_status();
    KRFshift_x_runfile(run, 5, status);
    printed();
    EXPECT_EQ(xs_of(run.det_data), (std::vector<Doubles>{{0, 1, 2, 3, 4}}));
  }
  KRTrunfile original = run_of();
  original.mon_data.datasets.release();
  // In the order in which the operations on both parts stand in parts_cases(), since the messages
  // are collected in that order and compared as one list.
  const char* routines[] = {"KRFrebin_data", "KRFregroup_data", "KRFrebunch_data", "KRFshift_x_data"};
  Lines all;
  for (const PartsCase& c : parts_cases()) {
    // An operation on the detectors alone would rightly succeed here, and one on the monitors
    // alone has no second step to hold back.
    if (!c.monitors || !c.detectors) continue;
    KRTrunfile run = test::copy_of(original);
    KRTstatus status;
    c.operation(run, status);
    // One message, the monitors': the detectors are not worked on.
    const Lines lines = printed();
    EXPECT_EQ(lines.size(), 1u) << c.what << ::testing::PrintToString(lines);
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(test::values_of(run.det_data), test::values_of(original.det_data)) << c.what;
    all.insert(all.end(), lines.begin(), lines.end());
  }
  Lines expected;
  for (const char* r : routines) expected.push_back(E(std::string("there must be data in datasets element(") + r + ")"));
  EXPECT_EQ(all, expected);
}

// ---------------------------------------------------------------------------------------------
// Background

TEST_F(RunfileIntegrationAndMoncorr, BackgroundOfTheFirstDetectorDataset) {
  const KRTrunfile original = run_of();
  struct Case {
    const char* what;
    double x1, x2;
    // Three workspaces of four bins, each less its own level. For the second, the bins between 2
    // and 4 hold 6 and 8, the level is 7, and 2, 4, 6, 8 become -5, -3, -1, 1.
    Doubles signal;  // of the first dataset
    bool finite;
  };
  const Case cases[] = {
      // Levels 1, 7, 2.5 per microsecond between 2 and 4.
      {"between 2 and 4", 2, 4, {0, 0, 0, 0, -5, -3, -1, 1, -2.5, 2.5, -2.5, 2.5}, true},
      // A range of no width is not refused: the levels are not finite.
      {"x1 = x2", 2, 2, {}, false},
  };
  for (const Case& c : cases) {
    KRTrunfile run = test::copy_of(original);
    // With a second dataset of the same content, the test can tell a correction of the first from
    // one of all.
    test::hold_two_datasets(run.det_data);
    KRTstatus status;
    KRFbackground_runfile(run, c.x1, c.x2, status);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    ASSERT_EQ(KRFcount_datasets_data(run.det_data), 2) << c.what;
    const Doubles first = values_of(run.det_data.datasets.flat()[0].signal);
    if (c.finite) {
      EXPECT_EQ(first, c.signal) << c.what;
    } else {
      // A level over a width of zero is a division by zero, and subtracting it spoils every bin of
      // the dataset, not just those near x1.
      for (double v : first) EXPECT_FALSE(std::isfinite(v)) << c.what;
    }
    // The second dataset and the monitors as they were.
    EXPECT_EQ(test::values_of(run.det_data.datasets.flat()[1]), test::values_of(original.det_data.datasets.flat()[0]))
        << c.what;
    EXPECT_EQ(test::values_of(run.mon_data), test::values_of(original.mon_data)) << c.what;
  }
  // No dataset to correct.
  KRTrunfile run = test::copy_of(original);
  // The refusal comes from the data object's routine, whose name the expected line carries.
  run.det_data.datasets.release();
  KRTstatus status;
  KRFbackground_runfile(run, 2, 4, status);
  EXPECT_EQ(printed(), Lines{E("there must be data in datasets element(KRFbackground_data)")});
}

}  // namespace
}  // namespace vx
