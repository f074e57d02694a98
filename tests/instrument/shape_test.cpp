// Shapes of detector elements: default and destroyed states, the checks of the six types, create,
// create from type, set and get, create by index, fill by mask, the column routines, sizing, and
// volumes and far-field solid angles against closed forms; the standard operations through the entry
// point and a NeXus round trip.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/support.hpp"
#include "instrument/shape.hpp"
#include "kernels/array_utils.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::kNaN;
using test::Lines;
using test::near;
using test::printed;
using test::W;

constexpr double kPi = std::numbers::pi;

// The expected texts are compared whole with the printed lines, so spelling, spacing and the
// routine name at the end all count. Changing a message in the library means changing it here too.
constexpr const char* kBadType = "Invalid shape type - failed in KRFcheck_shape";
constexpr const char* kBadPoint = "Invalid point parameters - failed in KRFcheck_point";
constexpr const char* kBadBox = "Invalid box parameters - failed in KRFcheck_box";
constexpr const char* kBadCylinder = "Invalid cylinder parameters - failed in KRFcheck_cylinder";
constexpr const char* kBadSphere = "Invalid sphere parameters - failed in KRFcheck_sphere";
constexpr const char* kBadHolcyl = "Invalid hollow cylinder parameters - failed in KRFcheck_holcyl";
constexpr const char* kFewVertices = "No. verticies must be 3 or greater - failed in KRFcheck_polygon";
constexpr const char* kThickness = "Thickness must >= 0.0 - failed in KRFcheck_polygon";
constexpr const char* kNoRows = "input dimension array is of zero length(KRFcreate_fromtype_shape)";
constexpr const char* kShortRows = "input dimension array is not long enough for shape type (KRFcreate_fromtype_shape)";

/// A matrix of the given row count, its values column by column. Made by a constructor, not as an
/// aggregate: GCC 12 takes the cleanup of a half-made row of a case table for a read of its vectors.
struct Matrix {
  // The grid is a view into values, so the matrix has to outlive every use of it. Writing
  // Matrix{...}.grid() inside a call works because the temporary lasts until the full call
  // expression ends.
  Matrix(Index r, Doubles v) : rows(r), values(std::move(v)) {}
  // Zero rows are given zero columns by hand, since the column count comes from a division by this
  // number. Six values in 3 rows give 2 columns, one column per detector element.
  Index rows;
  Doubles values;
  [[nodiscard]] ShapeDimensions grid() const {
    return ShapeDimensions(values.data(), {rows, rows == 0 ? 0 : static_cast<Index>(values.size()) / rows});
  }
};

/// A valid shape of the type holding the matrix as it is, unchecked (any row count).
KRTshape raw_shape(std::int32_t type, const Matrix& m) {
  // The flag is set by hand and no check runs, which is what lets the tests hold shapes that break
  // the rules, such as a box of two rows. The view is named first because KRFset_real is given its
  // address.
  KRTstatus s;
  KRTshape shape;
  const ShapeDimensions g = m.grid();
  KRFset_real(shape.dimensions, &g, s);
  shape.shape_type = type;
  shape.base.valid = true;
  return shape;
}

/// The dimensions of a shape, column by column.
Doubles values_of(const KRTshape& s) { return Doubles(s.dimensions.flat().begin(), s.dimensions.flat().end()); }

class Shape : public testing::StandinTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so no error carries over from one test
  // to the next. Within a test the same status passes through successive calls.
  KRTstatus status;
};

