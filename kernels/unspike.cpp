#include "kernels/unspike.hpp"

#include <algorithm>
#include <cmath>

namespace vx {

void KRFunspike(KRTstatus& /*status*/, Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                Vec<double> signal_out, Vec<double> error_out, std::optional<double> lower,
                std::optional<double> upper, std::optional<double> factor, std::optional<double> deviations,
                std::int32_t* replaced) {
  const Index n = std::min({x.size(), signal.size(), error.size(), signal_out.size(), error_out.size()});
  for (Index i = 0; i < std::min(signal_out.size(), signal.size()); ++i) signal_out[i] = signal[i];
  for (Index i = 0; i < std::min(error_out.size(), error.size()); ++i) error_out[i] = error[i];

  const bool use_lower = lower && !std::isnan(*lower);
  const bool use_upper = upper && !std::isnan(*upper);
  const auto in_range = [&](Index i) {
    return !(use_lower && signal[i] < *lower) && !(use_upper && signal[i] > *upper);
  };
  const bool tests = factor.has_value() || deviations.has_value();
  double f = factor ? std::fabs(*factor) : 1.0;
  if (!(f >= 1)) f = 1;  // below 1, or NaN, counts as 1
  const double nsd = deviations ? std::fabs(*deviations) : 0.0;

  // A local extremum among its in-range neighbours l and r is a spike when it fails every test asked for.
  const auto spike = [&](Index l, Index c, Index r) {
    const double yl = signal[l], yc = signal[c], yr = signal[r];
    if (!((yc > yl && yc > yr) || (yc < yl && yc < yr))) return false;
    bool agrees = false;
    if (deviations) {
      const double el = error[l], ec = error[c], er = error[r];
      agrees = nsd * std::sqrt(ec * ec + el * el) > std::fabs(yc - yl) ||
               nsd * std::sqrt(ec * ec + er * er) > std::fabs(yc - yr);
    }
    bool ordinary = false;
    if (factor) {
      const bool same_sign = (yl > 0 && yc > 0 && yr > 0) || (yl < 0 && yc < 0 && yr < 0);
      const double al = std::fabs(yl), ac = std::fabs(yc), ar = std::fabs(yr);
      ordinary = !(same_sign && (ac > f * std::max(al, ar) || ac < std::min(al, ar) / f));
    }
    return !agrees && !ordinary;
  };

  // One pass: each in-range point is decided once its next in-range neighbour is known, and the
  // points between two good ones are replaced as soon as the second is found.
  Index lo = -1, good = 0;
  const auto accept = [&](Index hi) {
    if (lo < 0) {
      for (Index i = 0; i < hi; ++i) {
        signal_out[i] = signal[hi];
        error_out[i] = error[hi];
      }
    } else {
      const double d = x[hi] - x[lo];
      for (Index i = lo + 1; i < hi; ++i) {
        const double dl = x[i] - x[lo], dr = x[hi] - x[i];
        signal_out[i] = (dr * signal[lo] + dl * signal[hi]) / d;
        const double tl = dr * error[lo], th = dl * error[hi];
        error_out[i] = std::sqrt(tl * tl + th * th) / d;
      }
    }
    lo = hi;
    ++good;
  };
  Index left = -1, centre = -1;
  for (Index i = 0; i < n; ++i) {
    if (!in_range(i)) continue;
    if (centre >= 0 && !(tests && left >= 0 && spike(left, centre, i))) accept(centre);
    left = centre;
    centre = i;
  }
  if (centre >= 0) accept(centre);  // the last in-range point is never tested

  if (lo < 0) {
    for (Index i = 0; i < signal_out.size(); ++i) signal_out[i] = 0;
    for (Index i = 0; i < error_out.size(); ++i) error_out[i] = 0;
  } else {
    for (Index i = lo + 1; i < n; ++i) {
      signal_out[i] = signal[lo];
      error_out[i] = error[lo];
    }
  }
  if (replaced != nullptr) *replaced = static_cast<std::int32_t>(n - good);
}

}  // namespace vx
