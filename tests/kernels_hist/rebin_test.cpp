#include "kernels/rebin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hist_support.hpp"
#include "kernel_paths.hpp"
#include "kernels/rebin_merge.hpp"
#include "kernels/units.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;

using V = std::vector<double>;

const std::string kInput1d = E("Check sizes of input arrays (KRFrebin_1d_hist)");
const std::string kOutput1d = E("Check sizes of output arrays (KRFrebin_1d_hist)");
const std::string kInput2d = E("Check sizes of input arrays (KRFrebin_2d_hist)");
const std::string kOutput2d = E("Check sizes of output arrays (KRFrebin_2d_hist)");

struct RebinCase {
  const char* name;
  V xout;
  bool distribution;
  V yout, eout;
};

// Input of every case: XIN = (0, 1, 2), YIN = (10, 20), EIN = (1, 2).
const V kXin = {0, 1, 2}, kYin = {10, 20}, kEin = {1, 2};

const RebinCase kCases[] = {
    {"counts", {0, 0.5, 2}, false, {5, 25}, {0.5, std::sqrt(4.25)}},
    {"distribution", {0, 0.5, 2}, true, {10, 25 / 1.5}, {1, std::sqrt(4.25) / 1.5}},
    {"output starting below, counts", {-1, 0.5, 1}, false, {5, 5}, {0.5, 0.5}},
    {"output starting below, distribution", {-1, 0.5, 1}, true, {5 / 1.5, 10}, {0.5 / 1.5, 1}},
    {"output running past, counts", {1, 2, 3}, false, {20, 0}, {2, 0}},
    {"output running past, distribution", {1, 2, 3}, true, {20, 0}, {2, 0}},
    {"wholly above", {3, 4, 5}, false, {0, 0}, {0, 0}},
    {"starting at the last boundary", {2, 3}, true, {0}, {0}},
    {"wholly below", {-3, -2, -1}, true, {0, 0}, {0, 0}},
    {"ending at the first boundary", {-1, 0}, false, {0}, {0}},
    {"same boundaries, counts", {0, 1, 2}, false, {10, 20}, {1, 2}},
    {"same boundaries, distribution", {0, 1, 2}, true, {10, 20}, {1, 2}},
    {"one wide bin", {-5, 5}, false, {30}, {std::sqrt(5.0)}},
};

TEST(Rebin1d, Cases) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    KRTstatus status;
    V yout(c.yout.size(), 77.0), eout(c.eout.size(), 77.0);
    KRFrebin_1d_hist(kXin, kYin, kEin, c.xout, yout, eout, c.distribution, status);
    for (std::size_t l = 0; l < yout.size(); ++l) {
      EXPECT_NEAR(yout[l], c.yout[l], 1e-13);
      EXPECT_NEAR(eout[l], c.eout[l], 1e-13);
    }
    EXPECT_TRUE(test::printed().empty());
  }
}

