/*
 * Joins runs of n neighbouring elements along an axis, weighting values and errors by one of three
 * modes. A public kernel has its arguments checked by check_axis, then calls a core with nout = 0
 * to learn the output length, allocates, and calls the core again to fill. The cores describe the
 * axis in a Bunches and write the new axis before the values, since the divisor of a distribution
 * is read back from it. The two-axis kernel chains two such passes through temporaries. The public
 * kernels report refusals in the status, while the cores return without a message.
 */
#include "kernels/rebunch.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/memory.hpp"

namespace vx {
namespace {

// Selects the weights and divisors in Bunches and the axis length: the histogram modes take count
// + 1 boundaries, kPoints one abscissa per value.
enum class Mode { kCounts, kDistribution, kPoints };

Mode histogram_mode(bool distribution) { return distribution ? Mode::kDistribution : Mode::kCounts; }
/// Axis elements beyond the number of values: one boundary more for histograms.
Index axis_extra(Mode mode) { return mode == Mode::kPoints ? 0 : 1; }

/// The bunches of one axis. Every formula is value = sum(y * w) / D, error = sqrt(sum((e * w)^2)) / D:
/// counts w = 1, D = 1; distributions w = input width, D = output width; points w = 1, D = count.
struct Bunches {
  Index count;  // input bins or points
  Index n;      // bunch size
  Index nout;
  Mode mode;
  Vec<const double> xin;
  // A view of the axis being produced, so its contents count only once write_axis has run.
  Vec<const double> xout;

