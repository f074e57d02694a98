#include "kernels/integrate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/bin_search.hpp"

namespace vx {
namespace {

constexpr std::int32_t kCode = 3;
constexpr std::string_view kTag2d = "integrate_2d_hist";

// Texts shared by the one- and two-dimensional kernels; report() appends " (routine)".
constexpr std::string_view kXSize = "Sizes of x and signal arrays do not correspond";
constexpr std::string_view kYSize = "Sizes of y and signal arrays do not correspond";
constexpr std::string_view kErrorSize = "Sizes of signal and error arrays do not correspond";
constexpr std::string_view kOneBin = "Must have at least one bin to perform integration";
constexpr std::string_view kTwoPoints = "Must have at least two data points to perform integration";
constexpr std::string_view kOneBin2d = "must have at least one bin to perform integration";
constexpr std::string_view kReversed = "Lower integration limit greater than upper integration limit";
constexpr std::string_view kLowAbove = "Lower integration limit greater than maximum abscissa";
constexpr std::string_view kLowBelow = "Lower integration limit less than minimum abscissa";
constexpr std::string_view kHighBelow = "Upper integration limit less than minimum abscissa";
constexpr std::string_view kHighAbove = "Upper integration limit greater than maximum abscissa";
constexpr std::string_view kOutputSize =
    "Size of supplied output arrays incompatible with desired integration operation";
constexpr std::string_view kOutputCongruent = "Output error and value arrays not congruent";
// These carry their tag without a blank before it.
constexpr std::string_view kNoResults =
    "Invalid parameter specification: must specify result variables(integrate_2d_hist)";
constexpr std::string_view kLowSpectrum = "low spectrum index invalid(integrate_2d_hist)";
constexpr std::string_view kHighSpectrum = "high spectrum index invalid(integrate_2d_hist)";
constexpr std::string_view kNoMode = "Invalid parameter specification (integrate_2d_hist)";

void report(KRTstatus& status, std::int32_t severity, std::string_view text, std::string_view tag) {
  std::string line;
  line.reserve(text.size() + tag.size() + 3);
  line.append(text).append(" (").append(tag).append(")");
  KRFstatus_add(status, kFacClass, severity, kCode, line);
}

void report(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kError, kCode, text); }

// ---------------------------------------------------------------------------------------------
// Limits

/// Positions (1-based) and limits of one integration: ilo is the first position at or above xlo,
/// ihi the last at or below xhi.
struct Range {
  Index ilo = 1;
  Index ihi = 0;
  double xlo = 0.0;
  double xhi = 0.0;
};

bool limit_given(const std::optional<double>& v) { return v && !std::isnan(*v); }

/// The limit checks: reversed limits, then the lower end, then the upper end. `last` is the
/// position of the last element that x should have; after a failed length check x may be shorter,
/// so only elements that exist are compared (the call fails anyway).
Range resolve_limits(Vec<const double> x, Index last, std::optional<double> xmin, std::optional<double> xmax,
                     std::string_view tag, KRTstatus& status) {
  if (xmin && xmax && *xmax < *xmin) report(status, kError, kReversed, tag);
  const bool has_first = x.size() >= 1;
  const bool has_last = last >= 1 && last <= x.size();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double first = has_first ? x[0] : nan;
  const double final = has_last ? x[last - 1] : nan;

  Range r;
  if (!limit_given(xmin)) {
    r.ilo = 1;
    r.xlo = first;
  } else {
    r.ilo = KRFupper_index(x, *xmin);
    if (r.ilo > last) report(status, kError, kLowAbove, tag);
    if (has_first && *xmin < first) report(status, kWarning, kLowBelow, tag);
    r.xlo = has_first ? std::max(*xmin, first) : *xmin;
  }
  if (!limit_given(xmax)) {
    r.ihi = last;
    r.xhi = final;
  } else {
    r.ihi = KRFlower_index(x, *xmax);
    if (r.ihi == 0) report(status, kError, kHighBelow, tag);
    if (has_last && *xmax > final) report(status, kWarning, kHighAbove, tag);
    r.xhi = has_last ? std::min(*xmax, final) : *xmax;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// The integral of one line. Written once over the line's element type: `double` for one line, or
// `Lanes` for a block of neighbouring rows integrated along y, so that every line of a
// two-dimensional array gets exactly the operations, in the same order, of the one-dimensional
// kernel.

template <int N>
struct Lanes {
  std::array<double, N> v{};
  static Lanes load(const double* p) {
    Lanes r;
    for (int i = 0; i < N; ++i) r.v[i] = p[i];
    return r;
  }
};
template <int N>
Lanes<N> operator+(Lanes<N> a, const Lanes<N>& b) {
  for (int i = 0; i < N; ++i) a.v[i] = a.v[i] + b.v[i];
  return a;
}
template <int N>
Lanes<N> operator*(Lanes<N> a, const Lanes<N>& b) {
  for (int i = 0; i < N; ++i) a.v[i] = a.v[i] * b.v[i];
  return a;
}
template <int N>
Lanes<N> operator*(Lanes<N> a, double s) {
  for (int i = 0; i < N; ++i) a.v[i] = a.v[i] * s;
  return a;
}
template <int N>
Lanes<N> operator*(double s, Lanes<N> a) {
  for (int i = 0; i < N; ++i) a.v[i] = s * a.v[i];
  return a;
}
template <int N>
Lanes<N> operator/(Lanes<N> a, double s) {
  for (int i = 0; i < N; ++i) a.v[i] = a.v[i] / s;
  return a;
}
template <int N>
Lanes<N> sqrt(Lanes<N> a) {
  for (int i = 0; i < N; ++i) a.v[i] = std::sqrt(a.v[i]);
  return a;
}

template <class L>
L sq(const L& a) {
  return a * a;
}

/// Histogram line: n bins, boundaries x; sig(k), err(k) give bin k (1-based).
template <class L, class Sig, class Err>
void hist_line(Vec<const double> x, Index n, const Range& r, bool distribution, Sig sig, Err err, L& val, L& e) {
  using std::sqrt;
  const auto X = [&](Index i) { return x[i - 1]; };
  // Share of bin k over a length: per unit of x for a distribution, a fraction of the bin otherwise.
  const auto share = [&](const L& s, Index k, double len) -> L {
    return distribution ? s * len : s * len / (X(k + 1) - X(k));
  };
  if (r.ilo == r.ihi + 1) {
    // Both limits inside bin ihi: no square root, so the error keeps its sign.
    const Index k = r.ihi;
    val = share(sig(k), k, r.xhi - r.xlo);
    e = share(err(k), k, r.xhi - r.xlo);
    return;
  }
  L sv{}, se{};
  for (Index k = r.ilo; k < r.ihi; ++k) {
    if (distribution) {
      const double w = X(k + 1) - X(k);
      sv = sv + sig(k) * w;
      se = se + sq(err(k) * w);
    } else {
      sv = sv + sig(k);
      se = se + sq(err(k));
    }
  }
  val = L{} + sv;
  e = L{} + se;
  // A limit on a boundary takes no share of the bin beyond it: 0 times a NaN there would spread
  // into the integral. The sums start at +0, so skipping a zero share of a finite bin changes no bit.
  if (r.ilo >= 2 && X(r.ilo) - r.xlo != 0) {
    const Index k = r.ilo - 1;
    val = val + share(sig(k), k, X(r.ilo) - r.xlo);
    e = e + sq(share(err(k), k, X(r.ilo) - r.xlo));
  }
  if (r.ihi <= n && r.xhi - X(r.ihi) != 0) {
    const Index k = r.ihi;
    val = val + share(sig(k), k, r.xhi - X(r.ihi));
    e = e + sq(share(err(k), k, r.xhi - X(r.ihi)));
  }
  e = sqrt(e);
}

/// Point line: n abscissae x; the integral of the polygon through the points from xlo to xhi.
template <class L, class Sig, class Err>
void points_line(Vec<const double> x, Index n, const Range& r, Sig sig, Err err, L& val, L& e) {
  using std::sqrt;
  const auto X = [&](Index i) { return x[i - 1]; };
  const Index ilo = r.ilo, ihi = r.ihi;
  const double xlo = r.xlo, xhi = r.xhi;
  if (ihi < ilo) {
    // No point between the limits: the interpolated signal at the middle times the length.
    const Index i1 = ilo > 1 ? ilo - 1 : 1;
    const Index i2 = std::min(ihi + 1, n);
    const double h = X(i2) - X(i1);
    const double a = (X(i2) - xlo) + (X(i2) - xhi);
    const double b = (xlo - X(i1)) + (xhi - X(i1));
    const double f = 0.5 * (xhi - xlo) / h;
    val = f * (sig(i1) * a + sig(i2) * b);
    e = f * sqrt(sq(err(i1) * a) + sq(err(i2) * b));
    return;
  }
  // End terms: the signal interpolated at a limit, folded into the weight of the bracketing point.
  double a_lo = X(1), a_hi = X(n);
  L s_lo{}, e_lo{}, s_hi{}, e_hi{};
  if (ilo >= 2) {
    const double u = X(ilo - 1), w = X(ilo), d = w - u, p = xlo - u, q = w - xlo;
    a_lo = (xlo * p + u * q) / d;
    s_lo = sig(ilo - 1) * q / (d + p);
    e_lo = err(ilo - 1) * q / (d + p);
  }
  if (ihi < n) {
    const double u = X(ihi), w = X(ihi + 1), d = w - u, p = xhi - u, q = w - xhi;
    a_hi = (xhi * q + w * p) / d;
    s_hi = sig(ihi + 1) * p / (d + q);
    e_hi = err(ihi + 1) * p / (d + q);
  }
  // V is twice the value, E four times the squared error.
  L v = (s_lo + sig(ilo)) * (X(ilo) - a_lo);
  L E = sq(e_lo * (X(ilo) - a_lo));
  if (ihi == ilo) {
    E = E + sq(err(ilo) * (a_hi - a_lo));
  } else {
    L sum{};
    for (Index k = ilo; k < ihi; ++k) sum = sum + (X(k + 1) - X(k)) * (sig(k) + sig(k + 1));
    v = v + sum;
    E = E + sq(err(ilo) * (X(ilo + 1) - a_lo)) + sq(err(ihi) * (a_hi - X(ihi - 1)));
    if (ihi >= ilo + 2) {
      L sum2{};
      for (Index k = ilo + 1; k < ihi; ++k) sum2 = sum2 + sq(err(k) * (X(k + 1) - X(k - 1)));
      E = E + sum2;
    }
  }
  v = v + (s_hi + sig(ihi)) * (a_hi - X(ihi));
  E = E + sq(e_hi * (a_hi - X(ihi)));
  val = 0.5 * v;
  e = 0.5 * sqrt(E);
}

template <class L, class Sig, class Err>
void integrate_line(bool histogram, bool distribution, Vec<const double> x, Index n, const Range& r, Sig sig, Err err,
                    L& val, L& e) {
  if (histogram)
    hist_line<L>(x, n, r, distribution, sig, err, val, e);
  else
    points_line<L>(x, n, r, sig, err, val, e);
}

void integrate_1d(bool histogram, std::string_view tag, double& val, double& err, Vec<const double> x,
                  Vec<const double> signal, Vec<const double> error, bool distribution, std::optional<double> xmin,
                  std::optional<double> xmax, KRTstatus& status) {
  val = 0.0;
  err = 0.0;
  const Index n = signal.size();
  const Index last = histogram ? n + 1 : n;
  if (x.size() != last) report(status, kError, kXSize, tag);
  if (error.size() != n) report(status, kError, kErrorSize, tag);
  if (histogram ? n < 1 : n < 2) report(status, kError, histogram ? kOneBin : kTwoPoints, tag);
  const Range r = resolve_limits(x, last, xmin, xmax, tag, status);
  if (failed(status)) return;
  integrate_line<double>(
      histogram, distribution, x, n, r, [&](Index k) { return signal[k - 1]; }, [&](Index k) { return error[k - 1]; },
      val, err);
}

/// Integrates every column (along x) of the array into w(j), u(j), a block of neighbouring columns at
/// a time: each column's sums are still one chain in bin order, and the block's chains run side by
/// side instead of waiting on each other.
void integrate_columns(Mat<const double> s, Mat<const double> e, bool histogram, bool distribution, Vec<const double> x,
                       const Range& r, Vec<double> w, Vec<double> u) {
  constexpr int kBlock = 4;
  const Index nx = s.extent(0), ny = s.extent(1);
  const auto columns = [nx](const double* first) {
    return [=](Index k) {
      Lanes<kBlock> l;
      for (int q = 0; q < kBlock; ++q) l.v[static_cast<std::size_t>(q)] = first[q * nx + k - 1];
      return l;
    };
  };
  Index j = 0;
  for (; j + kBlock <= ny; j += kBlock) {
    Lanes<kBlock> v, d;
    integrate_line<Lanes<kBlock>>(histogram, distribution, x, nx, r, columns(s.data() + j * nx),
                                  columns(e.data() + j * nx), v, d);
    for (int q = 0; q < kBlock; ++q) {
      w[j + q] = v.v[static_cast<std::size_t>(q)];
      u[j + q] = d.v[static_cast<std::size_t>(q)];
    }
  }
  for (; j < ny; ++j) {
    const double* sj = s.data() + j * nx;
    const double* ej = e.data() + j * nx;
    integrate_line<double>(
        histogram, distribution, x, nx, r, [sj](Index k) { return sj[k - 1]; }, [ej](Index k) { return ej[k - 1]; },
        w[j], u[j]);
  }
}

/// Integrates every row (along y) of the array into w(i), u(i), a block of neighbouring rows at a
/// time so that each column is read contiguously.
void integrate_rows(Mat<const double> s, Mat<const double> e, bool histogram, bool distribution, Vec<const double> y,
                    const Range& r, Vec<double> w, Vec<double> u) {
  constexpr int kBlock = 16;
  const Index nx = s.extent(0), ny = s.extent(1);
  Index i = 0;
  for (; i + kBlock <= nx; i += kBlock) {
    const double* si = s.data() + i;
    const double* ei = e.data() + i;
    Lanes<kBlock> v, d;
    integrate_line<Lanes<kBlock>>(
        histogram, distribution, y, ny, r, [=](Index k) { return Lanes<kBlock>::load(si + (k - 1) * nx); },
        [=](Index k) { return Lanes<kBlock>::load(ei + (k - 1) * nx); }, v, d);
    for (int q = 0; q < kBlock; ++q) {
      w[i + q] = v.v[static_cast<std::size_t>(q)];
      u[i + q] = d.v[static_cast<std::size_t>(q)];
    }
  }
  for (; i < nx; ++i) {
    const double* si = s.data() + i;
    const double* ei = e.data() + i;
    integrate_line<double>(
        histogram, distribution, y, ny, r, [=](Index k) { return si[(k - 1) * nx]; },
        [=](Index k) { return ei[(k - 1) * nx]; }, w[i], u[i]);
  }
}

void fill(Vec<double> v, double value) {
  for (Index i = 0; i < v.size(); ++i) v[i] = value;
}

/// axis_out receives the first elements of the axis (as many as both have).
void copy_prefix(Vec<const double> axis, Vec<double> out) {
  const Index n = std::min(axis.size(), out.size());
  for (Index i = 0; i < n; ++i) out[i] = axis[i];
}

}  // namespace

void integrate_1d_hist(double& val, double& err, Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                       bool x_distribution, std::optional<double> xmin, std::optional<double> xmax, KRTstatus& status) {
  integrate_1d(true, "integrate_1d_hist", val, err, x, signal, error, x_distribution, xmin, xmax, status);
}

void integrate_1d_points(double& val, double& err, Vec<const double> x, Vec<const double> signal,
                         Vec<const double> error, std::optional<double> xmin, std::optional<double> xmax,
                         KRTstatus& status) {
  integrate_1d(false, "integrate_1d_points", val, err, x, signal, error, false, xmin, xmax, status);
}

void integrate_2d_hist(Mat<const double> signal, Mat<const double> error, KRTstatus& status, Vec<const double> x,
                       std::optional<bool> x_distribution, bool x_histogram, std::optional<double> xmin,
                       std::optional<double> xmax, double* val, double* err, std::optional<double> ymin,
                       std::optional<double> ymax, Vec<const double> y, std::optional<bool> y_distribution,
                       bool y_histogram, std::optional<Vec<double>> signal_out, std::optional<Vec<double>> error_out,
                       std::optional<Vec<double>> axis_out, std::optional<std::int32_t> jlo,
                       std::optional<std::int32_t> jhi) {
  const Index nx = signal.extent(0), ny = signal.extent(1);
  enum class Mode { xy, along_x, along_y, range, none };
  const bool x_triple = xmin && xmax && x_distribution;
  const bool y_triple = ymin && ymax && y_distribution;
  const bool range_given = jlo && jhi;
  const Mode mode = x_triple && y_triple       ? Mode::xy
                    : x_triple && !range_given ? Mode::along_x
                    : y_triple                 ? Mode::along_y
                    : range_given              ? Mode::range
                                               : Mode::none;

  // Result variables: the x and y modes write the three arrays, the others val and err; a mode
  // without its own results is refused rather than writing to absent arguments.
  const bool arrays_out = signal_out && error_out && axis_out;
  const bool scalars_out = val != nullptr && err != nullptr;
  const bool results = (mode == Mode::along_x || mode == Mode::along_y) ? arrays_out
                       : mode == Mode::none                             ? (arrays_out || scalars_out)
                                                                        : scalars_out;
  if (!results) report(status, kNoResults);

  // Accumulators: the caller's arrays when given, else one value and one error per spectrum.
  std::vector<double> w_store, u_store;
  Vec<double> w, u;
  if (signal_out && error_out) {
    w = *signal_out;
    u = *error_out;
  } else if (mode == Mode::xy || mode == Mode::range) {
    w_store.assign(static_cast<std::size_t>(ny), 0.0);
    u_store.assign(static_cast<std::size_t>(ny), 0.0);
    w = Vec<double>(w_store.data(), ny);
    u = Vec<double>(u_store.data(), ny);
  }

  switch (mode) {
    case Mode::xy:
      if (scalars_out) *val = *err = 0.0;
      break;
    case Mode::along_x:
    case Mode::along_y:
      fill(w, 0.0);
      fill(u, 0.0);
      if (axis_out) copy_prefix(mode == Mode::along_x ? y : x, *axis_out);
      break;
    case Mode::range:
      fill(w, 0.0);
      fill(u, 0.0);
      if (scalars_out) *val = *err = 0.0;
      if (*jlo < 1) report(status, kLowSpectrum);
      if (*jhi > ny) report(status, kHighSpectrum);
      break;
    case Mode::none:
      report(status, kNoMode);
      break;
  }
  if (failed(status)) return;

  // Checks of the integrated axis.
  const bool along_y = mode == Mode::along_y;
  const Vec<const double> axis = along_y ? y : x;
  const bool histogram = along_y ? y_histogram : x_histogram;
  const bool distribution = along_y ? y_distribution.value_or(false) : x_distribution.value_or(false);
  const Index n = along_y ? ny : nx;
  const Index lines = along_y ? nx : ny;
  const Index last = histogram ? n + 1 : n;
  // An axis_out longer than the axis it receives would be read past the axis.
  const bool axis_out_fits =
      !(mode == Mode::along_x || mode == Mode::along_y) || axis_out->size() <= (along_y ? x : y).size();
  if (w.size() != lines || !axis_out_fits) report(status, kError, kOutputSize, kTag2d);
  if (u.size() != w.size()) report(status, kError, kOutputCongruent, kTag2d);
  if (axis.size() != last) report(status, kError, along_y ? kYSize : kXSize, kTag2d);
  if (error.extent(0) != nx || error.extent(1) != ny) report(status, kError, kErrorSize, kTag2d);
  if (n < 1) report(status, kError, kOneBin2d, kTag2d);
  const Range r = resolve_limits(axis, last, along_y ? ymin : xmin, along_y ? ymax : xmax, kTag2d, status);
  if (failed(status)) return;

  if (along_y)
    integrate_rows(signal, error, histogram, distribution, axis, r, w, u);
  else
    integrate_columns(signal, error, histogram, distribution, axis, r, w, u);

  if (mode == Mode::xy) {
    if (y_histogram)
      integrate_1d_hist(*val, *err, y, w, u, *y_distribution, ymin, ymax, status);
    else
      integrate_1d_points(*val, *err, y, w, u, ymin, ymax, status);
  } else if (mode == Mode::range) {
    double sv = 0.0, se = 0.0;
    for (Index j = *jlo; j <= *jhi; ++j) {
      sv += w[j - 1];
      se += u[j - 1] * u[j - 1];
    }
    *val = sv;
    *err = std::sqrt(se);
  }
}

}  // namespace vx
