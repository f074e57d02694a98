// Shapes of detector elements: one shape type shared by a set of elements and one column of
// dimensions per element (x, y and z are the element's own axes), the check of each type, element
// volumes and the solid angle an element subtends at a point. Solid angles are far-field values:
// the projected area over the squared distance.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "kernels/geometry.hpp"

namespace vx {

/// Shape type codes, and the two values of a shape that has none.
enum ShapeType : std::int32_t {
  kShapePoint = 0,     // 1 row, not used by volume or solid angle
  kShapeBox = 1,       // full extents along x, y and z
  kShapeCylinder = 2,  // radius, length; axis along z
  kShapeSphere = 3,    // radius
  kShapeHolcyl = 4,    // inner radius, outer radius, length; axis along z
  kShapePolygon = 5,   // nv x coordinates, nv y coordinates, optionally the thickness along z
  kShapeUnset = -25,
  kShapeDestroyed = -50,
};

/// What a shape type's column of dimensions holds: the code, the type's name, the rows of a
/// column (0: as many as given, a polygon's) and the rows in order. The checks, create from type and
/// the class's help read it.
struct ShapeTypeRows {
  std::int32_t code;
  std::string_view name;
  std::int32_t rows;
  std::string_view layout;
};
inline constexpr std::array kShapeTypes{
    ShapeTypeRows{kShapePoint, "point", 1, "one value, which no volume or solid angle reads"},
    ShapeTypeRows{kShapeBox, "box", 3, "the full extents along x, y and z"},
    ShapeTypeRows{kShapeCylinder, "cylinder", 2, "the radius, then the length along z, the axis"},
    ShapeTypeRows{kShapeSphere, "sphere", 1, "the radius"},
    ShapeTypeRows{kShapeHolcyl, "hollow cylinder", 3,
                  "the inner radius, the outer radius (not below the inner), then the length along z, the axis"},
    ShapeTypeRows{kShapePolygon, "polygon", 0,
                  "2 nv or 2 nv + 1 rows: the x of the nv vertices (at least 3), then their y, then optionally "
                  "the thickness along z; the polygon lies in the element's x-y plane"},
};
/// The rows of a column of the type; 0 for a polygon's (any) and -1 for a code of no type.
constexpr std::int32_t shape_rows(std::int32_t code) {
  for (const ShapeTypeRows& t : kShapeTypes)
    if (t.code == code) return t.rows;
  return -1;
}

struct KRTshape {
  static constexpr std::string_view class_name = "KRTshape";

  KRTbase base;
  std::int32_t shape_type = kShapeUnset;
  PtrArray<double, 2> dimensions;  // column e holds the dimensions of element e

  static constexpr auto fields = field_list(
      field("base", &KRTshape::base).evident(),
      field("shape_type", &KRTshape::shape_type)
          .holds("the shape type of all its elements, a code of the list below"),
      field("dimensions", &KRTshape::dimensions)
          .holds("rows by elements: column e holds element e, in the rows the list below gives for the type; its "
                 "lengths are in the unit of the positions (a geometry's translation vectors, from a definition "
                 "file the file's own unit): no unit is fixed, but a solid angle divides an area by a squared "
                 "distance, so both must be in one unit"));