  [[nodiscard]] Index first(Index i) const { return i * n; }
  // Cuts the last bunch at the end of the input: with count = 10 and n = 4, bunches 0 and 1 hold 4
  // elements and bunch 2 holds min(4, 10 - 8) = 2.
  [[nodiscard]] Index size(Index i) const { return std::min(n, count - i * n); }
  // Reads the upper boundary of bin k, which exists for the last bin too because a histogram axis
  // has count + 1 elements.
  [[nodiscard]] double weight(Index k) const { return mode == Mode::kDistribution ? xin[k + 1] - xin[k] : 1.0; }
  [[nodiscard]] double divisor(Index i) const {
    switch (mode) {
      // Densities 2 and 4 on bins of widths 1 and 3 give (2 * 1 + 4 * 3) / 4 = 3.5, which keeps
      // the integral over the bunch.
      case Mode::kDistribution: return xout[i + 1] - xout[i];
      // Divides by size(i) rather than n, so that a partial last bunch still yields a true mean.
      case Mode::kPoints: return static_cast<double>(size(i));
      default: return 1.0;
    }
  }
};

/// Output boundaries (every n-th input boundary and the last) or the mean abscissae of the bunches.
void write_axis(const Bunches& b, Vec<double> xout) {
  if (b.mode == Mode::kPoints) {
    for (Index i = 0; i < b.nout; ++i) {
      double sum = 0;
      for (Index k = b.first(i); k < b.first(i) + b.size(i); ++k) sum += b.xin[k];
      xout[i] = sum / static_cast<double>(b.size(i));
    }
  } else {
    // For count = 10 and n = 4 this copies boundaries 0, 4 and 8. The closing boundary, 10, need
    // not be a multiple of n and is therefore copied on its own.
    for (Index i = 0; i < b.nout; ++i) xout[i] = b.xin[b.first(i)];
    xout[b.nout] = b.xin[b.count];
  }
}

/// One spectrum along the bunched axis.
void bunch_line(const Bunches& b, Vec<const double> y, Vec<const double> e, Vec<double> yo, Vec<double> eo) {
  for (Index i = 0; i < b.nout; ++i) {
    double sum = 0, sum2 = 0;
    for (Index k = b.first(i); k < b.first(i) + b.size(i); ++k) {
      const double w = b.weight(k);
      sum += y[k] * w;
      const double t = e[k] * w;
      // Errors add in quadrature: for counts, errors 3 and 4 give sqrt(9 + 16) = 5; for points the
      // same pair gives 5 / 2 = 2.5.
      sum2 += t * t;
    }
    const double d = b.divisor(i);
    yo[i] = sum / d;
    eo[i] = std::sqrt(sum2) / d;
  }
}

/// Bunching along the second dimension, a whole column at a time so that storage is read in order.
void bunch_columns(const Bunches& b, Mat<const double> s, Mat<const double> e, Mat<double> so, Mat<double> eo) {
  const Index rows = s.extent(0);
  for (Index i = 0; i < b.nout; ++i) {
    // The output columns serve as accumulators, es holding sums of squares until the final root,
    // so no work array is needed. They must not share storage with s and e, whose values would be
    // cleared before being read.
    const Vec<double> ys = so.column(i), es = eo.column(i);
    for (Index r = 0; r < rows; ++r) ys[r] = es[r] = 0;
    for (Index k = b.first(i); k < b.first(i) + b.size(i); ++k) {
      const double w = b.weight(k);
      const Vec<const double> yk = s.column(k), ek = e.column(k);
      for (Index r = 0; r < rows; ++r) {
        ys[r] += yk[r] * w;
        const double t = ek[r] * w;
        es[r] += t * t;
      }
    }
    const double d = b.divisor(i);
    for (Index r = 0; r < rows; ++r) {
      ys[r] /= d;
      es[r] = std::sqrt(es[r]) / d;
    }
  }
}

/// The counting call (nout = 0) or the checks of a filling call; true when the outputs are to be filled.
bool core_start(std::int32_t n, std::int32_t& nout, Index count, Mode mode, Vec<const double> xin,
                Vec<double> xout) {
  // Tested ahead of nout, so a bunch size below 1 sets nout to 0 even on a filling call.
  if (n < 1) {
    nout = 0;
    return false;
  }
  const std::int32_t expected = rebunch_count(count, n);
  // The incoming nout picks the kind of call, so a caller that wants a count must clear it first.
  // Returning here, before the other arrays are looked at, lets a counting call pass empty output
  // views.
  if (nout == 0) {
    nout = expected;
    return false;
  }
  const Index extra = axis_extra(mode);
  // These sizes bound the loops of write_axis and the widths taken from xin; a wrong one would let
  // them run past the end.
  return nout == expected && xin.size() == count + extra && xout.size() == nout + extra;
}

template <class Array>
bool same_extents(const Array& a, const Array& b) {
  return a.extents() == b.extents();
}

void core_1d(std::int32_t n, std::int32_t& nout, Mode mode, Vec<const double> yin, Vec<const double> xin,
             Vec<const double> ein, Vec<double> xout, Vec<double> yout, Vec<double> eout) {
  if (!core_start(n, nout, yin.size(), mode, xin, xout)) return;
  // The sizes must fit exactly: a longer output is refused as well as a shorter one.
  if (ein.size() != yin.size() || yout.size() != nout || eout.size() != nout) return;
  const Bunches b{yin.size(), n, nout, mode, xin, xout};
  // Must precede bunch_line: b.xout views the same boundaries, and a distribution would otherwise
  // be divided by widths that are not yet set.
  write_axis(b, xout);
  bunch_line(b, yin, ein, yout, eout);
}

/// Along dimension dim (0: x, 1: y) of two-dimensional data.
void core_2d(int dim, std::int32_t n, std::int32_t& nout, Mode mode, Mat<const double> s, Vec<const double> xin,
             Mat<const double> e, Vec<double> xout, Mat<double> sout, Mat<double> eout) {
  if (!core_start(n, nout, s.extent(dim), mode, xin, xout)) return;
  const int other = 1 - dim;
  // The extent across dim has to agree as well, because the loops below run over the input's
  // extent there and index the outputs with it.
  if (!same_extents(s, e) || !same_extents(sout, eout) || sout.extent(dim) != nout ||
      sout.extent(other) != s.extent(other))
    return;
  const Bunches b{s.extent(dim), n, nout, mode, xin, xout};
  write_axis(b, xout);
  // Along x each column is a whole spectrum and can go through bunch_line; along y a bunch spans
  // several columns, which are added up row by row.
  if (dim == 0) {
    for (Index c = 0; c < s.extent(1); ++c) bunch_line(b, s.column(c), e.column(c), sout.column(c), eout.column(c));
  } else {
    bunch_columns(b, s, e, sout, eout);
  }
}

// Appends the kernel's name, since the same texts serve all the public kernels.
void report(KRTstatus& status, std::string_view text, std::string_view name) {
  std::string line(text);
  line += " (";
  line += name;
  line += ')';
  KRFstatus_add(status, kFacClass, kError, 3, line);
}

/// The argument checks of a public kernel along one axis; true when they all pass.
bool check_axis(std::string_view name, char axis, std::int32_t n, Index count, Index axis_size, Mode mode,
                bool errors_match, KRTstatus& status) {
  bool ok = true;
  // Records a failure and carries on, so that one call reports all the failing checks and not just
  // the first.
  const auto fail = [&](std::string_view text) {
    report(status, text, name);
    ok = false;
  };
  if (n < 1) fail("Check that the bunching factor is at least 1");
  if (axis_size != count + axis_extra(mode))
    fail(std::string("Sizes of ") + axis + " and signal arrays do not correspond");
  if (!errors_match) fail("Sizes of signal and error arrays do not correspond");
  // Refusing an empty axis also keeps nout above 0, without which the second core call would be
  // taken for another counting call.
  if (count < 1)
    fail(mode == Mode::kPoints ? "Must have at least one data point to perform rebunching"
                               : "Must have at least one bin to perform rebunching");
  return ok;
}

void run_1d(std::string_view name, Mode mode, Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
            PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 1>& eout, std::int32_t n,
            KRTstatus& status) {
  if (!check_axis(name, 'x', n, yin.size(), xin.size(), mode, ein.size() == yin.size(), status)) return;
  std::int32_t nout = 0;
  core_1d(n, nout, mode, yin, xin, ein, {}, {}, {});
  KRFallocDims_ext_d1(xout, nout + static_cast<std::int32_t>(axis_extra(mode)), status);
  KRFallocDims_ext_d1(yout, nout, status);
  KRFallocDims_ext_d1(eout, nout, status);
  // One test covers the three allocations; the views of the outputs are taken only past this
  // point.
  if (failed(status)) return;
  core_1d(n, nout, mode, yin, xin, ein, xout.vec(), yout.vec(), eout.vec());
}

void run_2d(std::string_view name, int dim, Mode mode, Vec<const double> xin, Mat<const double> s,
            Mat<const double> e, PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
            std::int32_t n, KRTstatus& status) {
  if (!check_axis(name, dim == 0 ? 'x' : 'y', n, s.extent(dim), xin.size(), mode, same_extents(s, e), status))
    return;
  std::int32_t nout = 0;
  core_2d(dim, n, nout, mode, s, xin, e, {}, {}, {});
  KRFallocDims_ext_d1(xout, nout + static_cast<std::int32_t>(axis_extra(mode)), status);
  // The outputs keep the input's shape except along dim: a 10 x 7 input with dim = 1 and n = 3
  // becomes 10 x 3.
  std::int32_t ext[2] = {static_cast<std::int32_t>(s.extent(0)), static_cast<std::int32_t>(s.extent(1))};
  ext[dim] = nout;
  KRFallocDims_d2(sout, ext, status);
  KRFallocDims_d2(eout, ext, status);
  if (failed(status)) return;
  core_2d(dim, n, nout, mode, s, xin, e, xout.vec(), sout.grid(), eout.grid());
}

}  // namespace

std::int32_t rebunch_count(Index count, std::int32_t n) {
  // The formula below holds from one element on, so an empty input is answered separately; this
  // also keeps a zero n out of the division.
  if (count < 1 || n < 1) return 0;
  // Rounds up: with n = 4, 8 elements give 7 / 4 + 1 = 2 bunches and 9 give 8 / 4 + 1 = 3.
  return static_cast<std::int32_t>((count - 1) / n + 1);
}

void KRFrebunch_1d_hist_core(std::int32_t n, std::int32_t& nout, Vec<const double> yin, Vec<const double> xin,
                             Vec<const double> ein, Vec<double> xout, Vec<double> yout, Vec<double> eout,
                             bool distribution) {
  core_1d(n, nout, histogram_mode(distribution), yin, xin, ein, xout, yout, eout);
}

void KRFrebunch_1d_points_core(std::int32_t n, std::int32_t& nout, Vec<const double> yin, Vec<const double> xin,
                               Vec<const double> ein, Vec<double> yout, Vec<double> xout, Vec<double> eout) {
  // The points core takes yout ahead of xout, unlike the histogram core, and the call restores the
  // order of core_1d. Both have the same type, so the compiler would not notice a swap.
  core_1d(n, nout, Mode::kPoints, yin, xin, ein, xout, yout, eout);
}

void KRFrebunch_2d_hist_x_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                               Mat<const double> e, Vec<double> xout, Mat<double> sout, Mat<double> eout,
                               bool distribution) {
  core_2d(0, n, nout, histogram_mode(distribution), s, xin, e, xout, sout, eout);
}

