/*
 * Runs KRFget_moments on small hand-made peaks and compares area, background, widths, centres and
 * limits with values worked out by hand. The tests call it through run(), which presets the height
 * and returns the filled struct, and several pass the result to expect_all() for a field-by-field
 * check. The fixture supplies the shared status and printed(), which gives the messages. Refused
 * calls and the earlier-error test use a status of their own, so a failure does not carry over.
 */
#include "kernels/moments.hpp"

#include <cmath>

#include "support.hpp"

namespace vx::units_test {
namespace {

using Moments = KernelTest;

const D kX11 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Flat background of 1 with a maximum of 7 at x = 6. Above the background the values are 2, 6, 2
// at unit spacing, so the area is 10 and the variance (2 + 2) / 10 = 0.4.
const D kPeak = {1, 1, 1, 1, 3, 7, 3, 1, 1, 1, 1};

PeakMoments run(const D& x, const D& y, const D& e, double lo, double hi, double f, KRTstatus& status) {
  PeakMoments m;
  // A marker: a refused call must hand it back unchanged, a successful one must overwrite it.
  m.height = 42;
  KRFget_moments(cv(x), cv(y), cv(e), lo, hi, f, status, m);
  return m;
}

void expect_all(const PeakMoments& m, const PeakMoments& want) {
  EXPECT_DOUBLE_EQ(m.area, want.area);
  EXPECT_DOUBLE_EQ(m.bkgd, want.bkgd);
  EXPECT_DOUBLE_EQ(m.xmax, want.xmax);
  EXPECT_DOUBLE_EQ(m.c_fwhh, want.c_fwhh);
  EXPECT_DOUBLE_EQ(m.height, want.height);
  EXPECT_DOUBLE_EQ(m.fwhh, want.fwhh);
  EXPECT_DOUBLE_EQ(m.xmean, want.xmean);
  EXPECT_DOUBLE_EQ(m.sigma, want.sigma);
  // The expected value is 0, where a relative comparison leaves no room for rounding, hence the
  // absolute tolerance.
  EXPECT_NEAR(m.g1, want.g1, 1e-14);
  EXPECT_DOUBLE_EQ(m.g2, want.g2);
  // The error fields are compared with 0, not with want, so this helper suits zero input errors or
  // refused calls.
  EXPECT_EQ(m.area_err, 0);
  EXPECT_EQ(m.bkgd_err, 0);
  EXPECT_EQ(m.xmean_err, 0);
  EXPECT_EQ(m.sigma_err, 0);
  EXPECT_EQ(m.g1_err, 0);
  EXPECT_EQ(m.g2_err, 0);
  EXPECT_DOUBLE_EQ(m.peak_lo, want.peak_lo);
  EXPECT_DOUBLE_EQ(m.peak_hi, want.peak_hi);
  EXPECT_DOUBLE_EQ(m.bkgd_lo, want.bkgd_lo);
  EXPECT_DOUBLE_EQ(m.bkgd_hi, want.bkgd_hi);
}

PeakMoments eleven_point_peak() {
  PeakMoments w;
  w.area = 10;
  w.bkgd = 1;
  w.xmax = 6;
  w.c_fwhh = 6;
  w.height = 6;
  // Half height is 1 + 6 / 2 = 4, crossed at 5.25 (between 3 and 7) and at 6.75.
  w.fwhh = 1.5;
  w.xmean = 6;
  w.sigma = std::sqrt(0.4);
  w.g1 = 0;
  w.g2 = 0.4;
  w.peak_lo = 3;
  w.peak_hi = 9;
  w.bkgd_lo = 1;
  w.bkgd_hi = 11;
  return w;
}

TEST_F(Moments, ElevenPointPeak) {
  const PeakMoments m = run(kX11, kPeak, D(11, 0.0), 1, 11, 4, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  expect_all(m, eleven_point_peak());
  // With f = 2 the prominence edges are 5 and 7; the tails still walk out to 3 and 9.
  expect_all(run(kX11, kPeak, D(11, 0.0), 1, 11, 2, status), eleven_point_peak());
  // A search range that only holds the maximum finds the same peak: the edge scans run beyond it.
  expect_all(run(kX11, kPeak, D(11, 0.0), 5.5, 6.5, 4, status), eleven_point_peak());
}

TEST_F(Moments, TailsThatReachTheEndsUseNoBackground) {
  const D x = {1, 2, 3, 4, 5}, y = {0.5, 1, 7, 1, 0.5};
  const PeakMoments m = run(x, y, D(5, 0.0), 1, 5, 4, status);
  PeakMoments w;
  // Trapezoids 0.75 + 4 + 4 + 0.75, with nothing subtracted.
  w.area = 9.5;
  w.bkgd = 0;
  w.xmax = 3;
  w.c_fwhh = 3;
  w.height = 7;
  // Half height is 3.5, reached 2.5 / 6 of the way from x = 2 to x = 3, and symmetrically on the
  // right.
  w.fwhh = 2 * (1 - 2.5 / 6);
  w.xmean = 3;
  w.peak_lo = 1;
  w.peak_hi = 5;
  w.bkgd_lo = 1;
  w.bkgd_hi = 5;
  EXPECT_DOUBLE_EQ(m.area, w.area);
  EXPECT_EQ(m.bkgd, 0);
  EXPECT_DOUBLE_EQ(m.c_fwhh, w.c_fwhh);
  EXPECT_DOUBLE_EQ(m.fwhh, w.fwhh);
  EXPECT_DOUBLE_EQ(m.height, w.height);
  EXPECT_DOUBLE_EQ(m.peak_lo, 1);
  EXPECT_DOUBLE_EQ(m.peak_hi, 5);
  EXPECT_DOUBLE_EQ(m.bkgd_lo, 1);
  EXPECT_DOUBLE_EQ(m.bkgd_hi, 5);
  EXPECT_FALSE(failed(status));
}

TEST_F(Moments, CrossingsOnPointsAtExactlyHalfHeight) {
  // Background 1, peak 6 above it: the points at 5 and 7 lie exactly at half height.
  PeakMoments m = run(kX11, {1, 1, 1, 1, 4, 7, 4, 1, 1, 1, 1}, D(11, 0.0), 1, 11, 4, status);
  EXPECT_DOUBLE_EQ(m.c_fwhh, 6);
  EXPECT_DOUBLE_EQ(m.fwhh, 2);
  EXPECT_DOUBLE_EQ(m.area, 12);
  // A flat stretch at half height on the right (x = 7 and 8): its middle is the crossing.
  const D x12 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  m = run(x12, {1, 1, 1, 1, 4, 7, 4, 4, 1, 1, 1, 1}, D(12, 0.0), 1, 12, 4, status);
  EXPECT_DOUBLE_EQ(m.bkgd, 1);
  // The crossings are 5 and (7 + 8) / 2 = 7.5, so the centre is 6.25 and the width 2.5.
  EXPECT_DOUBLE_EQ(m.c_fwhh, 6.25);
  EXPECT_DOUBLE_EQ(m.fwhh, 2.5);
  EXPECT_FALSE(failed(status));
  for (double v : {m.area, m.xmean, m.sigma, m.g1, m.g2}) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Moments, FirstOfTwoEqualMaximaIsThePeak) {
  const D x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, y = {1, 1, 1, 3, 7, 7, 3, 1, 1, 1};
  const PeakMoments m = run(x, y, D(10, 0.0), 1, 10, 4, status);
  EXPECT_EQ(m.xmax, 5);
  // Half height 4 is crossed at 4.25 and 6.75, so the right-hand scan has to pass the second
  // maximum at x = 6.
  EXPECT_DOUBLE_EQ(m.c_fwhh, 5.5);
  EXPECT_FALSE(failed(status));
}

struct Failure {
  const char* name;
  D x, y, e;
  double lo, hi;
  std::string message;
};

TEST_F(Moments, Failures) {
  const Failure cases[] = {
      {"rising signal", kX11, kX11, D(11, 0.0), 1, 11,
       "No peak found in data that satisfies prominence criterion (KRFget_moments)"},
      {"errors too large for the prominence test", kX11, kPeak, D(11, 3.0), 1, 11,
       "No peak found in data that satisfies prominence criterion (KRFget_moments)"},
      {"limits between two points", kX11, kPeak, D(11, 0.0), 5.2, 5.8, "No data in peak search range (KRFget_moments)"},
      {"limits outside the data", kX11, kPeak, D(11, 0.0), 20, 30, "No data in peak search range (KRFget_moments)"},
      {"sizes", kX11, kPeak, D(10, 0.0), 1, 11, "Sizes of x, signal and error arrays do not correspond (KRFget_moments)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    const PeakMoments m = run(c.x, c.y, c.e, c.lo, c.hi, 4, s);
    EXPECT_EQ(printed(), Lines{E(c.message)});
    PeakMoments zero;
    zero.height = 42;  // kept as it was on entry
    expect_all(m, zero);
  }
}

// The peak search still runs and reports its position and limits; the background and area stay at
// 0.
TEST_F(Moments, EarlierErrorLeavesTheIntegralsAtZero) {
  KRTstatus earlier = failed_status();
  const PeakMoments m = run(kX11, kPeak, D(11, 0.0), 1, 11, 4, earlier);
  EXPECT_EQ(m.xmax, 6);
  EXPECT_EQ(m.bkgd, 0);
  EXPECT_EQ(m.area, 0);
  EXPECT_EQ(m.peak_lo, 3);
  EXPECT_EQ(m.peak_hi, 9);
}

}  // namespace
}  // namespace vx::units_test
