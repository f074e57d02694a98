// Small routines on plain arrays: the identity and the elementary rotation matrices, global
// positions from per-group positions and group sizes, masks of the elements equal to the largest,
// the smallest or a given value, the test that all elements are equal and that two arrays are. Nothing is reported to
// a status object; inputs that would be read outside their arrays are refused with a printed line.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "core/array.hpp"

namespace vx {

/// Nearest integer, halves away from zero; none for a NaN or a value beyond the 32-bit range.
inline std::optional<std::int32_t> KRFnearest_int32(double v) {
  const double r = std::round(v);
  if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  return static_cast<std::int32_t>(r);
}

/// A 3 by 3 matrix of 64-bit reals, column-major like every two-dimensional array of the library.
/// m(i, j) is row i, column j (0-based); a rotation matrix acts on column vectors.
struct Mat3 {
  std::array<double, 9> a{};
  double& operator()(int i, int j) { return a[static_cast<std::size_t>(i + 3 * j)]; }
  [[nodiscard]] double operator()(int i, int j) const { return a[static_cast<std::size_t>(i + 3 * j)]; }
  Mat<double> grid() { return Mat<double>(a.data(), {3, 3}); }
  [[nodiscard]] Mat<const double> grid() const { return Mat<const double>(a.data(), {3, 3}); }
  friend bool operator==(const Mat3&, const Mat3&) = default;
};

/// Every element 0, then 1 on the diagonal up to the smaller extent; any shape.
void KRFunit_matrix(Mat<double> m);
/// Rows (1, 0, 0), (0, c, -s), (0, s, c) with c = cos(angle), s = sin(angle); angle in radians.
void KRFrotation_x(double angle, Mat3& m);
/// Rows (c, 0, s), (0, 1, 0), (-s, 0, c).
void KRFrotation_y(double angle, Mat3& m);
/// Rows (c, -s, 0), (s, c, 0), (0, 0, 1).
void KRFrotation_z(double angle, Mat3& m);

/// Global positions: index(i) = position(i) + offset(group(i)), the offset of a group being the sum
/// of the counts of the groups before it; order (when given) receives the ranking of those
/// positions by `KRFrank_i1`. Positions and groups are 1-based. With only order given, the
/// positions are worked out for every element of position. Refuses, writing nothing and printing
/// a line, a group outside 1 to the number of counts, position or group lists shorter than needed,
/// and global positions beyond 32 bits; returns false then.
bool KRFoffsets_from_counts(Vec<const std::int32_t> position, Vec<const std::int32_t> counts,
                            Vec<const std::int32_t> group, std::optional<Vec<std::int32_t>> index,
                            std::optional<Vec<std::int32_t>> order = std::nullopt);

/// extreme = the largest value (strictly greater replaces, so NaN is passed over; -1.797...e308 for
/// no values, minus infinity when all are NaN); mask(j) true where values(j) equals it. The mask
/// is cleared over its whole length; positions beyond the values stay false (with a printed line).
void KRFmask_max(Vec<const double> values, Vec<bool> mask, double& extreme);
/// The same with the smallest value (1.797...e308 for no values, plus infinity when all are NaN).
void KRFmask_min(Vec<const double> values, Vec<bool> mask, double& extreme);
/// mask(j) true where values(j) = v; a NaN on either side never matches. Mask as for KRFmask_max.
void KRFmask_equal(Vec<const double> values, double v, Vec<bool> mask);
void KRFmask_equal(Vec<const std::int32_t> values, std::int32_t v, Vec<bool> mask);

/// equal = the largest and the smallest value are equal (found as by KRFmask_max and KRFmask_min;
/// integers start from -2147483648 and 2147483647); value (when given) = the first element then,
/// otherwise NaN for reals and 0 for integers.
void KRFall_equal(Vec<const double> values, bool& equal, double* value = nullptr);
void KRFall_equal(Vec<const std::int32_t> values, bool& equal, std::int32_t* value = nullptr);

/// The two arrays hold exactly the same values over the shorter one's length: every difference is
/// 0, which is a zero sum of the absolute differences without the running sum, so a NaN (or two
/// infinities of one sign) makes them differ.
bool KRFsame_values(std::span<const double> a, std::span<const double> b);

}  // namespace vx
