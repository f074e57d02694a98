// Fixtures of detector diagnosis: run files holding one integrated dataset made directly, the
// outcome of a diagnosis as one comparable value, and a two-bank diagnosis whose rows meet every
// reason of the tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "dataset_2d/support_2d.hpp"
#include "kernels/diag_stats.hpp"
#include "mapping/mapping_support.hpp"
#include "runfile/data_support.hpp"
#include "runfile/diagnosis.hpp"

namespace vx::test {

/// A valid run file whose det_data holds one dataset of one x bin per row, as an integration leaves
/// it: the rows' integrals and errors, y the workspace numbers.
inline KRTrunfile integrated_run(const Doubles& signal, const Doubles& error, const Doubles& y) {
  Rows s, e;
  for (double v : signal) s.push_back({v});
  for (double v : error) e.push_back({v});
  KRTrunfile r;
  KRFmark_valid(r);
  r.det_data.datasets.allocate({1});
  r.det_data.datasets.flat()[0] = dataset_of({0, 1}, y, s, e);
  KRFmark_valid(r.det_data);
  return r;
}

/// The same run file with its det_data holding the dataset twice.
inline KRTrunfile with_two_datasets(KRTrunfile r) {
  const KRTdataset_2d d = r.det_data.datasets.flat()[0];
  r.det_data.datasets.allocate({2});
  r.det_data.datasets.flat()[0] = d;
  r.det_data.datasets.flat()[1] = d;
  return r;
}

/// What a diagnosis gives, as one comparable value.
struct DiagOutcome {
  bool valid = false;  // the mask
  Ints mask;
  bool arrays = false;  // the four arrays allocated
  Ints reason;
  Doubles value, value_error;
  Ints run_tag;
  friend bool operator==(const DiagOutcome& a, const DiagOutcome& b) {
    return a.valid == b.valid && a.mask == b.mask && a.arrays == b.arrays && a.reason == b.reason &&
           same_values(a.value, b.value) && same_values(a.value_error, b.value_error) && a.run_tag == b.run_tag;
  }
};
[[maybe_unused]] inline void PrintTo(const DiagOutcome& o, std::ostream* os) {
  *os << (o.valid ? "valid" : "not valid") << " mask " << ::testing::PrintToString(o.mask)
      << (o.arrays ? "" : " no arrays") << " reason " << ::testing::PrintToString(o.reason) << " value "
      << ::testing::PrintToString(o.value) << " error " << ::testing::PrintToString(o.value_error) << " tag "
      << ::testing::PrintToString(o.run_tag);
}
inline DiagOutcome outcome_of(const DiagResult& r) {
  DiagOutcome o;
  o.valid = KRFvalid(r.mask);
  o.mask = ints_of(r.mask.mask_array);
  o.arrays = r.reason.allocated() && r.value.allocated() && r.value_error.allocated() && r.run_tag.allocated();
  o.reason.assign(r.reason.flat().begin(), r.reason.flat().end());
  o.value.assign(r.value.flat().begin(), r.value.flat().end());
  o.value_error.assign(r.value_error.flat().begin(), r.value_error.flat().end());
  o.run_tag.assign(r.run_tag.flat().begin(), r.run_tag.flat().end());
  return o;
}

/// Everything a diagnosis is given; the optional inputs are taken when their pointers are set.
struct DiagInputs {
  KRTrunfile data, van1, van2, third;
  KRTmap banks;
  KRTmask hard_mask;
  DiagParameters p;
  bool with_van2 = false, with_banks = false, with_hard_mask = false, with_third = false;

