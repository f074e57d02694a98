/*
 * Computes volumes and solid angles of elements that share one shape type, and builds, edits and
 * checks the matrix of dimensions behind them, one column per element. The formulas sit in one
 * Form specialisation per type; by_type turns the type code held at run time into a compile-time
 * constant, and the loops then walk the columns with the formula chosen once. An element without a
 * readable column gets NaN instead of an error. The builders test counts and indices and then mark
 * the shape valid, while signs and the order of radii are tested in the KRFcheck functions that
 * KRTshape::check selects. Whole-shape refusals are errors; refusals of a single column are
 * warnings that leave the data unchanged.
 */
#include "instrument/shape.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "kernels/polygon.hpp"

namespace vx {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFourThirdsPi = 4.1887902047863905;

// Shared by KRTshape::check and KRFcreate_fromtype_shape, so an unknown type code gives the same
// text from both.
constexpr std::string_view kInvalidType = "Invalid shape type - failed in KRFcheck_shape";

void check_error(KRTstatus& status, std::string_view text) { add_error(status, text, kFacClass, 3); }
void column_warning(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kWarning, 3, text); }

// Narrows without a range test, so callers must pass extents that fit in 32 bits.
std::int32_t extent32(Index e) { return static_cast<std::int32_t>(e); }

// The formulas of one type on one column c of `rows` values, and the rows a column must have for
// them (`reads`). Kept per type so that the loops over elements inline them.
template <std::int32_t T>
struct Form;

template <>
struct Form<kShapePoint> {
  // With no rows needed, a point's column is not read at all: its volume and solid angle are 0
  // whatever the column holds.
  static constexpr Index reads = 0;
  static double volume(const double*, Index) { return 0; }
  static double solid_angle(const double*, Index, const Vec3&) { return 0; }
};

template <>
struct Form<kShapeBox> {
  static constexpr Index reads = 3;
  // The product of the three edges: 2, 3 and 4 give 24.
  static double volume(const double* c, Index) {
    double v = 1;
    for (int i = 0; i < 3; ++i) v *= c[i];
    return v;
  }
  // Area of one face times the cosine of the angle between its normal and p, over the squared
  // distance. Extents (2, 3, 1) seen from (0, 0, 10) choose k = 2, so the area is 2 x 3 = 6, the
  // cosine 1 and the result 6 / 100 = 0.06. The other faces add nothing, and of equal smallest
  // extents the first is taken.
  static double solid_angle(const double* c, Index, const Vec3& p) {
    // The face seen is the one whose normal runs along the smallest extent.
    int k = 0;
    // Needed for NaN: a comparison with NaN is false, so a NaN in first place would hold k at 0
    // and drop out of the product, and (NaN, 2, 3) would yield a number from 2 x 3. With the flag
    // k moves to the 2, the NaN enters the product and the result is NaN.
    bool found = false;
    for (int i = 0; i < 3; ++i)
      if (!std::isnan(c[i]) && (!found || c[i] < c[k])) {
        k = i;
        found = true;
      }
    const double d = KRFvector_norm(p);
    // The remainders wrap round to the two extents other than k: k = 2 takes 0 and 1. A position
    // at the origin makes d zero and the result NaN for finite extents, through 0 / 0.
    return c[(k + 1) % 3] * c[(k + 2) % 3] * (std::abs(p[static_cast<std::size_t>(k)]) / d) / (d * d);
  }
};

/// The side of a cylinder of radius r and length h about z, seen from p.
double side_solid_angle(double r, double h, const Vec3& p) {
  // The side is taken as a flat rectangle 2 r by h, foreshortened by the sine of the angle between
  // p and the axis. With r = 1, h = 4 and p = (10, 0, 0) this is 8 / 100 = 0.08; from a point on
  // the axis it is 0, as the end discs are not counted.
  const double d = KRFvector_norm(p);
  const double sin_theta = KRFvector_norm({p[0], p[1], 0}) / d;
  return sin_theta * h * r * 2 / (d * d);
}

