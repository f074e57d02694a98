// Run files remapped to the map a data source names, normalised by a white-beam run (remapped first
// when grouped otherwise), by a monitor integral, a monitor peak, the charge or a number (in place,
// with the formulas of the dataset-by-number arithmetic), corrected for the helium-3 efficiency, and
// the incident energy of two monitors, with their refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "datasets/dataset_2d_arith.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "kernels/he3.hpp"
#include "runfile/data_remap.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_reduction.hpp"
#include "runfile/runfile_reduction_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::F;
using test::Ints;
using test::Lines;
using test::printed;
using test::SourceRow;

using RunOperation = std::function<void(KRTrunfile&, KRTstatus&)>;
using Change = std::function<void(KRTrunfile&)>;

// The copy runs along x first, row after row: with rows {10, 20} and {30, 40}, index 2 is the
// first value of the second row. The index arithmetic in the tests below relies on this order.
Doubles values_of(const PtrArray<double, 2>& a) { return {a.flat().begin(), a.flat().end()}; }

// The result is a reference into the data object, not a copy, so it follows what a routine does to
// the dataset in place. The list is not checked: callers must know that it holds at least one
// dataset.
const KRTdataset_2d& first(const KRTdata& d) { return d.datasets.flat()[0]; }

/// The data object's first dataset as the dataset-by-number arithmetic makes it.
test::DatasetValues by_number(const KRTdata& d, bool divide, double number) {
  // The expected dataset is made apart from the input, which is const here, so the same original
  // can serve one case after another.
  KRTstatus s;
  KRTdataset_2d expected;
  if (divide)
    KRFdivide_dataset_2d_number(expected, first(d), number, s);
  else
    KRFtimes_dataset_2d_number(expected, first(d), number, s);
  // GoogleTest evaluates the streamed text on failure only, so the captured console output is
  // taken here just when the arithmetic went wrong.
  EXPECT_FALSE(failed(s)) << standin::take_output();
  return test::values_of(expected);
}

// ---------------------------------------------------------------------------------------------
// The scalar normalisations

class RunfileNormalisation : public test::RunfileTest {};

TEST_F(RunfileNormalisation, ScalarNormalisationsScaleTheDetectorsInPlace) {
  // Detectors of three rows over four unit bins; monitors 1 and 2 count 1, 2, 3, 4 and 10 ... 40.
  const KRTrunfile original = test::run_of();
  struct Case {
    const char* what;
    // Set on the copied run before the operation. charge_norm multiplies by its argument over this
    // charge: 1000 / 500 = 2, and 1 / 0 gives the infinite factor.
    double charge;
    RunOperation operation;
    bool divide;
    double number;  // what the dataset is multiplied or divided by
    // The ratio restates the expected factor without the arithmetic routines, so a mistake shared
    // by those and the normalisation would still show.
    double ratio;   // the values and errors after over before, when finite
  };
  // NaN as a ratio marks the cases whose factor is infinite or whose divisor is 0. The
  // value-by-value check skips them, and only the comparison with the arithmetic remains.
  const double nan = test::kNaN;
  // The monitor factors come from the counts above: monitor 1 over 0 to 4 sums to 1 + 2 + 3 + 4 =
  // 10, so 1000 / 10 = 100; monitor 2 from 1 to 3 takes the bins 20 and 30, so 100 / 50 = 2. The
  // divisors 2 and -4 are powers of two in size, so dividing by them equals multiplying by 0.5 and
  // -0.25 exactly, and the results can be compared without a tolerance.
  const Case cases[] = {
      {"charge_norm 1000 on a charge of 500 doubles", 500,
       [](KRTrunfile& r, KRTstatus& s) { KRFcharge_norm_runfile(r, 1000, s); }, false, 2, 2},
      {"charge_norm by the charge itself", 12.5, [](KRTrunfile& r, KRTstatus& s) { KRFcharge_norm_runfile(r, 12.5, s); },
       false, 1, 1},
      {"absolute_norm 2 halves", 12.5, [](KRTrunfile& r, KRTstatus& s) { KRFabsolute_norm_runfile(r, 2, s); }, true, 2,
       0.5},
      {"absolute_norm by a negative number turns the errors too", 12.5,
       [](KRTrunfile& r, KRTstatus& s) { KRFabsolute_norm_runfile(r, -4, s); }, true, -4, -0.25},
      {"mon_norm 1000 over monitor 1 (10 counts)", 12.5,
       [](KRTrunfile& r, KRTstatus& s) { KRFmon_norm_runfile(r, 1, {0, 4}, 1000, s); }, false, 100, 100},
      {"mon_norm 100 over monitor 2 between 1 and 3 (50 counts)", 12.5,
       [](KRTrunfile& r, KRTstatus& s) { KRFmon_norm_runfile(r, 2, {1, 3}, 100, s); }, false, 2, 2},
      // Zero factors are not refused: IEEE quotients.
      {"a charge of 0", 0, [](KRTrunfile& r, KRTstatus& s) { KRFcharge_norm_runfile(r, 1, s); }, false,
       test::kInf, nan},
      {"absolute_norm by 0", 12.5, [](KRTrunfile& r, KRTstatus& s) { KRFabsolute_norm_runfile(r, 0, s); }, true, 0,
       nan},
      {"mon_norm over a range of no width", 12.5,
       [](KRTrunfile& r, KRTstatus& s) { KRFmon_norm_runfile(r, 1, {2, 2}, 1, s); }, false, test::kInf, nan},
  };
  for (const Case& c : cases) {
    // The operations change the run they are given, so each case starts from a fresh copy and the
    // original keeps the values to compare with.
    KRTrunfile run = test::copy_of(original);
    run.total_charge = c.charge;
    const KRTdataset_2d& d = first(run.det_data);
    // The address must be noted before the operation runs. Compared again afterwards, it tells a
    // dataset scaled where it lies from one that was rebuilt and put back.
    const double* storage = d.signal.data();
    KRTstatus status;
    c.operation(run, status);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    // Exactly the arithmetic's result, in the storage the run file had: no working copy.
    ASSERT_EQ(KRFcount_datasets_data(run.det_data), 1) << c.what;
    // The expected values come from the untouched original; taking them from the run would apply
    // the factor twice.
    EXPECT_EQ(test::values_of(first(run.det_data)), by_number(original.det_data, c.divide, c.number)) << c.what;
    EXPECT_EQ(first(run.det_data).signal.data(), storage) << c.what;
    // This is false for NaN and for infinities, so the cases with a zero charge, a zero divisor or
    // a zero integral stop at the comparison above.
    if (std::isfinite(c.ratio)) {
      const Doubles s0 = values_of(first(original.det_data).signal), e0 = values_of(first(original.det_data).error);
      const Doubles s = values_of(first(run.det_data).signal), e = values_of(first(run.det_data).error);
      // Signal and error take the same signed factor. For the number -4 an error of e becomes
      // -0.25 e; no absolute value is taken.
      for (std::size_t i = 0; i < s0.size(); ++i) {
        EXPECT_EQ(s[i], s0[i] * c.ratio) << c.what << " " << i;
        EXPECT_EQ(e[i], e0[i] * c.ratio) << c.what << " " << i;
      }
    }
    // The monitor counts must survive even when they supplied the factor, or a second
    // normalisation would start from scaled monitors.
    EXPECT_EQ(test::values_of(run.mon_data), test::values_of(original.mon_data)) << c.what;
  }
}

