// Bad-detector statistics: the tests of detector diagnosis and absolute normalisation, on one
// number per spectrum (its integrated counts), and the weighted statistics and packing they use.
//
// A test looks only at spectra still good in the good mask when it starts, and sets those it
// rejects to false; it never sets an entry to true, so a spectrum keeps the reason of the first
// test that rejected it. Comparisons are strict IEEE comparisons, so a NaN operand never rejects
// (only the undefined-value test of the vanadium integrals looks for NaN). Medians are those of
// KRFmedian_d1: the lower middle value for an even count, NaN for no values.
//
// All per-spectrum arrays of one call have the same length; arrays of other lengths are refused
// with a printed line and nothing is changed. No status is taken.
#pragma once

#include <cstdint>
#include <optional>

#include "core/array.hpp"

namespace vx {

/// Reason codes of rejected spectra.
enum DiagReason : std::int32_t {
  kReasonZero = 2,           // value exactly 0
  kReasonAbsoluteLow = 3,    // 0 < value < absolute low limit
  kReasonAbsoluteHigh = 4,   // value > absolute high limit
  kReasonMedianLow = 5,      // low relative to the median
  kReasonMedianHigh = 6,     // high relative to the median
  kReasonRatio = 8,          // ratio of two vanadium runs outside the band
  kReasonHardMask = 9,       // set by the diagnosis routine: in the hard mask
  kReasonThirdRunZero = 10,  // set by the diagnosis routine: zero counts in a third run
  kReasonUndefined = 11,     // value NaN
};

/// The tests of KRFtest_van_integrals; an absent one is not made.
struct VanIntegralTests {
  std::optional<bool> zero{};                         // the zero test, made when present and true
  std::optional<double> low{}, high{};                // absolute limits
  std::optional<double> first_low{}, first_high{};    // first pass: factors times the median
  std::optional<double> second_low{}, second_high{};  // second pass: factors times the median
  std::optional<double> error_bars{};                 // second pass: count of error bars (absolute value used)
};

/// Per-spectrum results, in and out; an entry is written only when its spectrum is rejected.
struct DiagOutputs {
  std::optional<Vec<std::int32_t>> codes{};
  std::optional<Vec<double>> norm_values{};
  std::optional<Vec<double>> norm_errors{};
  std::optional<Vec<std::int32_t>> marker{};  // -1 for every spectrum this call rejects
};

/// The tests of one vanadium run: undefined (11), zero (2), absolute low (3) and high (4); then,
/// when a second-pass factor or the error-bar count is given, a first pass relative to the median
/// M of the good values (low 5 for values > 0, high 6), and a second pass against the median of
/// those left (low 5 and high 6 with the same M, by factor, error bars or both). Spectra rejected
/// relative to a median get value / M and error / M; by an absolute limit the value and error.
void KRFtest_van_integrals(Vec<const double> values, Vec<const double> errors, Vec<bool> good,
                           const VanIntegralTests& tests, const DiagOutputs& out = {});

/// Compares two vanadium runs: each good spectrum's ratio r = values2 / values1 over the median
/// ratio R (the middle one, or the geometric mean of the two middle ones for an even count) must
/// lie in [1/f, f], f = 1 + max(tolerance, 1/tolerance) / 100 (f = 1 without a tolerance). Rejected
/// spectra get code 8 and their normalised ratio. An undefined ratio (0 / 0) takes no part in R
/// and, like any NaN normalised ratio, is not rejected. The second number is accepted and not used.
void KRFtest_van_ratio(Vec<const double> values1, Vec<const double> errors1, Vec<const double> values2,
                       Vec<const double> errors2, Vec<bool> good, std::optional<double> tolerance,
                       std::optional<double> second = std::nullopt,
                       std::optional<Vec<std::int32_t>> codes = std::nullopt,
                       std::optional<Vec<double>> norm_ratios = std::nullopt);

/// The test of the data run (integrals over the first vanadium run's): with M the median of the
/// good values that are finite and not zero, a good value > factor * M and more than |error_bars|
/// errors above M is rejected (6, value / M, error / M); a NaN value never is. With zero_reject,
/// zero values end bad with code 2; otherwise they stay good, only left out of the median.
void KRFtest_data_integrals(Vec<const double> values, Vec<const double> errors, Vec<bool> good, bool zero_reject,
                            double factor, double error_bars, Vec<std::int32_t> codes, Vec<double> norm_values,
                            Vec<double> norm_errors);

/// Over the selected entries (all without a selection): the weighted mean, the spread about it
/// (the weighted standard deviation, sqrt(sum w (v - mean)^2 / sum w)) and the median of the
/// values. Only the outputs given are computed; none selected gives NaN for each.
void KRFweighted_stats(Vec<const double> values, Vec<const double> weights, std::optional<Vec<const bool>> selection,
                       double* mean = nullptr, double* spread = nullptr, double* median = nullptr);

/// Copies the values of the true entries of mask, in order, into packed, whose length must be the
/// number of true entries; otherwise (or with a mask longer than the values) packed is set to 0
/// and a line is printed.
void KRFpack_masked(Vec<const double> values, Vec<const bool> mask, Vec<double> packed);

}  // namespace vx
