// Shared helpers of the translation and orientation tests: objects from lists of columns and
// matrices, their contents back as lists, near comparisons of 3-vectors and 3 x 3 matrices, the
// unit vectors of a direction and the last message a status took.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "instrument/orientation.hpp"
#include "instrument/translation.hpp"
#include "kernels/array_utils.hpp"
#include "standin.hpp"

namespace vx::test {

using Columns = std::vector<Vec3>;
using Matrices = std::vector<Mat3>;

inline constexpr double kPi = 3.141592653589793;

/// A 3 x n block of the columns, as set and create take it.
inline PlainArray<double, 2> block_of(const Columns& c) {
  PlainArray<double, 2> b;
  b.allocate({3, static_cast<Index>(c.size())});
  for (std::size_t i = 0; i < c.size(); ++i)
    for (int k = 0; k < 3; ++k) b(k, static_cast<Index>(i)) = c[i][static_cast<std::size_t>(k)];
  return b;
}

/// A 3 x 3 x n block of the matrices.
inline PlainArray<double, 3> block_of(const Matrices& m) {
  PlainArray<double, 3> b;
  b.allocate({3, 3, static_cast<Index>(m.size())});
  for (std::size_t i = 0; i < m.size(); ++i) std::copy(m[i].a.begin(), m[i].a.end(), b.data() + 9 * i);
  return b;
}

/// A valid translation holding the columns, under an entry name of its own; the console is left empty.
inline KRTtranslation translation_of(const Columns& c, const char* name = "own") {
  KRTstatus s;
  KRTtranslation t;
  const PlainArray<double, 2> b = block_of(c);
  KRFcreate_fields(t, Given<KRTtranslation>().with(&KRTtranslation::vector, b.grid()), s);
  t.base.entry_name = name;
  standin::take_output();
  return t;
}

/// A valid orientation holding the matrices.
inline KRTorientation orientation_of(const Matrices& m, const char* name = "own") {
  KRTstatus s;
  KRTorientation o;
  const PlainArray<double, 3> b = block_of(m);
  KRFcreate_fields(o, Given<KRTorientation>().with(&KRTorientation::rotmat, b.grid()), s);
  o.base.entry_name = name;
  standin::take_output();
  return o;
}

inline Columns columns_of(const KRTtranslation& t) {
  Columns c(static_cast<std::size_t>(t.vector.extent(1)));
  for (std::size_t i = 0; i < c.size(); ++i)
    for (int k = 0; k < 3; ++k) c[i][static_cast<std::size_t>(k)] = t.vector(k, static_cast<Index>(i));
  return c;
}

inline Matrices matrices_of(const KRTorientation& o) {
  Matrices m(static_cast<std::size_t>(o.rotmat.extent(2)));
  for (std::size_t i = 0; i < m.size(); ++i) std::copy_n(o.rotmat.data() + 9 * i, 9, m[i].a.begin());
  return m;
}

/// The matrix with these rows.
inline Mat3 rows(const Vec3& r1, const Vec3& r2, const Vec3& r3) {
  Mat3 m;
  for (int j = 0; j < 3; ++j) {
    const auto c = static_cast<std::size_t>(j);
    m(0, j) = r1[c], m(1, j) = r2[c], m(2, j) = r3[c];
  }
  return m;
}

inline Vec3 row_of(const Mat3& m, int i) { return {m(i, 0), m(i, 1), m(i, 2)}; }

/// Equal within tol (absolute below 1, relative above); NaN matches NaN.
inline bool close(double got, double want, double tol) {
  if (std::isnan(want)) return std::isnan(got);
  return std::abs(got - want) <= tol * std::max(1.0, std::abs(want));
}

inline ::testing::AssertionResult near(double got, double want, double tol = 1e-13) {
  if (close(got, want, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " against " << want;
}
template <std::size_t N>
::testing::AssertionResult near(const std::array<double, N>& got, const std::array<double, N>& want,
                                double tol = 1e-13) {
  for (std::size_t k = 0; k < N; ++k)
    if (!close(got[k], want[k], tol))
      return ::testing::AssertionFailure() << "element " << k << ": " << got[k] << " against " << want[k];
  return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult near(const Mat3& got, const Mat3& want, double tol = 1e-13) {
  return near(got.a, want.a, tol);
}
template <class T>
::testing::AssertionResult near(const std::vector<T>& got, const std::vector<T>& want, double tol = 1e-13) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes " << got.size() << ", " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (auto r = near(got[i], want[i], tol); !r)
      return ::testing::AssertionFailure() << "entry " << i << ": " << r.message();
  return ::testing::AssertionSuccess();
}

/// The unit vectors of the direction (theta, phi): radial, along increasing theta, along increasing phi.
struct Direction {
  Vec3 e_r, e_theta, e_phi;
};
inline Direction direction(double theta, double phi) {
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  return {{st * cp, st * sp, ct}, {ct * cp, ct * sp, -st}, {-sp, cp, 0}};
}

inline Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 scale(double f, const Vec3& a) { return {f * a[0], f * a[1], f * a[2]}; }

/// The rotation about the axis n (a unit vector) by the angle w, acting on column vectors.
inline Mat3 turn(const Vec3& n, double w) {
  const double c = std::cos(w), s = std::sin(w), t = 1 - c;
  return rows({c + t * n[0] * n[0], t * n[0] * n[1] - s * n[2], t * n[0] * n[2] + s * n[1]},
              {t * n[0] * n[1] + s * n[2], c + t * n[1] * n[1], t * n[1] * n[2] - s * n[0]},
              {t * n[0] * n[2] - s * n[1], t * n[1] * n[2] + s * n[0], c + t * n[2] * n[2]});
}

/// The severity and code of the last message the status took (the console has its text).
struct LastMessage {
  std::int32_t severity = 0;
  std::int32_t code = 0;
};
inline LastMessage last_message(const KRTstatus& s) {
  if (s.messages.empty()) return {};
  return {s.messages[0].severity, s.messages[0].code};
}

}  // namespace vx::test