// The refusals of the routines that change the detector data: the data are left as they were.
struct Refusal {
  const char* what;
  // Applied to a fresh copy of the run before the operation, so one case cannot spoil the next.
  Change fault;
  RunOperation operation;
  // The whole console output expected, in order. A further line, or a second refusal after the
  // first, fails the case.
  Lines lines;
};

// Every case goes through the same steps: copy, spoil, record, run, compare. The passed run is
// const and must itself be acceptable to the operation, or the refusal would not be due to the
// fault.
void expect_refusals(const KRTrunfile& original, const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    KRTrunfile run = test::copy_of(original);
    c.fault(run);
    // Recorded after the fault, not before it: the routine has to leave the data as it found them,
    // which may mean two datasets or none.
    const std::vector<test::DatasetValues> before = test::values_of(run.det_data);
    KRTstatus status;
    c.operation(run, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    // A refusal must come before the first write. A routine that scaled part of the data and then
    // failed would print the right line but differ here.
    EXPECT_EQ(test::values_of(run.det_data), before) << c.what;
  }
}

// Gives, for "det_data" and "KRFmon_norm_runfile", the text "det_data datasets not properly
// rebinned,(KRFmon_norm_runfile)". The text must match to the character, including the comma
// without a space after it.
std::string rebinned(const char* part, const char* routine) {
  return F(std::string(part) + " datasets not properly rebinned,(" + routine + ")");
}
// The same text serves detectors and monitors, so the line does not tell which part was empty. It
// is wrapped by E, where the rebinning refusal is wrapped by F.
std::string no_data(const char* routine) { return E(std::string("there must be data in datasets element(") + routine + ")"); }