template <>
struct Form<kShapeCylinder> {
  // Row 0 is the radius and row 1 the length.
  static constexpr Index reads = 2;
  static double volume(const double* c, Index) { return c[0] * c[0] * kPi * c[1]; }
  static double solid_angle(const double* c, Index, const Vec3& p) { return side_solid_angle(c[0], c[1], p); }
};

template <>
struct Form<kShapeSphere> {
  static constexpr Index reads = 1;
  // The cube of the radius times 4/3 pi: radius 2 gives 8 x 4.18879, about 33.51.
  static double volume(const double* c, Index) { return c[0] * c[0] * c[0] * kFourThirdsPi; }
  static double solid_angle(const double* c, Index, const Vec3& p) {
    const double d = KRFvector_norm(p);
    // The disc of the sphere's radius over the squared distance, an approximation for points far
    // from the sphere: radius 1 at distance 10 gives about 0.0314.
    return c[0] * c[0] * kPi / (d * d);
  }
};

template <>
struct Form<kShapeHolcyl> {
  static constexpr Index reads = 3;
  // Rows are inner radius, outer radius and length. The difference of squares is factored, which
  // keeps more digits for a thin wall than subtracting two nearly equal squares. Radii 1 and 2
  // with length 3 give 1 x 3 x 3 pi, about 28.27.
  static double volume(const double* c, Index) { return (c[1] - c[0]) * kPi * (c[1] + c[0]) * c[2]; }
  // Uses the outer radius alone, so the bore has no effect on the solid angle.
  static double solid_angle(const double* c, Index, const Vec3& p) { return side_solid_angle(c[1], c[2], p); }
};

template <>
struct Form<kShapePolygon> {
  static constexpr Index reads = 2;  // one vertex
  // x and y of the two vertex rows are always of one length, so the area routine has nothing to
  // report here; its status is a private one all the same, as the caller's is none of its business.
  static double volume(const double* c, Index rows) {
    // A column holds nv x values, then nv y values, then a thickness if the row count is odd. Nine
    // rows mean four vertices with the thickness at c[8]; eight rows mean the same four vertices
    // and no thickness.
    const Index nv = rows / 2;
    // Without a thickness row the polygon is flat and has no volume; reading c[2 * nv] would run
    // past the column.
    if (rows % 2 == 0) return 0;
    KRTstatus own;
    double area = 0;
    KRFpolygon_area(Vec<const double>(c, nv), Vec<const double>(c + nv, nv), own, &area);
    // The absolute value drops the sign of the area, so the volume takes its sign from the
    // thickness alone.
    return std::abs(area) * c[2 * nv];
  }
  static double solid_angle(const double* c, Index rows, const Vec3& p) {
    const Index nv = rows / 2;
    KRTstatus own;
    double area = 0;
    std::array<double, 2> centre{};
    KRFpolygon_area(Vec<const double>(c, nv), Vec<const double>(c + nv, nv), own, &area, &centre);
    // The polygon lies in the plane z = 0 of its own frame, and the distance runs from the centre
    // returned by the area routine, not from the origin. A unit square centred at (0.5, 0.5) seen
    // from (0.5, 0.5, 10) gives 1 / 100 = 0.01. The thickness is not used.
    const double d = KRFvector_norm({p[0] - centre[0], p[1] - centre[1], p[2]});
    return std::abs(area) * (std::abs(p[2]) / d) / (d * d);
  }
};

/// f(type constant) for a type code of 0 to 5; false for any other code.
template <class F>
bool by_type(std::int32_t type, F&& f) {
  // The constant is passed as an object so that a generic lambda can recover it with decltype and
  // name Form<T>. For an unknown code f is not called, and the caller supplies the result. A new
  // type needs a case here as well as a Form specialisation.
  switch (type) {
    case kShapePoint: f(std::integral_constant<std::int32_t, kShapePoint>{}); return true;
    case kShapeBox: f(std::integral_constant<std::int32_t, kShapeBox>{}); return true;
    case kShapeCylinder: f(std::integral_constant<std::int32_t, kShapeCylinder>{}); return true;
    case kShapeSphere: f(std::integral_constant<std::int32_t, kShapeSphere>{}); return true;
    case kShapeHolcyl: f(std::integral_constant<std::int32_t, kShapeHolcyl>{}); return true;
    case kShapePolygon: f(std::integral_constant<std::int32_t, kShapePolygon>{}); return true;
    default: return false;
  }
}