TEST(Rebin1d, SizeChecks) {
  struct SizeCase {
    const char* name;
    V xin, yin, ein, xout, yout, eout;
    Lines lines;
  };
  const SizeCase cases[] = {
      {"point data", {0, 1}, {10, 20}, {1, 2}, {0, 1, 2}, {0, 0}, {0, 0}, {kInput1d}},
      {"short input error", kXin, kYin, {1}, {0, 1, 2}, {0, 0}, {0, 0}, {kInput1d}},
      {"no input bins", {0}, {}, {}, {0, 1, 2}, {0, 0}, {0, 0}, {kInput1d}},
      {"output boundaries", kXin, kYin, kEin, {0, 1}, {0, 0}, {0, 0}, {kOutput1d}},
      {"output error", kXin, kYin, kEin, {0, 1, 2}, {0, 0}, {0}, {kOutput1d}},
      {"no output bins", kXin, kYin, kEin, {0}, {}, {}, {kOutput1d}},
      {"both", {0, 1}, {10, 20}, {1, 2}, {0, 1}, {0, 0}, {0, 0}, {kInput1d, kOutput1d}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus status;
    V yout(c.yout.size(), 77.0), eout(c.eout.size(), 77.0);
    KRFrebin_1d_hist(c.xin, c.yin, c.ein, c.xout, yout, eout, false, status);
    EXPECT_EQ(test::printed(), c.lines);
    for (double v : yout) EXPECT_EQ(v, 77.0);
    for (double v : eout) EXPECT_EQ(v, 77.0);
    EXPECT_EQ(status.messages[0].code, 2);
  }
}

TEST(Rebin1d, ErrorOnEntryWritesNothing) {
  KRTstatus status = test::failed_status();
  const V xout = {0, 0.5, 2};
  V yout(2, 77.0), eout(2, 77.0);
  KRFrebin_1d_hist(kXin, kYin, kEin, xout, yout, eout, false, status);
  EXPECT_EQ(yout, V({77, 77}));
  EXPECT_EQ(eout, V({77, 77}));
  EXPECT_TRUE(test::printed().empty());
}

TEST(Rebin2d, WorkedExampleAlongBothDimensions) {
  // Two spectra: the worked example and twice it.
  const V s = test::columns({{10, 20}, {20, 40}}), e = test::columns({{1, 2}, {2, 4}});
  const V xout = {0, 0.5, 2};
  V so(4), eo(4);
  KRTstatus status;
  KRFrebin_2d_hist(kXin, test::mat(s, 2, 2), test::mat(e, 2, 2), xout, test::mat(so, 2, 2), test::mat(eo, 2, 2), false,
                   status);
  EXPECT_EQ(so, V({5, 25, 10, 50}));
  EXPECT_DOUBLE_EQ(eo[1], std::sqrt(4.25));
  EXPECT_DOUBLE_EQ(eo[3], 2 * std::sqrt(4.25));
  // The same numbers read as rows (10, 20) and (20, 40), rebinned along the second dimension.
  V soy(4), eoy(4);
  KRFrebin_2d_hist_y(kXin, test::mat(s, 2, 2), test::mat(e, 2, 2), xout, test::mat(soy, 2, 2), test::mat(eoy, 2, 2),
                     false, status);
  EXPECT_EQ(soy, V({5, 10, 25, 50}));
  EXPECT_DOUBLE_EQ(eoy[2], std::sqrt(4.25));
  EXPECT_TRUE(test::printed().empty());
}

TEST(Rebin2d, SizeChecksIncludeTheSpectrumCounts) {
  struct Shape {
    Index n, spectra;
  };
  struct SizeCase {
    const char* name;
    Shape s, e, sout, eout;
    Index xin, xout;
    Lines lines;
  };
  // Shapes as (extent along the rebinned dimension, number of spectra).
  const SizeCase cases[] = {
      {"consistent", {2, 3}, {2, 3}, {2, 3}, {2, 3}, 3, 3, {}},
      {"boundaries of points", {2, 3}, {2, 3}, {2, 3}, {2, 3}, 2, 3, {kInput2d}},
      {"error along the axis", {2, 3}, {1, 3}, {2, 3}, {2, 3}, 3, 3, {kInput2d}},
      {"output boundaries", {2, 3}, {2, 3}, {2, 3}, {2, 3}, 3, 2, {kOutput2d}},
      {"both", {2, 3}, {2, 3}, {2, 3}, {1, 3}, 2, 3, {kInput2d, kOutput2d}},
      // Spectrum counts that disagree would be read or written past the smaller array.
      {"error with fewer spectra", {2, 3}, {2, 2}, {2, 3}, {2, 3}, 3, 3, {kInput2d}},
      {"output with fewer spectra", {2, 3}, {2, 3}, {2, 2}, {2, 3}, 3, 3, {kOutput2d}},
      {"output error with more spectra", {2, 3}, {2, 3}, {2, 3}, {2, 4}, 3, 3, {kOutput2d}},
      {"outputs agreeing with each other only", {2, 3}, {2, 3}, {2, 4}, {2, 4}, 3, 3, {kOutput2d}},
  };
  for (bool along_y : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (along_y ? " along y" : " along x"));
      const auto make = [&](Shape sh, double v) { return V(static_cast<std::size_t>(sh.n * sh.spectra), v); };
      const auto view = [&](V& a, Shape sh) {
        return along_y ? test::mat(a, sh.spectra, sh.n) : test::mat(a, sh.n, sh.spectra);
      };
      V s = make(c.s, 1), e = make(c.e, 1), so = make(c.sout, 77), eo = make(c.eout, 77);
      V xin(static_cast<std::size_t>(c.xin)), xout(static_cast<std::size_t>(c.xout));
      for (std::size_t i = 0; i < xin.size(); ++i) xin[i] = static_cast<double>(i);
      for (std::size_t i = 0; i < xout.size(); ++i) xout[i] = 0.5 * static_cast<double>(i);
      KRTstatus status;
      (along_y ? KRFrebin_2d_hist_y : KRFrebin_2d_hist)(xin, view(s, c.s), view(e, c.e), xout, view(so, c.sout),
                                                        view(eo, c.eout), false, status);
      EXPECT_EQ(test::printed(), c.lines);
      if (!c.lines.empty()) {
        for (double v : so) EXPECT_EQ(v, 77.0);
        for (double v : eo) EXPECT_EQ(v, 77.0);
      }
    }
  }
}

TEST(Rebin2d, ErrorOnEntryWritesNothing) {
  KRTstatus status = test::failed_status();
  const V s = {10, 20}, e = {1, 2}, xout = {0, 2};
  V so(1, 77.0), eo(1, 77.0);
  KRFrebin_2d_hist(kXin, test::mat(s, 2, 1), test::mat(e, 2, 1), xout, test::mat(so, 1, 1), test::mat(eo, 1, 1), false,
                   status);
  KRFrebin_2d_hist_y(kXin, test::mat(s, 1, 2), test::mat(e, 1, 2), xout, test::mat(so, 1, 1), test::mat(eo, 1, 1), true,
                     status);
  EXPECT_EQ(so[0], 77.0);
  EXPECT_EQ(eo[0], 77.0);
  EXPECT_TRUE(test::printed().empty());
}

// ---------------------------------------------------------------------------------------------
// Random histograms

struct Random {
  std::mt19937 gen{2024};
  double u() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen); }
  Index count(Index lo, Index hi) {
    return lo + static_cast<Index>(u() * static_cast<double>(hi - lo + 1)) % (hi - lo + 1);
  }
  /// n + 1 increasing boundaries from start, widths between 0.01 and 1.01.
  V boundaries(Index n, double start) {
    V b(static_cast<std::size_t>(n + 1));
    b[0] = start;
    for (Index i = 1; i <= n; ++i) b[i] = b[i - 1] + 0.01 + u();
    return b;
  }
  /// m + 1 increasing boundaries from lo to hi, some of them shared with the input.
  V new_boundaries(Index m, double lo, double hi, const V& xin) {
    V b(static_cast<std::size_t>(m + 1));
    for (auto& v : b) v = lo + (hi - lo) * u();
    for (Index i = 0; i < m / 4; ++i)
      b[static_cast<std::size_t>(count(0, m))] =
          xin[static_cast<std::size_t>(count(0, static_cast<Index>(xin.size()) - 1))];
    b.front() = lo;
    b.back() = hi;
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return b;
  }
  V values(std::size_t n, double scale) {
    V v(n);
    for (auto& x : v) x = scale * u();
    return v;
  }
};