  [[nodiscard]] DiagExtras extras() const {
    return {with_van2 ? &van2 : nullptr, with_banks ? &banks : nullptr, with_hard_mask ? &hard_mask : nullptr,
            with_third ? &third : nullptr};
  }
  /// The diagnosis into the result (a used one by default), its status left in `status`.
  DiagOutcome run(DiagResult& result, KRTstatus& status) const {
    KRFdiag_runfile(data, van1, p, result, status, extras());
    return outcome_of(result);
  }
  DiagOutcome run() const {
    DiagResult result;
    KRTstatus status;
    const DiagOutcome o = run(result, status);
    EXPECT_FALSE(failed(status));
    KRTstatus scratch;
    result.release(scratch);
    return o;
  }
};

/// Limits under which no test rejects a positive integral near the others.
inline DiagParameters lenient_parameters() {
  DiagParameters p;
  p.van_abs_low = 0;
  p.van_abs_high = 1e30;
  p.van_med_low = 0;
  p.van_med_high = 1e30;
  p.van_med_low2 = 0;
  p.van_med_high2 = 1e30;
  p.van_nsigma = 0;
  p.data_factor = 1e30;
  p.ratio_percent = 1e30;
  return p;
}

/// The limits of the two-bank fixture.
inline DiagParameters fixture_parameters() {
  DiagParameters p;
  p.van_zero = true;
  p.van_abs_low = 10;
  p.van_abs_high = 100000;
  p.van_med_low = 0.1;
  p.van_med_high = 4;
  p.van_med_low2 = 0.5;
  p.van_med_high2 = 1.5;
  p.van_nsigma = 3;
  p.data_zero = true;
  p.unused = {7, 8, 9};
  p.data_factor = 2;
  p.data_nsigma = 3;
  p.ratio_percent = 10;
  p.ratio_spare = 99;
  return p;
}

/// One row of the two-bank fixture: the workspace number, the data run's integral, both vanadium
/// runs' integrals and errors, the third run's integral, and what the diagnosis finds (reason 0
/// for a good row).
struct FixtureRow {
  double y, data, w1, e1, w2, e2, third;
  std::int32_t reason;
  double value, value_error;
  std::int32_t run_tag;
};

// Bank 1 (rows 1 to 13) meets the first vanadium run's tests; its medians are the lower middle
// values 800 of eight and six good integrals, where the upper ones or the means would keep rows 8
// and 9. Bank 2 (rows 14 to 22) meets the second run's tests, the ratio test (ratios 0.97 ... 1.16,
// median the geometric mean of 1.0 and 1.08: row 20 fails only by it), the third run and the data
// test (median the lower middle of four ratios, that of row 15).
inline double harmonic(double a, double b) { return 2 / (1 / a + 1 / b); }
inline const double kRatioMedian = std::sqrt(1.0 * 1.08);
inline const double kDataMedian = 1000 / harmonic(1000, 990);
inline const double kHighRatio = 5000 / harmonic(1000, 1100);

inline const std::vector<FixtureRow> kFixtureRows = {
    // bank 1
    {10, 1000, 1000, 30, 1000, 30, 1, 0, 0, 0, 0},
    {11, 1000, kNaN, 1, kNaN, 1, 1, kReasonUndefined, 0, 0, 1},
    {12.7, 1000, 0, 0, 0, 0, 1, kReasonHardMask, 0, 0, 0},  // the hard mask's 12
    {13, 1000, 0, 0, 0, 0, 0, kReasonZero, 0, 0, 1},        // its third-run zero comes too late
    {14, 1000, 5, 2, 5, 2, 1, kReasonAbsoluteLow, 5, 2, 1},
    {15, 1000, 200000, 400, 200000, 400, 1, kReasonAbsoluteHigh, 200000, 400, 1},
    {16, 1000, 50, 7, 50, 7, 1, kReasonMedianLow, 50.0 / 800, 7.0 / 800, 1},            // first pass
    {17, 1000, 3300, 60, 3300, 60, 1, kReasonMedianHigh, 3300.0 / 800, 60.0 / 800, 1},  // first pass
    {18, 1000, 1250, 20, 1250, 20, 1, kReasonMedianHigh, 1250.0 / 800, 20.0 / 800, 1},  // second pass
    {19, 800, 800, 30, 800, 30, 1, 0, 0, 0, 0},
    {20, 1000, 380, 10, 380, 10, 1, kReasonMedianLow, 380.0 / 800, 10.0 / 800, 1},  // second pass
    {21, 390, 390, 200, 390, 200, 1, 0, 0, 0, 0},                                   // low, but within three error bars
    {22, 900, 900, 30, 900, 30, 1, 0, 0, 0, 0},
    // bank 2
    {30, 1000, 1000, 30, 970, 30, 1, 0, 0, 0, 0},
    {31, 1000, 1000, 30, 990, 30, 1, 0, 0, 0, 0},
    {32, 1000, 1000, 30, 1000, 30, 0, kReasonThirdRunZero, 0, 0, 0},
    {33, 0, 1000, 30, 1000, 30, 1, kReasonZero, 0, 0, 0},  // data zero
    {34, 1000, 1000, 30, 1080, 30, 1, 0, 0, 0, 0},
    {35, 5000, 1000, 30, 1100, 30, 1, kReasonMedianHigh, kHighRatio / kDataMedian,
     std::sqrt(5000.0) / harmonic(1000, 1100) / kDataMedian, 0},
    {36, 1000, 1000, 30, 1143.6, 30, 1, kReasonRatio, 1.1436 / kRatioMedian, 0, 0},
    {37, 1000, 1000, 30, 1160, 30, 1, kReasonRatio, 1.16 / kRatioMedian, 0, 0},
    {38, 1000, 1000, 30, 0, 0, 0, kReasonZero, 0, 0, 2},  // the second run's zero
};
inline constexpr std::int32_t kBank1Rows = 13;

/// The column of the fixture rows.
inline Doubles column(double FixtureRow::*member) {
  Doubles c;
  for (const FixtureRow& r : kFixtureRows) c.push_back(r.*member);
  return c;
}

/// The fixture's inputs: every run, the two banks, the hard mask {12}, all of them taken.
inline DiagInputs fixture_inputs() {
  DiagInputs in;
  const Doubles y = column(&FixtureRow::y), data = column(&FixtureRow::data);
  Doubles data_error;
  for (double d : data) data_error.push_back(std::sqrt(d));
  in.data = integrated_run(data, data_error, y);
  in.van1 = integrated_run(column(&FixtureRow::w1), column(&FixtureRow::e1), y);
  in.van2 = integrated_run(column(&FixtureRow::w2), column(&FixtureRow::e2), y);
  const Doubles third = column(&FixtureRow::third);
  in.third = integrated_run(third, third, y);
  Ints bank1, bank2;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(kFixtureRows.size()); ++k)
    (k <= kBank1Rows ? bank1 : bank2).push_back(k);
  in.banks = map_of({{1, bank1}, {2, bank2}});
  in.hard_mask = mask_of({12});
  in.p = fixture_parameters();
  in.with_van2 = in.with_banks = in.with_hard_mask = in.with_third = true;
  return in;
}

/// What the fixture's diagnosis finds: its bad rows in row order.
inline DiagOutcome fixture_outcome() {
  DiagOutcome o;
  o.valid = o.arrays = true;
  for (const FixtureRow& r : kFixtureRows) {
    if (r.reason == 0) continue;
    o.mask.push_back(static_cast<std::int32_t>(r.y));
    o.reason.push_back(r.reason);
    o.value.push_back(r.value);
    o.value_error.push_back(r.value_error);
    o.run_tag.push_back(r.run_tag);
  }
  return o;
}

}  // namespace vx::test