// Follows one shape from default through filled to destroyed. A default shape counts as
// initialised but not as valid, and the type number tells the two empty states apart: -25 before
// any use, -50 after a destroy.
TEST_F(Shape, DefaultDestroyedAndCopied) {
  KRTshape s;
  EXPECT_EQ(s.base.entry_name, "unknown");
  EXPECT_TRUE(KRFinitialised(s.base));
  EXPECT_FALSE(KRFvalid(s));
  EXPECT_EQ(s.shape_type, -25);
  EXPECT_FALSE(s.dimensions.associated());
  EXPECT_EQ(KRFnelements_shape(s), 0);

  KRFcreate_fields(s, Given<KRTshape>().with(&KRTshape::shape_type, kShapeCylinder).with(&KRTshape::dimensions, Matrix{2, {0.5, 3, 0.5, 4}}.grid()), status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(KRFvalid(s));
  // Elements are columns, not values: four numbers in two rows make two cylinders, of radius 0.5
  // and lengths 3 and 4.
  EXPECT_EQ(KRFnelements_shape(s), 2);
  KRTshape c;
  KRFcopy(s, c, status);
  EXPECT_TRUE(c.base.valid);
  EXPECT_EQ(c.shape_type, kShapeCylinder);
  EXPECT_EQ(values_of(c), (Doubles{0.5, 3, 0.5, 4}));
  // Equal values at different addresses show that KRFcopy gives the copy storage of its own, so
  // changing or destroying one shape does not reach the other.
  EXPECT_NE(c.dimensions.data(), s.dimensions.data());

  KRFdestroy(s, status);
  EXPECT_EQ(s.shape_type, -50);
  EXPECT_FALSE(s.base.valid);
  EXPECT_FALSE(s.dimensions.associated());
  EXPECT_EQ(printed(), Lines{});
}

// The checks.

struct CheckCase {
  const char* name;
  std::int32_t type;
  Matrix dims;  // rows -1: no dimensions at all
  const char* want;  // null: passes
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ShapeCheck : public testing::StandinTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ShapeCheck, ReportsTheTypesMessageAndKeepsTheFlag) {
  const CheckCase& c = GetParam();
  KRTstatus status;
  // A row count of -1 must not reach grid(), where it would become an extent, so this case starts
  // from a default shape whose dimensions were never associated. The type and the flag are then
  // set below for both branches.
  KRTshape s = c.dims.rows < 0 ? KRTshape{} : raw_shape(c.type, c.dims);
  s.shape_type = c.type;
  s.base.valid = true;
  KRFcheck(s, status);
  EXPECT_EQ(printed(), c.want ? Lines{E(c.want)} : Lines{});
  // The check only reports. A shape that was valid stays flagged as valid even when its dimensions
  // are refused, so callers have to look at the status.
  EXPECT_TRUE(s.base.valid);
}

// NaN passes because the checks look for values below zero or an inner radius above the outer one,
// and every such comparison with NaN is false. For polygons the row count decides what the last
// value means: of 6 rows it is the y of the third vertex and may be -1, of 7 rows it is the
// thickness and may not be negative. Five rows are two vertices and a thickness. Three rows
// without a column pass as a box, as there is no value to refuse.
INSTANTIATE_TEST_SUITE_P(
    All, ShapeCheck,
    ::testing::Values(
        CheckCase{"point", kShapePoint, {1, {7, -1}}, nullptr},
        CheckCase{"point_of_two_rows", kShapePoint, {2, {0, 0}}, kBadPoint},
        CheckCase{"box_of_zeros", kShapeBox, {3, {0, 0, 0}}, nullptr},
        CheckCase{"box_nan_passes", kShapeBox, {3, {kNaN, 1, 2}}, nullptr},
        CheckCase{"box_without_elements", kShapeBox, {3, {}}, nullptr},
        CheckCase{"box_negative_in_second_column", kShapeBox, {3, {1, 1, 1, 1, -1e-9, 1}}, kBadBox},
        CheckCase{"box_of_two_rows", kShapeBox, {2, {1, 1}}, kBadBox},
        CheckCase{"box_without_dimensions", kShapeBox, {-1, {}}, kBadBox},
        CheckCase{"cylinder", kShapeCylinder, {2, {0.0125, 1}}, nullptr},
        CheckCase{"cylinder_negative_length", kShapeCylinder, {2, {0.0125, -1}}, kBadCylinder},
        CheckCase{"cylinder_of_three_rows", kShapeCylinder, {3, {1, 1, 1}}, kBadCylinder},
        CheckCase{"sphere", kShapeSphere, {1, {2, 0}}, nullptr},
        CheckCase{"sphere_negative", kShapeSphere, {1, {-2}}, kBadSphere},
        CheckCase{"hollow_cylinder_equal_radii", kShapeHolcyl, {3, {1, 1, 2}}, nullptr},
        CheckCase{"hollow_cylinder_nan_inner", kShapeHolcyl, {3, {kNaN, 1, 2}}, nullptr},
        CheckCase{"hollow_cylinder_inner_larger", kShapeHolcyl, {3, {1, 2, 3, 2.5, 2, 3}}, kBadHolcyl},
        CheckCase{"polygon_with_thickness", kShapePolygon, {7, {0, 1, 0, 0, 0, 1, 0.1}}, nullptr},
        CheckCase{"polygon_without_thickness", kShapePolygon, {6, {0, 1, 0, 0, 0, -1}}, nullptr},
        CheckCase{"polygon_of_two_vertices", kShapePolygon, {5, {0, 1, 0, 1, -1}}, kFewVertices},
        CheckCase{"polygon_negative_thickness", kShapePolygon, {7, {0, 1, 0, 0, 0, 1, -0.1}}, kThickness},
        CheckCase{"unknown_type", 6, {1, {1}}, kBadType},
        CheckCase{"default_type", kShapeUnset, {-1, {}}, kBadType}),
    test::name_of);

// The table of the types, which the class's help prints, is what the checks and create from type
// take: a column of its rows passes, one row more or fewer does not, and create from type keeps
// exactly its rows.
TEST_F(Shape, TheTableOfTypesGivesTheRowsTheChecksTake) {
  // A type added to the table stops the test here, as a reminder that the case tables in this file
  // need entries for it too.
  ASSERT_EQ(kShapeTypes.size(), 6u);
  for (const ShapeTypeRows& t : kShapeTypes) {
    SCOPED_TRACE(std::string(t.name));
    EXPECT_EQ(shape_rows(t.code), t.rows);
    // A polygon of nv vertices holds 2 nv rows; 3 vertices is the least.
    const Index rows = t.rows > 0 ? t.rows : 6;
    // Builds two columns of ones with n rows. Ones are never negative, and equal inner and outer
    // radii are allowed, so only the row count can make the check fail.
    const auto passes = [&](Index n) {
      KRTstatus checked;
      KRFcheck(raw_shape(t.code, Matrix{n, Doubles(static_cast<std::size_t>(2 * n), 1.0)}), checked);
      return !failed(checked);
    };
    EXPECT_TRUE(passes(rows));
    // Types with a fixed count lose one row, which leaves points and spheres with none. A polygon
    // loses two, going from 6 to 4 rows and so from three vertices to two; with 5 rows it would
    // also have just two.
    EXPECT_FALSE(passes(rows - (t.rows > 0 ? 1 : 2)));
    // Polygons are left out because their row count is not fixed: one row more than 6 is a legal
    // thickness, and create from type has no set number of rows to cut down to.
    if (t.rows > 0) {
      EXPECT_FALSE(passes(rows + 1));
      KRTstatus made_status;
      KRTshape made;
      const Matrix longer{rows + 1, Doubles(static_cast<std::size_t>(rows + 1), 2.0)};
      KRFcreate_fromtype_shape(made, made_status, t.code, longer.grid());
      EXPECT_EQ(made.dimensions.extent(0), rows);
    }
  }
  // The unset type is in no row of the table, and the lookup answers -1 rather than a count that
  // could be used as a size.
  EXPECT_EQ(shape_rows(kShapeUnset), -1);
}

// Create and create from type.

TEST_F(Shape, CreateChecksAndStaysValidWhenTheCheckFails) {
  KRTshape s;
  // The box has a negative second side. This way of creating stores the values first and checks
  // them afterwards, so the shape ends up valid and filled although an error is reported. Create
  // from type differs: its failures leave the shape invalid.
  KRFcreate_fields(s, Given<KRTshape>().with(&KRTshape::shape_type, kShapeBox).with(&KRTshape::dimensions, Matrix{3, {1, -2, 3}}.grid()), status);
  EXPECT_EQ(printed(), Lines{E(kBadBox)});
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(values_of(s), (Doubles{1, -2, 3}));
}

struct FromTypeCase {
  const char* name;
  std::int32_t type;
  Matrix input;
  const char* want;  // null: made valid
  // Checked for failing cases as well: a box given too few rows is already sized to 3 rows when
  // the error is raised, while an unknown type or an empty input leaves 0 rows.
  Index rows;        // of the result
  Doubles stored;
};
void PrintTo(const FromTypeCase& c, std::ostream* os) { *os << c.name; }

class ShapeFromType : public testing::StandinTest, public ::testing::WithParamInterface<FromTypeCase> {};

TEST_P(ShapeFromType, TakesTheLeadingRowsOfItsType) {
  const FromTypeCase& c = GetParam();
  KRTstatus status;
  KRTshape s;
  // A name other than the default shows that the routine resets the whole shape before filling it,
  // on success and on failure alike.
  s.base.entry_name = "old";
  KRFcreate_fromtype_shape(s, status, c.type, c.input.grid());
  EXPECT_EQ(printed(), c.want ? Lines{E(c.want)} : Lines{});
  EXPECT_EQ(s.base.valid, c.want == nullptr);
  EXPECT_EQ(s.base.entry_name, "unknown");
  EXPECT_EQ(s.shape_type, c.type);
  EXPECT_EQ(s.dimensions.extent(0), c.rows);
  // After a failure just the row count and the type are compared; what the sized dimensions hold
  // is not part of the contract tested here.
  if (c.want == nullptr) {
    EXPECT_EQ(values_of(s), c.stored);
  }
}

// In the box of four rows the input columns are (1, 2, 3, 9) and (4, 5, 6, 9); the nines sit in
// the fourth row and are dropped, leaving 1 to 6. A single row is enough for points and spheres,
// too short for the box and both cylinders, and accepted for a polygon, which has no fixed row
// count to compare with. The unknown type is still stored in the shape although nothing else is
// made.
INSTANTIATE_TEST_SUITE_P(
    All, ShapeFromType,
    ::testing::Values(FromTypeCase{"point_of_one_row", kShapePoint, {1, {4, 5}}, nullptr, 1, {4, 5}},
                      FromTypeCase{"sphere_of_one_row", kShapeSphere, {1, {4, 5}}, nullptr, 1, {4, 5}},
                      FromTypeCase{"box_of_one_row", kShapeBox, {1, {4, 5}}, kShortRows, 3, {}},
                      FromTypeCase{"cylinder_of_one_row", kShapeCylinder, {1, {4, 5}}, kShortRows, 2, {}},
                      FromTypeCase{"hollow_cylinder_of_one_row", kShapeHolcyl, {1, {4, 5}}, kShortRows, 3, {}},
                      FromTypeCase{"polygon_of_one_row", kShapePolygon, {1, {4, 5}}, nullptr, 1, {4, 5}},
                      FromTypeCase{"box_of_four_rows", kShapeBox, {4, {1, 2, 3, 9, 4, 5, 6, 9}}, nullptr, 3,
                                   {1, 2, 3, 4, 5, 6}},
                      FromTypeCase{"cylinder_of_three_rows", kShapeCylinder, {3, {1, 2, 9}}, nullptr, 2, {1, 2}},
                      FromTypeCase{"no_rows", kShapeBox, {0, {}}, kNoRows, 0, {}},
                      FromTypeCase{"unknown_type", 8, {3, {1, 2, 3}}, kBadType, 0, {}}),
    test::name_of);

// Create from type does not apply the vertex rule, so a polygon of one row comes out valid. The
// explicit check afterwards is what finds that there are fewer than three vertices.
TEST_F(Shape, PolygonOfOneRowFailsItsCheckLater) {
  KRTshape s;
  KRFcreate_fromtype_shape(s, status, kShapePolygon, Matrix{1, {4}}.grid());
  EXPECT_TRUE(s.base.valid);
  KRFcheck(s, status);
  EXPECT_EQ(printed(), Lines{E(kFewVertices)});
}

TEST_F(Shape, CreateFromTypeDoesNotStopAtAnEarlierError) {
  // The effective geometry builds one entry per type in turn; a failure in one leaves the others.
  KRTstatus earlier = test::failed_status();
  KRTshape s;
  // A status that has already failed is passed in on purpose, and the sphere is still built and
  // flagged valid. KRFset_fields behaves the other way and returns without touching the shape.
  KRFcreate_fromtype_shape(s, earlier, kShapeSphere, Matrix{1, {3}}.grid());
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(values_of(s), Doubles{3});
}

// Set and get.

TEST_F(Shape, SetNeedsAValidShapeOrReferenceAndChangesNothingOnAnError) {
  KRTshape s;
  const Matrix m{1, {2}};
  const ShapeDimensions g = m.grid();
  // The shape is not valid and no reference is given, so there is nothing to apply the fields to.
  // The second call does give a reference, but an invalid one, and gets a different message.
  KRFset_fields(s, status, Given<KRTshape>().with(&KRTshape::shape_type, kShapeSphere).with(&KRTshape::dimensions, g));
  KRTshape invalid;
  KRFset_fields(s, status, {}, &invalid);
  EXPECT_EQ(printed(), (Lines{E("Set can only be called on an initialised object (KRFset_shape)"),
                              E("Reference object MUST be initialised (KRFset_shape)")}));
  EXPECT_EQ(s.shape_type, kShapeUnset);
  EXPECT_FALSE(s.dimensions.associated());

  KRTshape v = raw_shape(kShapeBox, {3, {1, 1, 1}});
  KRTstatus earlier = test::failed_status();
  // With an earlier error in the status the call does nothing and prints nothing: the type would
  // have been legal to store, yet the box stays a box.
  KRFset_fields(v, earlier, Given<KRTshape>().with(&KRTshape::shape_type, kShapeSphere));
  EXPECT_EQ(v.shape_type, kShapeBox);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Shape, SetTakesTheReferenceThenTheFieldsThenChecks) {
  const KRTshape ref = raw_shape(kShapeBox, {3, {1, 2, 3, 4, 5, 6}});
  KRTshape s;
  // The target is a default shape, which set refuses by itself. A valid reference makes the call
  // legal, and the target takes over its type, values and valid flag.
  KRFset_fields(s, status, {}, &ref);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(s.shape_type, kShapeBox);
  EXPECT_EQ(values_of(s), (Doubles{1, 2, 3, 4, 5, 6}));

  const Matrix m{1, {2, 3}};
  const ShapeDimensions g = m.grid();
  // The order shows in the outcome. The reference first brings the box type and 3 rows, then the
  // given field replaces the dimensions by 1 row of 2 columns, and the check runs last on the mix.
  // The refused dimensions are not rolled back.
  KRFset_fields(s, status, Given<KRTshape>().with(&KRTshape::dimensions, g), &ref);  // a box of one row: its check fails
  EXPECT_EQ(printed(), Lines{E(kBadBox)});
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(s.dimensions.extents(), (std::array<Index, 2>{1, 2}));

  // Target and reference are the same object here. An implementation that cleared the target
  // before copying from the reference would lose the values 2 and 3.
  KRFset_fields(s, status, {}, &s);  // itself as the reference
  EXPECT_EQ(values_of(s), (Doubles{2, 3}));
}

TEST_F(Shape, GetGivesTypeCopyAndDimensionsOfTheirShape) {
  const KRTshape s = raw_shape(kShapeCylinder, {2, {1, 2, 3, 4}});
  std::int32_t type = 0;
  Doubles out(4);
  // The grid writes through to the vector, so the results are read from there after the call.
  Grid<double, 2> g(out.data(), {2, 2});
  KRTshape whole;
  KRFget_fields(s, status, Wanted<KRTshape>().with(&KRTshape::shape_type, &type).with(&KRTshape::dimensions, g).whole(&whole));
  EXPECT_EQ(type, kShapeCylinder);
  EXPECT_EQ(out, (Doubles{1, 2, 3, 4}));
  EXPECT_EQ(values_of(whole), out);
  EXPECT_TRUE(whole.base.valid);

  // The buffer still has room for all four values, but 4 by 1 is not 2 by 2 and the extents must
  // agree exactly. The output is overwritten with NaN, so old numbers in it cannot be mistaken for
  // a result.
  Grid<double, 2> wrong(out.data(), {4, 1});
  KRFget_fields(s, status, Wanted<KRTshape>().with(&KRTshape::dimensions, wrong));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct shape to receivearray (KRFget_real)")});
  EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[3]));

  // The allocating form sizes the array itself, so an empty one is passed and no extents have to
  // be known beforehand.
  PlainArray<double, 2> sized;
  KRFget_alloc_fields(s, status, WantedAlloc<KRTshape>().with(&KRTshape::shape_type, &type).with(&KRTshape::dimensions, &sized));
  EXPECT_EQ(sized.extents(), (std::array<Index, 2>{2, 2}));
  EXPECT_EQ(Doubles(sized.flat().begin(), sized.flat().end()), (Doubles{1, 2, 3, 4}));

  // Plain C++ copying shares the column storage: the pointer obtained from the copy is the address
  // in the original. KRFcopy is the call that gives separate storage, so use that one when a copy
  // is to be changed on its own.
  KRTshape own = s;
  EXPECT_EQ(std::get<1>(KRFget_ptr_fields(own)).data(), s.dimensions.data());
}