/// Reference rebinning: every pair of bins, share in proportion to the overlap.
void reference_rebin(const V& xin, const V& yin, const V& ein, const V& xout, bool distribution, V& yout, V& eout) {
  const std::size_t n = yin.size(), m = xout.size() - 1;
  yout.assign(m, 0.0);
  eout.assign(m, 0.0);
  for (std::size_t l = 0; l < m; ++l) {
    double var = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double overlap = std::min(xin[k + 1], xout[l + 1]) - std::max(xin[k], xout[l]);
      if (overlap <= 0) continue;
      const double share = distribution ? overlap / (xout[l + 1] - xout[l]) : overlap / (xin[k + 1] - xin[k]);
      yout[l] += share * yin[k];
      var += share * ein[k] * share * ein[k];
    }
    eout[l] = std::sqrt(var);
  }
}

TEST(RebinRandom, AgreesWithReferenceAndConserves) {
  Random r;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const Index n = r.count(1, 60);
    const V xin = r.boundaries(n, -2 + r.u());
    const V yin = r.values(static_cast<std::size_t>(n), 100), ein = r.values(static_cast<std::size_t>(n), 5);
    const double span = xin.back() - xin.front();
    // New boundaries: covering the whole input, or a random stretch that may start or end outside it.
    const bool covering = trial % 2 == 0;
    const double lo = covering ? xin.front() - r.u() : xin.front() + span * (1.4 * r.u() - 0.2);
    const double hi = covering ? xin.back() + r.u() : lo + span * 1.2 * r.u() + 1e-3;
    const V xout = r.new_boundaries(r.count(1, 80), lo, hi, xin);
    const Index m = static_cast<Index>(xout.size()) - 1;
    for (bool distribution : {false, true}) {
      KRTstatus status;
      V yout(static_cast<std::size_t>(m)), eout(yout.size()), ry, re;
      KRFrebin_1d_hist(xin, yin, ein, xout, yout, eout, distribution, status);
      reference_rebin(xin, yin, ein, xout, distribution, ry, re);
      for (Index l = 0; l < m; ++l) {
        EXPECT_NEAR(yout[l], ry[l], 1e-9 * (1 + std::abs(ry[l])));
        EXPECT_NEAR(eout[l], re[l], 1e-9 * (1 + re[l]));
      }
      if (covering) {
        double in = 0, out = 0;
        for (Index k = 0; k < n; ++k) in += distribution ? yin[k] * (xin[k + 1] - xin[k]) : yin[k];
        for (Index l = 0; l < m; ++l) out += distribution ? yout[l] * (xout[l + 1] - xout[l]) : yout[l];
        EXPECT_NEAR(out, in, 1e-10 * in);
      }
    }
  }
  EXPECT_TRUE(test::printed().empty());
}

bool same_bits(const V& a, std::size_t i, const V& b, std::size_t j) {
  return std::memcmp(&a[i], &b[j], sizeof(double)) == 0;
}

// Every spectrum of a two-dimensional rebin is, bit for bit, the one-dimensional rebin of that
// spectrum alone, along either dimension (more rows than one block of the y kernel, too).
TEST(RebinRandom, TwoDimensionalEqualsOneDimensionalBitForBit) {
  Random r;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const Index n = r.count(1, 40), spectra = trial % 10 == 0 ? r.count(250, 600) : r.count(1, 20);
    const V xin = r.boundaries(n, r.u());
    const double span = xin.back() - xin.front();
    const double lo = xin.front() + span * (1.4 * r.u() - 0.2);
    const V xout = r.new_boundaries(r.count(1, 50), lo, lo + span * 1.2 * r.u() + 1e-3, xin);
    const Index m = static_cast<Index>(xout.size()) - 1;
    const std::size_t in_size = static_cast<std::size_t>(n * spectra), out_size = static_cast<std::size_t>(m * spectra);
    const V s = r.values(in_size, 100), e = r.values(in_size, 3);
    for (bool distribution : {false, true}) {
      KRTstatus status;
      // Along x: spectra are columns. Along y: the same numbers read as rows of a spectra-by-n array.
      V sx(out_size), ex(out_size), sy(out_size), ey(out_size);
      KRFrebin_2d_hist(xin, test::mat(s, n, spectra), test::mat(e, n, spectra), xout, test::mat(sx, m, spectra),
                       test::mat(ex, m, spectra), distribution, status);
      KRFrebin_2d_hist_y(xin, test::mat(s, spectra, n), test::mat(e, spectra, n), xout, test::mat(sy, spectra, m),
                         test::mat(ey, spectra, m), distribution, status);
      ASSERT_FALSE(failed(status));
      for (Index j = 0; j < spectra; ++j) {
        V y1(static_cast<std::size_t>(m)), e1(y1.size());
        KRFrebin_1d_hist(xin, Vec<const double>(s.data() + j * n, n), Vec<const double>(e.data() + j * n, n), xout, y1,
                         e1, distribution, status);
        V y2(y1.size()), e2(y1.size());
        KRFrebin_1d_hist(xin, Vec<const double>(s.data() + j, n, spectra), Vec<const double>(e.data() + j, n, spectra),
                         xout, y2, e2, distribution, status);
        for (Index l = 0; l < m; ++l) {
          const auto lx = static_cast<std::size_t>(l + j * m), ly = static_cast<std::size_t>(j + l * spectra);
          EXPECT_TRUE(same_bits(sx, lx, y1, static_cast<std::size_t>(l))) << j << "," << l;
          EXPECT_TRUE(same_bits(ex, lx, e1, static_cast<std::size_t>(l))) << j << "," << l;
          EXPECT_TRUE(same_bits(sy, ly, y2, static_cast<std::size_t>(l))) << j << "," << l;
          EXPECT_TRUE(same_bits(ey, ly, e2, static_cast<std::size_t>(l))) << j << "," << l;
        }
      }
    }
  }
}