TEST_F(RunfileNormalisation, ScalarNormalisationRefusals) {
  // These makers take a pointer to member, so one fault can be aimed at the detectors or at the
  // monitors. The inner lambda captures the pointer by value because it outlives the call that
  // made it.
  const auto two = [](KRTdata KRTrunfile::*part) { return [part](KRTrunfile& r) { test::hold_two_datasets(r.*part); }; };
  const auto none = [](KRTdata KRTrunfile::*part) { return [part](KRTrunfile& r) { (r.*part).datasets.release(); }; };
  // A list allocated with no elements differs from a released one, but both must be refused with
  // the same line; otherwise first() or its like would read past the end.
  const auto empty = [](KRTdata KRTrunfile::*part) {
    return [part](KRTrunfile& r) { (r.*part).datasets.allocate({0}); };
  };
  // With both parts at fault only the detector line is expected, which fixes the order of the
  // checks: detectors before monitors, and a stop at the first refusal.
  const auto both_two = [](KRTrunfile& r) {
    test::hold_two_datasets(r.det_data);
    test::hold_two_datasets(r.mon_data);
  };
  // For the cases where the run is in order and the fault lies in the argument, such as the
  // monitor index.
  const Change as_it_is = [](KRTrunfile&) {};
  const RunOperation mon = [](KRTrunfile& r, KRTstatus& s) { KRFmon_norm_runfile(r, 1, {0, 4}, 1000, s); };
  const RunOperation charge = [](KRTrunfile& r, KRTstatus& s) { KRFcharge_norm_runfile(r, 1000, s); };
  const RunOperation absolute = [](KRTrunfile& r, KRTstatus& s) { KRFabsolute_norm_runfile(r, 2, s); };
  const RunOperation peak = [](KRTrunfile& r, KRTstatus& s) { KRFpeak_norm_runfile(r, 1, 45, 1000, s); };
  // Monitor indices count from 1, so 0 and 3 are the nearest wrong values on either side of the
  // two monitors.
  const auto mon_at = [](std::int32_t m) {
    return [m](KRTrunfile& r, KRTstatus& s) { KRFmon_norm_runfile(r, m, {0, 4}, 1000, s); };
  };
  const auto index_line = [](std::int32_t m) {
    return F("monitor index " + std::to_string(m) + " is not one of the 2 monitor rows,(KRFmon_norm_runfile)");
  };
  const auto D = &KRTrunfile::det_data;
  const auto M = &KRTrunfile::mon_data;
  expect_refusals(test::run_of(),
                  {
                      {"mon_norm: both parts of two datasets, the detectors told", both_two, mon,
                       {rebinned("det_data", "KRFmon_norm_runfile")}},
                      {"mon_norm: monitors of two datasets", two(M), mon, {rebinned("mon_data", "KRFmon_norm_runfile")}},
                      {"mon_norm: no detector dataset", none(D), mon, {no_data("KRFmon_norm_runfile")}},
                      {"mon_norm: an empty list of monitor datasets", empty(M), mon, {no_data("KRFmon_norm_runfile")}},
                      {"mon_norm: monitor 0", as_it_is, mon_at(0), {index_line(0)}},
                      {"mon_norm: monitor 3 of 2", as_it_is, mon_at(3), {index_line(3)}},
                      {"charge_norm: two detector datasets", two(D), charge,
                       {rebinned("det_data", "KRFcharge_norm_runfile")}},
                      {"charge_norm: no detector dataset", none(D), charge, {no_data("KRFcharge_norm_runfile")}},
                      {"absolute_norm: two detector datasets", two(D), absolute,
                       {rebinned("det_data", "KRFabsolute_norm_runfile")}},
                      {"absolute_norm: an empty list", empty(D), absolute, {no_data("KRFabsolute_norm_runfile")}},
                      {"peak_norm: two detector datasets", two(D), peak, {rebinned("det_data", "KRFpeak_norm_runfile")}},
                      {"peak_norm: no detector dataset", none(D), peak, {no_data("KRFpeak_norm_runfile")}},
                      {"peak_norm: no monitor dataset", none(M), peak, {no_data("KRFpeak_norm_runfile")}},
                  });
}

// The peak needs monitors with a real pulse and the energy it belongs to, which this fixture gives
// through populated_run() and description.ei.
class RunfilePeakNorm : public test::PopulatedRunTest {};

TEST_F(RunfilePeakNorm, TheDetectorsOverTheAreaOfAMonitorPeak) {
  const KRTrunfile original = populated_run();
  KRTrunfile run = test::copy_of(original);
  KRTstatus status;
  KRFpeak_norm_runfile(run, 2, description.ei, 1000, status);
  // The output is taken before the area is worked out below, so that anything printed there cannot
  // be mistaken for output of the normalisation.
  const Lines lines = printed();
  EXPECT_EQ(lines, Lines{});
  EXPECT_FALSE(failed(status));
  // The area is computed independently from the original's monitors, with the same monitor, energy
  // and moderator distance as the normalisation used.
  double area = 0;
  KRFpeakarea_data(original.mon_data, original.inst.moderator.distance, description.ei, 2, area, status);
  // Without a positive area the factor 1000 / area would be infinite, negative or NaN, and the
  // comparison after it would prove nothing.
  EXPECT_GT(area, 0);
  EXPECT_EQ(test::values_of(first(run.det_data)), by_number(original.det_data, false, 1000 / area));
}

// ---------------------------------------------------------------------------------------------
// The efficiency correction

/// Detector data of the rows over the energy-transfer boundaries.
KRTdata energy_transfer_data(const Doubles& x, const std::vector<Doubles>& rows) {
  // The same function serves histograms and points: x holds one value more than each row for bin
  // boundaries, or as many for points. The data object made here only supplies the frame; its
  // dataset is replaced below.
  KRTdata d = test::data_of(rows, Doubles(rows.size(), 4));
  KRTstatus s;
  Doubles y;
  for (std::size_t j = 0; j < rows.size(); ++j) y.push_back(static_cast<double>(j + 1));
  std::vector<Doubles> error;
  // Errors of 1 make the corrected error the reciprocal of the efficiency, which can be read off
  // directly.
  for (const Doubles& r : rows) error.push_back(Doubles(r.size(), 1));
  // The old dataset is destroyed before its slot is filled again. The axis code is set after that,
  // since the assignment replaces the axis together with the rest of the dataset.
  KRFdestroy(d.datasets.flat()[0], s);
  d.datasets.flat()[0] = test::rows_dataset(x, y, rows, error);
  KRFcreate_code_axis(d.datasets.flat()[0].x_axis, "$w", s);
  EXPECT_FALSE(failed(s));
  return d;
}

