#include "kernels/rebin.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "kernels/bin_search.hpp"

namespace vx {
namespace {

constexpr std::int32_t kCode = 2;

constexpr std::string_view kInput1d = "Check sizes of input arrays (KRFrebin_1d_hist)";
constexpr std::string_view kOutput1d = "Check sizes of output arrays (KRFrebin_1d_hist)";
constexpr std::string_view kInput2d = "Check sizes of input arrays (KRFrebin_2d_hist)";
constexpr std::string_view kOutput2d = "Check sizes of output arrays (KRFrebin_2d_hist)";

void report(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kError, kCode, text); }

/// First pair of overlapping bins (0-based input bin k, output bin l); none when the output lies
/// wholly above or below the input.
struct Start {
  Index k = 0;
  Index l = 0;
  bool overlap = false;
};

Start start_of_overlap(Vec<const double> xin, Vec<const double> xout) {
  const Index n = xin.size() - 1, m = xout.size() - 1;
  const Index k = std::max<Index>(KRFlower_index(xin, xout[0]), 1);
  const Index l = std::max<Index>(KRFlower_index(xout, xin[0]), 1);
  return {k - 1, l - 1, k != n + 1 && l != m + 1};
}

/// The merge of the two boundary arrays from the start: enter(k) when input bin k is reached,
/// add(l, overlap) for every overlapping pair, finish(l) when output bin l is complete. Bins
/// outside the overlap are not visited.
template <class Enter, class Add, class Finish>
void walk(Vec<const double> xin, Vec<const double> xout, Start start, Enter&& enter, Add&& add, Finish&& finish) {
  const Index n = xin.size() - 1, m = xout.size() - 1;
  Index k = start.k, l = start.l;
  enter(k);
  for (;;) {
    const double in_hi = xin[k + 1], out_hi = xout[l + 1];
    add(l, std::min(in_hi, out_hi) - std::max(xin[k], xout[l]));
    if (in_hi > out_hi) {
      finish(l);
      if (l == m - 1) return;
      ++l;
    } else {
      if (k == n - 1) {
        finish(l);
        return;
      }
      enter(++k);
    }
  }
}

/// Density of an input bin: the value itself for a distribution, else divided by the bin width
/// (once per input bin, not once per overlap).
inline double density(double v, double width, bool distribution) { return distribution ? v : v / width; }

/// Adds the share of one input bin; the errors are summed as squares until the bin is finished.
inline void accumulate(double& y, double& e, double overlap, double dy, double de) {
  y = y + overlap * dy;
  const double t = overlap * de;
  e = e + t * t;
}

/// A distribution is divided by the full output width, also when the bin is only partly covered.
inline void finish_bin(double& y, double& e, double width, bool distribution) {
  if (distribution) {
    y = y / width;
    e = std::sqrt(e) / width;
  } else {
    e = std::sqrt(e);
  }
}

/// b spectra side by side: element (bin i, spectrum q) at p[i * bin_stride + q * spectrum_stride],
/// the spectrum stride 1 when Unit (neighbouring spectra contiguous, as the rows of the y kernel).
template <class T, bool Unit>
struct Block {
  T* p;
  Index bin_stride;
  Index spectrum_stride;
  T& operator()(Index i, Index q) const { return p[i * bin_stride + q * (Unit ? 1 : spectrum_stride)]; }
};

/// Rebins b <= B spectra in one walk over the boundaries. Every spectrum gets the operations of a
/// walk of its own, in the same order; the densities of the current input bin are the only work
/// storage. The outputs are cleared here, block by block, while they are in cache.
template <Index B, bool Unit>
void rebin_block(Vec<const double> xin, Vec<const double> xout, Start start, Index b, Block<const double, Unit> s,
                 Block<const double, Unit> e, Block<double, Unit> so, Block<double, Unit> eo, bool distribution) {
  for (Index l = 0; l + 1 < xout.size(); ++l)
    for (Index q = 0; q < b; ++q) so(l, q) = eo(l, q) = 0.0;
  if (!start.overlap) return;
  double dy[B], de[B];
  walk(
      xin, xout, start,
      [&](Index k) {
        const double w = xin[k + 1] - xin[k];
        for (Index q = 0; q < b; ++q) {
          dy[q] = density(s(k, q), w, distribution);
          de[q] = density(e(k, q), w, distribution);
        }
      },
      [&](Index l, double overlap) {
        for (Index q = 0; q < b; ++q) accumulate(so(l, q), eo(l, q), overlap, dy[q], de[q]);
      },
      [&](Index l) {
        const double w = xout[l + 1] - xout[l];
        for (Index q = 0; q < b; ++q) finish_bin(so(l, q), eo(l, q), w, distribution);
      });
}

/// The size checks of the two-dimensional kernels; dim is the rebinned dimension. Besides the
/// extents along it, the spectrum counts of e, sout and eout must be that of s.
bool sizes_ok_2d(Vec<const double> xin, Mat<const double> s, Mat<const double> e, Vec<const double> xout,
                 Mat<double> sout, Mat<double> eout, int dim, KRTstatus& status) {
  const int other = 1 - dim;
  const Index n = s.extent(dim), m = sout.extent(dim), spectra = s.extent(other);
  if (!(n >= 1 && xin.size() == n + 1 && e.extent(dim) == n && e.extent(other) == spectra)) report(status, kInput2d);
  if (!(m >= 1 && xout.size() == m + 1 && eout.extent(dim) == m && sout.extent(other) == spectra &&
        eout.extent(other) == spectra))
    report(status, kOutput2d);
  return !failed(status);
}

}  // namespace

