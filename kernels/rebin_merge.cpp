#include "kernels/rebin_merge.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "kernels/bin_search.hpp"

namespace vx {
namespace {

constexpr std::string_view kOutput = "Check sizes of output arrays (KRFunits_rebin_1d_hist)";

/// A value and its error, side by side, so that the operations both undergo are one instruction;
/// each lane is the same IEEE operation as on its own.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

/// The spectrum as the conversion leaves it, without making it: boundary i and bin k counted in
/// increasing order of the new abscissa, each bin read from the input bin it comes from. Scaled:
/// a distribution that the conversion rescales.
template <bool Falling, bool Distribution, bool Scaled>
struct Converted {
  const double* x;             // the converted boundaries in the order of the input
  Index n;                     // their number
  Vec<const double> xi, s, e;  // the input boundaries, values and errors of the range

  [[nodiscard]] double edge(Index i) const { return Falling ? x[n - 1 - i] : x[i]; }

  /// Value and error of bin k as the conversion gives them, then as a density over its width,
  /// the rebinning's first step.
  [[nodiscard]] Pair density(Index k) const {
    const Index j = Falling ? n - 2 - k : k;
    Pair d = {s[j], e[j]};
    if (Scaled) d = d * std::fabs((xi[j + 1] - xi[j]) / (x[j + 1] - x[j]));
    if (!Distribution) d = d / (edge(k + 1) - edge(k));
    return d;
  }
};

/// The densities of the bins from the first (walk order) on, into dy and de; false when one of
/// them is not finite.
template <bool Falling, bool Distribution, bool Scaled>
bool make_densities(const Converted<Falling, Distribution, Scaled>& c, Index first, double* dy, double* de) {
  bool finite = true;
  for (Index k = first; k + 1 < c.n; ++k) {
    const Pair d = c.density(k);
    dy[k] = d[0];
    de[k] = d[1];
    finite &= std::isfinite(d[0]);
    finite &= std::isfinite(d[1]);
  }
  return finite;
}

/// The merge of the converted boundaries with xout from the pair of bins (k, l): each output bin
/// sums the shares of the input bins it overlaps, errors in quadrature, and is written once
/// complete. Bins the walk does not reach keep their zeros. Guarded: pairs that only touch are
/// left out, as in the rebinning, where 0 x NaN would carry a density that is not finite into a
/// bin its input bin does not reach; with finite densities that changes no bit, and the test is
/// spared (see the rebinning's walk).
template <bool Guarded, bool Falling, bool Distribution, bool Scaled>
void walk(const Converted<Falling, Distribution, Scaled>& c, const double* dy, const double* de, Index k, Index l,
          Vec<const double> xout, Vec<double> sout, Vec<double> eout) {
  const Index n = c.n - 1, m = xout.size() - 1;
  Pair d = {dy[k], de[k]}, sum = {0.0, 0.0};  // the sum of the shares, of the squared error shares
  double in_lo = c.edge(k), in_hi = c.edge(k + 1), out_lo = xout[l], out_hi = xout[l + 1];
  const auto finish = [&] {
    Pair bin = {sum[0], std::sqrt(sum[1])};
    if (Distribution) bin = bin / (out_hi - out_lo);
    sout[l] = bin[0];
    eout[l] = bin[1];
  };
  for (;;) {
    const double overlap = std::min(in_hi, out_hi) - std::max(in_lo, out_lo);
    if (!Guarded || overlap != 0) {
      const Pair share = overlap * d;
      sum = sum + share * Pair{1.0, share[1]};  // the value's share times 1 is itself
    }
    if (in_hi > out_hi) {
      finish();
      if (l == m - 1) return;
      ++l;
      sum = Pair{0.0, 0.0};
      out_lo = out_hi;
      out_hi = xout[l + 1];
    } else {
      if (k == n - 1) return finish();
      ++k;
      d = Pair{dy[k], de[k]};
      in_lo = in_hi;
      in_hi = c.edge(k + 1);
    }
  }
}

/// The spectrum rebinned from the first overlapping pair of bins, after one search of each array
/// for it; the converted boundaries are searched in the order the conversion leaves them. The
/// densities are made before the walk, into dy and de.
template <bool Falling, bool Distribution, bool Scaled>
void rebin(const Converted<Falling, Distribution, Scaled>& c, double* dy, double* de, Vec<const double> xout,
           Vec<double> sout, Vec<double> eout) {
  const Index n = c.n - 1, m = xout.size() - 1;
  const Vec<const double> x = Falling ? Vec<const double>(c.x + c.n - 1, c.n, -1) : Vec<const double>(c.x, c.n);
  const Index k0 = std::max<Index>(KRFlower_index(x, xout[0]), 1);
  const Index l0 = std::max<Index>(KRFlower_index(xout, x[0]), 1);
  if (k0 == n + 1 || l0 == m + 1) return;
  if (make_densities(c, k0 - 1, dy, de))
    walk<false>(c, dy, de, k0 - 1, l0 - 1, xout, sout, eout);
  else
    walk<true>(c, dy, de, k0 - 1, l0 - 1, xout, sout, eout);
}

}  // namespace

void KRFunits_rebin_1d_hist(Vec<const double> xin, Vec<const double> s, Vec<const double> e, std::int32_t emode,
                            double twotheta, double efix, bool distribution, const UnitsConversion& conversion,
                            Vec<const double> xout, Vec<double> sout, Vec<double> eout, std::vector<double>& scratch,
                            KRTstatus& status) {
  const Index n = conversion.boundaries();
  if (!KRFunits_convert_sizes_ok(xin.size(), s.size(), e.size(), conversion, n, n - 1, n - 1, status)) return;
  const Index m = sout.size();
  if (!(m >= 1 && xout.size() == m + 1 && eout.size() == m)) {
    KRFstatus_add(status, kFacClass, kError, 2, kOutput);
    return;
  }
  // The converted boundaries, then the densities of values and of errors, bin by bin.
  if (static_cast<Index>(scratch.size()) < 3 * n) scratch.resize(static_cast<std::size_t>(3 * n));
  const Vec<double> x(scratch.data(), n);
  double* const dy = scratch.data() + n;
  double* const de = dy + n;
  // A conversion that changes nothing copies the spectrum, whichever way its boundaries run.
  const bool identity = KRFunits_identity(conversion, xin.size());
  if (identity)
    for (Index i = 0; i < n; ++i) x[i] = xin[i];
  else if (!KRFunits_convert_x(xin, emode, twotheta, efix, conversion, x, status))
    return;

  for (Index l = 0; l < m; ++l) sout[l] = eout[l] = 0.0;
  const Index first = conversion.i_start - 1;
  const auto run = [&]<bool Falling, bool Distribution, bool Scaled>() {
    rebin(Converted<Falling, Distribution, Scaled>{x.data(), n, xin.sub(first, n), s.sub(first, n - 1),
                                                   e.sub(first, n - 1)},
          dy, de, xout, sout, eout);
  };
  const bool falling = !identity && x[0] > x[n - 1], scaled = distribution && !identity;
  if (!distribution)
    falling ? run.template operator()<true, false, false>() : run.template operator()<false, false, false>();
  else if (scaled)
    falling ? run.template operator()<true, true, true>() : run.template operator()<false, true, true>();
  else
    falling ? run.template operator()<true, true, false>() : run.template operator()<false, true, false>();
}

}  // namespace vx