template <std::int32_t T>
void volumes(const ShapeDimensions& d, std::span<double> volume) {
  const Index rows = d.extent(0);
  // Too few rows count as no columns, so that a formula cannot read into the next column or past
  // the end: a box matrix of two rows gives NaN throughout.
  const Index columns = rows >= Form<T>::reads ? d.extent(1) : 0;
  for (std::size_t k = 0; k < volume.size(); ++k) {
    const Index e = static_cast<Index>(k);
    // Columns lie one after another, so element e starts at e * rows. Results beyond the last
    // column are NaN, and columns beyond the result's length are not visited.
    volume[k] = e < columns ? Form<T>::volume(d.data() + e * rows, rows) : fill_nan();
  }
}

template <std::int32_t T>
void solid_angles(const ShapeDimensions& d, const ShapePositions& p, std::span<double> omega) {
  const Index rows = d.extent(0);
  // An element needs both a readable column and a position: with five shapes and three positions
  // the first three results are computed and the rest are NaN.
  const Index columns = std::min(rows >= Form<T>::reads ? d.extent(1) : 0, p.extent(0) >= 3 ? p.extent(1) : 0);
  // Steps by the real row count of the positions, which may exceed 3; the loop reads the first
  // three values of a column.
  const Index stride = p.extent(0);
  for (std::size_t k = 0; k < omega.size(); ++k) {
    const Index e = static_cast<Index>(k);
    if (e < columns) {
      const double* v = p.data() + e * stride;
      omega[k] = Form<T>::solid_angle(d.data() + e * rows, rows, Vec3{v[0], v[1], v[2]});
    } else {
      omega[k] = fill_nan();
    }
  }
}

/// The column of element e (1-based) when the shape has it and its type can read it, else null.
template <std::int32_t T>
const double* element_column(const KRTshape& shape, std::int32_t e) {
  // The element number is tested before it enters the address, and the row test is the one made by
  // the list loops, so a single element and a list agree on what is readable.
  if (e < 1 || e > KRFnelements_shape(shape) || shape.dimensions.extent(0) < Form<T>::reads) return nullptr;
  return shape.dimensions.data() + static_cast<Index>(e - 1) * shape.dimensions.extent(0);
}

/// Whether some value of rows [first, last) is negative (NaN is not).
bool any_negative(const ShapeDimensions& d, Index first, Index last) {
  for (Index j = 0; j < d.extent(1); ++j)
    for (Index i = first; i < last; ++i)
      if (d(i, j) < 0) return true;
  return false;
}

/// Exactly `rows` rows and no negative value; otherwise the type's message.
void check_lengths(const ShapeDimensions& d, Index rows, std::string_view message, KRTstatus& status) {
  // The row count must be tested first: any_negative reads rows 0 to rows - 1 and relies on the
  // short circuit when the matrix has fewer. A matrix with the right rows and no columns passes.
  if (d.extent(0) != rows || any_negative(d, 0, rows)) check_error(status, message);
}

/// A valid column number of the shape (1 to its element count).
bool has_column(const KRTshape& shape, std::int32_t i) { return i >= 1 && i <= KRFnelements_shape(shape); }

/// A view of the shape's dimensions (empty when it has none).
ShapeDimensions dimensions_of(const KRTshape& shape) { return ShapeDimensions(shape.dimensions.grid()); }

}  // namespace