void KRFrebin_1d_hist(Vec<const double> xin, Vec<const double> yin, Vec<const double> ein, Vec<const double> xout,
                      Vec<double> yout, Vec<double> eout, bool distribution, KRTstatus& status) {
  const Index n = yin.size(), m = yout.size();
  if (!(n >= 1 && xin.size() == n + 1 && ein.size() == n)) report(status, kInput1d);
  if (!(m >= 1 && xout.size() == m + 1 && eout.size() == m)) report(status, kOutput1d);
  if (failed(status)) return;
  const Start start = start_of_overlap(xin, xout);
  using In = Block<const double, false>;
  using Out = Block<double, false>;
  rebin_block<1>(xin, xout, start, 1, In{yin.data(), yin.stride(), 0}, In{ein.data(), ein.stride(), 0},
                 Out{yout.data(), yout.stride(), 0}, Out{eout.data(), eout.stride(), 0}, distribution);
}

void KRFrebin_2d_hist(Vec<const double> xin, Mat<const double> s, Mat<const double> e, Vec<const double> xout,
                      Mat<double> sout, Mat<double> eout, bool distribution, KRTstatus& status) {
  if (!sizes_ok_2d(xin, s, e, xout, sout, eout, 0, status)) return;
  const Start start = start_of_overlap(xin, xout);
  // A few spectra per walk, each read along its contiguous column: they share the cost of the
  // walk's branches, whose irregular pattern would otherwise dominate.
  constexpr Index kSpectraPerWalk = 8;
  const Index n = s.extent(0), m = sout.extent(0), spectra = s.extent(1);
  using In = Block<const double, false>;
  using Out = Block<double, false>;
  for (Index j = 0; j < spectra; j += kSpectraPerWalk) {
    rebin_block<kSpectraPerWalk>(xin, xout, start, std::min(kSpectraPerWalk, spectra - j), In{s.data() + j * n, 1, n},
                                 In{e.data() + j * n, 1, n}, Out{sout.data() + j * m, 1, m},
                                 Out{eout.data() + j * m, 1, m}, distribution);
  }
}

void KRFrebin_2d_hist_y(Vec<const double> xin, Mat<const double> s, Mat<const double> e, Vec<const double> xout,
                        Mat<double> sout, Mat<double> eout, bool distribution, KRTstatus& status) {
  if (!sizes_ok_2d(xin, s, e, xout, sout, eout, 1, status)) return;
  const Start start = start_of_overlap(xin, xout);
  // A block of neighbouring rows per walk, so that the inner loops run over contiguous elements.
  constexpr Index kRowsPerWalk = 256;
  const Index rows = s.extent(0);
  using In = Block<const double, true>;
  using Out = Block<double, true>;
  for (Index i = 0; i < rows; i += kRowsPerWalk) {
    rebin_block<kRowsPerWalk>(xin, xout, start, std::min(kRowsPerWalk, rows - i), In{s.data() + i, rows, 1},
                              In{e.data() + i, rows, 1}, Out{sout.data() + i, rows, 1}, Out{eout.data() + i, rows, 1},
                              distribution);
  }
}

void KRFrebin_1d_points(Vec<const double> xbin, Vec<const double> xin, Vec<const double> yin, Vec<const double> ein,
                        Vec<double> xout, Vec<double> yout, Vec<double> eout, KRTstatus& status) {
  const Index n = yin.size(), m = yout.size();
  if (!(n >= 1 && xin.size() == n && ein.size() == n)) report(status, kInput1d);
  // m is taken from yout; bin boundaries or outputs of other sizes would be read or written past.
  if (!(xbin.size() == m + 1 && xout.size() == m && eout.size() == m)) report(status, kOutput1d);
  if (failed(status)) return;
  for (Index l = 0; l < m; ++l) xout[l] = yout[l] = eout[l] = 0.0;

  Index l = 0, count = 0;
  double sx = 0.0, sy = 0.0, se = 0.0;
  const auto close_bin = [&] {
    if (count > 0) {
      const double c = static_cast<double>(count);
      xout[l] = sx / c;
      if (sy != 0.0) {
        yout[l] = sy / c;
        eout[l] = std::sqrt(se) / c;
      }
    }
    count = 0;
    sx = sy = se = 0.0;
  };
  for (Index k = 0; k < n && l < m; ++k) {
    const double x = xin[k];
    if (x <= xbin[0]) continue;
    while (l < m && !(x < xbin[l + 1])) {
      close_bin();
      ++l;
    }
    if (l == m) break;
    ++count;
    sx = sx + x;
    sy = sy + yin[k];
    se = se + ein[k] * ein[k];
  }
  if (l < m) close_bin();
}

}  // namespace vx