// Create by index and fill by mask.

TEST_F(Shape, CreateByIndexTakesTheListedColumns) {
  const KRTshape ref = raw_shape(kShapeCylinder, {2, {1, 10, 2, 20, 3, 30}});
  KRTshape s;
  // Entries count from 1, may come in any order and may repeat. The reference columns are (1, 10),
  // (2, 20) and (3, 30), so 3, 1, 3 yields three elements of which the first and last are equal.
  const std::vector<std::int32_t> list{3, 1, 3};
  KRFcreate_index_shape(s, ref, list, status);
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(s.shape_type, kShapeCylinder);
  EXPECT_EQ(values_of(s), (Doubles{3, 30, 1, 10, 3, 30}));

  const std::vector<std::int32_t> second{2};
  // Column 2 of the shape made above is (1, 10). The column has to be read before the target is
  // resized or cleared, since both are the same object.
  KRFcreate_index_shape(s, s, second, status);  // the shape is its own reference
  EXPECT_EQ(values_of(s), (Doubles{1, 10}));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Shape, CreateByIndexRefusesColumnsTheReferenceLacks) {
  const KRTshape ref = raw_shape(kShapeSphere, {1, {1, 2}});
  // With two columns in the reference, 3 is one too many and 0 lies below the first. The first
  // list also holds a good entry, 1, and still nothing is taken: a list is used as a whole or not
  // at all.
  for (const std::vector<std::int32_t>& list : {std::vector<std::int32_t>{1, 3}, std::vector<std::int32_t>{0}}) {
    // Starts as a filled box so that a partial change of type or values by the refused call would
    // show.
    KRTshape s = raw_shape(kShapeBox, {3, {7, 8, 9}});
    KRFcreate_index_shape(s, ref, list, status);
    EXPECT_EQ(printed(),
              Lines{E("index list entry outside the columns of the reference shape (KRFcreate_index_shape)")});
    EXPECT_EQ(s.shape_type, kShapeBox);
    EXPECT_EQ(values_of(s), (Doubles{7, 8, 9}));
  }
}