void KRFrebunch_2d_hist_y_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                               Mat<const double> e, Vec<double> xout, Mat<double> sout, Mat<double> eout,
                               bool distribution) {
  core_2d(1, n, nout, histogram_mode(distribution), s, xin, e, xout, sout, eout);
}

void KRFrebunch_2d_points_x_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                                 Mat<const double> e, Mat<double> sout, Vec<double> xout, Mat<double> eout) {
  // Here too the argument order differs: sout comes before xout in the signature, after it in
  // core_2d.
  core_2d(0, n, nout, Mode::kPoints, s, xin, e, xout, sout, eout);
}

void KRFrebunch_2d_points_y_core(std::int32_t n, std::int32_t& nout, Mat<const double> s, Vec<const double> xin,
                                 Mat<const double> e, Mat<double> sout, Vec<double> xout, Mat<double> eout) {
  core_2d(1, n, nout, Mode::kPoints, s, xin, e, xout, sout, eout);
}

void KRFrebunch_1d_hist(Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
                        PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 1>& eout,
                        bool distribution, std::int32_t n, KRTstatus& status) {
  run_1d("KRFrebunch_1d_hist", histogram_mode(distribution), xin, yin, ein, xout, yout, eout, n, status);
}

void KRFrebunch_1d_points(Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
                          PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 1>& eout,
                          std::int32_t n, KRTstatus& status) {
  run_1d("KRFrebunch_1d_points", Mode::kPoints, xin, yin, ein, xout, yout, eout, n, status);
}

