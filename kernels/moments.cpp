#include "kernels/moments.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "kernels/bin_search.hpp"
#include "kernels/integrate.hpp"

namespace vx {
namespace {

struct Slope {
  double g;  // mean of the slopes on either side
  double s;  // its error
};

}  // namespace

void KRFget_moments(Vec<const double> x, Vec<const double> signal, Vec<const double> error, double search_lo,
                    double search_hi, double factor, KRTstatus& status, PeakMoments& result) {
  const double height_on_entry = result.height;
  result = PeakMoments{};
  result.height = height_on_entry;
  const auto fail = [&](std::string_view text) { KRFstatus_add(status, kFacClass, kError, 3, text); };

  const Index n = x.size();
  if (signal.size() != n || error.size() != n)
    return fail("Sizes of x, signal and error arrays do not correspond (KRFget_moments)");
  // 1-based positions, as the searches give them.
  const auto X = [&](Index i) { return x[i - 1]; };
  const auto Y = [&](Index i) { return signal[i - 1]; };
  const auto E = [&](Index i) { return error[i - 1]; };

  const Index first = KRFupper_index(x, search_lo);
  const Index last = KRFlower_index(x, search_hi);
  if (last < first) return fail("No data in peak search range (KRFget_moments)");

  Index ipk = first;
  double best = -std::numeric_limits<double>::infinity();
  for (Index j = first; j <= last; ++j)
    if (Y(j) > best) {
      best = Y(j);
      ipk = j;
    }
  const double ypk = Y(ipk), epk = E(ipk);

  // A point ends the peak when it lies below 1/f of the maximum by more than two standard deviations.
  const auto below = [&](Index j) {
    const double r = Y(j) / ypk;
    const double t = r * epk;
    const double sr = std::sqrt(E(j) * E(j) + t * t) / ypk;
    return r < 1 / factor - 2 * sr;
  };
  Index ileft = ipk - 1;
  while (ileft >= 1 && !below(ileft)) --ileft;
  Index iright = ipk + 1;
  while (iright <= n && !below(iright)) ++iright;
  if (iright > n || ileft <= 0)
    return fail("No peak found in data that satisfies prominence criterion (KRFget_moments)");
  result.xmax = X(ipk);

  const auto slope = [&](Index i) {
    const double hr = X(i + 1) - X(i), hl = X(i) - X(i - 1);
    const double el = E(i - 1), ec = E(i), er = E(i + 1);
    return Slope{0.5 * ((Y(i + 1) - Y(i)) / hr + (Y(i) - Y(i - 1)) / hl),
                 0.5 * std::sqrt((er * er + ec * ec) / (hr * hr) + (ec * ec + el * el) / (hl * hl) -
                                 2 * (ec * ec) / (hr * hl))};
  };
  // Move the edges outwards while the signal still falls away from the peak by more than its error.
  if (iright < n) {
    Slope d{};
    do {
      d = slope(iright);
      ++iright;
    } while (iright < n && d.g < -d.s);
    --iright;
    if (d.g < -d.s) iright = n;
  }
  if (ileft > 1) {
    Slope d{};
    do {
      d = slope(ileft);
      --ileft;
    } while (ileft > 1 && d.g > d.s);
    ++ileft;
    if (d.g > d.s) ileft = 1;
  }

  const double xlo = X(ileft), xhi = X(iright), width = xhi - xlo;
  const double bl = std::max(xlo - width / 2, X(1)), br = std::min(xhi + width / 2, X(n));
  result.peak_lo = xlo;
  result.peak_hi = xhi;
  result.bkgd_lo = bl;
  result.bkgd_hi = br;

  double sum = 0, total = 0, val = 0, err = 0;
  if (ileft > 1) {
    integrate_1d_points(val, err, x, signal, error, bl, xlo, status);
    sum += val;
    total += xlo - bl;
  }
  if (iright < n) {
    integrate_1d_points(val, err, x, signal, error, xhi, br, status);
    sum += val;
    total += br - xhi;
  }
  const double b = (ileft > 1 || iright < n) ? sum / total : 0;
  result.bkgd = b;

  // The peak's points, background subtracted; the abscissae and errors are used in place.
  const Index m = iright - ileft + 1;
  const Vec<const double> xs = x.sub(ileft - 1, m), es = error.sub(ileft - 1, m);
  std::vector<double> ys(static_cast<std::size_t>(m)), work(static_cast<std::size_t>(m));
  for (Index k = 0; k < m; ++k) ys[static_cast<std::size_t>(k)] = signal[ileft - 1 + k] - b;
  const auto XS = [&](Index k) { return xs[k - 1]; };
  const auto YS = [&](Index k) { return ys[static_cast<std::size_t>(k - 1)]; };
  const Index p = ipk - ileft + 1;
  const double half = YS(p) / 2;

  // Interpolated half-height crossing between the innermost point at or above half height (kin)
  // and the outermost at or below it (kout). Equal signals there (a point or a flat stretch lying
  // exactly at half height) give the abscissa of that point or the middle of that stretch.
  const auto crossing = [&](Index kin, Index kout) {
    const double d = YS(kin) - YS(kout);
    if (d == 0) return kin == kout ? XS(kin) : 0.5 * (XS(kin) + XS(kout));
    return XS(kout) + (XS(kin) - XS(kout)) * (half - YS(kout)) / d;
  };
  double xr = XS(m);
  if (half > YS(m)) {
    Index k = p;
    while (!(YS(k) < half)) ++k;
    const Index kin = k - 1;
    k = m;
    while (k >= p && !(YS(k) > half)) --k;
    xr = crossing(kin, k + 1);
  }
  double xl = XS(1);
  if (half > YS(1)) {
    Index k = p;
    while (!(YS(k) < half)) --k;
    const Index kin = k + 1;
    k = 1;
    while (k <= p && !(YS(k) > half)) ++k;
    xl = crossing(kin, k - 1);
  }
  result.c_fwhh = (xl + xr) / 2;
  result.height = ypk - b;
  result.fwhh = xr - xl;

  // Area and central moments per unit area, each a trapezoid integral over the peak's points.
  const auto moment = [&](auto weight) {
    for (Index k = 0; k < m; ++k) work[static_cast<std::size_t>(k)] = ys[static_cast<std::size_t>(k)] * weight(xs[k]);
    integrate_1d_points(val, err, xs, Vec<const double>(work), es, xlo, xhi, status);
    return val;
  };
  const double area = moment([](double) { return 1.0; });
  const double mean = moment([](double v) { return v; }) / area;
  const auto central = [&](int power) {
    return moment([&](double v) {
      const double u = v - mean;
      double r = u;
      for (int k = 1; k < power; ++k) r *= u;
      return r;
    });
  };
  result.area = area;
  result.xmean = mean;
  result.sigma = std::sqrt(std::fabs(central(2)) / area);
  result.g1 = central(3) / area;
  result.g2 = central(4) / area;
}

}  // namespace vx