void KRTshape::check(KRTstatus& status) const {
  const ShapeDimensions d = dimensions_of(*this);
  switch (shape_type) {
    case kShapePoint: KRFcheck_point(d, status); break;
    case kShapeBox: KRFcheck_box(d, status); break;
    case kShapeCylinder: KRFcheck_cylinder(d, status); break;
    case kShapeSphere: KRFcheck_sphere(d, status); break;
    case kShapeHolcyl: KRFcheck_holcyl(d, status); break;
    case kShapePolygon: KRFcheck_polygon(d, status); break;
    default: check_error(status, kInvalidType);
  }
}

// Checks

void KRFcheck_point(const ShapeDimensions& d, KRTstatus& status) {
  // Values are not looked at, since no formula reads a point's row.
  if (d.extent(0) != shape_rows(kShapePoint))
    check_error(status, "Invalid point parameters - failed in KRFcheck_point");
}

void KRFcheck_box(const ShapeDimensions& d, KRTstatus& status) {
  check_lengths(d, shape_rows(kShapeBox), "Invalid box parameters - failed in KRFcheck_box", status);
}

void KRFcheck_cylinder(const ShapeDimensions& d, KRTstatus& status) {
  check_lengths(d, shape_rows(kShapeCylinder), "Invalid cylinder parameters - failed in KRFcheck_cylinder", status);
}

void KRFcheck_sphere(const ShapeDimensions& d, KRTstatus& status) {
  check_lengths(d, shape_rows(kShapeSphere), "Invalid sphere parameters - failed in KRFcheck_sphere", status);
}

void KRFcheck_holcyl(const ShapeDimensions& d, KRTstatus& status) {
  const Index rows = shape_rows(kShapeHolcyl);
  // Once the row count holds, rows 0 and 1 exist for the comparison of radii below, which is
  // skipped if bad is already set.
  bool bad = d.extent(0) != rows || any_negative(d, 0, rows);
  // Equal radii pass and give volume 0. A NaN radius passes too, because comparisons with it are
  // false.
  for (Index j = 0; !bad && j < d.extent(1); ++j) bad = d(0, j) > d(1, j);
  if (bad) check_error(status, "Invalid hollow cylinder parameters - failed in KRFcheck_holcyl");
}

void KRFcheck_polygon(const ShapeDimensions& d, KRTstatus& status) {
  const Index rows = d.extent(0);
  // Integer division ignores a thickness row: 5 rows are two vertices and fail, while 6 and 7 rows
  // are three vertices without and with thickness.
  if (rows / 2 < 3) {
    check_error(status, "No. verticies must be 3 or greater - failed in KRFcheck_polygon");
    return;
  }
  // Just the thickness row is tested, as vertex coordinates may well be negative.
  if (rows % 2 == 1 && any_negative(d, rows - 1, rows))
    check_error(status, "Thickness must >= 0.0 - failed in KRFcheck_polygon");
}

// Building and changing

void KRFcreate_fromtype_shape(KRTshape& shape, KRTstatus& status, std::int32_t shape_type,
                              const ShapeDimensions& dimensions) {
  // The reset comes first, so a refusal below loses the former contents. For the same reason
  // dimensions must not be a view of this shape's own array, which the reset clears before the
  // copy.
  KRFreset(shape, status);
  shape.shape_type = shape_type;
  const Index given = dimensions.extent(0);
  if (given == 0) {
    check_error(status, "input dimension array is of zero length(KRFcreate_fromtype_shape)");
    return;
  }
  Index rows = shape_rows(shape_type);
  if (rows < 0) {
    check_error(status, kInvalidType);
    return;
  }
  if (rows == 0) rows = given;  // a polygon takes every row
  const Index columns = dimensions.extent(1);
  // The array is sized before the row count is judged, so a refusal for too few rows leaves it
  // allocated without the copied values, and the shape is not marked valid.
  KRFreallocDims(shape.dimensions, {extent32(rows), extent32(columns)}, false, status);
  if (given < rows) {
    check_error(status, "input dimension array is not long enough for shape type (KRFcreate_fromtype_shape)");
    return;
  }
  if (!shape.dimensions.associated()) return;  // the allocation failed and said so
  // Surplus rows are ignored: five rows given for a box copy the first three of each column.
  for (Index j = 0; j < columns; ++j) std::copy_n(&dimensions(0, j), rows, &shape.dimensions(0, j));
  KRFmark_valid(shape.base);
}

