/*
 * Computes vector lengths and products, and converts between rotation matrices and rotation
 * vectors, whose direction is the axis and whose length is the angle in radians. The products and
 * conversions build on KRFvector_norm and test its result before dividing by it.
 * KRFrotation_vector relies on the signs used by KRFrotation_from_vector, where m(1, 2) - m(2, 1)
 * = 2 sin(angle) n[0], so the two must change together.
 */
#include "kernels/geometry.hpp"

#include <cmath>

namespace vx {
namespace {

Vec3 scaled(const Vec3& v, double length) { return {v[0] / length, v[1] / length, v[2] / length}; }

}  // namespace

// Dividing by the largest component keeps the squares from overflowing or vanishing. For (3, 4,
// 0), p = 4 and the result is sqrt(0.5625 + 1) * 4 = 5.
double KRFvector_norm(const Vec3& v) {
  int k = std::abs(v[1]) > std::abs(v[0]) ? 1 : 0;
  if (std::abs(v[2]) > std::abs(v[k])) k = 2;
  const double p = v[k];
  if (p == 0) return 0;
  const double q1 = v[k == 0 ? 1 : 0] / p, q2 = v[k == 2 ? 1 : 2] / p;
  return std::sqrt(q1 * q1 + 1 + q2 * q2) * std::abs(p);
}

void KRFunit_vector(const Vec3& v, Vec3& u, double& length) {
  length = KRFvector_norm(v);
  u = length != 0 ? scaled(v, length) : Vec3{0, 0, 0};
}

double KRFdot(const Vec3& a, const Vec3& b) {
  const double na = KRFvector_norm(a), nb = KRFvector_norm(b);
  if (na == 0 || nb == 0) return 0;
  const Vec3 ua = scaled(a, na), ub = scaled(b, nb);
  return na * nb * (ua[0] * ub[0] + ua[1] * ub[1] + ua[2] * ub[2]);
}

Vec3 KRFcross(const Vec3& a, const Vec3& b) {
  const double na = KRFvector_norm(a), nb = KRFvector_norm(b);
  if (na == 0 || nb == 0) return {0, 0, 0};
  const Vec3 ua = scaled(a, na), ub = scaled(b, nb);
  const double f = na * nb;
  return {f * (ua[1] * ub[2] - ua[2] * ub[1]), f * (ua[2] * ub[0] - ua[0] * ub[2]),
          f * (ua[0] * ub[1] - ua[1] * ub[0])};
}

// Equals the matrix of the rotation vector (0, beta, 0) times that of (0, 0, alpha), so on a
// column vector alpha acts first.
void KRFrotation_from_angles(double alpha, double beta, Mat3& m) {
  const double ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
  m(0, 0) = ca * cb, m(0, 1) = sa * cb, m(0, 2) = -sb;
  m(1, 0) = -sa, m(1, 1) = ca, m(1, 2) = 0;
  m(2, 0) = ca * sb, m(2, 1) = sa * sb, m(2, 2) = cb;
}

Mat3 KRFrotation_from_vector(const Vec3& r) {
  Mat3 m;
  const double angle = KRFvector_norm(r);
  if (angle < kRotationEps) {
    KRFunit_matrix(m.grid());
    return m;
  }
  const Vec3 n = scaled(r, angle);
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  m(0, 0) = c + t * (n[0] * n[0]), m(0, 1) = t * n[0] * n[1] + s * n[2], m(0, 2) = t * n[0] * n[2] - s * n[1];
  m(1, 0) = t * n[0] * n[1] - s * n[2], m(1, 1) = c + t * (n[1] * n[1]), m(1, 2) = t * n[1] * n[2] + s * n[0];
  m(2, 0) = t * n[0] * n[2] + s * n[1], m(2, 1) = t * n[1] * n[2] - s * n[0], m(2, 2) = c + t * (n[2] * n[2]);
  return m;
}

Vec3 KRFrotation_vector(const Mat3& m) {
  Mat3 w;  // the symmetric part, then less x on the diagonal
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w(i, j) = (m(i, j) + m(j, i)) / 2;
  double x = (w(0, 0) + w(1, 1) + w(2, 2) - 1) / 2;
  // Rounding can carry x just past 1, where acos would return NaN.
  if (std::abs(x) > 1) x = x > 0 ? 1 : -1;
  const double angle = std::acos(x);
  // For a rotation about the unit axis n this leaves (1 - x) n[i] n[j], so each column is a
  // multiple of n. The largest diagonal element picks the column least affected by rounding.
  for (int i = 0; i < 3; ++i) w(i, i) -= x;

  // The column of the largest diagonal element of w, and the sign of the antisymmetric part
  // there (written so that a NaN gives -1).
  int g = 0;
  double f = m(2, 1) <= m(1, 2) ? 1 : -1;
  if (w(g, g) < w(1, 1)) g = 1, f = m(0, 2) <= m(2, 0) ? 1 : -1;
  if (w(g, g) < w(2, 2)) g = 2, f = m(1, 0) <= m(0, 1) ? 1 : -1;

  const Vec3 v{w(0, g), w(1, g), w(2, g)};
  const double l = KRFvector_norm(v);
  double largest = w(0, 0);
  if (w(1, 1) > largest) largest = w(1, 1);
  if (w(2, 2) > largest) largest = w(2, 2);
  // Without a rotation w vanishes and there is no axis to normalise.
  if (l < kRotationEps || largest < kRotationEps) return {0, 0, 0};
  const double k = f * angle / l;
  return {v[0] * k, v[1] * k, v[2] * k};
}

bool KRFcheck_orthogonal(const Mat3& m) {
  Mat3 d;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double p = 0;
      for (int k = 0; k < 3; ++k) p += m(i, k) * m(j, k);
      // d is m times its transpose, less the identity. Reflections give zero too, since the
      // determinant is not looked at.
      d(i, j) = p - (i == j ? 1 : 0);
    }
  std::array<bool, 9> mask{};
  double largest = 0, smallest = 0;
  KRFmask_max(d.a, mask, largest);
  KRFmask_min(d.a, mask, smallest);
  // Deviations can have either sign: a row of length 0.9 gives 0.81 - 1 = -0.19.
  return std::abs(largest) < kRotationEps && std::abs(smallest) < kRotationEps;
}

}  // namespace vx