struct FillCase {
  const char* name;
  std::int32_t type;
  Index rows;
  Doubles stored;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ShapeFill : public testing::StandinTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ShapeFill, TakesTheSelectedElementsInMaskOrder) {
  const FillCase& c = GetParam();
  KRTstatus status;
  // The starting sphere of radius 5, marked invalid, serves two ends: types that take nothing from
  // the parameter arrays must still hold the 5 afterwards, and the valid flag must have been set
  // by the fill itself.
  KRTshape s = raw_shape(kShapeSphere, {1, {5}});
  s.base.valid = false;
  const Doubles a1{1, 2, 3, 4}, a2{10, 20, 30, 40}, a3{100, 200, 300, 400};
  // Selects the second and fourth element. A std::array is used because std::vector<bool> packs
  // its bits and has no bool pointer to build the view from.
  const std::array<bool, 4> mask{false, true, false, true};
  KRFfill_masked_shape(s, c.type, a1, a2, a3, Vec<const bool>(mask.data(), 4), status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(s.shape_type, c.type);
  EXPECT_EQ(s.dimensions.extent(0), c.rows);
  EXPECT_EQ(values_of(s), c.stored);
}

// Each selected element becomes one column. The box takes all three arrays, (2, 20, 200) and (4,
// 40, 400); the cylinder takes the first and third as radius and length; a point gets one zero per
// selected element. For spheres and polygons just the type is set, so a single column remains
// although two elements were selected.
INSTANTIATE_TEST_SUITE_P(All, ShapeFill,
                         ::testing::Values(FillCase{"box", kShapeBox, 3, {2, 20, 200, 4, 40, 400}},
                                           FillCase{"cylinder_skips_a2", kShapeCylinder, 2, {2, 200, 4, 400}},
                                           FillCase{"point_holds_zeros", kShapePoint, 1, {0, 0}},
                                           FillCase{"sphere_keeps_its_dimensions", kShapeSphere, 1, {5}},
                                           FillCase{"polygon_keeps_its_dimensions", kShapePolygon, 1, {5}}),
                         test::name_of);

TEST_F(Shape, FillRefusesParametersOfAnotherLength) {
  KRTshape s;
  const Doubles a{1, 2, 3}, shorter{1, 2};
  const std::array<bool, 3> mask{true, true, true};
  // One array is shorter than the others here, and in the next call the mask is. Both are refused
  // before anything is stored, so the shape keeps its unset type and has no dimensions.
  KRFfill_masked_shape(s, kShapeBox, a, shorter, a, Vec<const bool>(mask.data(), 3), status);
  KRFfill_masked_shape(s, kShapeBox, a, a, a, Vec<const bool>(mask.data(), 2), status);
  const std::string refused = "parameter arrays and mask must be of the same length (KRFfill_masked_shape)";
  EXPECT_EQ(printed(), (Lines{E(refused), E(refused)}));
  EXPECT_EQ(s.shape_type, kShapeUnset);
  EXPECT_FALSE(s.base.valid || s.dimensions.associated());
}

// One column in and out.

TEST_F(Shape, ColumnsInAndOutWarnAndChangeNothingWhenTheyDoNotFit) {
  KRTshape s = raw_shape(kShapeCylinder, {2, {1, 2, 3, 4}});
  const Doubles two{7, 8}, nines{9, 9}, three{9, 9, 9};
  KRFset_index_shape(s, two, 2, status);
  EXPECT_EQ(values_of(s), (Doubles{1, 2, 7, 8}));
  // Three refusals in turn: a column past the end, column 0 when counting starts at 1, and three
  // values for a column of two rows. The values are nines so that any write would be seen.
  KRFset_index_shape(s, nines, 3, status);
  KRFset_index_shape(s, nines, 0, status);
  KRFset_index_shape(s, three, 1, status);
  EXPECT_EQ(values_of(s), (Doubles{1, 2, 7, 8}));

  Doubles out(5, -1);
  // The buffer may be longer than the column. Two values are written and the remaining -1 entries
  // stay as they were.
  KRFget_index_shape(s, 2, out, status);
  EXPECT_EQ(out, (Doubles{7, 8, -1, -1, -1}));
  Doubles one(1, -1);
  // A buffer of one value cannot hold a column of two, so nothing is written, not even the first
  // value.
  KRFget_index_shape(s, 1, one, status);
  KRFget_index_shape(s, 3, out, status);
  KRFget_index_shape(s, -1, out, status);
  EXPECT_EQ(one, Doubles{-1});
  EXPECT_EQ(out, (Doubles{7, 8, -1, -1, -1}));
  const std::string set_index = "shape dimension length is too short for supplied index (KRFset_index_shape)";
  const std::string get_index = "shape dimension length is too short for supplied index (KRFget_index_shape)";
  EXPECT_EQ(printed(),
            (Lines{W(set_index), W(set_index),
                   W("input dimension fragment is incorrect length for shape type(KRFset_index_shape)"),
                   W("output dimension fragment is incorrect length for shape type(KRFget_index_shape)"),
                   W(get_index), W(get_index)}));
  // All of these cases are warnings: the caller's status does not fail, so code that looks at the
  // status alone will not notice that a column was skipped.
  EXPECT_FALSE(failed(status));
}

TEST_F(Shape, CopyOfAColumnNeedsBothColumnsOneTypeAndOneLength) {
  const KRTshape ref = raw_shape(kShapeCylinder, {2, {5, 6, 7, 8}});
  KRTshape s = raw_shape(kShapeCylinder, {2, {1, 2, 3, 4}});
  // The source column comes first, then the target column: column 2 of the reference, (7, 8),
  // lands in column 1 of the shape.
  KRFcopy_index_from_shape(ref, 2, 1, s, status);
  EXPECT_EQ(values_of(s), (Doubles{7, 8, 3, 4}));
  EXPECT_EQ(printed(), Lines{});

  KRTshape box = raw_shape(kShapeBox, {3, {1, 1, 1}});
  // Two polygons have the same type but may differ in rows, here 7 with a thickness and 6 without.
  // The type comparison alone would let this copy through, so the lengths are compared as well.
  const KRTshape poly7 = raw_shape(kShapePolygon, {7, {0, 1, 0, 0, 0, 1, 1}});
  KRTshape poly6 = raw_shape(kShapePolygon, {6, {0, 1, 0, 0, 0, 1}});
  // Each call breaks one rule, in the order of the expected warnings: target column too high,
  // source column too high, target column 0, different types, different lengths. Cylinder and box
  // differ in length too, but the type is what gets reported.
  KRFcopy_index_from_shape(ref, 1, 3, s, status);
  KRFcopy_index_from_shape(ref, 3, 1, s, status);
  KRFcopy_index_from_shape(ref, 1, 0, s, status);
  KRFcopy_index_from_shape(ref, 1, 1, box, status);
  KRFcopy_index_from_shape(poly7, 1, 1, poly6, status);
  EXPECT_EQ(printed(),
            (Lines{W("shape rotmat length is too short for supplied index (KRFcopy_index_from_shape)"),
                   W("shape_ref rotmat length is too short for supplied index (KRFcopy_index_from_shape)"),
                   W("shape rotmat length is too short for supplied index (KRFcopy_index_from_shape)"),
                   W("shape_ref and shape types incompatible(KRFcopy_index_from_shape)"),
                   W("shape_ref and shape columns of different length(KRFcopy_index_from_shape)")}));
  EXPECT_EQ(values_of(s), (Doubles{7, 8, 3, 4}));
  EXPECT_EQ(values_of(box), (Doubles{1, 1, 1}));
  EXPECT_EQ(values_of(poly6), (Doubles{0, 1, 0, 0, 0, 1}));
}

TEST_F(Shape, SizeFromTypeAndResize) {
  KRTshape s;
  // Sizing gives the rows of the type and the wanted number of columns, 3 by 4 for four boxes. The
  // shape is not flagged valid, as no dimensions have been filled in yet.
  KRFsize_fromtype_shape(s, 4, kShapeBox, status);
  EXPECT_EQ(s.dimensions.extents(), (std::array<Index, 2>{3, 4}));
  EXPECT_FALSE(s.base.valid);
  KRFsize_fromtype_shape(s, 2, kShapeCylinder, status);
  EXPECT_EQ(s.dimensions.extents(), (std::array<Index, 2>{2, 2}));
  // For a sphere just the type changes; the 2 by 2 array of the cylinders before it stays, and the
  // count of 5 has no effect. Code that sizes spheres has to arrange their dimensions itself.
  KRFsize_fromtype_shape(s, 5, kShapeSphere, status);
  EXPECT_EQ(s.shape_type, kShapeSphere);
  EXPECT_EQ(s.dimensions.extents(), (std::array<Index, 2>{2, 2}));

  KRTshape r = raw_shape(kShapeCylinder, {2, {1, 2, 3, 4}});
  r.base.valid = false;
  // Growing keeps the two old columns and fills the new ones with NaN, so elements not yet set can
  // be recognised. The valid flag is set here, unlike in sizing from a type. Shrinking keeps the
  // leading columns.
  KRFresize_shape(r, 4, status);
  EXPECT_TRUE(r.base.valid);
  EXPECT_TRUE(near(values_of(r), Doubles{1, 2, 3, 4, kNaN, kNaN, kNaN, kNaN}));
  KRFresize_shape(r, 1, status);
  EXPECT_EQ(values_of(r), (Doubles{1, 2}));
  EXPECT_EQ(printed(), Lines{});
}

// Volumes.

/// Heron's formula.
double heron(double a, double b, double c) {
  // Half the perimeter. Sides 3, 4 and 5 give 6, and the root of 6 * 3 * 2 * 1 is the area 6.
  // Working from side lengths alone keeps the expected value independent of vertex order and
  // coordinates.
  const double s = (a + b + c) / 2;
  return std::sqrt(s * (s - a) * (s - b) * (s - c));
}

struct VolumeCase {
  const char* name;
  std::int32_t type;
  Matrix dims;
  Doubles want;
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

class ShapeVolume : public testing::StandinTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ShapeVolume, EveryTypeAgainstItsClosedForm) {
  const VolumeCase& c = GetParam();
  const KRTshape s = raw_shape(c.type, c.dims);
  // As many volumes are asked for as the case expects, which may be more than the shape has
  // columns. The -1 shows up any entry that was never written.
  Doubles v(c.want.size(), -1);
  KRFvolume_shape(s, v);
  EXPECT_TRUE(near(v, c.want));
  for (std::size_t e = 0; e < c.want.size(); ++e)
    EXPECT_TRUE(near(KRFvolume_element_shape(s, static_cast<std::int32_t>(e + 1)), c.want[e])) << "element " << e + 1;
}

// A triangle of sides 3, 4 and 5 (right angle at the origin) and a scalene one, both 0.5 thick.
const Doubles kTriangles{0, 3, 0, 0, 0, 4, 0.5, 1, 4, 2, 1, 1.5, 5, 0.5};
// The vertices are (1, 1), (4, 1.5) and (2, 5), since a column lists all x values, then all y
// values, then the thickness. The hypotenuse calls give its side lengths; the area is 5.75 and the
// volume 2.875.
const double kScalene = heron(std::hypot(3, 0.5), std::hypot(1, 4), std::hypot(2, 3.5)) * 0.5;

// The unit square is listed in both directions because a signed area sum changes sign with the
// direction, while the volume must be 1 * 2 = 2 either way. Six rows hold no thickness, so the
// volume is 0 and not the area 6. NaN marks what cannot be computed: an element past the last
// column, a box of two rows, an unknown type. A real 0, as for points or equal radii, stays
// distinct from that.
INSTANTIATE_TEST_SUITE_P(
    All, ShapeVolume,
    ::testing::Values(
        VolumeCase{"point", kShapePoint, {1, {3, 4}}, {0, 0}},
        VolumeCase{"box", kShapeBox, {3, {1, 2, 0.5, 0.1, 0.2, 0.3}}, {1, 0.1 * 0.2 * 0.3}},
        VolumeCase{"box_of_zeros", kShapeBox, {3, {0, 0, 0}}, {0}},
        VolumeCase{"cylinder", kShapeCylinder, {2, {0.0125, 1, 2, 3}}, {kPi * 0.0125 * 0.0125, kPi * 4 * 3}},
        VolumeCase{"sphere", kShapeSphere, {1, {1, 0.3}}, {4.0 / 3 * kPi, 4.0 / 3 * kPi * 0.027}},
        VolumeCase{"hollow_cylinder", kShapeHolcyl, {3, {1, 2, 3, 0.5, 0.5, 7}}, {kPi * (4 - 1) * 3, 0}},
        VolumeCase{"polygon_triangles", kShapePolygon, {7, kTriangles}, {6 * 0.5, kScalene}},
        VolumeCase{"unit_square_anticlockwise", kShapePolygon, {9, {0, 1, 1, 0, 0, 0, 1, 1, 2}}, {2}},
        VolumeCase{"unit_square_clockwise", kShapePolygon, {9, {0, 0, 1, 1, 0, 1, 1, 0, 2}}, {2}},
        VolumeCase{"polygon_without_thickness", kShapePolygon, {6, {0, 3, 0, 0, 0, 4}}, {0}},
        VolumeCase{"element_without_a_column", kShapeBox, {3, {1, 2, 3}}, {6, kNaN, kNaN}},
        VolumeCase{"box_of_two_rows", kShapeBox, {2, {1, 2}}, {kNaN}},
        VolumeCase{"unknown_type", 11, {3, {1, 2, 3}}, {kNaN}}),
    test::name_of);

TEST_F(Shape, ElementsOutsideTheShapeHaveNoVolume) {
  const KRTshape s = raw_shape(kShapeSphere, {1, {1, 2}});
  // Elements count from 1, so 0 is outside, as is 3 for two columns. A default shape has no
  // element at all. None of these may read memory; they answer NaN.
  EXPECT_TRUE(std::isnan(KRFvolume_element_shape(s, 0)));
  EXPECT_TRUE(std::isnan(KRFvolume_element_shape(s, 3)));
  EXPECT_TRUE(std::isnan(KRFvolume_element_shape(KRTshape{}, 1)));
  EXPECT_TRUE(std::isnan(KRFsolid_angle_element_shape(s, 3, {0, 0, 1})));
}

// Solid angles.

/// The solid angles of a shape at the given positions, through the shape's own routine.
Doubles solid_angles(const KRTshape& s, const std::vector<Vec3>& p) {
  Doubles flat;
  // Lays the vectors out end to end, which gives the 3-row, one-column-per-element layout that the
  // routine expects.
  for (const Vec3& v : p) flat.insert(flat.end(), v.begin(), v.end());
  Doubles omega(p.size(), -1);
  KRTstatus status;
  KRFsolid_angle_shape(s, ShapePositions(flat.data(), {3, static_cast<Index>(p.size())}), omega, status);
  EXPECT_FALSE(failed(status));
  for (std::size_t e = 0; e < p.size(); ++e) {
    const double one = KRFsolid_angle_element_shape(s, static_cast<std::int32_t>(e + 1), p[e]);
    // The array routine and the single-element routine must agree to the last bit, not just
    // closely. NaN is handled apart because it never compares equal to itself.
    EXPECT_TRUE(std::isnan(omega[e]) ? std::isnan(one) : one == omega[e]) << "element " << e + 1;
  }
  return omega;
}

struct AngleCase {
  const char* name;
  std::int32_t type;
  Matrix dims;
  std::vector<Vec3> positions;
  Doubles want;
};
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class ShapeSolidAngle : public testing::StandinTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(ShapeSolidAngle, WorkedExamples) {
  const AngleCase& c = GetParam();
  EXPECT_TRUE(near(solid_angles(raw_shape(c.type, c.dims), c.positions), c.want));
}

// The box uses its two larger sides as the face and the smallest as the normal: 1 by 2 by 0.5 seen
// from (0, 0, 10) gives 2 / 100 = 0.02. Equal sides take the first row, hence the cosine 3/5 at
// (3, 4, 0). Cylinders count 2 r h times the sine of the angle to their axis. Polygon positions
// are taken relative to the centroid: (2, -1.5, 4) less (2, 1.5, 0) is (0, -3, 4), of length 5 and
// cosine 4/5.
INSTANTIATE_TEST_SUITE_P(
    All, ShapeSolidAngle,
    ::testing::Values(
        AngleCase{"box_face_on", kShapeBox, {3, {1, 2, 0.5}}, {{0, 0, 10}}, {0.02}},
        AngleCase{"box_edge_on", kShapeBox, {3, {1, 2, 0.5}}, {{10, 0, 0}}, {0}},
        AngleCase{"cube_takes_the_first_row", kShapeBox, {3, {1, 1, 1}}, {{3, 4, 0}}, {1 * 1 * (3.0 / 5) / 25}},
        // Were a NaN extent the smallest, the face would be the other two and the cosine 0.
        AngleCase{"box_nan_extent_never_smallest", kShapeBox, {3, {kNaN, 2, 3}}, {{0, 0, 4}}, {kNaN}},
        AngleCase{"box_nan_second_extent_passed_over", kShapeBox, {3, {2, kNaN, 3}}, {{4, 0, 0}}, {kNaN}},
        AngleCase{"cylinder_along_its_axis", kShapeCylinder, {2, {0.0125, 1}}, {{0, 0, 4}}, {0}},
        AngleCase{"cylinder_sideways", kShapeCylinder, {2, {0.0125, 1}}, {{4, 0, 0}}, {2 * 0.0125 / 16}},
        AngleCase{"cylinder_ends_not_counted", kShapeCylinder, {2, {0.0125, 1}}, {{0, 3, -4}},
                  {2 * 0.0125 * (3.0 / 5) / 25}},
        AngleCase{"hollow_cylinder_outer_radius", kShapeHolcyl, {3, {0.01, 0.0125, 1}}, {{4, 0, 0}},
                  {2 * 0.0125 / 16}},
        AngleCase{"sphere", kShapeSphere, {1, {0.5}}, {{0, 3, 4}}, {kPi * 0.25 / 25}},
        AngleCase{"point", kShapePoint, {1, {1}}, {{1, 2, 3}}, {0}},
        AngleCase{"polygon_from_above_its_centroid", kShapePolygon, {8, {1, 3, 3, 1, 1, 1, 2, 2}}, {{2, 1.5, -5}},
                  {2.0 / 25}},
        AngleCase{"polygon_off_its_normal", kShapePolygon, {9, {1, 3, 3, 1, 1, 1, 2, 2, 0.1, 1, 3, 3, 1, 1, 1, 2, 2, 0.1}},
                  {{5, 5.5, 0}, {2, -1.5, 4}},
                  {0, 2 * (4.0 / 5) / 25}},
        AngleCase{"element_without_a_column", kShapeSphere, {1, {1}}, {{0, 0, 2}, {0, 0, 2}}, {kPi / 4, kNaN}},
        AngleCase{"unknown_type", -25, {1, {1}}, {{0, 0, 2}}, {kNaN}}),
    test::name_of);

TEST_F(Shape, FaceOnBoxWithinItsFarFieldError) {
  // The exact solid angle of an a-by-b rectangle at distance d on its axis.
  for (const auto& [a, b, d] : std::vector<std::array<double, 3>>{{1, 2, 10}, {0.03, 0.3, 2.5}, {1, 1, 1.5}}) {
    const double exact = 4 * std::asin(a * b / std::sqrt((a * a + 4 * d * d) * (b * b + 4 * d * d)));
    // The third side is made a thousandth of the smaller one so that the a by b face is the one
    // chosen. The position lies on the negative axis, where the result must still be positive.
    const double omega = solid_angles(raw_shape(kShapeBox, {3, {a, b, 1e-3 * std::min(a, b)}}), {{0, 0, -d}})[0];
    EXPECT_LE(std::abs(omega - exact), (a * a + b * b) / (4 * d * d) * exact) << a << " by " << b << " at " << d;
    // Area over distance squared treats the whole face as if it were as near and as square-on as
    // its centre, so it lies above the exact value. For 1 by 2 at 10 it is 0.02 against about
    // 0.01988.
    EXPECT_GT(omega, exact);
  }
}

TEST_F(Shape, SphereWithinItsFarFieldError) {
  for (const auto& [r, d] : std::vector<std::array<double, 2>>{{0.01, 1}, {0.5, 2}, {1, 1.5}}) {
    // The exact cone seen from outside the sphere, which needs d greater than r. The approximation
    // pi r² / d² is its leading term and lies below it, so the difference is bounded on its
    // absolute value.
    const double exact = 2 * kPi * (1 - std::sqrt(1 - r * r / (d * d)));
    // The factors 0.6 and 0.8 form a unit vector, so the distance is d while the direction lies
    // off the axes.
    const double omega = solid_angles(raw_shape(kShapeSphere, {1, {r}}), {{d * 0.6, 0, d * 0.8}})[0];
    EXPECT_LE(std::abs(omega - exact), r * r / (2 * d * d) * exact) << r << " at " << d;
  }
}

TEST_F(Shape, TubeTurnedAboutItsFirstAxis) {
  // The tube's axis points at the sample before the turn; the sample sits at -L2 along it, and the
  // turn by b about the first axis takes that vector into the tube's own frame.
  const double r = 0.0127, h = 0.3, L2 = 2.5;
  const KRTshape tube = raw_shape(kShapeCylinder, {2, {r, h}});
  for (const double b : {0.0, 0.3, kPi / 2, 2.0, -0.7}) {
    Mat3 turn;
    KRFrotation_x(b, turn);
    Vec3 v{};
    // Takes the third column of the rotation times -L2, the sample position as seen in the tube's
    // frame. At b = 0 the tube is seen end-on and the result is 0; at a quarter turn it is the
    // full 2 r h / L2², about 0.00122.
    for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)] = turn(i, 2) * -L2;
    EXPECT_TRUE(near(solid_angles(tube, {v})[0], 2 * r * h * std::abs(std::sin(b)) / (L2 * L2))) << "b = " << b;
  }
}