TEST_F(RunfileNormalisation, EfficiencyAtTheFinalEnergyOfEachBin) {
  // Ei 45 meV; bins centred at energy transfers 0 and 2.
  KRTrunfile run = test::run_of();
  KRTstatus status;
  KRFcopy(energy_transfer_data({-1, 1, 3}, {{10, 20}, {30, 40}}), run.det_data, status);
  KRFeffic_norm_runfile(run, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  const double ei = run.inst.ci.monochromator.energy;
  // The 43 below is this energy less 2, written out as a number. The test stops here if the run's
  // energy changes, rather than failing later with puzzling values.
  ASSERT_EQ(ei, 45);
  // At energy transfer 0 the final energy is Ei: the efficiency there, kf / ki being 1.
  const double at_ei = KRFhe3_tube_efficiency(ei, kHe3GasFactor);
  // The bin from 1 to 3 has its centre at 2, so the final energy is 45 - 2 = 43. The efficiency
  // there is also multiplied by kf / ki, which is the square root of 43 / 45 because energy goes
  // with the square of the wave vector.
  const double at_43 = KRFhe3_tube_efficiency(43, kHe3GasFactor) * std::sqrt(43 / ei);
  const Doubles s = values_of(first(run.det_data).signal), e = values_of(first(run.det_data).error);
  // Here kf / ki is exactly 1, so exact equality holds. The second bins involve the square root
  // and are compared within rounding.
  EXPECT_EQ(s[0], 10 / at_ei);
  EXPECT_EQ(s[2], 30 / at_ei);
  EXPECT_EQ(e[0], 1 / at_ei);
  EXPECT_DOUBLE_EQ(s[1], 20 / at_43);
  EXPECT_DOUBLE_EQ(s[3], 40 / at_43);
  EXPECT_LT(at_43, at_ei) << "less efficient at higher final energies";
}

// Points along x are corrected at their own final energies: the same run given as points and as
// bins whose centres are those points comes out the same, bit for bit.
TEST_F(RunfileNormalisation, EfficiencyOfPointsAsOfBinsOfTheSameCentres) {
  struct Case {
    const char* what;
    Doubles boundaries, points;
  };
  // The points are the exact bin centres: (-12.5 - 3.25) / 2 = -7.875, (-3.25 + 0.5) / 2 = -1.375,
  // (0.5 + 7) / 2 = 3.75 and (7 + 30) / 2 = 18.5. These are all exact in binary, without which a
  // comparison bit for bit would fail on rounding alone.
  const Case cases[] = {
      {"unit bins", {-1, 1, 3}, {0, 2}},
      {"uneven bins", {-12.5, -3.25, 0.5, 7, 30}, {-7.875, -1.375, 3.75, 18.5}},
  };
  for (const Case& c : cases) {
    std::vector<Doubles> rows = {{}, {}};
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      // The values differ from point to point and between the rows, 10, 11, ... and 30, 60, ...,
      // so a correction applied to the wrong point or row would show.
      rows[0].push_back(10.0 + static_cast<double>(i));
      rows[1].push_back(30.0 * static_cast<double>(i + 1));
    }
    KRTrunfile histogram = test::run_of(), points = test::run_of();
    KRTstatus status;
    KRFcopy(energy_transfer_data(c.boundaries, rows), histogram.det_data, status);
    KRFcopy(energy_transfer_data(c.points, rows), points.det_data, status);
    ASSERT_FALSE(failed(status));
    KRFeffic_norm_runfile(histogram, status);
    KRFeffic_norm_runfile(points, status);
    EXPECT_EQ(printed(), Lines{}) << c.what;
    EXPECT_FALSE(failed(status)) << c.what;
    const KRTdataset_2d &h = first(histogram.det_data), &p = first(points.det_data);
    // Comparing the bit patterns is stricter than comparing doubles: 0.0 and -0.0 count as
    // different, and a NaN equals another with the same bits.
    const auto bits = [](const PtrArray<double, 2>& a) {
      std::vector<std::uint64_t> b(static_cast<std::size_t>(a.size()));
      std::memcpy(b.data(), a.data(), b.size() * sizeof(double));
      return b;
    };
    EXPECT_EQ(bits(p.signal), bits(h.signal)) << c.what;
    EXPECT_EQ(bits(p.error), bits(h.error)) << c.what;
    // The centres are worked out for the correction only; the points must not come back as
    // boundaries or shifted.
    EXPECT_EQ(Doubles(p.x.flat().begin(), p.x.flat().end()), c.points) << c.what << ": the points kept";
    // Guards against an empty success: had neither run been corrected, the two would also agree
    // bit for bit.
    EXPECT_NE(p.signal(0, 1), rows[1][0]) << c.what << ": corrected";
  }
}

TEST_F(RunfileNormalisation, EfficiencyRefusals) {
  KRTrunfile histogram = test::run_of();
  KRTstatus status;
  KRFcopy(energy_transfer_data({-1, 1, 3}, {{10, 20}, {30, 40}}), histogram.det_data, status);
  const RunOperation corr = [](KRTrunfile& r, KRTstatus& s) { KRFeffic_norm_runfile(r, s); };
  expect_refusals(
      histogram,
      {
          {"two detector datasets", [](KRTrunfile& r) { test::hold_two_datasets(r.det_data); }, corr,
           {rebinned("det_data", "KRFeffic_norm_runfile")}},
          {"no detector dataset", [](KRTrunfile& r) { r.det_data.datasets.release(); }, corr,
           {no_data("KRFeffic_norm_runfile")}},
          {"a diffraction instrument",
           [](KRTrunfile& r) {
             // The run starts with a valid chopper instrument, so that must be cleared before the
             // diffraction instrument is made valid. The next case clears the chopper alone, which
             // leaves no energy mode to choose and gets another message.
             KRFclear_valid(r.inst.ci);
             r.inst.di = test::valid(KRTdiffraction_instrument{});
           },
           corr, {F("efficiency calculation currently only possible with emode=1(KRFcorr_dataset2d)")}},
          {"neither kind of instrument", [](KRTrunfile& r) { KRFclear_valid(r.inst.ci); }, corr,
           {E("the instrument holds neither a chopper nor a diffraction instrument: no energy mode for the "
              "efficiency correction (KRFeffic_norm_runfile)")}},
      });
}

