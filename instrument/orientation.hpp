// Orientations of the elements of a geometry: one 3 x 3 rotation matrix per element, taking
// common-frame components to those of the element's own frame (its rows are the element's axes in
// the common frame). Matrices from a rotation vector and two direction angles, access by index,
// products of two lists, the composition of two transforms and the changes of frame.
//
// Plain operands: a 3 x 3 matrix is nine doubles in column order (element (row, column) at
// row + 3 (column - 1)); a 3-vector is three doubles. Angles given here are in degrees, indices
// 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/operation.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "instrument/translation.hpp"

namespace vx {

struct KRTorientation {
  static constexpr std::string_view class_name = "KRTorientation";

  KRTbase base;
  PtrArray<double, 3> rotmat;  // 3 x 3 x n: slice (:, :, i) is the matrix of element i

  static constexpr auto fields = field_list(
      field("base", &KRTorientation::base).evident(),
      field("rotmat", &KRTorientation::rotmat)
          .holds("3 by 3 by n, one matrix per element: rotmat(:, :, i) takes components in the common frame to "
                 "those along the axes of element i's own frame, and its rows are those axes in the common frame; "
                 "the check needs 3 rows and 3 columns, so [] fails; orthogonality is not tested"));
  // A set with a reference checks the reference's matrices before the array given goes over them.
  static constexpr ClassFlags flags{.reference_checked_first = true};

  /// The first two extents must be 3, each tested on its own (an unallocated array fails both).
  void check(KRTstatus& status) const;
  /// The number of matrices: n of a 3 x 3 x n array, 0 for an array without elements or of another
  /// shape.
  [[nodiscard]] Index count() const;
};

// Class operations

/// Room for n matrices (contents not kept unless the shape is already 3 x 3 x n); the valid flag
/// stays.
void KRFresize_orientation(KRTorientation& o, std::int32_t n, KRTstatus& status);

/// A new valid orientation of m = length of list matrices: matrix map_a(map_b(i)) is matrix list(i)
/// of the reference; matrices the maps never address are NaN. Lists out of range are refused and
/// leave the default object.
void KRFcreate_index_orientation(KRTorientation& o, const KRTorientation& reference,
                                 std::span<const std::int32_t> map_a, std::span<const std::int32_t> map_b,
                                 std::span<const std::int32_t> list, KRTstatus& status);

/// Matrix `index` takes the nine values; an index outside 1..n is a warning and changes nothing.
void KRFset_i_orientation(KRTorientation& o, std::span<const double> matrix, std::int32_t index, KRTstatus& status);
/// matrix receives matrix `index`; an index outside 1..n is a warning and leaves it alone.
void KRFget_index_orientation(const KRTorientation& o, std::int32_t index, std::span<double> matrix,
                              KRTstatus& status);
/// Matrix `index` of o takes matrix `index_ref` of the reference (which may be o itself).
void KRFcopy_index_from_orientation(const KRTorientation& reference, std::int32_t index_ref, std::int32_t index,
                                    KRTorientation& o, KRTstatus& status);

/// n matrices R1 R2, R1 from the rotation vector (alpha_x, alpha_y, alpha_z) and R2 from the
/// direction (theta, phi) of the element, whose third row is that direction; all in degrees. The
/// three alpha arrays must agree in length, phi and theta hold at least as many values.
void KRFcreate_alphaxyz_orientation(KRTorientation& o, std::span<const double> alpha_x,
                                    std::span<const double> alpha_y, std::span<const double> alpha_z,
                                    std::span<const double> phi, std::span<const double> theta, KRTstatus& status);

/// C_i = A_i B_i, one matrix of either list used against every matrix of the other; the result keeps
/// its base part, is given new matrices and marked valid. Refused counts leave it untouched.
void KRFtimes_translation(const KRTorientation& a, const KRTorientation& b, KRTorientation& result,
                          KRTstatus& status);
/// The transform of the frame change of a followed by that of b: matrices M_b M_a and origins
/// T_a + M_a' T_b, so that its change of frame equals the two in turn. Each translation must pair
/// with its orientation; both outputs start as default objects.
void KRFtimes_transform(const KRTorientation& orientation_a, const KRTtranslation& translation_a,
                        const KRTorientation& orientation_b, const KRTtranslation& translation_b,
                        KRTorientation& orientation_out, KRTtranslation& translation_out, KRTstatus& status);

/// The changes of frame of `KRFs2sprime_translation` and `KRFsprime2s_translation` with the
/// orientation's matrices.
void KRFs2sprime_orientation(const KRTorientation& o, const KRTtranslation& t, std::span<const double> s,
                             Grid<double, 2> s_prime, KRTstatus& status);
void KRFsprime2s_orientation(const KRTorientation& o, const KRTtranslation& t, std::span<const double> s_prime,
                             Grid<double, 2> s, KRTstatus& status);

}  // namespace vx