/// Signal or error of a two-dimensional test: column j holds kind j % 5 of numbers, ordinary ones,
/// zeros of both signs among negatives, infinities, a NaN, or subnormal numbers.
V spectra_data(Random& r, Index n, Index spectra, double scale) {
  V a(static_cast<std::size_t>(n * spectra));
  for (Index j = 0; j < spectra; ++j)
    for (Index k = 0; k < n; ++k) {
      double& v = a[static_cast<std::size_t>(k + j * n)];
      v = scale * r.u();
      switch (j % 5) {
        case 1: v = k % 3 == 0 ? 0.0 : k % 3 == 1 ? -0.0 : -v; break;
        case 2: v = k % 7 == 3 ? std::numeric_limits<double>::infinity() : k % 7 == 5 ? -v / 0.0 : v; break;
        case 3: v = k == n / 2 ? std::numeric_limits<double>::quiet_NaN() : v; break;
        case 4: v *= 1e-310; break;
        default: break;
      }
    }
  return a;
}

/// Random spectra over xin rebinned onto xout together, counts and distributions: each spectrum
/// must come out, bit for bit, as the one-dimensional kernel makes it alone.
void expect_every_spectrum_as_alone(Random& r, const V& xin, const V& xout, Index spectra, const char* name) {
  const Index n = static_cast<Index>(xin.size()) - 1, m = static_cast<Index>(xout.size()) - 1;
  const V s = spectra_data(r, n, spectra, 100), e = spectra_data(r, n, spectra, 3);
  for (bool distribution : {false, true}) {
    SCOPED_TRACE(::testing::Message() << name << ", " << spectra << " spectra"
                                      << (distribution ? ", distribution" : ", counts"));
    KRTstatus status;
    V so(static_cast<std::size_t>(m * spectra), 77.0), eo(so.size(), 77.0);
    KRFrebin_2d_hist(xin, test::mat(s, n, spectra), test::mat(e, n, spectra), xout, test::mat(so, m, spectra),
                     test::mat(eo, m, spectra), distribution, status);
    ASSERT_FALSE(failed(status));
    V y1(static_cast<std::size_t>(m)), e1(y1.size());
    for (Index j = 0; j < spectra; ++j) {
      std::fill(y1.begin(), y1.end(), 55.0);
      std::fill(e1.begin(), e1.end(), 55.0);
      KRFrebin_1d_hist(xin, Vec<const double>(s.data() + j * n, n), Vec<const double>(e.data() + j * n, n), xout,
                       y1, e1, distribution, status);
      const std::size_t bytes = y1.size() * sizeof(double);
      EXPECT_EQ(std::memcmp(so.data() + j * m, y1.data(), bytes), 0) << "signal of spectrum " << j;
      EXPECT_EQ(std::memcmp(eo.data() + j * m, e1.data(), bytes), 0) << "error of spectrum " << j;
    }
  }
}

// The x kernel rebins many spectra together, with the merge of the boundaries worked out once and
// the arithmetic in vector registers; every spectrum must still come out, bit for bit, as the
// one-dimensional kernel makes it alone. Spectrum counts around the panels of eight the kernel
// works in, and an output of more than 32 MiB, which it writes around the caches. Under every
// build of the kernel.
class Rebin2dOnEveryPath : public test::OnEveryPath<> {};

TEST_P(Rebin2dOnEveryPath, EverySpectrumAsAloneBitForBit) {
  Random r;
  const V xin = r.boundaries(37, -3.0);
  const double lo = xin.front(), hi = xin.back(), span = hi - lo;
  V on_input;  // every third input boundary
  for (std::size_t i = 0; i < xin.size(); i += 3) on_input.push_back(xin[i]);
  struct Case {
    const char* name;
    V xout;
    std::vector<Index> spectra;
  };
  const std::vector<Index> counts = {1, 5, 8, 9, 23};
  const Case cases[] = {
      {"coarser, inside", r.new_boundaries(9, lo + 0.1 * span, hi - 0.2 * span, xin), counts},
      {"finer, inside", r.new_boundaries(150, lo + 0.05 * span, hi - 0.05 * span, xin), counts},
      {"starting below the input", r.new_boundaries(20, lo - 4, lo + 0.6 * span, xin), counts},
      {"running past the input", r.new_boundaries(20, lo + 0.4 * span, hi + 4, xin), counts},
      {"covering the input", r.new_boundaries(30, lo - 2, hi + 2, xin), counts},
      {"on input boundaries", on_input, counts},
      {"one bin over all", {lo - 1, hi + 1}, counts},
      {"wholly below", {lo - 3, lo - 2, lo - 1}, counts},
      {"ending at the first boundary", {lo - 1, lo}, counts},
      {"wholly above", {hi + 1, hi + 2}, counts},
      {"starting at the last boundary", {hi, hi + 1, hi + 3}, counts},
      {"large output", r.boundaries(2100, lo - 1), {1100}},
  };
  for (const auto& c : cases)
    for (Index spectra : c.spectra) expect_every_spectrum_as_alone(r, xin, c.xout, spectra, c.name);
  EXPECT_TRUE(test::printed().empty());
}

/// Boundaries from lo in steps of step while below hi, then hi.
V steps(double lo, double hi, double step) {
  V b;
  for (double v = lo; v < hi; v += step) b.push_back(v);
  b.push_back(hi);
  return b;
}

