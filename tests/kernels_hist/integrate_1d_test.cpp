/*
 * Runs the one-dimensional histogram and point integration kernels against two kinds of
 * expectation. Tables of worked cases go through one checking function, which compares the value,
 * the error and the printed status lines. Random data are compared with two slow reference
 * integrals that work out the share of each bin, or the weight of each point, directly from the
 * overlap with the limits. The printed lines are shared between calls, so a test has to collect
 * its own before the next one compares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "hist_support.hpp"
#include "kernels/integrate.hpp"

namespace vx {
namespace {

using test::E;
using test::kNaN;
using test::Lines;
using test::W;

using Opt = std::optional<double>;
constexpr std::nullopt_t none = std::nullopt;

// One table row, filled by position, so the order of the fields matters. Histogram rows normally
// have one more x than signal, point rows as many x as signal. Rows that expect an error line
// expect 0 for both results, while a row with only a warning still expects the full integral.
struct Case1d {
  const char* name;
  std::vector<double> x, signal, error;
  // Signal is per unit of x when true. Only the histogram kernel takes this flag; for point rows
  // it is ignored.
  bool distribution;
  Opt xmin, xmax;
  double val, err;
  Lines lines;
};

// The tag names the kernel that reports, so a message coming from the other kernel fails the
// comparison even if its wording is the same.
std::string H(const std::string& text) { return text + " (integrate_1d_hist)"; }
std::string P(const std::string& text) { return text + " (integrate_1d_points)"; }

// The tables below copy these vectors while they are initialised. Objects at namespace scope in
// one source file are initialised in order of definition, so these must stay above the tables.
const std::vector<double> kX = {0, 1, 2, 3}, kX3 = {0, 1, 2}, kS = {1, 2, 3}, kOnes = {1, 1, 1};

// A bin cut by a limit counts in proportion to the part inside. For limits 0.5 and 2.5 the shares
// are 0.5, 1 and 0.5, so the value is 0.5 + 2 + 1.5 = 4 and the error is the root of 0.25 + 1 +
// 0.25 = 1.5. With both limits inside one bin the error is the share times the bin's error,
// without squaring, which is why an error of -1 gives -0.5.
const Case1d kHistCases[] = {
    {"no limits", kX, kS, kOnes, false, none, none, 6, std::sqrt(3.0), {}},
    {"distribution", {0, 1, 3, 4}, kS, kOnes, true, none, none, 8, std::sqrt(6.0), {}},
    {"half bins at both ends", kX, kS, kOnes, false, 0.5, 2.5, 4, std::sqrt(1.5), {}},
    {"one bin", kX, kS, kOnes, false, 1.2, 1.7, 1, 0.5, {}},
    {"one bin keeps the error's sign", kX, kS, {1, -1, 1}, false, 1.2, 1.7, 1, -0.5, {}},
    {"limits on boundaries", kX, kS, kOnes, false, 1.0, 2.0, 2, 1, {}},
    {"equal limits inside a bin", kX, kS, kOnes, false, 1.5, 1.5, 0, 0, {}},
    {"equal limits on a boundary", kX, kS, kOnes, false, 1.0, 1.0, 0, 0, {}},
    // A limit on a boundary takes nothing of the bin beyond it, a NaN there included.
    {"a NaN below the lower limit's boundary", kX, {1, kNaN, 3}, kOnes, false, 2.0, 3.0, 3, 1, {}},
    {"a NaN above the upper limit's boundary", kX, {1, kNaN, 3}, kOnes, false, 0.0, 1.0, 1, 1, {}},
    {"a NaN beside both limits", {0, 1, 2, 3, 4}, {kNaN, 2, 3, kNaN}, {1, 1, 1, 1}, true, 1.0, 3.0, 5, std::sqrt(2.0),
     {}},
    {"NaN limits mean the ends", kX, kS, kOnes, false, kNaN, kNaN, 6, std::sqrt(3.0), {}},
    {"lower limit below the data",
     kX,
     kS,
     kOnes,
     false,
     -1.0,
     none,
     6,
     std::sqrt(3.0),
     {W(H("Lower integration limit less than minimum abscissa"))}},
    {"upper limit above the data",
     kX,
     kS,
     kOnes,
     false,
     none,
     5.0,
     6,
     std::sqrt(3.0),
     {W(H("Upper integration limit greater than maximum abscissa"))}},
    {"lower limit above the data",
     kX,
     kS,
     kOnes,
     false,
     5.0,
     none,
     0,
     0,
     {E(H("Lower integration limit greater than maximum abscissa"))}},
    {"lower limit on the last boundary", kX, kS, kOnes, false, 3.0, none, 0, 0, {}},
    {"upper limit below the data",
     kX,
     kS,
     kOnes,
     false,
     none,
     -1.0,
     0,
     0,
     {E(H("Upper integration limit less than minimum abscissa"))}},
    {"upper limit on the first boundary", kX, kS, kOnes, false, none, 0.0, 0, 0, {}},
    {"reversed limits",
     kX,
     kS,
     kOnes,
     false,
     2.0,
     1.0,
     0,
     0,
     {E(H("Lower integration limit greater than upper integration limit"))}},
    {"reversed limits below the data",
     kX,
     kS,
     kOnes,
     false,
     -1.0,
     -2.0,
     0,
     0,
     {E(H("Lower integration limit greater than upper integration limit")),
      W(H("Lower integration limit less than minimum abscissa")),
      E(H("Upper integration limit less than minimum abscissa"))}},
    {"point data given to the histogram kernel",
     {0, 1, 2},
     kS,
     kOnes,
     false,
     none,
     none,
     0,
     0,
     {E(H("Sizes of x and signal arrays do not correspond"))}},
    // The last boundary the signal asks for does not exist: it is not compared with xmax.
    {"short x with limits outside",
     {0, 1, 2},
     kS,
     kOnes,
     false,
     -1.0,
     10.0,
     0,
     0,
     {E(H("Sizes of x and signal arrays do not correspond")),
      W(H("Lower integration limit less than minimum abscissa"))}},
    {"short error",
     kX,
     kS,
     {1, 1},
     false,
     none,
     none,
     0,
     0,
     {E(H("Sizes of signal and error arrays do not correspond"))}},
    {"no bins", {0}, {}, {}, false, none, none, 0, 0, {E(H("Must have at least one bin to perform integration"))}},
    {"nothing at all",
     {},
     {},
     {},
     false,
     0.0,
     1.0,
     0,
     0,
     {E(H("Sizes of x and signal arrays do not correspond")), E(H("Must have at least one bin to perform integration")),
      E(H("Upper integration limit less than minimum abscissa"))}},
};

// Expected values are weighted sums over the points, with the signal linear between them. For
// limits 0.5 and 1.5 on points 0, 1, 2 the weights are 0.125, 0.75 and 0.125: they add up to 1,
// and their squares to 0.59375.
const Case1d kPointCases[] = {
    {"no limits", {0, 1, 2}, kOnes, kOnes, false, none, none, 2, 0.5 * std::sqrt(6.0), {}},
    {"limits between points", {0, 1, 2}, kOnes, kOnes, false, 0.5, 1.5, 1, std::sqrt(0.59375), {}},
    {"no point between the limits", {0, 1, 2}, {0, 2, 4}, kOnes, false, 0.2, 0.6, 0.32, 0.2 * std::sqrt(2.08), {}},
    {"several inner points", {0, 1, 2, 3}, {0, 2, 4, 6}, {1, 1, 1, 1}, false, 0.5, 2.5, 6, 1.25, {}},
    {"limits on points", {0, 1, 2, 3}, {0, 2, 4, 6}, {1, 1, 1, 1}, false, 1.0, 2.0, 3, 0.5 * std::sqrt(2.0), {}},
    {"one point",
     {0},
     {1},
     {1},
     false,
     none,
     none,
     0,
     0,
     {E(P("Must have at least two data points to perform integration"))}},
    {"lower limit below the data",
     {0, 1, 2},
     kOnes,
     kOnes,
     false,
     -1.0,
     none,
     2,
     0.5 * std::sqrt(6.0),
     {W(P("Lower integration limit less than minimum abscissa"))}},
    {"reversed limits",
     {0, 1, 2},
     kOnes,
     kOnes,
     false,
     1.5,
     0.5,
     0,
     0,
     {E(P("Lower integration limit greater than upper integration limit"))}},
    {"histogram data given to the point kernel",
     {0, 1, 2, 3},
     kOnes,
     kOnes,
     false,
     none,
     none,
     0,
     0,
     {E(P("Sizes of x and signal arrays do not correspond"))}},
};

// Runs one row through the kernel chosen by the flag; the row's name appears in any failure
// message.
void expect_case(const Case1d& c, bool histogram) {
  SCOPED_TRACE(c.name);
  KRTstatus status;
  // No row expects 99, so a kernel that returns without writing its results is noticed.
  double val = 99, err = 99;
  if (histogram)
    integrate_1d_hist(val, err, c.x, c.signal, c.error, c.distribution, c.xmin, c.xmax, status);
  else
    integrate_1d_points(val, err, c.x, c.signal, c.error, c.xmin, c.xmax, status);
  EXPECT_NEAR(val, c.val, 1e-13);
  EXPECT_NEAR(err, c.err, 1e-13);
  // Compares the whole list, so an extra, absent or reordered line fails too. It also collects the
  // lines, leaving none for the next row.
  EXPECT_EQ(test::printed(), c.lines);
}

TEST(Integrate1d, HistogramCases) {
  for (const auto& c : kHistCases) expect_case(c, true);
}

TEST(Integrate1d, PointCases) {
  for (const auto& c : kPointCases) expect_case(c, false);
}

// A lower limit of -1 lies below the first boundary 0, which draws a warning but must not make the
// status a failed one.
TEST(Integrate1d, MessagesUseCode3) {
  KRTstatus status;
  double val = 0, err = 0;
  integrate_1d_hist(val, err, kX, kS, kOnes, false, -1.0, none, status);
  EXPECT_EQ(status.messages[0].code, 3);
  EXPECT_EQ(status.messages[0].severity, kWarning);
  EXPECT_FALSE(failed(status));
  // Collects the warning printed above, which would otherwise turn up in the next test's
  // comparison.
  test::printed();
}

// With a status that has already failed, both kernels must still overwrite their results with
// zero, and print nothing more.
TEST(Integrate1d, ErrorOnEntryGivesZeroAndNoMessage) {
  for (bool histogram : {true, false}) {
    KRTstatus status = test::failed_status();
    double val = 99, err = 99;
    if (histogram)
      integrate_1d_hist(val, err, kX, kS, kOnes, false, none, none, status);
    else
      integrate_1d_points(val, err, kX3, kOnes, kOnes, none, none, status);
    EXPECT_EQ(val, 0.0);
    EXPECT_EQ(err, 0.0);
    EXPECT_TRUE(test::printed().empty());
  }
}

// Reference: the share of each bin inside [lo, hi] in proportion to the overlap.
void reference_hist(const std::vector<double>& x, const std::vector<double>& s, const std::vector<double>& e,
                    bool distribution, double lo, double hi, double& val, double& err) {
  val = 0;
  double var = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    // The difference is negative for a bin wholly outside the limits; without the clamp such a bin
    // would subtract from the sum.
    const double overlap = std::max(0.0, std::min(x[k + 1], hi) - std::max(x[k], lo));
    // A distribution is multiplied by the width covered, counts by the fraction covered. A bin
    // from 1 to 3 wholly inside the limits with signal 2 gives 4 as a distribution and 2 as
    // counts.
    const double f = distribution ? overlap : overlap / (x[k + 1] - x[k]);
    val += f * s[k];
    var += f * e[k] * f * e[k];
  }
  err = std::sqrt(var);
}

// Reference: the trapezoid integral of the polygon through the points, sampled finely enough to be
// exact on each piece (the weight of every point follows from integrating its hat function).
void reference_points(const std::vector<double>& x, const std::vector<double>& s, const std::vector<double>& e,
                      double lo, double hi, double& val, double& err) {
  const std::size_t n = x.size();
  std::vector<double> weight(n, 0.0);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double a = std::max(lo, x[k]), b = std::min(hi, x[k + 1]);
    // Skips intervals outside the limits, for which a and b come out reversed or equal.
    if (b <= a) continue;
    const double h = x[k + 1] - x[k];
    // Integral over [a, b] of the linear pieces (x[k+1] - t)/h and (t - x[k])/h.
    const double ia = ((x[k + 1] - a) * (x[k + 1] - a) - (x[k + 1] - b) * (x[k + 1] - b)) / (2 * h);
    // Together ia and ib equal b - a. On the interval from 0 to 1 with limits 0.2 and 0.6, ia is
    // 0.24 and ib is 0.16.
    const double ib = ((b - x[k]) * (b - x[k]) - (a - x[k]) * (a - x[k])) / (2 * h);
    weight[k] += ia;
    // An inner point gathers weight from the intervals on both sides. The weights must be complete
    // before errors are squared below, as squaring each part separately would give a smaller
    // variance.
    weight[k + 1] += ib;
  }
  val = 0;
  double var = 0;
  for (std::size_t k = 0; k < n; ++k) {
    val += weight[k] * s[k];
    var += weight[k] * e[k] * weight[k] * e[k];
  }
  err = std::sqrt(var);
}

// Compares both kernels with the references on random data; the fixed seed repeats the same trials
// on each run.
TEST(Integrate1d, RandomDataAgreeWithReference) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int trial = 0; trial < 300; ++trial) {
    // From 2 to 31 bins; the point kernel refuses fewer than two points.
    const int n = 2 + static_cast<int>(u(gen) * 30);
    std::vector<double> x(n + 1), s(n), e(n);
    x[0] = -3 + u(gen);
    for (int i = 0; i < n; ++i) {
      // The added 0.01 keeps boundaries strictly increasing, so no bin width in the references'
      // divisions is zero.
      x[i + 1] = x[i] + 0.01 + u(gen);
      s[i] = 10 * u(gen) - 2;
      // Errors are not negative here. The reference takes a square root and so could not reproduce
      // the sign that the histogram kernel keeps when both limits fall in one bin.
      e[i] = u(gen);
    }
    const double span = x[n] - x[0];
    double lo = x[0] + span * u(gen), hi = x[0] + span * u(gen);
    if (hi < lo) std::swap(lo, hi);
    // Capping at the last boundary keeps the upper limit within the data, where it draws no
    // warning.
    if (trial % 5 == 0) hi = std::min(lo + 1e-3 * span, x[n]);  // often inside one bin
    SCOPED_TRACE(trial);
    for (bool distribution : {false, true}) {
      KRTstatus status;
      double val = 0, err = 0, rv = 0, re = 0;
      integrate_1d_hist(val, err, x, s, e, distribution, lo, hi, status);
      reference_hist(x, s, e, distribution, lo, hi, rv, re);
      // The tolerance is relative for large integrals and absolute near zero, where signals of
      // both signs may cancel.
      EXPECT_NEAR(val, rv, 1e-10 * (1 + std::abs(rv)));
      EXPECT_NEAR(err, re, 1e-10 * (1 + re));
    }
    // Points: the first n of the boundaries as abscissae.
    const std::vector<double> xp(x.begin(), x.end() - 1);
    // The point abscissae end one boundary earlier, so limits in the dropped bin are pulled back
    // to the last point. If both are, they become equal and the integral is 0.
    const double plo = std::min(lo, xp.back()), phi = std::min(hi, xp.back());
    KRTstatus status;
    double val = 0, err = 0, rv = 0, re = 0;
    integrate_1d_points(val, err, xp, s, e, plo, phi, status);
    reference_points(xp, s, e, plo, phi, rv, re);
    EXPECT_NEAR(val, rv, 1e-10 * (1 + std::abs(rv)));
    EXPECT_NEAR(err, re, 1e-10 * (1 + re));
    // Covers the two histogram calls of this trial as well, since nothing has collected their
    // lines before.
    EXPECT_TRUE(test::printed().empty());
  }
}

}  // namespace
}  // namespace vx
