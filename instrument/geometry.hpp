// The geometry of a detector assembly: for every element its position (a translation), its turn
// (an orientation) and its solid (a column of one entry of a shape table), with two maps that tie
// each element to its shape entry and to its column there. Builders make it for detectors read from
// raw files (placeholders), copied from a reference detector, made from detector description files,
// and element by element for effective detectors; it gives every element's volume and the solid
// angle it subtends at the sample.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "instrument/orientation.hpp"
#include "instrument/shape.hpp"
#include "instrument/translation.hpp"
#include "kernels/geometry.hpp"

namespace vx {

struct KRTgeometry {
  static constexpr std::string_view class_name = "KRTgeometry";

  KRTbase base;
  KRTtranslation translation;            // column i: the position of element i
  KRTorientation orientation;            // matrix i: the turn of element i
  PtrArray<std::int32_t, 1> elmt_to_shape;  // element -> its entry of `shape`, from 1
  PtrArray<std::int32_t, 1> elmt_to_index;  // element -> its column in that entry, from 1
  PlainArray<KRTshape, 1> shape;         // the shape table: one entry per group of elements

  static constexpr auto fields = field_list(
      field("base", &KRTgeometry::base).evident(),
      field("translation", &KRTgeometry::translation)
          .holds("where the elements sit: column i of its vector, 3 by n, is the position of element i; the check "
                 "needs that shape"),
      field("orientation", &KRTgeometry::orientation)
          .holds("how the elements are turned: matrix i of its rotmat, 3 by 3 by n, is the rotation of element i; "
                 "the check needs that shape"),
      field("elmt_to_shape", &KRTgeometry::elmt_to_shape)
          .holds("for element i, the number (from 1) of its entry in shape, 0 for an element of no entry; its "
                 "length is the number of elements n, which the check does not compare with the other parts"),
      field("elmt_to_index", &KRTgeometry::elmt_to_index)
          .holds("for element i, the column (from 1) of its entry's dimensions that holds its dimensions"),
      field("shape", &KRTgeometry::shape)
          .holds("the shape table: one entry per group of elements, each of one shape type with a column of "
                 "dimensions per element of the group (help KRTshape); the check runs each valid entry's own check"));

  /// A set with a reference checks the geometry once it holds the reference's parts, before the
  /// parts given go in. A get copies the parts and the shape table before a map output of the wrong
  /// length draws an error, the shape table into a caller's table of its length. A create starts
  /// from the default geometry; every part given must be valid, every shape entry too (an empty
  /// table is refused).
  static constexpr ClassFlags flags{
      .reference_checked_first = true,
      .lists_in_place = true,
      .get_objects_first = true,
      .create_resets = true,
  };

  /// The translation's, the orientation's and every valid shape entry's own check; nothing else.
  void check(KRTstatus& status) const;
  /// The class's destroy: translation and orientation only when valid, the shape table only when
  /// every entry is valid, both maps, then the valid flag.
  void destroy(KRTstatus& status);

  /// The copy of a valid source: the set with the source as reference.
  void set_reference(const KRTgeometry& source, KRTstatus& status);

  /// The number of elements: the length of `elmt_to_shape`.
  [[nodiscard]] Index count() const;
};

// ---------------------------------------------------------------------------------------------
// Class operations

/// Room for n elements in both maps (kept when already n long), the orientation and the
/// translation; the shape table and the valid flags are left as they are.
void KRFresize_geometry(KRTgeometry& g, std::int32_t n, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Builders

/// The placeholder geometry of detectors read from a raw file: one point entry, every position
/// (1, 1, 1) and every matrix nine ones, one element per selected detector (the values of the list
/// are not read). Marked valid.
void KRFcreate_default_geometry(KRTgeometry& g, std::span<const std::int32_t> selected, KRTstatus& status);
/// Element P(O(i)) of the new geometry a copy of element R(i) of the reference, for every i; the
/// shape table holds the reference entries that the copied elements use, in their order. P(O(i))
/// must take every value 1 to n once: a list that does not, an index outside the reference or the
/// maps, or reference maps outside its shape table, are refused and leave the default geometry.
/// Marked valid.
void KRFcreate_index_geometry(KRTgeometry& g, const KRTgeometry& reference, std::span<const std::int32_t> position_map,
                              std::span<const std::int32_t> order, std::span<const std::int32_t> reference_elements,
                              KRTstatus& status);

/// The columns of a detector description file that make a geometry, one value per detector, angles
/// in degrees.
struct GeometryColumns {
  std::span<const double> w_x, w_y, w_z;  // widths
  std::span<const double> a_x, a_y, a_z;  // turns about the element's axes
  std::span<const double> phi, theta, L2;
};
/// Positions from L2, theta and phi, turns from a_x, a_y, a_z, phi and theta, and one shape entry
/// per type code used (a negative code: no entry, 0 in both maps): a box of the three widths, a
/// cylinder of radius w_x / 2 (a tube's width is its diameter) and length w_z. Columns or codes
/// shorter than n, and a negative n, are refused, changing nothing. Marked valid.
void KRFcreate_fromfile_geometry(KRTgeometry& g, const GeometryColumns& columns, std::int32_t n,
                                 std::span<const std::int32_t> type_codes, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Effective geometry, volumes and solid angles

/// Copies reference element list(1) into element p of the effective geometry: its position, its
/// matrix, and its shape type and dimension column into the collected types and dimensions (column
/// p). The result is true when `single_source` is and every listed element lies in one reference
/// shape entry; then a given `translation_out` is made a translation of that one position. What does
/// not fit (an empty list, a listed element outside the reference, p outside the collections or the
/// effective geometry) is a warning and leaves its target alone; the other steps still run.
bool KRFcopy_index_from_geometry(const KRTgeometry& reference, std::int32_t p, std::span<const std::int32_t> list,
                                 bool single_source, std::span<std::int32_t> types, Grid<double, 2> dimensions,
                                 KRTgeometry& effective, KRTstatus& status, KRTtranslation* translation_out = nullptr);
/// Builds the shape table of an effective geometry from the collected types and dimensions (one per
/// element; the maps already have that many entries) and marks it, its translation and its
/// orientation valid. An element of a negative type belongs to no entry (0 in both maps). Types or
/// dimension columns of another count than the maps are refused, changing nothing.
void KRFfinish_effective_geometry(KRTgeometry& effective, std::span<const std::int32_t> types,
                                  Grid<const double, 2> dimensions, KRTstatus& status);
/// The volume of every element; an element its shape entry gives no value for (no entry, no column,
/// a type without a volume) is NaN. An output of another length than the maps, or maps of two
/// lengths, are refused, writing nothing.
void KRFvolume_geometry(const KRTgeometry& g, std::span<double> volumes, KRTstatus& status);
/// The solid angle every element subtends at the sample position, NaN as for the volumes and refused
/// as they are. Matrices or vectors of another count than the elements: the frame change's error,
/// and every element sees the sample at its centre.
void KRFsolid_angle_geometry(const KRTgeometry& g, const Vec3& sample, std::span<double> omega, KRTstatus& status);

}  // namespace vx