V reversed(V v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// On the plain path the x kernel rebins two spectra at a time, output bins in stretches, and takes
// one of several ways through the overlaps by the most that an output bin has: one to four in
// fixed slots, more in a loop. Every way, also on boundaries that do not increase, must give every
// spectrum bit for bit as the one-dimensional kernel makes it alone.
TEST_P(Rebin2dOnEveryPath, EveryWayThroughTheOverlapsAsAloneBitForBit) {
  Random r;
  const V unit = steps(0, 40, 1);  // 40 bins of width 1
  V with_empty = unit;             // bins of no width in between
  with_empty.insert(with_empty.begin() + 10, 3, with_empty[10]);
  with_empty.insert(with_empty.begin() + 30, with_empty[30]);
  const V uneven = r.boundaries(70, -3.0);
  struct Case {
    const char* name;
    V xin, xout;
  };
  const Case cases[] = {
      {"one input bin, finer", {0, 2}, steps(0.3, 1.7, 0.05)},
      {"one input bin, past both ends", {0, 2}, {-1, -0.5, 0.5, 1, 3}},
      {"finer", unit, steps(0.05, 39.9, 0.3)},
      {"about as wide, partly outside at both ends", unit, steps(-1.75, 41.2, 1.0)},
      {"up to three per output bin", unit, steps(0.25, 39.5, 1.5)},
      {"up to four per output bin", unit, steps(0.25, 39.5, 2.5)},
      {"coarser", unit, steps(-0.75, 40.5, 4.5)},
      {"one bin over all", unit, {-1, 41}},
      {"on the input boundaries", unit, steps(3, 37, 1)},
      {"uneven input, finer", uneven, r.new_boundaries(300, uneven.front() + 0.1, uneven.back() - 0.1, uneven)},
      {"uneven input, coarser, past both ends", uneven,
       r.new_boundaries(17, uneven.front() - 2, uneven.back() + 2, uneven)},
      {"wholly outside", unit, {41, 42, 43}},
      {"input bins of no width", with_empty, steps(0.6, 39.5, 0.9)},
      {"output bins of no width", unit, {0.5, 2.5, 2.5, 2.5, 7, 7, 9.25}},
      {"decreasing input", reversed(unit), steps(0.5, 39.5, 1.5)},
      {"decreasing output", unit, reversed(steps(0.5, 39.5, 1.5))},
  };
  for (const auto& c : cases)
    for (Index spectra : {1, 2, 5, 11}) expect_every_spectrum_as_alone(r, c.xin, c.xout, spectra, c.name);
  EXPECT_TRUE(test::printed().empty());
}
VX_ON_EVERY_PATH(Rebin2dOnEveryPath);

// ---------------------------------------------------------------------------------------------
// Undefined values

/// An input bin holding a NaN and where it must go: the output bins it overlaps over more than a
/// point. An output bin that only touches it, at an edge both boundary arrays hold, shares nothing
/// with it.
struct NanCase {
  const char* name;
  V xin;
  Index nan_at;  // the input bin of the NaN
  V xout;
  std::vector<Index> nan_out;
};

const V kSix = {0, 1, 2, 3, 4, 5, 6};

const NanCase kNanCases[] = {
    {"own boundaries, NaN first", kSix, 0, kSix, {0}},
    {"own boundaries, NaN in the middle", kSix, 2, kSix, {2}},
    {"own boundaries, NaN last", kSix, 5, kSix, {5}},
    {"coarser on input edges, NaN first", kSix, 0, {0, 2, 4, 6}, {0}},
    {"coarser on input edges, NaN in the middle", kSix, 3, {0, 2, 4, 6}, {1}},
    {"coarser on input edges, NaN last", kSix, 5, {0, 3, 6}, {1}},
    {"coarser on input edges, NaN at the end of its output bin", kSix, 2, {1, 3, 6}, {0}},
    {"finer, on input edges", kSix, 2, {0, 0.5, 1, 2, 2.5, 3, 4, 6}, {3, 4}},
    {"one output bin over all", kSix, 2, {0, 6}, {0}},
    {"inside, on input edges", kSix, 1, {1, 2, 5}, {0}},
    {"past both ends, on input edges", kSix, 2, {-2, 0, 2, 3, 6, 8}, {2}},
    {"uneven, on input edges", {0, 0.5, 2, 2.25, 4, 7}, 2, {0, 2, 2.25, 3, 7}, {1}},
    {"a bin of no width inside an output bin", {0, 1, 2, 2, 3, 4}, 2, {0, 1.5, 2.5, 4}, {}},
    {"a bin of no width on an output edge", {0, 1, 2, 2, 3, 4}, 2, {0, 2, 4}, {}},
    {"across output edges", kSix, 2, {0, 1.5, 2.5, 6}, {1, 2}},
};

/// What input bin `nan_at` of the spectra holds undefined.
enum class Undefined { nothing, value_and_error, error_alone };

/// Five spectra over xin, one per column, with `undefined` at `nan_at` in all but the last.
void nan_spectra(const V& xin, Index nan_at, Undefined undefined, V& s, V& e) {
  const Index n = static_cast<Index>(xin.size()) - 1, spectra = 5;
  s.assign(static_cast<std::size_t>(n * spectra), 0.0);
  e.assign(s.size(), 0.0);
  for (Index j = 0; j < spectra; ++j)
    for (Index k = 0; k < n; ++k) {
      const bool here = k == nan_at && j + 1 < spectra;
      const auto at = static_cast<std::size_t>(k + j * n);
      const double nan = std::numeric_limits<double>::quiet_NaN();
      s[at] = here && undefined == Undefined::value_and_error ? nan : 10.0 * static_cast<double>(j + 1) + 3.0 * k;
      e[at] = here && undefined != Undefined::nothing ? nan : 1.0 + 0.5 * static_cast<double>(k);
    }
}

/// Every spectrum of so and eo against the reference rebinning, a NaN where the reference has one.
void expect_spectra_as_reference(const V& xin, const V& s, const V& e, const V& xout, bool distribution, const V& so,
                                 const V& eo) {
  const std::size_t n = xin.size() - 1, m = xout.size() - 1, spectra = s.size() / n;
  for (std::size_t j = 0; j < spectra; ++j) {
    const V yin(s.begin() + static_cast<std::ptrdiff_t>(j * n), s.begin() + static_cast<std::ptrdiff_t>((j + 1) * n));
    const V ein(e.begin() + static_cast<std::ptrdiff_t>(j * n), e.begin() + static_cast<std::ptrdiff_t>((j + 1) * n));
    V ry, re;
    reference_rebin(xin, yin, ein, xout, distribution, ry, re);
    for (std::size_t l = 0; l < m; ++l) {
      const double y = so[l + j * m], err = eo[l + j * m];
      EXPECT_EQ(std::isnan(y), std::isnan(ry[l])) << "signal of spectrum " << j << ", bin " << l << ": " << y;
      EXPECT_EQ(std::isnan(err), std::isnan(re[l])) << "error of spectrum " << j << ", bin " << l << ": " << err;
      if (!std::isnan(ry[l])) {
        EXPECT_NEAR(y, ry[l], 1e-12 * (1 + std::abs(ry[l]))) << j << ", " << l;
      }
      if (!std::isnan(re[l])) {
        EXPECT_NEAR(err, re[l], 1e-12 * (1 + re[l])) << j << ", " << l;
      }
    }
  }
}

/// One rebinning of the columns of s and e (n = xin.size() - 1 bins each) onto xout.
using RebinAll = std::function<void(const V& xin, const V& s, const V& e, const V& xout, bool distribution, V& so,
                                    V& eo)>;

struct EntryPoint {
  const char* name;
  RebinAll rebin;
};

/// Same units: the one-pass conversion copies the spectrum and rebins it.
UnitsConversion same_units(const V& xin) {
  UnitsConversion c;
  KRTstatus status;
  KRFunits_get_len_arr("$t", xin, "$t", 0, 0, 10, 4, 0.5, 0, c, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFunits_identity(c, static_cast<Index>(xin.size())));
  return c;
}

const EntryPoint kEntryPoints[] = {
    {"KRFrebin_1d_hist",
     [](const V& xin, const V& s, const V& e, const V& xout, bool distribution, V& so, V& eo) {
       const Index n = static_cast<Index>(xin.size()) - 1, m = static_cast<Index>(xout.size()) - 1;
       KRTstatus status;
       for (Index j = 0; j * n < static_cast<Index>(s.size()); ++j)
         KRFrebin_1d_hist(xin, Vec<const double>(s.data() + j * n, n), Vec<const double>(e.data() + j * n, n), xout,
                          Vec<double>(so.data() + j * m, m), Vec<double>(eo.data() + j * m, m), distribution, status);
       EXPECT_FALSE(failed(status));
     }},
    {"KRFrebin_2d_hist",
     [](const V& xin, const V& s, const V& e, const V& xout, bool distribution, V& so, V& eo) {
       const Index n = static_cast<Index>(xin.size()) - 1, m = static_cast<Index>(xout.size()) - 1;
       const Index spectra = static_cast<Index>(s.size()) / n;
       KRTstatus status;
       KRFrebin_2d_hist(xin, test::mat(s, n, spectra), test::mat(e, n, spectra), xout, test::mat(so, m, spectra),
                        test::mat(eo, m, spectra), distribution, status);
       EXPECT_FALSE(failed(status));
     }},
    {"KRFrebin_2d_hist_y",
     [](const V& xin, const V& s, const V& e, const V& xout, bool distribution, V& so, V& eo) {
       const Index n = static_cast<Index>(xin.size()) - 1, m = static_cast<Index>(xout.size()) - 1;
       const Index spectra = static_cast<Index>(s.size()) / n;
       // The spectra as rows, and back.
       const auto transposed = [](const V& a, Index rows, Index cols) {
         V t(a.size());
         for (Index i = 0; i < rows; ++i)
           for (Index j = 0; j < cols; ++j) t[static_cast<std::size_t>(j + i * cols)] = a[static_cast<std::size_t>(i + j * rows)];
         return t;
       };
       const V st = transposed(s, n, spectra), et = transposed(e, n, spectra);
       V sot(so.size()), eot(eo.size());
       KRTstatus status;
       KRFrebin_2d_hist_y(xin, test::mat(st, spectra, n), test::mat(et, spectra, n), xout, test::mat(sot, spectra, m),
                          test::mat(eot, spectra, m), distribution, status);
       EXPECT_FALSE(failed(status));
       so = transposed(sot, spectra, m);
       eo = transposed(eot, spectra, m);
     }},
    {"KRFunits_rebin_1d_hist",
     [](const V& xin, const V& s, const V& e, const V& xout, bool distribution, V& so, V& eo) {
       const Index n = static_cast<Index>(xin.size()) - 1, m = static_cast<Index>(xout.size()) - 1;
       const UnitsConversion conversion = same_units(xin);
       std::vector<double> scratch;
       KRTstatus status;
       for (Index j = 0; j * n < static_cast<Index>(s.size()); ++j)
         KRFunits_rebin_1d_hist(xin, Vec<const double>(s.data() + j * n, n), Vec<const double>(e.data() + j * n, n), 0,
                                0.5, 0, distribution, conversion, xout, Vec<double>(so.data() + j * m, m),
                                Vec<double>(eo.data() + j * m, m), scratch, status);
       EXPECT_FALSE(failed(status));
     }},
};

class RebinNanOnEveryPath : public test::OnEveryPath<> {};

/// The same bits, element by element.
::testing::AssertionResult same_bits(double got, double want) {
  if (std::memcmp(&got, &want, sizeof got) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << ", not " << want;
}

// Every rebinning, the x kernel under every build: the NaN of an input bin reaches the output bins
// that bin overlaps and no other, the spectra without a NaN are rebinned as ever, the errors alike.
// A NaN in the error alone is guarded as one in both: its value is finite, but its error must not
// reach a bin that only touches its bin either.
TEST_P(RebinNanOnEveryPath, ANanReachesOnlyTheBinsItsBinOverlaps) {
  for (const EntryPoint& entry : kEntryPoints)
    for (const NanCase& c : kNanCases)
      for (Undefined undefined : {Undefined::value_and_error, Undefined::error_alone})
        for (bool distribution : {false, true}) {
          const bool error_alone = undefined == Undefined::error_alone;
          SCOPED_TRACE(::testing::Message() << entry.name << ", " << c.name << (error_alone ? ", error alone" : "")
                                            << (distribution ? ", distribution" : ""));
          V s, e;
          nan_spectra(c.xin, c.nan_at, undefined, s, e);
          const std::size_t m = c.xout.size() - 1, spectra = s.size() / (c.xin.size() - 1);
          V so(m * spectra, 77.0), eo(so.size(), 77.0);
          entry.rebin(c.xin, s, e, c.xout, distribution, so, eo);
          std::vector<Index> nan_values, nan_errors;
          for (std::size_t l = 0; l < m; ++l) {
            if (std::isnan(so[l])) nan_values.push_back(static_cast<Index>(l));
            if (std::isnan(eo[l])) nan_errors.push_back(static_cast<Index>(l));
          }
          EXPECT_EQ(nan_values, error_alone ? std::vector<Index>{} : c.nan_out);
          EXPECT_EQ(nan_errors, c.nan_out);
          expect_spectra_as_reference(c.xin, s, e, c.xout, distribution, so, eo);
          if (!error_alone) continue;
          // Outside the bins its bin overlaps, the bits of the same spectra with a finite error there.
          V fs, fe;
          nan_spectra(c.xin, c.nan_at, Undefined::nothing, fs, fe);
          V fso(so.size(), 77.0), feo(so.size(), 77.0);
          entry.rebin(c.xin, fs, fe, c.xout, distribution, fso, feo);
          for (std::size_t j = 0; j < spectra; ++j)
            for (std::size_t l = 0; l < m; ++l) {
              const std::size_t at = l + j * m;
              EXPECT_TRUE(same_bits(so[at], fso[at])) << "value of spectrum " << j << ", bin " << l;
              const bool reached = j + 1 < spectra && std::ranges::count(c.nan_out, static_cast<Index>(l)) > 0;
              if (!reached) {
                EXPECT_TRUE(same_bits(eo[at], feo[at])) << "error of spectrum " << j << ", bin " << l;
              }
            }
        }
  EXPECT_TRUE(test::printed().empty());
}
VX_ON_EVERY_PATH(RebinNanOnEveryPath);

// Onto its own boundaries a histogram comes back as it was, a NaN in its values or in its errors
// included, and its neighbours' values and errors exactly.
TEST(RebinNan, OntoItsOwnBoundariesTheInputComesBack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    V y, e;
  };
  const Case cases[] = {
      {"NaN value", {1, nan, 3}, {1, 1, 1}},
      {"NaN error", {1, 2, 3}, {1, nan, 1}},
  };
  const V x = {0, 1, 2, 3};
  for (const Case& c : cases)
    for (bool distribution : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (distribution ? ", distribution" : ""));
      V yout(3), eout(3);
      KRTstatus status;
      KRFrebin_1d_hist(x, c.y, c.e, x, yout, eout, distribution, status);
      for (std::size_t l = 0; l < 3; ++l) {
        EXPECT_TRUE(std::isnan(c.y[l]) ? std::isnan(yout[l]) : yout[l] == c.y[l]) << "value " << l << ": " << yout[l];
        EXPECT_TRUE(std::isnan(c.e[l]) ? std::isnan(eout[l]) : eout[l] == c.e[l]) << "error " << l << ": " << eout[l];
      }
    }
}

