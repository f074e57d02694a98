/*
 * Rejects spectra by comparing one number per spectrum with fixed limits or with a median,
 * clearing entries of the caller's good mask in place. That mask carries the state from step to
 * step: a spectrum cleared by one test is skipped by the next and left out of medians taken later,
 * so the order of the tests decides which reason code it gets. Medians of masked values go through
 * masked_median, while the ratio test takes its own from ranks. The three tests and the weighted
 * statistics compare array lengths before they write anything.
 */
#include "kernels/diag_stats.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "kernels/median.hpp"
#include "kernels/rank.hpp"

namespace vx {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// True when every given length is n; otherwise prints the refusal.
bool same_lengths(Index n, std::initializer_list<Index> lengths, const char* routine) {
  for (const Index l : lengths)
    if (l != n) {
      KRBprintLine(std::string("Per-spectrum arrays of different lengths (") + routine + ")");
      return false;
    }
  return true;
}

// An absent optional array reports the expected length n, so it passes same_lengths without a case
// of its own.
template <class T>
Index length_of(const std::optional<Vec<T>>& v, Index n) {
  return v ? v->size() : n;
}

Index count_true(Vec<const bool> mask) {
  Index m = 0;
  for (Index i = 0; i < mask.size(); ++i) m += mask[i] ? 1 : 0;
  return m;
}

// The median of the values of the true entries; NaN for none.
double masked_median(Vec<const double> values, Vec<const bool> mask, std::vector<double>& packed) {
  // The resize gives KRFpack_masked exactly the length it demands. The buffer belongs to the
  // caller, so a second median in the same test can reuse its storage.
  packed.resize(static_cast<std::size_t>(count_true(mask)));
  KRFpack_masked(values, mask, packed);
  return KRFmedian_d1(packed);
}

}  // namespace

void KRFpack_masked(Vec<const double> values, Vec<const bool> mask, Vec<double> packed) {
  const Index m = count_true(mask);
  auto refuse = [&](const std::string& line) {
    for (Index k = 0; k < packed.size(); ++k) packed[k] = 0;
    KRBprintLine(line);
  };
  if (packed.size() != m) return refuse("this should not happen");
  if (mask.size() > values.size())
    return refuse("Mask of " + std::to_string(mask.size()) + " elements longer than the " +
                  std::to_string(values.size()) + " values (KRFpack_masked)");
  // The mask is no longer than the values here, so m can equal their number only when the mask is
  // full length and true throughout; a plain copy then gives the same result.
  if (values.size() == m) {
    for (Index k = 0; k < m; ++k) packed[k] = values[k];
    return;
  }
  Index k = 0;
  // The loop ends with the mask, so values beyond a shorter mask are ignored.
  for (Index j = 0; j < mask.size(); ++j)
    if (mask[j]) packed[k++] = values[j];
}