void KRFcreate_index_shape(KRTshape& shape, const KRTshape& reference, Vec<const std::int32_t> list,
                           KRTstatus& status) {
  // The whole list is tested before the shape is touched, so a bad entry leaves it as it was.
  // Repeats and any order are accepted: (3, 1, 3) gives three columns, the first and last alike.
  for (Index k = 0; k < list.size(); ++k)
    if (!has_column(reference, list[k])) {
      check_error(status, "index list entry outside the columns of the reference shape (KRFcreate_index_shape)");
      return;
    }
  // Taken before the reset, which would clear them when the shape is the reference itself.
  const PtrArray<double, 2> from = reference.dimensions;
  const std::int32_t type = reference.shape_type;
  const Index rows = from.associated() ? from.extent(0) : 0;
  KRFreset(shape, status);
  shape.shape_type = type;
  KRFallocDims(shape.dimensions, {extent32(rows), extent32(list.size())}, status);
  if (!shape.dimensions.associated()) return;
  // List entries count from 1 and columns from 0, so entry 3 reads column 2.
  for (Index k = 0; k < list.size(); ++k)
    std::copy_n(&from(0, list[k] - 1), rows, shape.dimensions.data() + k * rows);
  KRFmark_valid(shape.base);
}

void KRFfill_masked_shape(KRTshape& shape, std::int32_t shape_type, Vec<const double> a1, Vec<const double> a2,
                          Vec<const double> a3, Vec<const bool> mask, KRTstatus& status) {
  const Index n = mask.size();
  // Tested before the type is stored, so unequal lengths change nothing.
  if (a1.size() != n || a2.size() != n || a3.size() != n) {
    check_error(status, "parameter arrays and mask must be of the same length (KRFfill_masked_shape)");
    return;
  }
  shape.shape_type = shape_type;
  Index m = 0;
  for (Index i = 0; i < n; ++i) m += mask[i] ? 1 : 0;
  // The rows each type takes from the parameters; a point holds a single zero.
  const std::array<const Vec<const double>*, 3> box{&a1, &a2, &a3};
  // A cylinder has no use for a2: its radius comes from a1 and its length from a3.
  const std::array<const Vec<const double>*, 3> cylinder{&a1, &a3, nullptr};
  const std::array<const Vec<const double>*, 3> point{nullptr, nullptr, nullptr};
  // Stays null for the types not listed in the switch; the dimensions are then left as they are.
  const std::array<const Vec<const double>*, 3>* taken = nullptr;
  Index rows = 0;
  switch (shape_type) {
    case kShapeBox: taken = &box; rows = 3; break;
    case kShapeCylinder: taken = &cylinder; rows = 2; break;
    case kShapePoint: taken = &point; rows = 1; break;
    default: break;
  }
  if (taken != nullptr) {
    KRFreallocDims(shape.dimensions, {extent32(rows), extent32(m)}, false, status);
    if (!shape.dimensions.associated()) return;
    // Counts the columns written, apart from the input index i, so the chosen elements are packed
    // without gaps: a mask of true, false, true puts input 0 in column 0 and input 2 in column 1.
    Index e = 0;
    for (Index i = 0; i < n; ++i) {
      if (!mask[i]) continue;
      for (Index r = 0; r < rows; ++r) {
        const Vec<const double>* from = (*taken)[static_cast<std::size_t>(r)];
        shape.dimensions(r, e) = from != nullptr ? (*from)[i] : 0;
      }
      ++e;
    }
  }
  KRFmark_valid(shape.base);
}