void KRFrebunch_2d_hist_x(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                          PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                          bool distribution, std::int32_t n, KRTstatus& status) {
  run_2d("KRFrebunch_2d_hist_x", 0, histogram_mode(distribution), xin, s, e, xout, sout, eout, n, status);
}

void KRFrebunch_2d_hist_y(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                          PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                          bool distribution, std::int32_t n, KRTstatus& status) {
  run_2d("KRFrebunch_2d_hist_y", 1, histogram_mode(distribution), xin, s, e, xout, sout, eout, n, status);
}

void KRFrebunch_2d_points_x(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                            PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                            std::int32_t n, KRTstatus& status) {
  run_2d("KRFrebunch_2d_points_x", 0, Mode::kPoints, xin, s, e, xout, sout, eout, n, status);
}

void KRFrebunch_2d_points_y(Vec<const double> xin, Mat<const double> s, Mat<const double> e,
                            PtrArray<double, 1>& xout, PtrArray<double, 2>& sout, PtrArray<double, 2>& eout,
                            std::int32_t n, KRTstatus& status) {
  run_2d("KRFrebunch_2d_points_y", 1, Mode::kPoints, xin, s, e, xout, sout, eout, n, status);
}

void KRFrebunch_2d_xy(Vec<const double> x, Vec<const double> y, Mat<const double> s, Mat<const double> e,
                      PtrArray<double, 1>& xout, PtrArray<double, 1>& yout, PtrArray<double, 2>& sout,
                      PtrArray<double, 2>& eout, bool x_distribution, bool y_distribution, bool x_histogram,
                      bool y_histogram, std::int32_t nx, std::int32_t ny, KRTstatus& status) {
  constexpr std::string_view kName = "KRFrebunch_2d_xy";
  // The distribution flag of an axis matters only when its histogram flag is set.
  const Mode xmode = x_histogram ? histogram_mode(x_distribution) : Mode::kPoints;
  const Mode ymode = y_histogram ? histogram_mode(y_distribution) : Mode::kPoints;
  // Both results are collected before either is tested, so that problems on both axes are reported
  // together.
  const bool x_ok = check_axis(kName, 'x', nx, s.extent(0), x.size(), xmode, same_extents(s, e), status);
  // The error extents are compared once, with the x axis.
  const bool y_ok = check_axis(kName, 'y', ny, s.extent(1), y.size(), ymode, true, status);
  if (!x_ok || !y_ok) return;

  std::int32_t nxout = 0;
  core_2d(0, nx, nxout, xmode, s, x, e, {}, {}, {});
  KRFallocDims_ext_d1(xout, nxout + static_cast<std::int32_t>(axis_extra(xmode)), status);
  PlainArray<double, 2> ts, te;
  // Only x shrinks in the temporaries: a 10 x 7 input with nx = 4 and ny = 3 passes through 3 x 7
  // on its way to 3 x 3.
  const std::int32_t text[2] = {nxout, static_cast<std::int32_t>(s.extent(1))};
  alloc_plain_array(ts, std::span<const std::int32_t>(text), status);
  alloc_plain_array(te, std::span<const std::int32_t>(text), status);
  if (failed(status)) return;  // the temporaries release themselves
  core_2d(0, nx, nxout, xmode, s, x, e, xout.vec(), ts.grid(), te.grid());

  // The temporaries are the input of the y pass. Their errors are already roots, which
  // bunch_columns squares again, so the quadrature carries on across both axes.
  const Mat<const double> tsv = ts.grid(), tev = te.grid();
  std::int32_t nyout = 0;
  // The x pass leaves the y extent alone, so the length of y checked against s fits the
  // temporaries as well.
  core_2d(1, ny, nyout, ymode, tsv, y, tev, {}, {}, {});
  KRFallocDims_ext_d1(yout, nyout + static_cast<std::int32_t>(axis_extra(ymode)), status);
  const std::int32_t oext[2] = {nxout, nyout};
  KRFallocDims_d2(sout, oext, status);
  KRFallocDims_d2(eout, oext, status);
  if (failed(status)) return;
  core_2d(1, ny, nyout, ymode, tsv, y, tev, yout.vec(), sout.grid(), eout.grid());
}

}  // namespace vx