// ---------------------------------------------------------------------------------------------
// Incident energy (this needs the data objects' routine)

class RunfileGetei : public test::PopulatedRunTest {};

TEST_F(RunfileGetei, TheEnergyOfTwoMonitorPeaksOrZeroAndTheError) {
  const KRTrunfile run = populated_run();
  // Only the copy loses its monitors; the other cases go on using the complete run.
  KRTrunfile no_monitors = test::copy_of(run);
  no_monitors.mon_data.datasets.release();
  const std::string kInvalid =
      "getei called on an inappropriate KRTdata object or monitor index values invalid (KRFgetei_data)";
  struct Case {
    const char* what;
    // Points to runs owned by the test, which must outlive the table. The routine takes them
    // without changing them, so no copy per case is needed.
    const KRTrunfile* run;
    std::array<std::int32_t, 2> pair;
    Lines lines;  // empty: the energy is measured
  };
  const Case cases[] = {
      {"no monitor dataset", &no_monitors, {1, 2}, {no_data("KRFgetei_runfile")}},
      {"monitors 1 and 2", &run, {1, 2}, {}},
      {"a monitor beyond the monitors", &run, {1, 3}, {E(kInvalid)}},
      {"a monitor below 1", &run, {0, 2}, {E(kInvalid)}},
  };
  for (const Case& c : cases) {
    // Starts at a value that is neither the answer nor 0, so the 0 expected after a refusal must
    // have been written by the routine.
    double ei = 100;
    std::array<double, 6> record{};
    KRTstatus status;
    KRFgetei_runfile(*c.run, ei, record, c.pair, status);
    const Lines lines = printed();
    // In this table an empty list does not mean silence: a measured energy prints three lines, of
    // which only the start of the first is fixed.
    if (c.lines.empty()) {
      // Stops the test if the count is wrong, because lines[0] is read next.
      ASSERT_EQ(lines.size(), 3u) << c.what << ::testing::PrintToString(lines);
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(lines[0].rfind("Incident Energy = ", 0), 0u) << lines[0];
      EXPECT_FALSE(failed(status)) << c.what;
      EXPECT_NEAR(ei, description.ei, 0.5) << c.what;
      // The third element is the second divided by the run's total charge, with no rounding
      // between them; exact equality is therefore right.
      EXPECT_EQ(record[2], record[1] / run.total_charge) << c.what;
    } else {
      EXPECT_EQ(lines, c.lines) << c.what;
      EXPECT_TRUE(failed(status)) << c.what;
      EXPECT_EQ(ei, 0) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Remapping and the white beam

constexpr const char* kIncomensurate =
    "workspace-spectra bridge mapping is incomensurate,   whitebeam runfile will be remapped if possible";
// Printed after the reason for the failed remap, never instead of it: the tests expect the remap's
// own line first.
constexpr const char* kNotRemapped = "white beam runfile could not be remapped to the sample's workspaces,(KRFsolid_runfile)";
constexpr const char* kNoMapInSource = "Fatal error, remapping file not found in dso(KRFremap_runfile)";
// Printed when the map is loaded but the data source names no mask. It is a plain line and the
// operation still succeeds.
constexpr const char* kNoMask = "No detmaskfile specified";

class RunfileRemapAndWhiteBeam : public test::PopulatedRunTest {
 protected:
  // This override hides the fixture's own set-up, so that has to be called explicitly, and first,
  // before the map file is written.
  void SetUp() override {
    PopulatedRunTest::SetUp();
    // Detector spectra 3 to 6 in pairs.
    test::write_object_file(path("pairs.nxs"), test::map_of({{1, {3, 4}}, {2, {5, 6}}}), "map");
    // Drops whatever writing the map printed, so that the first printed() of a test holds only
    // lines of the routine under test.
    standin::take_output();
  }
  /// The data source of the run's files and a map.
  [[nodiscard]] KRTdata_source with_pairs() const { return source_of({{path("pairs.nxs"), "detmapfile", "undefined"}}); }
  // No map item is named, so any attempt to remap with this source fails. A success with it shows
  // that no remap was tried.
  [[nodiscard]] KRTdata_source without_map() const { return source_of({}); }

  /// The console line of the map loaded from the file (the path's field printed, as every line,
  /// without its trailing blanks).
  [[nodiscard]] std::string loaded_line() const { return "Detector map file loaded from " + path("pairs.nxs"); }

  /// The run integrated along x into one bin: a white beam.
  static KRTrunfile integrated(const KRTrunfile& run) {
    KRTrunfile w;
    KRTstatus s;
    KRFintegrate_x_det_runfile(w, run, {test::kNaN, test::kNaN}, s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return w;
  }

  /// The sample's detectors divided, workspace by workspace, by the white beam's.
  static test::DatasetValues divided(const KRTrunfile& sample, const KRTrunfile& white) {
    KRTstatus s;
    KRTdataset_2d expected;
    // One x bin per workspace means that the flat signal has one value per row, just what a
    // division along y needs. The white beam's errors are not passed, so the expected errors take
    // nothing from them.
    const Doubles row = values_of(first(white.det_data).signal);
    KRFdivide_dataset_2d_array_Y(expected, first(sample.det_data), test::vec_of(row), s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return test::values_of(expected);
  }
};

TEST_F(RunfileRemapAndWhiteBeam, RemapToTheMapOfTheDataSource) {
  const KRTrunfile original = populated_run();
  // Refusals first: the detector data as they were.
  struct Case {
    const char* what;
    KRTdata_source source;
    // The wording for an unreadable file belongs to the map reader, so it is not compared; it is
    // enough that something was printed and that no line claims a loaded map.
    bool error_only;  // the map's own error, without a loaded line
    Lines lines;
  };
  // One source lacks the item altogether, the other names a file that does not exist. Both must
  // leave the run in its old grouping, not half changed.
  const Case refusals[] = {
      {"no detmapfile item", without_map(), false, {F(kNoMapInSource)}},
      {"a map file that cannot be read", source_of({{path("absent.map"), "detmapfile", "undefined"}}), true, {}},
  };
  for (const Case& c : refusals) {
    KRTrunfile run = test::copy_of(original);
    KRTstatus status;
    KRFremap_runfile(run, c.source, status);
    const Lines lines = printed();
    if (c.error_only) {
      ASSERT_FALSE(lines.empty()) << c.what;
      for (const std::string& l : lines) EXPECT_EQ(l.find("loaded from"), std::string::npos) << l;
    } else {
      EXPECT_EQ(lines, c.lines) << c.what;
    }
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(test::values_of(run.det_data), test::values_of(original.det_data)) << c.what;
  }
  // The pairs: each new row the sum of two old ones (this needs the data objects' remap).
  KRTrunfile run = test::copy_of(original);
  KRTstatus status;
  KRFremap_runfile(run, with_pairs(), status);
  const Lines lines = printed();
  EXPECT_EQ(lines, (Lines{loaded_line(), kNoMask}));
  EXPECT_FALSE(failed(status));
  ASSERT_EQ(KRFcount_datasets_data(run.det_data), 1);
  const KRTdataset_2d& before = first(original.det_data);
  const KRTdataset_2d& after = first(run.det_data);
  ASSERT_EQ(after.ny(), 2);
  // The map puts spectra 3 and 4 in workspace 1 and 5 and 6 in workspace 2, while the old rows are
  // spectra 3 to 6 in order: new row 0 is old rows 0 + 1, and new row 1 is old rows 2 + 3.
  for (Index i = 0; i < before.nx(); ++i) {
    EXPECT_EQ(after.signal(i, 0), before.signal(i, 0) + before.signal(i, 1)) << i;
    EXPECT_EQ(after.signal(i, 1), before.signal(i, 2) + before.signal(i, 3)) << i;
  }
  // The workspace numbers come from the map as well; before the remap this run numbered its
  // workspaces 3 to 6.
  EXPECT_EQ(test::ints_of(run.det_data.workspace.work_no), (Ints{1, 2}));
}

TEST_F(RunfileRemapAndWhiteBeam, WhiteBeamOfTheSampleGroupingNeedsNoMap) {
  const KRTrunfile sample = populated_run();
  const KRTrunfile white = integrated(sample);
  KRTrunfile run = test::copy_of(sample);
  KRTrunfile w = test::copy_of(white);
  const double* storage = first(run.det_data).signal.data();
  KRTstatus status;
  // The source has no map on purpose: the groupings agree, so the routine must divide at once
  // without looking for one.
  KRFsolid_runfile(run, without_map(), w, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  ASSERT_EQ(KRFcount_datasets_data(run.det_data), 1);
  EXPECT_EQ(test::values_of(first(run.det_data)), divided(sample, white));
  EXPECT_EQ(first(run.det_data).signal.data(), storage) << "divided where it lies";
  EXPECT_EQ(test::values_of(w.det_data), test::values_of(white.det_data)) << "the white beam is not changed";
}

TEST_F(RunfileRemapAndWhiteBeam, WhiteBeamRefusals) {
  const KRTrunfile sample = populated_run();
  const KRTrunfile white = integrated(sample);
  // Same detectors as the sample but two workspaces instead of four: the instruments match while
  // the groupings do not, which is what sends the routine to the remap.
  const KRTrunfile paired_white = integrated(populated_run({{path("pairs.nxs"), "detmapfile", "undefined"}}));
  KRTrunfile other_detectors = test::copy_of(white);
  // Moving every detector number by 1000 leaves the counts alone, so the refusal can come only
  // from comparing the numbers.
  for (std::int32_t& n : other_detectors.inst.detector.det_no.flat()) n += 1000;
  // White beams of the sample's grouping holding other datasets.
  const auto holding = [&white](const KRTdataset_2d& d) {
    KRTrunfile w = test::copy_of(white);
    KRTstatus s;
    KRFdestroy(w.det_data.datasets.flat()[0], s);
    w.det_data.datasets.flat()[0] = d;
    return w;
  };
  // The right four rows but two x bins, whereas the next one has a single bin but three rows. Each
  // breaks one condition, so each message has its own cause.
  const KRTrunfile two_bins = holding(test::rows_dataset({0, 1, 2}, {3, 4, 5, 6}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
                                                         {{1, 1}, {1, 1}, {1, 1}, {1, 1}}));
  const KRTrunfile three_rows = holding(test::rows_dataset({0, 1}, {1, 2, 3}, {{1}, {2}, {3}}, {{1}, {1}, {1}}));
  struct Case {
    const char* what;
    const KRTrunfile* white;
    // Sample and white beam are spoiled separately, each in its own copy, so the shared runs
    // behind the pointers stay good for the later cases.
    Change sample_fault, white_fault;
    Lines lines;
  };
  const Change none = [](KRTrunfile&) {};
  const Case cases[] = {
      {"instruments not commensurate", &other_detectors, none, none,
       {F("White beam rawfile not commensurate with sample rawfile,(KRFsolid_runfile)")}},
      // The remap is refused, the white beam keeps its grouping: no division against it.
      {"another grouping and no map to remap it", &paired_white, none, none,
       {kIncomensurate, F(kNoMapInSource), F(kNotRemapped)}},
      {"a white beam of two datasets", &white, none, [](KRTrunfile& r) { test::hold_two_datasets(r.det_data); },
       {F("white beam data runfile not properly rebinned,(KRFsolid_runfile)")}},
      {"a sample of two datasets", &white, [](KRTrunfile& r) { test::hold_two_datasets(r.det_data); }, none,
       {F("rawdata runfile not properly rebinned,(KRFsolid_runfile)")}},
      {"a white beam without dataset", &white, none, [](KRTrunfile& r) { r.det_data.datasets.release(); },
       {no_data("KRFsolid_runfile")}},
      {"a sample without dataset", &white, [](KRTrunfile& r) { r.det_data.datasets.allocate({0}); }, none,
       {no_data("KRFsolid_runfile")}},
      {"a white beam of two x bins", &two_bins, none, none,
       {F("White beam runfile not properly rebinned,(KRFsolid_runfile)")}},
      {"a white beam not integrated", &sample, none, none,
       {F("White beam runfile not properly rebinned,(KRFsolid_runfile)")}},
      {"a white beam of three workspaces", &three_rows, none, none,
       {F("the white beam holds 3 workspaces, the sample 4,(KRFsolid_runfile)")}},
  };
  // Every case passes a source without a map. Only the white beam of another grouping gets far
  // enough to need one, and its three lines show the order: mismatch told, remap refused, division
  // given up.
  for (const Case& c : cases) {
    KRTrunfile run = test::copy_of(sample);
    KRTrunfile w = test::copy_of(*c.white);
    c.sample_fault(run);
    c.white_fault(w);
    const std::vector<test::DatasetValues> before = test::values_of(run.det_data);
    KRTstatus status;
    KRFsolid_runfile(run, without_map(), w, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(test::values_of(run.det_data), before) << c.what;
  }
}

TEST_F(RunfileRemapAndWhiteBeam, WhiteBeamOfAnotherGroupingIsRemappedFirst) {
  // A paired sample over a one-to-one white beam: the white beam takes the pairs, then divides.
  const KRTrunfile sample = populated_run({{path("pairs.nxs"), "detmapfile", "undefined"}});
  const KRTrunfile white = integrated(populated_run());
  KRTrunfile run = test::copy_of(sample);
  // The routine regroups the white beam it is given, so it works on a copy; the unchanged one
  // supplies the four single values for the sums below.
  KRTrunfile w = test::copy_of(white);
  KRTstatus status;
  KRFsolid_runfile(run, with_pairs(), w, status);
  const Lines lines = printed();
  EXPECT_EQ(lines, (Lines{kIncomensurate, loaded_line(), kNoMask}));
  EXPECT_FALSE(failed(status));
  const Doubles one_to_one = values_of(first(white.det_data).signal);
  // Four values are read by index in the next check, so the test must stop if the grouping is not
  // one to one.
  ASSERT_EQ(one_to_one.size(), 4u);
  EXPECT_EQ(values_of(first(w.det_data).signal), (Doubles{one_to_one[0] + one_to_one[1], one_to_one[2] + one_to_one[3]}));
  // The divisor is the white beam after its remap. Its two values match the two rows of the paired
  // sample, which the four original values would not.
  EXPECT_EQ(test::values_of(first(run.det_data)), divided(sample, w));
  // The other way round the map cannot be made from the white beam's pairs: refused, no division.
  KRTrunfile paired_white = integrated(sample);
  KRTrunfile one_to_one_run = populated_run();
  const std::vector<test::DatasetValues> before = test::values_of(one_to_one_run.det_data);
  // The map is read without trouble, as the loaded line shows; the refusal comes only when it is
  // applied to a white beam whose spectra are already summed and cannot be separated.
  KRFsolid_runfile(one_to_one_run, with_pairs(), paired_white, status);
  EXPECT_EQ(printed(), (Lines{kIncomensurate, loaded_line(), kNoMask,
                              "old workspace-spectra mapping is incomensurate with new remapping", F(kNotRemapped)}));
  EXPECT_EQ(test::values_of(one_to_one_run.det_data), before);
}

TEST_F(RunfileRemapAndWhiteBeam, TubesToSpectraThroughTheDetectorBridge) {
  const KRTrunfile paired = populated_run({{path("pairs.nxs"), "detmapfile", "undefined"}});
  const KRTrunfile one_to_one = populated_run();
  KRTrunfile remapped = test::copy_of(one_to_one);
  KRTstatus remap_status;
  KRFremap_runfile(remapped, with_pairs(), remap_status);
  ASSERT_FALSE(failed(remap_status)) << standin::take_output();
  // On success the assertion above does not evaluate its message, so the remap's lines are still
  // waiting and would be counted against the first case.
  standin::take_output();
  // Spectra 3 to 6 alone are workspaces 3 to 6, which a mask of tubes cannot count.
  const std::string numbered_by_spectra =
      E("the run's workspaces are numbered 3 to 6, not 1 to 4 in order: remap the run first, with a map of "
        "workspaces 1 to 4 (KRFtubes_to_spectra_runfile)");
  const std::string not_a_workspace =
      E("Workspace in mask is not a workspace of the bridge (KRFmask_workspaces_ws_bridge)");
  // Numbered 1 to 3 in order, its last workspace out of order.
  KRTrunfile last_out_of_order = test::copy_of(one_to_one);
  // A view into the copied run, so writing through it renumbers that run's bridge; the run it was
  // copied from is not meant to change.
  const std::span<std::int32_t> work_no = last_out_of_order.det_data.bridge.ws_bridge.work_no.flat();
  ASSERT_EQ(work_no.size(), 4u);
  for (std::size_t i = 0; i < work_no.size(); ++i) work_no[i] = static_cast<std::int32_t>(i + 1);
  // The numbers become 1, 2, 3, 9. A check that looked only at the first workspace, or stopped one
  // short of the end, would let this run through.
  work_no.back() = 9;
  const std::string last_numbered_otherwise =
      E("the run's workspaces are numbered 1 to 9, not 1 to 4 in order: remap the run first, with a map of "
        "workspaces 1 to 4 (KRFtubes_to_spectra_runfile)");
  struct Case {
    const char* what;
    const KRTrunfile* run;
    // Workspace numbers of the run, counted from 1 as the map numbers them. They are turned into
    // the spectra each one sums: 2 becomes 5 and 6.
    Ints tubes;
    Ints spectra;  // empty: the mask is not valid
    Lines lines;
  };
  // The mask {2, 1} gives 5, 6, 3, 4: the order of the mask is kept, not sorted. For the run
  // without a map even an empty mask, or a number it does have such as 4, is refused, so the
  // numbering is checked whatever the mask holds.
  const Case cases[] = {
      {"the second pair", &paired, {2}, {5, 6}, {}},
      {"both pairs", &paired, {2, 1}, {5, 6, 3, 4}, {}},
      {"a pair of the remapped run", &remapped, {2}, {5, 6}, {}},
      {"a run populated without a map", &one_to_one, {1}, {}, {numbered_by_spectra}},
      {"a workspace number of that run", &one_to_one, {4}, {}, {numbered_by_spectra}},
      {"that run with an empty mask", &one_to_one, {}, {}, {numbered_by_spectra}},
      {"a run whose last workspace alone is out of order", &last_out_of_order, {1}, {}, {last_numbered_otherwise}},
      {"a workspace the pairs lack", &paired, {1, 3}, {}, {not_a_workspace}},
  };
  for (const Case& c : cases) {
    // The result starts out holding 99, so a routine that added to it, or left it alone after a
    // refusal, would be noticed.
    KRTmask spectra = test::mask_of({99});
    KRTstatus status;
    KRFtubes_to_spectra_runfile(*c.run, test::mask_of(c.tubes), spectra, status);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(failed(status), !c.lines.empty()) << c.what;
    // A refusal must also leave the result invalid, so that a caller who overlooks the status does
    // not mask with old spectra.
    EXPECT_EQ(KRFvalid(spectra), !c.spectra.empty()) << c.what;
    if (!c.spectra.empty()) {
      EXPECT_EQ(test::ints_of(spectra.mask_array), c.spectra) << c.what;
    }
  }
}

TEST_F(RunfileRemapAndWhiteBeam, CommensurateAndEqualMappings) {
  const KRTrunfile a = populated_run();
  KRTrunfile b = test::copy_of(a);
  EXPECT_TRUE(KRFcommensurate_runfile(a, b));
  // Starts as the opposite of the first expected answer, and is still true when the second call
  // must turn it to false; both answers are therefore written by the routine.
  bool equal = false;
  KRTstatus status;
  KRFequal_mapping_runfile(a, b, equal, status);
  EXPECT_TRUE(equal);
  EXPECT_EQ(printed(), Lines{});
  // Only the copy is changed, in its detector numbers here and in its spectra below, so the two
  // runs stop matching while the first stays as it was.
  for (std::int32_t& n : b.inst.detector.det_no.flat()) n += 1000;
  EXPECT_FALSE(KRFcommensurate_runfile(a, b));
  KRFreset(b.inst.spectra, status);
  KRFequal_mapping_runfile(a, b, equal, status);
  EXPECT_FALSE(equal);
  EXPECT_EQ(printed(), Lines{"detector mapping not commensurate"});
  // Mappings that differ are an answer, not an error: a line is printed, but the status stays good
  // and callers must look at the flag.
  EXPECT_FALSE(failed(status));
}

}  // namespace
}  // namespace vx