void KRFset_index_shape(KRTshape& shape, Vec<const double> column, std::int32_t i, KRTstatus& status) {
  if (!has_column(shape, i)) {
    column_warning(status, "shape dimension length is too short for supplied index (KRFset_index_shape)");
    return;
  }
  const Index rows = shape.dimensions.extent(0);
  // The length must match exactly, so a short column cannot be read past its end and a long one is
  // not cut without notice.
  if (column.size() != rows) {
    column_warning(status, "input dimension fragment is incorrect length for shape type(KRFset_index_shape)");
    return;
  }
  for (Index r = 0; r < rows; ++r) shape.dimensions(r, i - 1) = column[r];
}

void KRFget_index_shape(const KRTshape& shape, std::int32_t i, Vec<double> column, KRTstatus& status) {
  if (!has_column(shape, i)) {
    column_warning(status, "shape dimension length is too short for supplied index (KRFget_index_shape)");
    return;
  }
  const Index rows = shape.dimensions.extent(0);
  // Looser than KRFset_index_shape: a longer output is accepted, and its values past the row count
  // are left alone.
  if (column.size() < rows) {
    column_warning(status, "output dimension fragment is incorrect length for shape type(KRFget_index_shape)");
    return;
  }
  for (Index r = 0; r < rows; ++r) column[r] = shape.dimensions(r, i - 1);
}

void KRFcopy_index_from_shape(const KRTshape& reference, std::int32_t i, std::int32_t j, KRTshape& shape,
                              KRTstatus& status) {
  if (!has_column(shape, j)) {
    column_warning(status, "shape rotmat length is too short for supplied index (KRFcopy_index_from_shape)");
    return;
  }
  if (!has_column(reference, i)) {
    column_warning(status, "shape_ref rotmat length is too short for supplied index (KRFcopy_index_from_shape)");
    return;
  }
  // Rows mean different things in different types, so a column is not carried across even when the
  // counts agree, as for a box and a hollow cylinder with three rows each.
  if (reference.shape_type != shape.shape_type) {
    column_warning(status, "shape_ref and shape types incompatible(KRFcopy_index_from_shape)");
    return;
  }
  // Equal types fix the row count but for polygons (and shapes never checked).
  const Index rows = shape.dimensions.extent(0);
  // Polygons of 4 and 5 vertices have 8 and 10 rows without thickness; copying between them would
  // run past the shorter column.
  if (reference.dimensions.extent(0) != rows) {
    column_warning(status, "shape_ref and shape columns of different length(KRFcopy_index_from_shape)");
    return;
  }
  for (Index r = 0; r < rows; ++r) shape.dimensions(r, j - 1) = reference.dimensions(r, i - 1);
}

void KRFsize_fromtype_shape(KRTshape& shape, std::int32_t n, std::int32_t shape_type, KRTstatus& status) {
  // The new type is stored even for codes the switch does not list; those return with the
  // dimensions untouched.
  shape.shape_type = shape_type;
  std::int32_t rows = 0;
  switch (shape_type) {
    case kShapePoint: rows = 1; break;
    case kShapeBox: rows = 3; break;
    case kShapeCylinder: rows = 2; break;
    default: return;
  }
  // Makes room but does not mark the shape valid, unlike KRFresize_shape; the values are still to
  // be set.
  KRFreallocDims(shape.dimensions, {rows, n}, false, status);
}

void KRFresize_shape(KRTshape& shape, std::int32_t n, KRTstatus& status) {
  // Passes the present row count back in, so just the number of elements changes and polygons keep
  // their vertices.
  KRFreallocDims(shape.dimensions, {extent32(shape.dimensions.extent(0)), n}, true, status);
  KRFmark_valid(shape.base);
}

// Volumes and solid angles

