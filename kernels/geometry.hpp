// Three-vector geometry and rotations for detector positions and orientations.
//
// Lengths are formed from the components divided by the largest one, and dot and cross products
// from the vectors divided by their lengths, so that components near the limits of the number
// range neither overflow nor underflow on the way. A NaN length counts as not 0 in every test, so
// NaN components give NaN results. Angles are in radians. Nothing is reported.
#pragma once

#include <array>

#include "kernels/array_utils.hpp"

namespace vx {

using Vec3 = std::array<double, 3>;

/// Degrees per radian, and radians per degree, as the description files' angles are converted.
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

/// Tolerance of the rotation routines: ten times the spacing of 64-bit reals at 1.
inline constexpr double kRotationEps = 2.220446049250313e-15;

/// The length of v.
double KRFvector_norm(const Vec3& v);
/// u = v / length, or (0, 0, 0) when the length is 0; u may be v itself.
void KRFunit_vector(const Vec3& v, Vec3& u, double& length);
/// a . b; exactly 0 when either vector is zero.
double KRFdot(const Vec3& a, const Vec3& b);
/// a x b; (0, 0, 0) when either vector is zero.
Vec3 KRFcross(const Vec3& a, const Vec3& b);
/// Rows (ca cb, sa cb, -sb), (-sa, ca, 0), (ca sb, sa sb, cb): the third row is the unit vector of
/// polar angle beta and azimuth alpha, and m carries it onto the z axis.
void KRFrotation_from_angles(double alpha, double beta, Mat3& m);
/// The matrix of the rotation vector r (axis r / |r|, angle |r|): it turns a column vector about
/// the axis by minus the angle. The identity when |r| < kRotationEps.
Mat3 KRFrotation_from_vector(const Vec3& r);
/// The rotation vector of m, the inverse of KRFrotation_from_vector for angles from 0 to pi; a
/// half-turn gives the axis times pi, with the component of the largest diagonal element of m
/// positive.
Vec3 KRFrotation_vector(const Mat3& m);
/// True when m mT equals the identity within kRotationEps in every element (NaN elements passed
/// over, so a matrix of NaN is not orthogonal).
bool KRFcheck_orthogonal(const Mat3& m);

}  // namespace vx