void KRFtest_van_integrals(Vec<const double> values, Vec<const double> errors, Vec<bool> good,
                           const VanIntegralTests& tests, const DiagOutputs& out) {
  const Index n = values.size();
  if (!same_lengths(n,
                    {errors.size(), good.size(), length_of(out.codes, n), length_of(out.norm_values, n),
                     length_of(out.norm_errors, n), length_of(out.marker, n)},
                    "KRFtest_van_integrals"))
    return;
  // Every rejection is written at once to the outputs present, so they hold it on every path.
  auto reject = [&](Index i, std::int32_t code) {
    good[i] = false;
    if (out.codes) (*out.codes)[i] = code;
    if (out.marker) (*out.marker)[i] = -1;
  };
  auto reject_with = [&](Index i, std::int32_t code, double value, double error) {
    reject(i, code);
    if (out.norm_values) (*out.norm_values)[i] = value;
    if (out.norm_errors) (*out.norm_errors)[i] = error;
  };
  // The mask is read again for each spectrum in each pass, so a rejection takes effect from the
  // next test on.
  auto each_good = [&](auto&& test) {
    for (Index i = 0; i < n; ++i)
      if (good[i]) test(i, values[i], errors[i]);
  };

  // This must come first: a NaN left in the good set would reach the medians below and could make
  // every comparison with them false.
  each_good([&](Index i, double v, double) {
    if (std::isnan(v)) reject(i, kReasonUndefined);
  });
  if (tests.zero.value_or(false))
    each_good([&](Index i, double v, double) {
      if (v == 0) reject(i, kReasonZero);
    });
  if (tests.low)
    each_good([&](Index i, double v, double e) {
      // The condition v > 0 leaves zeros to the zero test. When that test is not asked for, zeros
      // and negative values stay good here.
      if (v > 0 && v < *tests.low) reject_with(i, kReasonAbsoluteLow, v, e);
    });
  if (tests.high)
    each_good([&](Index i, double v, double e) {
      if (v > *tests.high) reject_with(i, kReasonAbsoluteHigh, v, e);
    });
  // The first-pass factors alone do not lead to a median test; one of the second-pass settings has
  // to be present as well.
  if (!tests.second_low && !tests.second_high && !tests.error_bars) return;

  std::vector<double> packed;
  if (count_true(good) == 0) return;
  double median = masked_median(values, good, packed);
  if (tests.first_low || tests.first_high) {
    // Both sides of the first pass use this one median, so rejections on the low side do not shift
    // the limit of the high side.
    const double m = median;
    if (tests.first_low)
      each_good([&](Index i, double v, double e) {
        if (v < *tests.first_low * m && v > 0) reject_with(i, kReasonMedianLow, v / m, e / m);
      });
    if (tests.first_high)
      each_good([&](Index i, double v, double e) {
        if (v > *tests.first_high * m) reject_with(i, kReasonMedianHigh, v / m, e / m);
      });
    if (count_true(good) == 0) return;
    // The outliers just removed no longer pull the median. With values 1, 2, 10, 11, 12 and
    // first_low 0.5, the first median is 10, so 1 and 2 fall below 5 and go; the second pass then
    // works against 11.
    median = masked_median(values, good, packed);
  }
  // Second pass: both sides against the same median.
  const double m = median;
  const double bars = tests.error_bars ? std::abs(*tests.error_bars) : 0;
  if (tests.second_low || tests.error_bars)
    each_good([&](Index i, double v, double e) {
      // An absent criterion counts as met, so a spectrum is rejected when all the criteria given
      // agree. With m = 100, second_low 0.8 and 3 error bars, v = 70 with e = 5 is rejected (70 <
      // 80 and -30 < -15), but with e = 12 it stays, as -30 is not below -36. There is no v > 0
      // condition as in the first pass, so zeros can be rejected here.
      const bool by_factor = !tests.second_low || v < *tests.second_low * m;
      const bool by_bars = !tests.error_bars || v - m < -bars * e;
      if (by_factor && by_bars) reject_with(i, kReasonMedianLow, v / m, e / m);
    });
  if (tests.second_high || tests.error_bars)
    each_good([&](Index i, double v, double e) {
      const bool by_factor = !tests.second_high || v > *tests.second_high * m;
      const bool by_bars = !tests.error_bars || v - m > bars * e;
      if (by_factor && by_bars) reject_with(i, kReasonMedianHigh, v / m, e / m);
    });
}

void KRFtest_van_ratio(Vec<const double> values1, Vec<const double> errors1, Vec<const double> values2,
                       Vec<const double> errors2, Vec<bool> good, std::optional<double> tolerance,
                       std::optional<double> /*second*/, std::optional<Vec<std::int32_t>> codes,
                       std::optional<Vec<double>> norm_ratios) {
  const Index n = values1.size();
  if (!same_lengths(
          n,
          {errors1.size(), values2.size(), errors2.size(), good.size(), length_of(codes, n), length_of(norm_ratios, n)},
          "KRFtest_van_ratio"))
    return;
  // ratio has one entry per good spectrum, NaN included, because the last loop walks it in step
  // with the mask; defined holds only those that can be ranked.
  std::vector<double> ratio, defined;
  for (Index i = 0; i < n; ++i)
    if (good[i]) {
      ratio.push_back(values2[i] / values1[i]);
      if (!std::isnan(ratio.back())) defined.push_back(ratio.back());
    }
  if (ratio.empty()) return;

  double median = kNan;
  if (!defined.empty()) {
    std::vector<std::int32_t> rank(defined.size());
    KRFrank_d1(defined, rank);
    const auto md = static_cast<std::int32_t>(defined.size());
    // rank holds 1-based positions in defined, so nth(j) is the j-th smallest ratio. For ratios
    // 0.5 and 2 the median becomes sqrt(0.5 * 2) = 1, and swapping the two runs would give 1
    // again.
    auto nth = [&](std::int32_t j) {
      return defined[static_cast<std::size_t>(rank[static_cast<std::size_t>(j - 1)] - 1)];
    };
    // The geometric mean of the two middle ratios for an even count, not their arithmetic mean.
    median = md % 2 == 1 ? nth((md + 1) / 2) : std::sqrt(nth(md / 2) * nth(md / 2 + 1));
  }
  double v = 0;
  // A tolerance of 5 gives f = 1.05 and a band from about 0.952 to 1.05; 0.5 is replaced by its
  // reciprocal 2, giving f = 1.02.
  if (tolerance) v = *tolerance < 1 / *tolerance ? 1 / *tolerance : *tolerance;
  const double f = 1 + std::abs(v) / 100;

  std::size_t k = 0;
  for (Index i = 0; i < n; ++i) {
    if (!good[i]) continue;
    // A NaN normalised ratio (0 / 0, or no median) fails neither comparison and stays good.
    const double g = ratio[k++] / median;
    if (g > f || g < 1 / f) {
      good[i] = false;
      if (codes) (*codes)[i] = kReasonRatio;
      if (norm_ratios) (*norm_ratios)[i] = g;
    }
  }
}