  /// The check of the shape's type; any other type code is reported.
  void check(KRTstatus& status) const;
  void after_destroy() { shape_type = kShapeDestroyed; }
};

/// The dimensions of a shape as the per-type routines take them: rows by elements.
using ShapeDimensions = Grid<const double, 2>;
/// Position vectors, one column (x, y, z along the element's own axes) per element.
using ShapePositions = Grid<const double, 2>;

// ---------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------
// Building and changing a shape

/// The number of elements: columns of the dimensions, 0 while there are none.
inline std::int32_t KRFnelements_shape(const KRTshape& shape) {
  return shape.dimensions.associated() ? static_cast<std::int32_t>(shape.dimensions.extent(1)) : 0;
}

/// A valid shape of the type from the leading rows of the matrix (as many as the type has; a polygon
/// takes them all), one column per matrix column; not checked. A matrix without rows, with fewer
/// rows than the type needs, or an unknown type is reported and leaves the shape not valid.
void KRFcreate_fromtype_shape(KRTshape& shape, KRTstatus& status, std::int32_t shape_type,
                              const ShapeDimensions& dimensions);
/// A valid shape of the reference's type whose column k is the reference's column list(k) (1-based).
/// A list entry outside the reference's columns is refused and the shape left as it was.
void KRFcreate_index_shape(KRTshape& shape, const KRTshape& reference, Vec<const std::int32_t> list,
                           KRTstatus& status);
/// Sets the type and one column per element the mask selects, in mask order: a box takes a1, a2, a3
/// as its three extents, a cylinder a1 as radius and a3 as length, a point a zero; other types keep
/// their dimensions. Marks the shape valid. Parameter arrays and a mask of different lengths are
/// refused and leave the shape as it was.
void KRFfill_masked_shape(KRTshape& shape, std::int32_t shape_type, Vec<const double> a1, Vec<const double> a2,
                          Vec<const double> a3, Vec<const bool> mask, KRTstatus& status);
/// Replaces column i (1-based) by a column of the shape's row count; otherwise a warning and no change.
void KRFset_index_shape(KRTshape& shape, Vec<const double> column, std::int32_t i, KRTstatus& status);
/// Copies column i into the first entries of the output (at least the row count long); otherwise a
/// warning and no change.
void KRFget_index_shape(const KRTshape& shape, std::int32_t i, Vec<double> column, KRTstatus& status);
/// Copies column i of the reference into column j of the shape, both of one type and row count;
/// otherwise a warning and no change.
void KRFcopy_index_from_shape(const KRTshape& reference, std::int32_t i, std::int32_t j, KRTshape& shape,
                              KRTstatus& status);
/// Sets the type; a point, box or cylinder gets dimensions of its row count by n (contents not kept),
/// other types keep theirs. The valid flag is not changed.
void KRFsize_fromtype_shape(KRTshape& shape, std::int32_t n, std::int32_t shape_type, KRTstatus& status);
/// n columns of the current row count, the first ones kept and new ones NaN; marks the shape valid.
void KRFresize_shape(KRTshape& shape, std::int32_t n, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Checks of the six types: the row count of the type and no negative length (NaN passes).

void KRFcheck_point(const ShapeDimensions& dimensions, KRTstatus& status);
void KRFcheck_box(const ShapeDimensions& dimensions, KRTstatus& status);
void KRFcheck_cylinder(const ShapeDimensions& dimensions, KRTstatus& status);
void KRFcheck_sphere(const ShapeDimensions& dimensions, KRTstatus& status);
void KRFcheck_holcyl(const ShapeDimensions& dimensions, KRTstatus& status);
void KRFcheck_polygon(const ShapeDimensions& dimensions, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Volumes and solid angles. Entry k of a result belongs to column k of the dimensions (0-based
// here). An entry without a column, dimensions with fewer rows than the type reads (a polygon needs
// one vertex), and for solid angles an entry without a position vector give NaN: nothing is read
// outside the arrays. A position vector of length zero gives a non-finite solid angle.

void KRFvolume_point(const ShapeDimensions& dimensions, std::span<double> volume);     // 0
void KRFvolume_box(const ShapeDimensions& dimensions, std::span<double> volume);       // product of extents
void KRFvolume_cylinder(const ShapeDimensions& dimensions, std::span<double> volume);  // r r pi h
void KRFvolume_sphere(const ShapeDimensions& dimensions, std::span<double> volume);    // 4 pi r^3 / 3
void KRFvolume_holcyl(const ShapeDimensions& dimensions, std::span<double> volume);    // pi (r2^2 - r1^2) h
/// |area| times the thickness; 0 without a thickness row.
void KRFvolume_polygon(const ShapeDimensions& dimensions, std::span<double> volume);

/// 0.
void KRFsolid_angle_point(const ShapeDimensions& dimensions, const ShapePositions& positions,
                          std::span<double> omega);
/// The largest face (normal along the smallest extent, the first on a tie, NaN extents passed over)
/// times the cosine between the position and that normal, over d^2.
void KRFsolid_angle_box(const ShapeDimensions& dimensions, const ShapePositions& positions, std::span<double> omega);
/// The side's projected area 2 r h sin(theta), theta between the position and z, over d^2; the end
/// faces are not counted.
void KRFsolid_angle_cylinder(const ShapeDimensions& dimensions, const ShapePositions& positions,
                             std::span<double> omega);
/// pi r^2 / d^2.
void KRFsolid_angle_sphere(const ShapeDimensions& dimensions, const ShapePositions& positions,
                           std::span<double> omega);
/// The cylinder's value with the outer radius.
void KRFsolid_angle_holcyl(const ShapeDimensions& dimensions, const ShapePositions& positions,
                           std::span<double> omega);
/// |area| times the cosine between z and the position seen from the centroid, over that distance
/// squared.
void KRFsolid_angle_polygon(const ShapeDimensions& dimensions, const ShapePositions& positions,
                            std::span<double> omega);

/// The volume of every element by the shape's type, one entry per element the caller has; a type
/// outside 0 to 5 gives NaN throughout.
void KRFvolume_shape(const KRTshape& shape, std::span<double> volume);
/// The solid angle of every element by the shape's type at its position vector (3 rows, a column
/// per entry of omega). Positions of another shape are refused, writing nothing.
void KRFsolid_angle_shape(const KRTshape& shape, const ShapePositions& positions, std::span<double> omega,
                          KRTstatus& status);

/// One element e (1-based) alone, for callers that visit the elements of several shapes in their
/// own order: NaN for an element the shape has no column for, as above otherwise.
double KRFvolume_element_shape(const KRTshape& shape, std::int32_t e);
double KRFsolid_angle_element_shape(const KRTshape& shape, std::int32_t e, const Vec3& position);

}  // namespace vx