// Units with rebinning that reverses the boundaries (time of flight to energy): onto the converted
// spectrum's own boundaries, and onto every other of them, a NaN keeps to its converted bin, also
// one in the error alone.
TEST(RebinNan, UnitsWithRebinningKeepsANanInItsConvertedBin) {
  const V t = {1000, 1150, 1300, 1500, 1700, 2000, 2400};
  const Index n = static_cast<Index>(t.size()) - 1;
  UnitsConversion conversion;
  KRTstatus status;
  KRFunits_get_len_arr("$t", t, "$e", 0, 0, 10, 4, 0.5, 0, conversion, status);
  ASSERT_FALSE(failed(status));
  ASSERT_EQ(conversion.boundaries(), n + 1);
  V converted(static_cast<std::size_t>(n + 1));
  ASSERT_TRUE(KRFunits_convert_x(t, 0, 0.5, 0, conversion, converted, status));
  V own = converted;
  std::sort(own.begin(), own.end());
  V every_other;
  for (std::size_t i = 0; i < own.size(); i += 2) every_other.push_back(own[i]);
  for (Index nan_at : {Index{0}, Index{3}, n - 1})
    for (const V* xout : {&own, &every_other})
      for (Undefined undefined : {Undefined::value_and_error, Undefined::error_alone})
        for (bool distribution : {false, true}) {
          const bool error_alone = undefined == Undefined::error_alone;
          SCOPED_TRACE(::testing::Message() << "NaN in bin " << nan_at << (xout == &own ? ", own" : ", every other")
                                            << (error_alone ? ", error alone" : "")
                                            << (distribution ? ", distribution" : ""));
          V s, e;
          nan_spectra(t, nan_at, undefined, s, e);
          const Index m = static_cast<Index>(xout->size()) - 1;
          // The energy bins in increasing order run against the time bins.
          const Index converted_bin = n - 1 - nan_at, nan_out = xout == &own ? converted_bin : converted_bin / 2;
          std::vector<double> scratch;
          for (Index j = 0; j < 5; ++j) {
            V so(static_cast<std::size_t>(m)), eo(so.size()), cx(t.size());
            V cs(static_cast<std::size_t>(n)), ce(cs.size());
            const Vec<const double> sj(s.data() + j * n, n), ej(e.data() + j * n, n);
            KRFunits_rebin_1d_hist(t, sj, ej, 0, 0.5, 0, distribution, conversion, *xout, so, eo, scratch, status);
            // The two steps it stands for.
            KRFunits_convert(t, sj, ej, 0, 0.5, 0, distribution, conversion, cx, cs, ce, status);
            V ry, re;
            reference_rebin(cx, cs, ce, *xout, distribution, ry, re);
            for (Index l = 0; l < m; ++l) {
              const auto at = static_cast<std::size_t>(l);
              EXPECT_EQ(std::isnan(so[at]), !error_alone && j < 4 && l == nan_out) << j << ", " << l;
              EXPECT_EQ(std::isnan(eo[at]), j < 4 && l == nan_out) << j << ", " << l;
              if (!std::isnan(ry[at])) {
                EXPECT_NEAR(so[at], ry[at], 1e-12 * std::abs(ry[at])) << j << ", " << l;
              }
              if (!std::isnan(re[at])) {
                EXPECT_NEAR(eo[at], re[at], 1e-12 * re[at]) << j << ", " << l;
              }
            }
          }
        }
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(test::printed().empty());
}