TEST_F(Shape, AZeroPositionGivesNoFiniteSolidAngle) {
  for (const KRTshape& s : {raw_shape(kShapeBox, {3, {1, 1, 1}}), raw_shape(kShapeCylinder, {2, {1, 1}}),
                            raw_shape(kShapeSphere, {1, {1}})})
    EXPECT_FALSE(std::isfinite(solid_angles(s, {{0, 0, 0}})[0])) << s.shape_type;
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Shape, PositionsOfAnotherShapeAreRefused) {
  const KRTshape s = raw_shape(kShapeSphere, {1, {1, 2}});
  const Doubles p{0, 0, 1, 0, 0, 2};
  // Two elements need a 3 by 2 array. The first view has one column too few and the second one row
  // too few, though the six numbers behind them would suffice.
  for (const ShapePositions& g : {ShapePositions(p.data(), {3, 1}), ShapePositions(p.data(), {2, 2})}) {
    Doubles omega(2, -1);
    KRFsolid_angle_shape(s, g, omega, status);
    // Refused calls leave the output as it was, here -1, instead of filling it with NaN. The
    // status is the sign that nothing was computed.
    EXPECT_EQ(omega, (Doubles{-1, -1}));
  }
  const std::string refused = "position array must have 3 rows and one column per element (KRFsolid_angle_shape)";
  EXPECT_EQ(printed(), (Lines{E(refused), E(refused)}));
}