void KRFvolume_point(const ShapeDimensions& d, std::span<double> v) { volumes<kShapePoint>(d, v); }
// These functions take the matrix without a type code, so the caller answers for the match: a box
// matrix given to the cylinder version would have its first two edges read as radius and length.
void KRFvolume_box(const ShapeDimensions& d, std::span<double> v) { volumes<kShapeBox>(d, v); }
void KRFvolume_cylinder(const ShapeDimensions& d, std::span<double> v) { volumes<kShapeCylinder>(d, v); }
void KRFvolume_sphere(const ShapeDimensions& d, std::span<double> v) { volumes<kShapeSphere>(d, v); }
void KRFvolume_holcyl(const ShapeDimensions& d, std::span<double> v) { volumes<kShapeHolcyl>(d, v); }
void KRFvolume_polygon(const ShapeDimensions& d, std::span<double> v) { volumes<kShapePolygon>(d, v); }

// With no status to report to, missing positions show up as NaN in these six functions, where
// KRFsolid_angle_shape refuses them.
void KRFsolid_angle_point(const ShapeDimensions& d, const ShapePositions& p, std::span<double> o) {
  solid_angles<kShapePoint>(d, p, o);
}
void KRFsolid_angle_box(const ShapeDimensions& d, const ShapePositions& p, std::span<double> o) {
  solid_angles<kShapeBox>(d, p, o);
}
void KRFsolid_angle_cylinder(const ShapeDimensions& d, const ShapePositions& p, std::span<double> o) {
  solid_angles<kShapeCylinder>(d, p, o);
}
void KRFsolid_angle_sphere(const ShapeDimensions& d, const ShapePositions& p, std::span<double> o) {
  solid_angles<kShapeSphere>(d, p, o);
}
void KRFsolid_angle_holcyl(const ShapeDimensions& d, const ShapePositions& p, std::span<double> o) {
  solid_angles<kShapeHolcyl>(d, p, o);
}
void KRFsolid_angle_polygon(const ShapeDimensions& d, const ShapePositions& p, std::span<double> o) {
  solid_angles<kShapePolygon>(d, p, o);
}

void KRFvolume_shape(const KRTshape& shape, std::span<double> volume) {
  const ShapeDimensions d = dimensions_of(shape);
  // False means that the loop did not run and wrote nothing, so the whole result is filled with
  // NaN here.
  if (!by_type(shape.shape_type, [&](auto t) { volumes<decltype(t)::value>(d, volume); }))
    std::fill(volume.begin(), volume.end(), fill_nan());
}

void KRFsolid_angle_shape(const KRTshape& shape, const ShapePositions& positions, std::span<double> omega,
                          KRTstatus& status) {
  // An exact match of sizes is required, and omega keeps its old contents on refusal; callers must
  // look at the status before using it.
  if (positions.extent(0) != 3 || positions.extent(1) != static_cast<Index>(omega.size())) {
    check_error(status, "position array must have 3 rows and one column per element (KRFsolid_angle_shape)");
    return;
  }
  const ShapeDimensions d = dimensions_of(shape);
  if (!by_type(shape.shape_type, [&](auto t) { solid_angles<decltype(t)::value>(d, positions, omega); }))
    std::fill(omega.begin(), omega.end(), fill_nan());
}

double KRFvolume_element_shape(const KRTshape& shape, std::int32_t e) {
  // The starting value is also the answer for an unknown type, an element number outside the shape
  // and a column too short for its type.
  double v = fill_nan();
  by_type(shape.shape_type, [&](auto t) {
    constexpr std::int32_t T = decltype(t)::value;
    if (const double* c = element_column<T>(shape, e)) v = Form<T>::volume(c, shape.dimensions.extent(0));
  });
  return v;
}

double KRFsolid_angle_element_shape(const KRTshape& shape, std::int32_t e, const Vec3& position) {
  double omega = fill_nan();
  by_type(shape.shape_type, [&](auto t) {
    constexpr std::int32_t T = decltype(t)::value;
    // Uses the same Form as the list version, so for the same element and position both give the
    // same value.
    if (const double* c = element_column<T>(shape, e))
      omega = Form<T>::solid_angle(c, shape.dimensions.extent(0), position);
  });
  return omega;
}

}  // namespace vx
