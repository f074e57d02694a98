// Positions of the elements of a geometry: one three-vector per element, and the algebra that the
// geometry and detector code needs over whole lists of them (vectors from a distance and two angles
// and back, access by index, sums and differences with one vector against many, lengths, dot and
// cross products, rotation by lists of matrices, and the change between the common frame and the
// elements' own frames).
//
// Plain operands: a 3-vector is three doubles (x, y, z); a matrix list is a 3 x 3 x m array whose
// slice (:, :, i) is matrix i, taking common-frame components to those of element frame i. Angles
// are in radians, indices 1-based. Between two lists of n and m entries, n = m or either count 1
// (that one used against every entry of the other) is accepted, any other pair refused.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "binding/field_args.hpp"
#include "binding/operation.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "kernels/geometry.hpp"

namespace vx {

struct KRTtranslation {
  static constexpr std::string_view class_name = "KRTtranslation";

  KRTbase base;
  PtrArray<double, 2> vector;  // 3 x n: column i is (x, y, z) of element i

  static constexpr auto fields = field_list(
      field("base", &KRTtranslation::base).evident(),
      field("vector", &KRTtranslation::vector)
          .holds("3 by n, one column per element: vector(:, i) is the position (x; y; z) of element i, the origin "
                 "of its own frame; the check needs 3 rows, so [] fails; no unit is fixed: the positions are in "
                 "the unit of the distances they were made from"));
  // A set with a reference checks the reference's vectors before the array given goes over them.
  static constexpr ClassFlags flags{.reference_checked_first = true};

