/*
 * Checks vector lengths and products, and conversions between rotation matrices, angles and
 * rotation vectors. Results are compared exactly where a definite value such as zero or the
 * identity is due, and mostly within a small tolerance where rounding enters. The conversions are
 * also checked against one another: a vector is turned into a matrix and back, and matrices from
 * KRFrotation_z and KRFunit_matrix serve as references.
 */
#include "kernels/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "util_support.hpp"

namespace vx {
namespace {

using test::kNaN;
constexpr double kPi = std::numbers::pi;

// The tolerance is absolute and applies to each component. A NaN component fails, as no comparison
// with it holds.
void expect_near(const Vec3& a, const Vec3& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)], tol) << i;
}

// Sets elements through m(i, j), so the literals in the tests read as rows however Mat3 stores
// them.
Mat3 rows(std::array<std::array<double, 3>, 3> r) {
  Mat3 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return m;
}

TEST(Geometry, Norms) {
  EXPECT_EQ(KRFvector_norm({3, 4, 0}), 5);
  EXPECT_EQ(KRFvector_norm({0, 0, 0}), 0);
  // In doubles, squaring 1e200 overflows to infinity and squaring 1e-200 gives 0, so a plain root
  // of the sum of squares would fail this check and the next.
  EXPECT_DOUBLE_EQ(KRFvector_norm({1e200, 1e200, 0}), std::sqrt(2.0) * 1e200);
  EXPECT_EQ(KRFvector_norm({1e-200, 0, 0}), 1e-200);
  EXPECT_EQ(KRFvector_norm({0, -2, 0}), 2);
  EXPECT_TRUE(std::isnan(KRFvector_norm({kNaN, 1, 2})));
}

TEST(Geometry, UnitVectors) {
  Vec3 u{9, 9, 9};
  double length = -1;
  KRFunit_vector({0, 0, 0}, u, length);
  EXPECT_EQ(u, (Vec3{0, 0, 0}));
  EXPECT_EQ(length, 0);
  Vec3 v{0, 3, 4};
  KRFunit_vector(v, v, length);  // in place
  // Doubles between 0.5 and 1 lie about 1.1e-16 apart, so this tolerance accepts just the doubles
  // nearest to 0.6 and 0.8.
  expect_near(v, {0, 0.6, 0.8}, 1e-16);
  EXPECT_EQ(length, 5);
  KRFunit_vector({kNaN, 0, 0}, u, length);
  EXPECT_TRUE(std::isnan(u[0]) && std::isnan(length));  // a NaN length counts as not 0
}

TEST(Geometry, DotAndCross) {
  EXPECT_NEAR(KRFdot({1, 2, 3}, {4, 5, 6}), 32, 1e-13);
  EXPECT_EQ(KRFdot({0, 0, 0}, {4, 5, 6}), 0);
  EXPECT_DOUBLE_EQ(KRFdot({1e200, 0, 0}, {1e-200, 0, 0}), 1.0);
  expect_near(KRFcross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}, 1e-16);
  EXPECT_EQ(KRFcross({1, 2, 3}, {0, 0, 0}), (Vec3{0, 0, 0}));
  expect_near(KRFcross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}, 1e-13);
}