TEST_F(Shape, PerTypeRoutinesGiveNaNWhereThereIsNothingToRead) {
  const Doubles d{3, 2, 1};
  const Doubles p{0, 0, 5};
  Doubles omega(2, -1);
  // Called directly, the per-type routines get no checked shape, so they must cope with short
  // input. The smallest side is 1, which makes the face 3 * 2 and the first value 6 / 25; the
  // second output entry has no column behind it.
  KRFsolid_angle_box(ShapeDimensions(d.data(), {3, 1}), ShapePositions(p.data(), {3, 1}), omega);
  EXPECT_TRUE(near(omega, Doubles{6.0 / 25, kNaN}));  // no column nor position for the second entry
  KRFsolid_angle_cylinder(ShapeDimensions(d.data(), {1, 3}), ShapePositions(p.data(), {3, 1}), omega);
  EXPECT_TRUE(near(omega, Doubles{kNaN, kNaN}));  // a cylinder of one row
  Doubles v(1, -1);
  // The same three numbers viewed as one row: a single row is too short for even one x and y pair,
  // so there is no area to compute.
  KRFvolume_polygon(ShapeDimensions(d.data(), {1, 3}), v);  // no vertex
  EXPECT_TRUE(std::isnan(v[0]));
}

// Through the entry point, and in a NeXus file.