  /// The first extent must be 3 (an unallocated array fails).
  void check(KRTstatus& status) const;
  /// The number of vectors: n of a 3 x n array, 0 for an array without elements or of another shape.
  [[nodiscard]] Index count() const;
};

// Class operations

/// True when the vectors form a 3 x n array (or there are none); else the shape error naming the
/// routine.
bool KRFshape_ok_translation(const KRTtranslation& t, std::string_view routine, KRTstatus& status);

/// Room for n vectors (contents not kept unless the shape is already 3 x n); the valid flag stays.
void KRFresize_translation(KRTtranslation& t, std::int32_t n, KRTstatus& status);

/// Checks the three index lists of the create-by-index routines against a reference of n_ref
/// entries: map_b as long as list, every list(i) in 1..n_ref, map_b(i) in 1..length of map_a and
/// map_a(map_b(i)) in 1..length of list. False, with an error naming the routine, at the first one
/// that is not.
bool KRFindex_maps_fit(std::span<const std::int32_t> map_a, std::span<const std::int32_t> map_b,
                       std::span<const std::int32_t> list, Index n_ref, std::string_view routine, KRTstatus& status);
/// A new valid translation of m = length of list vectors: vector map_a(map_b(i)) is vector list(i) of
/// the reference; vectors the maps never address are NaN. Lists out of range are refused and leave
/// the default object.
void KRFcreate_index_translation(KRTtranslation& t, const KRTtranslation& reference,
                                 std::span<const std::int32_t> map_a, std::span<const std::int32_t> map_b,
                                 std::span<const std::int32_t> list, KRTstatus& status);

/// Vector `index` takes the first three values of v. An index outside 1..n is a warning and changes
/// nothing.
void KRFset_index_translation(KRTtranslation& t, std::span<const double> v, std::int32_t index, KRTstatus& status);
/// v receives vector `index`; an index outside 1..n is a warning and leaves v alone.
void KRFget_index_translation(const KRTtranslation& t, std::int32_t index, std::span<double> v, KRTstatus& status);
/// Vector `index` of t takes vector `index_ref` of the reference (which may be t itself).
void KRFcopy_index_from_translation(const KRTtranslation& reference, std::int32_t index_ref, std::int32_t index,
                                    KRTtranslation& t, KRTstatus& status);

// Distance and angles: x = L2 sin(theta) cos(phi), y = L2 sin(theta) sin(phi), z = L2 cos(theta).

/// A new valid translation of n vectors from three arrays of n values.
void KRFcreate_l2thetaphi_translation(KRTtranslation& t, std::span<const double> L2, std::span<const double> theta,
                                      std::span<const double> phi, KRTstatus& status);
/// Distance and angles of every vector, into arrays of exactly n elements.
void KRFfind_L2thetaphi_translation(const KRTtranslation& t, std::span<double> L2, std::span<double> theta,
                                    std::span<double> phi, KRTstatus& status);
/// Distance and angles of the first vector (a warning when there are more).
void KRFfind_L2thetaphi_translation(const KRTtranslation& t, double& L2, double& theta, double& phi,
                                    KRTstatus& status);
/// Distance, theta in [0, pi] and phi in [0, 2 pi) of one vector; theta and phi are 0 for the zero
/// vector, phi is 0 on the z axis.
void KRFfind_L2thetaphi_vector(const Vec3& v, double& L2, double& theta, double& phi);

// Algebra. Results are new objects made from their inputs, so a result may be one of them.

void KRFplus_translation(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result, KRTstatus& status);
void KRFminus_translation(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result,
                          KRTstatus& status);
void KRFplus_translation_array(const KRTtranslation& a, std::span<const double> v, KRTtranslation& result,
                               KRTstatus& status);
void KRFplus_array_translation(std::span<const double> v, const KRTtranslation& a, KRTtranslation& result,
                               KRTstatus& status);
void KRFminus_translation_array(const KRTtranslation& a, std::span<const double> v, KRTtranslation& result,
                                KRTstatus& status);
void KRFminus_array_translation(std::span<const double> v, const KRTtranslation& a, KRTtranslation& result,
                                KRTstatus& status);
/// The length of every vector (none for a refused shape).
std::vector<double> KRFmodulus_translation(const KRTtranslation& t, KRTstatus& status);
/// One dot product per pair into the first n elements of `dot`, which must hold at least n.
void KRFdot_translation(const KRTtranslation& a, const KRTtranslation& b, std::span<double> dot, KRTstatus& status);
void KRFcross_translation(const KRTtranslation& a, const KRTtranslation& b, KRTtranslation& result,
                          KRTstatus& status);
/// Matrix i times vector i; the result keeps its base part, is given new vectors and marked valid.
void KRFmatmul_translation(Grid<const double, 3> rotmat, const KRTtranslation& t, KRTtranslation& result,
                           KRTstatus& status);

// Changes of frame, with as many matrices as vectors and an output of 3 x n; anything else sets the
// output to 0 with an error.

/// Column i = M_i (s - T_i): the common-frame point s seen from element frame i.
void KRFs2sprime_translation(Grid<const double, 3> rotmat, const KRTtranslation& t, std::span<const double> s,
                             Grid<double, 2> s_prime, KRTstatus& status);
/// Column i = M_i' s_prime + T_i: the point s_prime of element frame i in the common frame.
void KRFsprime2s_translation(Grid<const double, 3> rotmat, const KRTtranslation& t, std::span<const double> s_prime,
                             Grid<double, 2> s, KRTstatus& status);

/// How two lists of na and nb entries pair up: the count n of results, and the step of each list
/// (0 for a single entry used against every entry of the other). False for counts that do not pair.
struct ListPairing {
  Index n = 0;
  Index step_a = 1;
  Index step_b = 1;
};
bool KRFpair_lists(Index na, Index nb, ListPairing& p);

/// M v and M' v of a matrix of nine values in column order, each element summed from zero.
Vec3 KRFmatrix_vector(std::span<const double, 9> m, const Vec3& v);
Vec3 KRFmatrix_transposed_vector(std::span<const double, 9> m, const Vec3& v);

/// The error of a matrix list that is not 3 x 3 x m, naming the routine.
void KRFrotmat_shape_error(std::string_view routine, KRTstatus& status);
/// The number of matrices of a 3 x 3 x m list, 0 without elements, -1 for another shape.
Index KRFmatrix_count(Grid<const double, 3> rotmat);

}  // namespace vx
