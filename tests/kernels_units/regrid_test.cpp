#include "kernels/regrid.hpp"

#include <cmath>

#include "support.hpp"

namespace vx::units_test {
namespace {

constexpr double kPi = 3.141592653589793;

// A uniform (Q, angle) table that is linear in both: bilinear interpolation reproduces it.
struct LinearTable {
  D q, angle, table;
  Index nq, na;
  LinearTable(double q0, double q1, Index nq_, double a0, double a1, Index na_) : nq(nq_), na(na_) {
    for (Index k = 0; k < nq; ++k) q.push_back(q0 + (q1 - q0) * static_cast<double>(k) / static_cast<double>(nq - 1));
    for (Index l = 0; l < na; ++l)
      angle.push_back(a0 + (a1 - a0) * static_cast<double>(l) / static_cast<double>(na - 1));
    for (Index l = 0; l < na; ++l)
      for (Index k = 0; k < nq; ++k) table.push_back(value(q[static_cast<std::size_t>(k)], angle[static_cast<std::size_t>(l)]));
  }
  static double value(double q, double phi) { return 3 + 0.5 * q - 2 * phi; }
  /// Expected output at one grid point: the linear function where it falls strictly inside.
  double expected(double t, double v, double alpha) const {
    const double a = alpha * kPi / 180;
    double x = (t * std::cos(a) - v * std::sin(a)) / std::sqrt(t * t + v * v);
    x = std::fmax(-1.0, std::fmin(1.0, x));
    double phi = a;
    if (v != 0) {
      phi = kPi - std::asin(x) - std::atan(t / v);
      if (phi > kPi) phi -= kPi;
    }
    const double qv = 2 * kPi / t * (std::sin(a) + std::sin(phi));
    const double ca = (phi - angle.front()) * static_cast<double>(na - 1) / (angle.back() - angle.front());
    const double cq = (qv - q.front()) * static_cast<double>(nq - 1) / (q.back() - q.front());
    if (!(std::trunc(ca) >= 0 && std::trunc(ca) <= static_cast<double>(na - 2) && std::trunc(cq) >= 0 &&
          std::trunc(cq) <= static_cast<double>(nq - 2)))
      return 0;
    return value(qv, phi);
  }
};

TEST(Regrid, LinearTableIsReproducedInsideAndZeroOutside) {
  const LinearTable lt(0, 5, 21, 0, kPi, 37);
  const std::int32_t n = 16;
  const double v0 = -2, v1 = 6, t0 = 0.5, t1 = 4.5, alpha = 25;
  D out(n * n, -1), zero(n * n, -1), spare(1, 7);
  KRFregrid_test(cv(lt.q), cv(lt.angle), cm(lt.table, lt.nq, lt.na), cm(spare, 1, 1), v0, v1, t0, t1, alpha, n,
                 mm(out, n, n), mm(zero, n, n));
  int inside = 0, outside = 0;
  for (Index i = 0; i < n; ++i)
    for (Index j = 0; j < n; ++j) {
      // The grid steps divide by n, so the last grid value stops one step short of the end.
      const double t = t0 + static_cast<double>(i) * (t1 - t0) / n, v = v0 + static_cast<double>(j) * (v1 - v0) / n;
      const double want = lt.expected(t, v, alpha);
      (want == 0 ? outside : inside)++;
      EXPECT_NEAR(out[static_cast<std::size_t>(i + n * j)], want, 1e-9) << "t " << t << " v " << v;
    }
  EXPECT_GT(inside, 20);
  EXPECT_GT(outside, 20);
  EXPECT_EQ(zero, D(n * n, 0.0));
}

TEST(Regrid, ZeroVUsesTheIncidenceAngle) {
  const LinearTable lt(0, 30, 61, 0, kPi, 37);
  const std::int32_t n = 4;
  D out(n * n), zero(n * n);
  KRFregrid_test(cv(lt.q), cv(lt.angle), cm(lt.table, lt.nq, lt.na), cm(zero, 1, 1), 0, 1, 1, 2, 30, n,
                 mm(out, n, n), mm(zero, n, n));
  const double a = 30 * 0.017453292519943295;
  for (Index i = 0; i < n; ++i) {
    const double t = 1 + static_cast<double>(i) / n;
    EXPECT_NEAR(out[static_cast<std::size_t>(i)], LinearTable::value(2 * (2 * kPi / t) * std::sin(a), a), 1e-9);
  }
}

TEST(Regrid, LastTableEntryAndUnusableInputsGiveZero) {
  // phi = alpha exactly on the last angle entry: outside.
  const LinearTable lt(0, 30, 61, 0, kPi / 6, 7);
  D out(1, -1), zero(4, -1);
  KRFregrid_test(cv(lt.q), cv(lt.angle), cm(lt.table, lt.nq, lt.na), cm(zero, 1, 1), 0, 1, 1, 2, 30, 1,
                 mm(out, 1, 1), mm(zero, 2, 2));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(zero, D(4, 0.0));
  // t = 0 makes the wavevector infinite, a NaN angle makes everything NaN: zero, never a cast of them.
  const LinearTable wide(-100, 100, 21, 0, kPi, 19);
  for (const auto& [t, alpha] : {std::pair{0.0, 30.0}, std::pair{1.0, kNaN}, std::pair{1e-300, 30.0}}) {
    KRFregrid_test(cv(wide.q), cv(wide.angle), cm(wide.table, wide.nq, wide.na), cm(zero, 1, 1), 0.5, 1, t, 2,
                   alpha, 1, mm(out, 1, 1), mm(zero, 2, 2));
    EXPECT_EQ(out[0], 0);
  }
  // A table whose extents differ from its axes is not read.
  KRFregrid_test(cv(wide.q), cv(wide.angle), cm(wide.table, 20, 19), cm(zero, 1, 1), 0.5, 1, 1, 2, 30, 1,
                 mm(out, 1, 1), mm(zero, 2, 2));
  EXPECT_EQ(out[0], 0);
  // n = 0: nothing computed.
  D none;
  KRFregrid_test(cv(wide.q), cv(wide.angle), cm(wide.table, wide.nq, wide.na), cm(zero, 1, 1), 0, 1, 1, 2, 30, 0,
                 mm(none, 0, 0), mm(none, 0, 0));
}

TEST(Regrid, ArcsineArgumentRoundedBelowMinusOneIsClamped) {
  // Grid points opposite the incidence direction give x = -1 exactly in theory; find one whose
  // rounding steps below -1.
  const double alpha = 30, a = alpha * 0.017453292519943295;
  double t = 0, v = 0;
  bool found = false;
  for (int k = 1; k < 100000 && !found; ++k) {
    const double s = 0.5 + 1e-4 * k;
    t = -std::cos(a) * s;
    v = std::sin(a) * s;
    found = (t * std::cos(a) - v * std::sin(a)) / std::sqrt(t * t + v * v) < -1;
  }
  ASSERT_TRUE(found);
  const LinearTable lt(-20, 0, 41, 0, kPi, 37);
  D out(1, -1), zero(1);
  KRFregrid_test(cv(lt.q), cv(lt.angle), cm(lt.table, lt.nq, lt.na), cm(zero, 1, 1), v, v + 1, t, t + 1, alpha, 1,
                 mm(out, 1, 1), mm(zero, 1, 1));
  const double want = lt.expected(t, v, alpha);
  ASSERT_NE(want, 0);
  EXPECT_NEAR(out[0], want, 1e-9);
}

}  // namespace
}  // namespace vx::units_test