class ShapeOperations : public testing::StandinTest {
 protected:
  // The base class sets up first, and the class must be defined before any test creates an object
  // of it.
  void SetUp() override {
    StandinTest::SetUp();
    testing::define_standin_class<KRTshape>();
    standin::take_output();
  }
  // Builds the argument list as the entry point receives it: the class name, the operation name,
  // then the operation's own arguments. Display is run with no output values, the other operations
  // with one.
  static standin::CallResult run(const char* op, std::vector<mxArray*> args, int nlhs = 1) {
    std::vector<mxArray*> in{standin::str("KRTshape"), standin::str(op)};
    in.insert(in.end(), args.begin(), args.end());
    return standin::call(nlhs, in);
  }
  /// A MATLAB shape object of the type and dimensions.
  static mxArray* host_shape(std::int32_t type, std::size_t rows, const Doubles& v) {
    mxArray* s = standin::object("KRTshape");
    mxSetProperty(s, 0, "shape_type", standin::i32row({type}));
    // MATLAB stores matrices column by column, the same order as the test data, so the values can
    // be copied straight through.
    mxArray* m = mxCreateDoubleMatrix(rows, v.size() / rows, mxREAL);
    std::copy(v.begin(), v.end(), mxGetPr(m));
    mxSetProperty(s, 0, "dimensions", m);
    return s;
  }
  KRTstatus status;
};