// ---------------------------------------------------------------------------------------------
// Point data

TEST(RebinPoints, MeansOfThePointsInEachBin) {
  struct PointCase {
    const char* name;
    V xbin, xin, yin, ein;
    V xout, yout, eout;
  };
  const PointCase cases[] = {
      {"worked example",
       {0, 2, 4},
       {0.5, 1.5, 2, 3, 5},
       {1, 3, 2, 4, 9},
       {1, 1, 2, 2, 9},
       {1, 2.5},
       {2, 3},
       {std::sqrt(2.0) / 2, std::sqrt(8.0) / 2}},
      {"point on the first boundary is not used", {0, 2, 4}, {0, 1}, {100, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 0}},
      {"point on an inner boundary goes above it", {0, 2, 4}, {1, 2}, {1, 5}, {1, 1}, {1, 2}, {1, 5}, {1, 1}},
      {"point on the last boundary is not used", {0, 2, 4}, {3, 4}, {1, 5}, {1, 1}, {0, 3}, {0, 1}, {0, 1}},
      {"values adding up to 0", {0, 2}, {0.5, 1}, {1, -1}, {1, 1}, {0.75}, {0}, {0}},
      {"empty bins", {0, 1, 2, 3}, {2.5}, {4}, {2}, {0, 0, 2.5}, {0, 0, 4}, {0, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus status;
    V xout(c.xout.size(), 77.0), yout(xout.size(), 77.0), eout(xout.size(), 77.0);
    KRFrebin_1d_points(c.xbin, c.xin, c.yin, c.ein, xout, yout, eout, status);
    for (std::size_t l = 0; l < xout.size(); ++l) {
      EXPECT_DOUBLE_EQ(xout[l], c.xout[l]);
      EXPECT_DOUBLE_EQ(yout[l], c.yout[l]);
      EXPECT_DOUBLE_EQ(eout[l], c.eout[l]);
    }
    EXPECT_TRUE(test::printed().empty());
  }
}

TEST(RebinPoints, SizeChecks) {
  struct SizeCase {
    const char* name;
    V xbin, xin, yin, ein;
    std::size_t nxout, nyout, neout;
    Lines lines;
  };
  const SizeCase cases[] = {
      {"x of another length", {0, 2, 4}, {1, 2, 3}, {1, 2}, {1, 1}, 2, 2, 2, {kInput1d}},
      {"no points", {0, 2, 4}, {}, {}, {}, 2, 2, 2, {kInput1d}},
      // The outputs are sized from yout; other sizes would be read or written past.
      {"too few bin boundaries", {0, 2}, {1, 3}, {1, 2}, {1, 1}, 2, 2, 2, {kOutput1d}},
      {"short mean abscissae", {0, 2, 4}, {1, 3}, {1, 2}, {1, 1}, 1, 2, 2, {kOutput1d}},
      {"short errors", {0, 2, 4}, {1, 3}, {1, 2}, {1, 1}, 2, 2, 1, {kOutput1d}},
      {"both", {0, 2}, {1}, {1, 2}, {1, 1}, 2, 2, 2, {kInput1d, kOutput1d}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus status;
    V xout(c.nxout, 77.0), yout(c.nyout, 77.0), eout(c.neout, 77.0);
    KRFrebin_1d_points(c.xbin, c.xin, c.yin, c.ein, xout, yout, eout, status);
    EXPECT_EQ(test::printed(), c.lines);
    for (const V* a : {&xout, &yout, &eout})
      for (double v : *a) EXPECT_EQ(v, 77.0);
  }
}

}  // namespace
}  // namespace vx
