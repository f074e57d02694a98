#include "kernels/rebin.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernels/arith_kernels.hpp"
#include "kernels/bin_search.hpp"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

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
///
/// A pair that only touches (at an edge both arrays hold, or by a bin of no width) shares nothing:
/// its overlap of no width times a density that is not finite would carry NaN into a bin that its
/// input bin does not reach. Guarded leaves such pairs out. Where every density is finite, leaving
/// them out changes no bit, so the test may be spared there: the sums start at +0 and so are never
/// -0 (round to nearest gives -0 only for -0 + -0), and a share of 0 of either sign leaves them as
/// they are.
template <bool Guarded, class Enter, class Add, class Finish>
void walk(Vec<const double> xin, Vec<const double> xout, Start start, Enter&& enter, Add&& add, Finish&& finish) {
  const Index n = xin.size() - 1, m = xout.size() - 1;
  Index k = start.k, l = start.l;
  enter(k);
  for (;;) {
    const double in_hi = xin[k + 1], out_hi = xout[l + 1];
    const double overlap = std::min(in_hi, out_hi) - std::max(xin[k], xout[l]);
    if (!Guarded || overlap != 0) add(l, overlap);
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

/// Vectors of W doubles, for the panels of the x kernel below.
template <int W>
struct Lanes {
  typedef double V __attribute__((vector_size(W * sizeof(double))));
};

// The operations that have no generic vector form, each the operation of every element, so that
// the formulas below take a double or a vector alike. Those for AVX-512 have its target and are
// inlined into the one function that runs on it (rebin_panels_avx512).
inline void take_root(double& e) { e = std::sqrt(e); }
#if defined(__GNUC__) && defined(__x86_64__)
inline void take_root(Lanes<2>::V& e) { e = _mm_sqrt_pd(e); }
// Every lane selected: the same as _mm512_sqrt_pd, which makes GCC 12 warn of an undefined input.
[[gnu::target("avx512f")]] inline void take_root(Lanes<8>::V& e) { e = _mm512_mask_sqrt_pd(e, 0xff, e); }
/// A store that goes around the caches.
[[gnu::target("avx512f")]] inline void stream(double* to, const Lanes<8>::V& v) { _mm512_stream_pd(to, v); }
#else
template <class V>
void take_root(V& e) {
  for (std::size_t i = 0; i < sizeof(V) / sizeof(double); ++i) e[i] = std::sqrt(e[i]);
}
#endif

/// Density of an input bin, in place: the value itself for a distribution, else divided by the bin
/// width (once per input bin, not once per overlap).
template <class T, class U>
[[gnu::always_inline]] inline void to_density(T& v, const U& width, bool distribution) {
  if (!distribution) v = v / width;
}

/// Adds the share of one input bin; the errors are summed as squares until the bin is finished.
template <class T>
[[gnu::always_inline]] inline void accumulate(T& y, T& e, double overlap, const T& dy, const T& de) {
  y = y + overlap * dy;
  const T t = overlap * de;
  e = e + t * t;
}

/// A distribution is divided by the full output width, also when the bin is only partly covered.
template <class T>
[[gnu::always_inline]] inline void finish_bin(T& y, T& e, double width, bool distribution) {
  take_root(e);
  if (distribution) {
    y = y / width;
    e = e / width;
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
/// storage. The outputs are cleared here, block by block, while they are in cache. The walk is
/// guarded: its test is one per pair for all the spectra.
template <Index B, bool Unit>
void rebin_block(Vec<const double> xin, Vec<const double> xout, Start start, Index b, Block<const double, Unit> s,
                 Block<const double, Unit> e, Block<double, Unit> so, Block<double, Unit> eo, bool distribution) {
  for (Index l = 0; l + 1 < xout.size(); ++l)
    for (Index q = 0; q < b; ++q) so(l, q) = eo(l, q) = 0.0;
  if (!start.overlap) return;
  double dy[B], de[B];
  walk<true>(
      xin, xout, start,
      [&](Index k) {
        const double w = xin[k + 1] - xin[k];
        for (Index q = 0; q < b; ++q) {
          double vs = s(k, q), ve = e(k, q);
          to_density(vs, w, distribution);
          to_density(ve, w, distribution);
          dy[q] = vs;
          de[q] = ve;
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

/// The merge of the two boundary arrays worked out once for all spectra of a call: the widths of
/// the input bins entered (from input bin k0) and, for each output bin finished (from l0), its
/// width, the first input bin it overlaps (counted from k0) and its overlaps in order, the i-th
/// with input bin first + i. Empty when the output lies wholly outside the input. An output bin
/// that shares with no input bin (one of no width) has no overlaps and starts past the input bins
/// entered before it, so that the densities made for a bin are those of every bin before it.
/// Not regular when the overlaps of an output bin are no run of neighbouring input bins, as when
/// an input bin of no width lies inside it between two that share with it.
struct Plan {
  Index k0 = 0, l0 = 0;
  std::vector<double> in_width, out_width, overlap;
  std::vector<Index> first, pairs;
  bool regular = true;
};

Plan make_plan(Vec<const double> xin, Vec<const double> xout) {
  Plan p;
  const Start start = start_of_overlap(xin, xout);
  if (!start.overlap) return p;
  p.k0 = start.k;
  p.l0 = start.l;
  Index k_now = 0;
  walk<true>(
      xin, xout, start,
      [&](Index k) {
        k_now = k - p.k0;
        p.in_width.push_back(xin[k + 1] - xin[k]);
      },
      [&](Index l, double overlap) {
        if (static_cast<Index>(p.first.size()) == l - p.l0) {
          p.first.push_back(k_now);
          p.pairs.push_back(0);
        } else if (p.first.back() + p.pairs.back() != k_now) {
          p.regular = false;
        }
        p.overlap.push_back(overlap);
        ++p.pairs.back();
      },
      [&](Index l) {
        if (static_cast<Index>(p.first.size()) == l - p.l0) {
          p.first.push_back(k_now + 1);
          p.pairs.push_back(0);
        }
        p.out_width.push_back(xout[l + 1] - xout[l]);
      });
  return p;
}

/// Spectra rebinned together along x: the values of one bin of all of them make a row, so that the
/// arithmetic of every overlap runs across the spectra in vector registers of W doubles, and the
/// plan is read once per panel. Rows are made from the columns, and put back, by W x W transposes.
constexpr int kPanel = 8;

/// Rows of kPanel doubles, each on a cache line of its own, so that it is one vector load.
class Rows {
 public:
  explicit Rows(Index n) : buf_(static_cast<std::size_t>((n + 1) * kPanel), 0.0) {
    void* p = buf_.data();
    std::size_t space = buf_.size() * sizeof(double);
    first_ = static_cast<double*>(std::align(kPanel * sizeof(double), sizeof(double), p, space));
  }
  double* operator[](Index i) const { return first_ + i * kPanel; }

 private:
  std::vector<double> buf_;
  double* first_;
};

template <class V>
[[gnu::always_inline]] inline void load(V& v, const double* p) {
  __builtin_memcpy(&v, p, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline void store(double* p, const V& v) {
  __builtin_memcpy(p, &v, sizeof v);
}

/// One step of a transpose: a and b interleaved in runs of B elements, a0 b0 a2 b2 ... into a and
/// a1 b1 a3 b3 ... into b when B is 1.
template <int B>
using Run = std::integral_constant<int, B>;
#if defined(__GNUC__) && defined(__x86_64__)
inline void interleave(Lanes<2>::V& a, Lanes<2>::V& b, Run<1>) {
  const Lanes<2>::V lo = _mm_unpacklo_pd(a, b);
  b = _mm_unpackhi_pd(a, b);
  a = lo;
}
// Every lane selected where the plain form takes an undefined source, as in take_root.
[[gnu::target("avx512f")]] inline void interleave(Lanes<8>::V& a, Lanes<8>::V& b, Run<1>) {
  const Lanes<8>::V lo = _mm512_mask_unpacklo_pd(a, 0xff, a, b);
  b = _mm512_mask_unpackhi_pd(b, 0xff, a, b);
  a = lo;
}
[[gnu::target("avx512f")]] inline void interleave(Lanes<8>::V& a, Lanes<8>::V& b, Run<2>) {
  // Elements 0 to 7 of a, 8 to 15 of b.
  const Lanes<8>::V lo = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13), b);
  b = _mm512_permutex2var_pd(a, _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15), b);
  a = lo;
}
[[gnu::target("avx512f")]] inline void interleave(Lanes<8>::V& a, Lanes<8>::V& b, Run<4>) {
  // Each pair of bits picks a run of two: a's first two, then b's.
  const Lanes<8>::V lo = _mm512_mask_shuffle_f64x2(a, 0xff, a, b, 0x44);
  b = _mm512_mask_shuffle_f64x2(b, 0xff, a, b, 0xee);
  a = lo;
}
#else
template <class V, int B>
void interleave(V& a, V& b, Run<B>) {
  constexpr int W = sizeof(V) / sizeof(double);
  V lo, hi;
  for (int p = 0; p < W; ++p) {
    lo[p] = (p & B) ? b[p - B] : a[p];
    hi[p] = (p & B) ? b[p] : a[p + B];
  }
  a = lo;
  b = hi;
}
#endif

template <int W, int B = 1>
[[gnu::always_inline]] inline void transpose(typename Lanes<W>::V* r) {
  if constexpr (B < W) {
    for (int i = 0; i < W; ++i)
      if ((i & B) == 0) interleave(r[i], r[i + B], Run<B>{});
    transpose<W, 2 * B>(r);
  }
}

/// Rows k to k + W - 1 of densities from the columns col (each from the plan's first input bin).
template <int W>
[[gnu::always_inline]] inline void load_rows(const double* const* col, const double* width, Index k,
                                             bool distribution, const Rows& rows) {
  using V = typename Lanes<W>::V;
  V w;
  load(w, width + k);
  for (int h = 0; h < kPanel; h += W) {
    V r[W];
    for (int i = 0; i < W; ++i) {
      load(r[i], col[h + i] + k);
      to_density(r[i], w, distribution);
    }
    transpose<W>(r);
    for (int t = 0; t < W; ++t) store(rows[k + t] + h, r[t]);
  }
}

/// Row k alone.
inline void load_row(const double* const* col, const double* width, Index k, bool distribution, const Rows& rows) {
  for (int q = 0; q < kPanel; ++q) {
    rows[k][q] = col[q][k];
    to_density(rows[k][q], width[k], distribution);
  }
}

/// The W rows of rows back into the columns col, from element l on.
template <int W>
[[gnu::always_inline]] inline void store_rows(const Rows& rows, double* const* col, Index l) {
  using V = typename Lanes<W>::V;
  for (int h = 0; h < kPanel; h += W) {
    V v[W];
    for (int t = 0; t < W; ++t) load(v[t], rows[t] + h);
    transpose<W>(v);
    for (int i = 0; i < W; ++i) store(col[h + i] + l, v[i]);
  }
}

/// Outputs larger than this are written around the caches, which they would only flush.
constexpr Index kBypassBytes = Index{32} << 20;

/// Copies n doubles; around the caches when bypass, whole lines at a time, which spares reading
/// each line before it is written.
template <int W>
[[gnu::always_inline]] inline void write_out(const double* from, double* to, Index n, bool bypass) {
  Index i = 0;
#if defined(__GNUC__) && defined(__x86_64__)
  if (bypass) {
    // The elements before the first whole line and after the last are written plainly.
    for (; i < n && reinterpret_cast<std::uintptr_t>(to + i) % (kPanel * sizeof(double)) != 0; ++i) to[i] = from[i];
    for (; i + kPanel <= n; i += kPanel)
      for (int h = 0; h < kPanel; h += W) {
        typename Lanes<W>::V v;
        load(v, from + i + h);
        stream(to + i + h, v);
      }
  }
#endif
  std::copy(from + i, from + n, to + i);
}

/// The arrays of a call of the x kernel, contiguous columns of n and m bins.
struct Spectra {
  const double *s, *e;
  double *so, *eo;
  Index n, m, count;
  bool distribution;
};

/// Fetches a run of memory into the cache a stretch at a time, so that the fetching can be spread
/// over other work.
class Prefetch {
 public:
  Prefetch(const double* s, const double* e, Index n) : s_(s), e_(e), lines_(n * Index{sizeof(double)} / kLine) {}
  /// Fetches the run up to fraction done / total of it.
  void advance(Index done, Index total) {
    for (const Index upto = lines_ * done / total; done_ < upto; ++done_) {
      __builtin_prefetch(s_ + done_ * kLine / Index{sizeof(double)}, 0, 2);
      __builtin_prefetch(e_ + done_ * kLine / Index{sizeof(double)}, 0, 2);
    }
  }

 private:
  static constexpr Index kLine = 64;
  const double *s_, *e_;
  Index lines_, done_ = 0;
};

/// Every spectrum rebinned by the plan, in panels of kPanel; a last panel of fewer spectra reads
/// zeros for the missing ones and leaves their outputs in a scratch column. The outputs of a panel
/// are made in staging columns, zero outside the bins reached, and written out in one stretch: the
/// memory writes fastest when it does not read at the same time. It reads while the panel is
/// rebinned, fetching the next panel meanwhile.
template <int W>
[[gnu::always_inline]] inline void rebin_panels(const Plan& p, const Spectra& a) {
  using V = typename Lanes<W>::V;
  const Index nk = static_cast<Index>(p.in_width.size()), nl = static_cast<Index>(p.out_width.size());
  // The finished rows wait, W at a time, until they go into the staging columns together.
  const Rows ds(nk), de(nk), ts(W), te(W);
  const std::vector<double> zeros(static_cast<std::size_t>(nk), 0.0);
  std::vector<double> ys(static_cast<std::size_t>(kPanel * a.m), 0.0), es(ys.size(), 0.0), scratch(nl);
  const bool bypass = 2 * a.m * a.count * Index{sizeof(double)} > kBypassBytes;
  for (Index j = 0; j < a.count; j += kPanel) {
    const Index b = std::min<Index>(kPanel, a.count - j);
    const double *cs[kPanel], *ce[kPanel];
    double *os[kPanel], *oe[kPanel];
    for (Index q = 0; q < kPanel; ++q) {
      cs[q] = q < b ? a.s + (j + q) * a.n + p.k0 : zeros.data();
      ce[q] = q < b ? a.e + (j + q) * a.n + p.k0 : zeros.data();
      os[q] = q < b ? ys.data() + q * a.m + p.l0 : scratch.data();
      oe[q] = q < b ? es.data() + q * a.m + p.l0 : scratch.data();
    }
    // From the cache but for the first panel: each panel is fetched while the one before is rebinned.
    Index k = 0;
    for (; k + W <= nk; k += W) {
      load_rows<W>(cs, p.in_width.data(), k, a.distribution, ds);
      load_rows<W>(ce, p.in_width.data(), k, a.distribution, de);
    }
    for (; k < nk; ++k) {
      load_row(cs, p.in_width.data(), k, a.distribution, ds);
      load_row(ce, p.in_width.data(), k, a.distribution, de);
    }
    const Index after = std::min(a.count, j + kPanel);
    Prefetch fetch(a.s + after * a.n, a.e + after * a.n, (std::min(a.count, after + kPanel) - after) * a.n);
    const double* overlap = p.overlap.data();
    for (Index l = 0; l < nl; ++l) {
      fetch.advance(l + 1, nl);
      const Index first = p.first[l];
      for (int h = 0; h < kPanel; h += W) {
        V y{}, e{};
        for (Index i = 0; i < p.pairs[l]; ++i) {
          V sy, se;
          load(sy, ds[first + i] + h);
          load(se, de[first + i] + h);
          accumulate(y, e, overlap[i], sy, se);
        }
        finish_bin(y, e, p.out_width[l], a.distribution);
        store(ts[l % W] + h, y);
        store(te[l % W] + h, e);
      }
      overlap += p.pairs[l];
      if ((l + 1) % W == 0) {
        store_rows<W>(ts, os, l + 1 - W);
        store_rows<W>(te, oe, l + 1 - W);
      }
    }
    for (Index l = nl / W * W; l < nl; ++l)
      for (int q = 0; q < kPanel; ++q) {
        os[q][l] = ts[l % W][q];
        oe[q][l] = te[l % W][q];
      }
    write_out<W>(ys.data(), a.so + j * a.m, b * a.m, bypass);
    write_out<W>(es.data(), a.eo + j * a.m, b * a.m, bypass);
  }
#if defined(__GNUC__) && defined(__x86_64__)
  if (bypass) _mm_sfence();
#endif
}

VX_AVX512 void rebin_panels_avx512(const Plan& p, const Spectra& a) { rebin_panels<8>(p, a); }

// Without AVX-512 most of the time goes to the divider, which makes the densities, the roots and the
// divisions by the output widths far slower than the rest of the arithmetic: two spectra are
// rebinned side by side in the lanes of a vector, the densities of a stretch of input bins made just
// before the output bins that need them, so that the divider is kept busy while the data come in
// and the results go out. Plain stores: here writing around the caches is slower than the reads it
// saves.
using Two = Lanes<2>::V;

/// The overlaps of a plan in slots of P per output bin, so that every bin takes the same steps and
/// no branch depends on the boundaries: slot i of output bin l is input bin bin[l * P + i] (counted
/// from the plan's first) with its overlap. An empty slot has overlap 0 and the input bin past the
/// last, whose densities are 0: it adds +0, which leaves a sum the same, as the sums start at +0
/// and are never -0.
struct Slots {
  std::vector<Index> bin;
  std::vector<double> overlap;
};

/// The most overlaps of an output bin up to which the slots are used; bins of more are summed in
/// a loop of their own, whose branches are few beside the work.
constexpr Index kMaxSlots = 4;  // the cases of rebin_spectra

Slots make_slots(const Plan& p, Index slots) {
  const Index nk = static_cast<Index>(p.in_width.size()), nl = static_cast<Index>(p.out_width.size());
  Slots s{std::vector<Index>(static_cast<std::size_t>(nl * slots), nk),
          std::vector<double>(static_cast<std::size_t>(nl * slots), 0.0)};
  const double* overlap = p.overlap.data();
  for (Index l = 0; l < nl; ++l) {
    for (Index i = 0; i < p.pairs[l]; ++i) {
      s.bin[l * slots + i] = p.first[l] + i;
      s.overlap[l * slots + i] = overlap[i];
    }
    overlap += p.pairs[l];
  }
  return s;
}

/// Output bins made together after the densities they need.
constexpr Index kStretch = 16;

/// Every spectrum rebinned by the plan, two at a time; a last spectrum alone is paired with zeros
/// whose outputs go to a scratch column. P > 0: the slots; P = 0: the plan's overlaps as they are.
template <Index P>
void rebin_twos(const Plan& p, const Slots& slots, const Spectra& a) {
  const Index nk = static_cast<Index>(p.in_width.size()), nl = static_cast<Index>(p.out_width.size());
  // Densities of the two spectra by input bin, and the zero ones of the empty slots after them.
  std::vector<Two> dy(static_cast<std::size_t>(nk + 1), Two{}), de(dy.size(), Two{});
  const std::vector<double> zeros(static_cast<std::size_t>(nk), 0.0);
  std::vector<double> scratch(static_cast<std::size_t>(a.m));
  const double* width = p.in_width.data();
  for (Index j = 0; j < a.count; j += 2) {
    const bool both = j + 1 < a.count;
    const double* cs[2] = {a.s + j * a.n + p.k0, both ? a.s + (j + 1) * a.n + p.k0 : zeros.data()};
    const double* ce[2] = {a.e + j * a.n + p.k0, both ? a.e + (j + 1) * a.n + p.k0 : zeros.data()};
    double* os[2] = {a.so + j * a.m, both ? a.so + (j + 1) * a.m : scratch.data()};
    double* oe[2] = {a.eo + j * a.m, both ? a.eo + (j + 1) * a.m : scratch.data()};
    for (int q = 0; q < 2; ++q) {
      std::fill(os[q], os[q] + p.l0, 0.0);
      std::fill(oe[q], oe[q] + p.l0, 0.0);
      std::fill(os[q] + p.l0 + nl, os[q] + a.m, 0.0);
      std::fill(oe[q] + p.l0 + nl, oe[q] + a.m, 0.0);
    }
    const double* overlap = p.overlap.data();
    // One output bin: its sums from the densities, finished.
    const auto bin = [&](Index l, Two& y, Two& e) {
      y = e = Two{};
      if constexpr (P > 0) {
        for (Index i = 0; i < P; ++i) {
          const Index k = slots.bin[l * P + i];
          accumulate(y, e, slots.overlap[l * P + i], dy[k], de[k]);
        }
      } else {
        for (Index i = 0; i < p.pairs[l]; ++i) accumulate(y, e, overlap[i], dy[p.first[l] + i], de[p.first[l] + i]);
        overlap += p.pairs[l];
      }
      finish_bin(y, e, p.out_width[l], a.distribution);
    };
    Index k = 0;  // densities made up to here
    for (Index l = 0; l < nl; l += kStretch) {
      const Index end = std::min(l + kStretch, nl), need = p.first[end - 1] + p.pairs[end - 1];
      for (; k + 2 <= need; k += 2) {
        Two w, r[2], t[2];
        load(w, width + k);
        for (int q = 0; q < 2; ++q) {
          load(r[q], cs[q] + k);
          load(t[q], ce[q] + k);
          to_density(r[q], w, a.distribution);
          to_density(t[q], w, a.distribution);
        }
        transpose<2>(r);
        transpose<2>(t);
        dy[k] = r[0];
        dy[k + 1] = r[1];
        de[k] = t[0];
        de[k + 1] = t[1];
      }
      if (k < need) {
        Two r{cs[0][k], cs[1][k]}, t{ce[0][k], ce[1][k]};
        to_density(r, width[k], a.distribution);
        to_density(t, width[k], a.distribution);
        dy[k] = r;
        de[k] = t;
        ++k;
      }
      Index i = l;
      for (; i + 2 <= end; i += 2) {
        Two y[2], e[2];
        bin(i, y[0], e[0]);
        bin(i + 1, y[1], e[1]);
        transpose<2>(y);
        transpose<2>(e);
        for (int q = 0; q < 2; ++q) {
          store(os[q] + p.l0 + i, y[q]);
          store(oe[q] + p.l0 + i, e[q]);
        }
      }
      if (i < end) {
        Two y, e;
        bin(i, y, e);
        for (int q = 0; q < 2; ++q) {
          os[q][p.l0 + i] = y[q];
          oe[q][p.l0 + i] = e[q];
        }
      }
    }
  }
}

void rebin_spectra(const Plan& p, const Spectra& a) {
  if (kernels::avx512_in_force()) return rebin_panels_avx512(p, a);
  Index most = 0;
  for (const Index pairs : p.pairs) most = std::max(most, pairs);
  // None when no output bin is reached.
  if (most == 0 || most > kMaxSlots) return rebin_twos<0>(p, {}, a);
  const Slots slots = make_slots(p, most);
  switch (most) {
    case 1: return rebin_twos<1>(p, slots, a);
    case 2: return rebin_twos<2>(p, slots, a);
    case 3: return rebin_twos<3>(p, slots, a);
    default: return rebin_twos<4>(p, slots, a);
  }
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
  for (Index l = 0; l < m; ++l) yout[l] = eout[l] = 0.0;
  const Start start = start_of_overlap(xin, xout);
  if (!start.overlap) return;
  // The densities of the input bins from the first the walk reaches, made before it, value and
  // error side by side (one division for both); only when one of them is not finite is the walk
  // guarded.
  const auto d = std::make_unique_for_overwrite<Two[]>(static_cast<std::size_t>(n - start.k));
  bool finite = true;
  for (Index k = start.k; k < n; ++k) {
    Two v = {yin[k], ein[k]};
    to_density(v, xin[k + 1] - xin[k], distribution);
    d[static_cast<std::size_t>(k - start.k)] = v;
    finite &= std::isfinite(v[0]);
    finite &= std::isfinite(v[1]);
  }
  const Two* now = d.get();  // the densities of the input bin reached
  const auto run = [&]<bool Guarded>() {
    walk<Guarded>(
        xin, xout, start, [&](Index k) { now = d.get() + (k - start.k); },
        [&](Index l, double overlap) { accumulate(yout[l], eout[l], overlap, (*now)[0], (*now)[1]); },
        [&](Index l) { finish_bin(yout[l], eout[l], xout[l + 1] - xout[l], distribution); });
  };
  finite ? run.template operator()<false>() : run.template operator()<true>();
}

void KRFrebin_2d_hist(Vec<const double> xin, Mat<const double> s, Mat<const double> e, Vec<const double> xout,
                      Mat<double> sout, Mat<double> eout, bool distribution, KRTstatus& status) {
  if (!sizes_ok_2d(xin, s, e, xout, sout, eout, 0, status)) return;
  // Every spectrum has the same boundaries, so the merge of them is worked out once.
  const Plan plan = make_plan(xin, xout);
  const Index n = s.extent(0), m = sout.extent(0), spectra = s.extent(1);
  if (plan.regular)
    return rebin_spectra(plan, {s.data(), e.data(), sout.data(), eout.data(), n, m, spectra, distribution});
  // Boundaries that the plan cannot hold are walked for a few spectra at a time.
  constexpr Index kColumnsPerWalk = 8;
  const Start start = start_of_overlap(xin, xout);
  using In = Block<const double, false>;
  using Out = Block<double, false>;
  for (Index j = 0; j < spectra; j += kColumnsPerWalk)
    rebin_block<kColumnsPerWalk>(xin, xout, start, std::min(kColumnsPerWalk, spectra - j), In{s.data() + j * n, 1, n},
                                 In{e.data() + j * n, 1, n}, Out{sout.data() + j * m, 1, m},
                                 Out{eout.data() + j * m, 1, m}, distribution);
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