TEST_F(ShapeOperations, CreateCheckAndDisplay) {
  // The first object is the one to fill and the second supplies the type and dimensions.
  auto r = run("create", {standin::object("KRTshape"), host_shape(kShapeBox, 3, {1, 2, 0.5})});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const mxArray* base = testing::property(r.outputs[0], 1, "base");
  EXPECT_TRUE(mxIsLogicalScalarTrue(mxGetProperty(base, 0, "valid")));
  const mxArray* dims = testing::property(r.outputs[0], 1, "dimensions");
  EXPECT_EQ(Doubles(mxGetPr(dims), mxGetPr(dims) + mxGetNumberOfElements(dims)), (Doubles{1, 2, 0.5}));
  EXPECT_EQ(mxGetM(dims), 3u);

  auto c = run("check", {r.outputs[0]});
  ASSERT_FALSE(c.failed);
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(c.outputs[0])), 0);

  auto d = run("display", {r.outputs[0]}, 0);
  ASSERT_FALSE(d.failed);
  // Display gives the extents of the dimensions, not their values, and names the base part without
  // opening it.
  EXPECT_EQ(printed(), (Lines{" KRTshape", "- base = KRTbase", "- shape_type =        1", "- dimensions[3,1]"}));
}

TEST_F(ShapeOperations, CreateOfBadDimensionsFails) {
  // The inner radius 2 exceeds the outer radius 1. Through the entry point the failed check ends
  // the call with an error, whereas the C++ create would hand back a filled shape and a failed
  // status.
  auto r = run("create", {standin::object("KRTshape"), host_shape(kShapeHolcyl, 3, {2, 1, 1})});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.error, "LIBVEMOEXC: error returned from function \"KRTshape_create\"");
  EXPECT_EQ(printed(), Lines{E(kBadHolcyl)});
  // The second object is untouched after its creation, so its type is still unset and the type
  // message appears.
  auto d = run("create", {standin::object("KRTshape"), standin::object("KRTshape")});
  EXPECT_TRUE(d.failed);
  EXPECT_EQ(printed(), Lines{E(kBadType)});
}

TEST_F(ShapeOperations, ReadsBackFromANexusFile) {
  test::ScratchFolder scratch("instrument");
  const std::string file = scratch.path("shape.nxs");
  KRTshape out;
  KRFcreate_fields(out, Given<KRTshape>().with(&KRTshape::shape_type, kShapePolygon).with(&KRTshape::dimensions, Matrix{7, {0, 1, 0, 0, 0, 1, 0.2, 0, 2, 0, 0, 0, 2, 0.3}}.grid()), status);
  out.base.entry_name = "panel";
  KRTfileio f;
  KRFfile_open(f, file, kFileCreate, status);
  // An empty group name lets the writer choose; it hands back the name it used, which the read
  // below has to ask for.
  Text256 blank;
  KRFfile_write(out, f, blank, status);
  KRFfile_close(f, status);
  EXPECT_EQ(blank, "shape");

  KRTshape in;
  // Closing and opening again for reading makes the values come from the file and not from what
  // the writer still held.
  KRFfile_open(f, file, kFileRead, status);
  Text256 entry = "shape";
  KRFfile_read(in, f, entry, status);
  KRFfile_close(f, status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  // The group in the file is called "shape" while the entry name is "panel". The name stored with
  // the shape must come back, not the group name and not the default "unknown".
  EXPECT_EQ(in.base.entry_name, "panel");
  EXPECT_TRUE(in.base.valid);
  EXPECT_EQ(in.shape_type, kShapePolygon);
  EXPECT_EQ(in.dimensions.extents(), (std::array<Index, 2>{7, 2}));
  EXPECT_EQ(values_of(in), values_of(out));
}

}  // namespace
}  // namespace vx