TEST(Geometry, RotationFromAngles) {
  Mat3 m;
  KRFrotation_from_angles(0, 0, m);
  EXPECT_EQ(m, rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  KRFrotation_from_angles(0, kPi / 2, m);
  expect_near({m(2, 0), m(2, 1), m(2, 2)}, {1, 0, 0}, 1e-16);
  // The third row is the direction of polar angle beta and azimuth alpha, carried onto z.
  KRFrotation_from_angles(0.7, 1.1, m);
  const Vec3 d{std::cos(0.7) * std::sin(1.1), std::sin(0.7) * std::sin(1.1), std::cos(1.1)};
  Vec3 z{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) z[static_cast<std::size_t>(i)] += m(i, j) * d[static_cast<std::size_t>(j)];
  expect_near(z, {0, 0, 1}, 1e-15);
}

TEST(Geometry, RotationFromVector) {
  const Mat3 m = KRFrotation_from_vector({0, 0, kPi / 2});
  // This matrix takes y to x, the reverse of what KRFrotation_z does for the same angle.
  const Mat3 expected = rows({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}});
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(m.a[static_cast<std::size_t>(k)], expected.a[static_cast<std::size_t>(k)], 1e-16);
  // The transpose of the turn about z by the angle.
  Mat3 z;
  KRFrotation_z(0.4, z);
  const Mat3 r = KRFrotation_from_vector({0, 0, 0.4});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r(i, j), z(j, i), 1e-16);
  Mat3 identity;
  KRFunit_matrix(identity.grid());
  // So small an angle counts as no turn: the result is exactly the identity, without off-diagonal
  // elements of 1e-15.
  EXPECT_EQ(KRFrotation_from_vector({1e-15, 0, 0}), identity);
}

TEST(Geometry, RotationVectors) {
  expect_near(KRFrotation_vector(rows({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}})), {0, 0, kPi / 2}, 1e-15);
  Mat3 identity;
  KRFunit_matrix(identity.grid());
  EXPECT_EQ(KRFrotation_vector(identity), (Vec3{0, 0, 0}));
  // Half-turns: the axis times pi, its component of the largest diagonal element positive.
  expect_near(KRFrotation_vector(rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}})), {kPi, 0, 0}, 1e-15);
  expect_near(KRFrotation_vector(rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}})), {0, 0, kPi}, 1e-15);
  // The matrix below swaps x and y and reverses z, which is a half-turn about (1, 1, 0) / sqrt(2).
  // Times pi, the first two components are each pi / sqrt(2), about 2.221.
  const double s = kPi / std::sqrt(2.0);
  expect_near(KRFrotation_vector(rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}})), {s, s, 0}, 1e-15);
  const Vec3 nan = KRFrotation_vector(rows({{{kNaN, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  EXPECT_TRUE(std::isnan(nan[0]) || std::isnan(nan[1]) || std::isnan(nan[2]));
}

TEST(Geometry, RotationRoundTrips) {
  std::mt19937 rng(17);
  // Angles keep 1e-3 away from 0 and pi. At pi the vectors r and -r describe the same turn, so r
  // could come back with the other sign.
  std::uniform_real_distribution<double> u(-1, 1), angle(1e-3, kPi - 1e-3);
  for (int k = 0; k < 2000; ++k) {
    Vec3 axis{u(rng), u(rng), u(rng)}, n{};
    double length = 0;
    KRFunit_vector(axis, n, length);
    // For a zero vector n would be zero too and r would no longer have length a.
    if (length < 0.1) continue;
    const double a = angle(rng);
    const Vec3 r{n[0] * a, n[1] * a, n[2] * a};
    const Mat3 m = KRFrotation_from_vector(r);
    EXPECT_TRUE(KRFcheck_orthogonal(m));
    expect_near(KRFrotation_vector(m), r, 1e-12);
    // And from the matrix side.
    expect_near(KRFrotation_vector(KRFrotation_from_vector(KRFrotation_vector(m))), r, 1e-12);
  }
}

TEST(Geometry, Orthogonality) {
  Mat3 identity;
  KRFunit_matrix(identity.grid());
  EXPECT_TRUE(KRFcheck_orthogonal(identity));
  Mat3 z;
  KRFrotation_z(0.3, z);
  EXPECT_TRUE(KRFcheck_orthogonal(z));
  Mat3 off = identity;
  // An excess of 1e-14 on one diagonal element must already be refused, so loosening the kernel's
  // tolerance to that size would break this check.
  off(2, 2) = 1 + 1e-14;
  EXPECT_FALSE(KRFcheck_orthogonal(off));
  Mat3 nan;
  // Comparisons with NaN are false, so a check that merely looks for deviations above a limit
  // would let this matrix pass.
  nan.a.fill(kNaN);
  EXPECT_FALSE(KRFcheck_orthogonal(nan));
}

}  // namespace
}  // namespace vx