void KRFtest_data_integrals(Vec<const double> values, Vec<const double> errors, Vec<bool> good, bool zero_reject,
                            double factor, double error_bars, Vec<std::int32_t> codes, Vec<double> norm_values,
                            Vec<double> norm_errors) {
  const Index n = values.size();
  if (!same_lengths(n, {errors.size(), good.size(), codes.size(), norm_values.size(), norm_errors.size()},
                    "KRFtest_data_integrals"))
    return;
  // Working mask (good and non-zero), working codes, and the rows of the median: those of the
  // working mask whose value is finite. One NaN in the median would make it NaN, and then no row
  // would fail; the rows left out are still tested against it.
  const auto w = std::make_unique<bool[]>(static_cast<std::size_t>(n));
  // Plain bool arrays are used because std::vector<bool> packs its bits and has no bool pointer to
  // build a Vec from.
  const auto finite = std::make_unique<bool[]>(static_cast<std::size_t>(n));
  std::vector<std::int32_t> c(static_cast<std::size_t>(n));
  for (Index i = 0; i < n; ++i) {
    w[static_cast<std::size_t>(i)] = good[i] && values[i] != 0;
    finite[static_cast<std::size_t>(i)] = w[static_cast<std::size_t>(i)] && std::isfinite(values[i]);
    // The codes are copied before the median test can change them, with zeros marked already. The
    // last loop restores from this copy.
    c[static_cast<std::size_t>(i)] = good[i] && values[i] == 0 ? kReasonZero : codes[i];
  }
  std::vector<double> packed;
  const double m = masked_median(values, Vec<const bool>(finite.get(), n), packed);
  const double bars = std::abs(error_bars);
  for (Index i = 0; i < n; ++i) {
    if (!good[i]) continue;
    const double v = values[i], e = errors[i];
    // With M = 1, factor 2 and 3 error bars, v = 2.5 is rejected for e = 0.4 (1.5 > 1.2) and kept
    // for e = 0.6 (1.5 is not above 1.8). If no row is finite and non-zero, m is NaN and nothing
    // is rejected here.
    if (v > factor * m && v - m > bars * e) {
      good[i] = false;
      codes[i] = kReasonMedianHigh;
      norm_values[i] = v / m;
      norm_errors[i] = e / m;
    }
  }
  if (!zero_reject) return;
  // Rows outside w were either bad on entry, and get their own code back, or zero, and get the
  // zero code even if the median test had just given them another.
  for (Index i = 0; i < n; ++i)
    if (!w[static_cast<std::size_t>(i)]) {
      good[i] = false;
      codes[i] = c[static_cast<std::size_t>(i)];
    }
}

void KRFweighted_stats(Vec<const double> values, Vec<const double> weights, std::optional<Vec<const bool>> selection,
                       double* mean, double* spread, double* median) {
  const Index n = values.size();
  if (!same_lengths(n, {weights.size(), length_of(selection, n)}, "KRFweighted_stats")) return;
  auto selected = [&](Index i) { return !selection || (*selection)[i]; };
  if (mean || spread) {
    double sw = 0, swv = 0;
    for (Index i = 0; i < n; ++i)
      if (selected(i)) sw += weights[i], swv += weights[i] * values[i];
    // The mean is needed for the spread even when the caller does not ask for it. With nothing
    // selected this is 0 / 0, which gives the NaN result without a separate test.
    const double mu = swv / sw;
    if (mean) *mean = mu;
    if (spread) {
      double s = 0;
      for (Index i = 0; i < n; ++i)
        if (selected(i)) s += weights[i] * (values[i] - mu) * (values[i] - mu);
      *spread = std::sqrt(s / sw);
    }
  }
  if (median) {
    // The weights play no part in the median.
    std::vector<double> packed;
    *median = selection ? masked_median(values, *selection, packed) : KRFmedian_d1(values);
  }
}

}  // namespace vx
