// Geometries of detector assemblies: default, create, set, get, check, destroy and resize; the
// placeholder, by-index and description-file builders and their grouping into shape entries; the
// element copies and completion of effective geometries; volumes and solid angles per element
// against closed forms; refusals of bad index lists and lengths; a NeXus round trip.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "frames_support.hpp"
#include "instrument/geometry.hpp"
#include "instrument_support.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::Columns;
using test::E;
using test::kNaN;
using test::Lines;
using test::Matrices;
using test::printed;
using test::W;

using Ints = std::vector<std::int32_t>;
using Doubles = std::vector<double>;

constexpr double kPi = std::numbers::pi;

/// Test names of a parameterised suite from the cases' name fields.
struct NameOf {
  template <class Info>
  std::string operator()(const Info& i) const {
    return i.param.name;
  }
};
constexpr NameOf name_of;

constexpr const char* kNoTranslation = "translation+vector is wrong shape must be 3*n array (KRFcheck_translation)";
constexpr const char* kNoRotmat =
    "Rotation matrix is wrong shape must be 3*3*n array - failure in KRFcheck_orientation";
constexpr const char* kIncommensurate =
    "rotmat and translation of incommensurate length, or output is of wrong shape(KRFs2sprime_translation)";
constexpr const char* kMapLength = "supplied array must be correct length to receivearray (KRFget_integer)";

using test::ints_of;
Doubles values_of(const PtrArray<double, 2>& a) { return Doubles(a.flat().begin(), a.flat().end()); }

/// A valid shape of the type holding the values as they are (rows by columns), unchecked.
KRTshape raw_shape(std::int32_t type, Index rows, const Doubles& v) {
  KRTstatus s;
  KRTshape shape;
  const Grid<const double, 2> g(v.data(), {rows, rows == 0 ? 0 : static_cast<Index>(v.size()) / rows});
  KRFset_real(shape.dimensions, &g, s);
  shape.shape_type = type;
  shape.base.valid = true;
  return shape;
}

Matrices identities(std::size_t n) {
  Mat3 one;
  KRFunit_matrix(one.grid());
  return Matrices(n, one);
}

/// The element's matrix turning by w about the second axis (its rows are the element's axes).
Mat3 about_second_axis(double w) {
  Mat3 m;
  KRFrotation_y(w, m);
  return m;
}

/// The geometry created from all its parts.
void create_geometry(KRTgeometry& g, const KRTtranslation& t, const KRTorientation& o,
                     std::span<const std::int32_t> to_shape, std::span<const std::int32_t> to_index,
                     std::span<const KRTshape> table, KRTstatus& s) {
  KRFcreate_fields(g,
                   Given<KRTgeometry>()
                       .with(&KRTgeometry::translation, t)
                       .with(&KRTgeometry::orientation, o)
                       .with(&KRTgeometry::elmt_to_shape, to_shape)
                       .with(&KRTgeometry::elmt_to_index, to_index)
                       .with(&KRTgeometry::shape, table),
                   s);
}

/// A valid geometry of the positions, matrices, maps and entries as given (created, so checked).
KRTgeometry geometry_of(const Columns& positions, const Matrices& matrices, const Ints& to_shape,
                        const Ints& to_index, const std::vector<KRTshape>& table) {
  KRTstatus s;
  KRTgeometry g;
  create_geometry(g, test::translation_of(positions), test::orientation_of(matrices), to_shape, to_index, table, s);
  standin::take_output();
  return g;
}

/// n elements at (i, 0, 0), identity matrices, each its own column of one sphere entry of radius i / 10.
KRTgeometry spheres(std::int32_t n) {
  Columns p;
  Ints to_shape, to_index;
  Doubles radii;
  for (std::int32_t i = 1; i <= n; ++i) {
    p.push_back({static_cast<double>(i), 0, 0});
    to_shape.push_back(1);
    to_index.push_back(i);
    radii.push_back(i / 10.0);
  }
  return geometry_of(p, identities(p.size()), to_shape, to_index, {raw_shape(kShapeSphere, 1, radii)});
}

Doubles volumes_of(const KRTgeometry& g, KRTstatus& status) {
  Doubles v(static_cast<std::size_t>(g.count()), -1);
  KRFvolume_geometry(g, v, status);
  return v;
}
Doubles solid_angles_of(const KRTgeometry& g, KRTstatus& status, const Vec3& sample = {0, 0, 0}) {
  Doubles o(static_cast<std::size_t>(g.count()), -1);
  KRFsolid_angle_geometry(g, sample, o, status);
  return o;
}

class Geometry : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// The record

TEST_F(Geometry, DefaultHoldsNothing) {
  const KRTgeometry g;
  EXPECT_EQ(g.base.entry_name, "unknown");
  EXPECT_TRUE(KRFinitialised(g.base));
  EXPECT_FALSE(KRFvalid(g));
  EXPECT_FALSE(g.translation.base.valid || g.translation.vector.associated());
  EXPECT_FALSE(g.orientation.base.valid || g.orientation.rotmat.associated());
  EXPECT_FALSE(g.elmt_to_shape.associated() || g.elmt_to_index.associated());
  EXPECT_FALSE(g.shape.allocated());
  EXPECT_EQ(g.count(), 0);
}

TEST_F(Geometry, CheckOfTheDefaultReportsTranslationAndOrientation) {
  KRFcheck(KRTgeometry{}, status);
  EXPECT_EQ(printed(), (Lines{E(kNoTranslation), E(kNoRotmat), E(kNoRotmat)}));
}

TEST_F(Geometry, CheckExaminesValidEntriesOnlyAndNotTheCounts) {
  KRTgeometry g = spheres(3);
  g.elmt_to_shape.associate(g.elmt_to_shape.data(), {1});  // maps shorter than the translation
  KRFcheck(g, status);
  EXPECT_EQ(printed(), Lines{});

  KRFrealloc(g.shape, 3, true, status);  // entries 2 and 3 are default: not valid, skipped
  g.shape.flat()[1] = raw_shape(kShapeBox, 2, {1, 1});
  KRFcheck(g, status);
  EXPECT_EQ(printed(), Lines{E("Invalid box parameters - failed in KRFcheck_box")});
}

TEST_F(Geometry, DestroyReleasesThePartsAndKeepsATableWithAnInvalidEntry) {
  KRTgeometry g = spheres(2);
  KRFdestroy(g, status);
  EXPECT_FALSE(KRFvalid(g));
  EXPECT_FALSE(g.translation.vector.associated() || g.orientation.rotmat.associated());
  EXPECT_FALSE(g.elmt_to_shape.associated() || g.elmt_to_index.associated());
  EXPECT_FALSE(g.shape.allocated());

  KRTgeometry h = spheres(2);
  KRFrealloc(h.shape, 2, true, status);  // entry 2 not valid
  KRFdestroy(h, status);
  EXPECT_FALSE(KRFvalid(h));
  EXPECT_FALSE(h.translation.vector.associated() || h.orientation.rotmat.associated());
  EXPECT_FALSE(h.elmt_to_shape.associated() || h.elmt_to_index.associated());
  ASSERT_TRUE(h.shape.allocated());
  EXPECT_EQ(h.shape.size(), 2);
  EXPECT_EQ(KRFnelements_shape(h.shape.flat()[0]), 2);
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// Create, set, get, resize

TEST_F(Geometry, CreateCopiesValidParts) {
  const KRTtranslation t = test::translation_of({{1, 2, 3}, {4, 5, 6}});
  const KRTorientation o = test::orientation_of(identities(2));
  const std::vector<KRTshape> table{raw_shape(kShapeSphere, 1, {0.5}), raw_shape(kShapeBox, 3, {1, 2, 3})};
  KRTgeometry g;
  g.base.entry_name = "old";
  const Ints to_shape{2, 1}, to_index{1, 1};
  create_geometry(g, t, o, to_shape, to_index, table, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(g.base.entry_name, "unknown");
  EXPECT_EQ(test::columns_of(g.translation), (Columns{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_NE(g.translation.vector.data(), t.vector.data());
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{2, 1}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 1}));
  ASSERT_EQ(g.shape.size(), 2);
  EXPECT_EQ(g.shape.flat()[1].shape_type, kShapeBox);
  EXPECT_EQ(values_of(g.shape.flat()[1].dimensions), (Doubles{1, 2, 3}));
  EXPECT_NE(g.shape.flat()[1].dimensions.data(), table[1].dimensions.data());
}

struct CreateCase {
  const char* name;
  bool translation, orientation;
  int shapes;  // entries given; -1: one entry that is not valid
  Lines want;
};
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class GeometryCreate : public testing::StandinTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(GeometryCreate, RefusesInvalidPartsAndLeavesTheDefault) {
  const CreateCase& c = GetParam();
  KRTstatus status;
  const KRTtranslation t = c.translation ? test::translation_of({{1, 2, 3}}) : KRTtranslation{};
  const KRTorientation o = c.orientation ? test::orientation_of(identities(1)) : KRTorientation{};
  std::vector<KRTshape> table;
  if (c.shapes < 0) table.emplace_back();
  for (int k = 0; k < c.shapes; ++k) table.push_back(raw_shape(kShapeSphere, 1, {1}));
  KRTgeometry g = spheres(2);
  g.base.entry_name = "old";
  const Ints one{1};
  create_geometry(g, t, o, one, one, table, status);
  EXPECT_EQ(printed(), c.want);
  EXPECT_FALSE(KRFvalid(g));
  EXPECT_EQ(g.base.entry_name, "unknown");
  EXPECT_FALSE(g.translation.vector.associated() || g.elmt_to_shape.associated() || g.shape.allocated());
}

const char* const kBadT = "KRTtranslation failure, all nested objects MUST be initialised (KRFcreate_geometry)";
const char* const kBadO = "KRTorientation failure, all nested objects MUST be initialised (KRFcreate_geometry)";
const char* const kBadS = "KRTshape failure, all nested objects MUST be initialised (KRFcreate_geometry)";

INSTANTIATE_TEST_SUITE_P(All, GeometryCreate,
                         ::testing::Values(CreateCase{"empty_shape_array", true, true, 0, {E(kBadS)}},
                                           CreateCase{"invalid_shape_entry", true, true, -1, {E(kBadS)}},
                                           CreateCase{"invalid_translation_and_orientation", false, false, 1,
                                                      {E(kBadT), E(kBadO)}},
                                           CreateCase{"nothing_valid", false, false, 0,
                                                      {E(kBadT), E(kBadO), E(kBadS)}}),
                         name_of);

TEST_F(Geometry, CreateAfterAnEarlierErrorSetsNothing) {
  KRTstatus earlier = test::failed_status();
  KRTgeometry g;
  const Ints one{1};
  create_geometry(g, test::translation_of({{1, 2, 3}}), test::orientation_of(identities(1)), one, one,
                     std::vector<KRTshape>{raw_shape(kShapeSphere, 1, {1})}, earlier);
  EXPECT_FALSE(KRFvalid(g));
  EXPECT_FALSE(g.translation.vector.associated());
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, CreateFromItsOwnShapeTable) {
  KRTgeometry g = spheres(2);
  const std::span<const KRTshape> own = g.shape.flat();
  create_geometry(g, g.translation, g.orientation, g.elmt_to_shape.flat(), g.elmt_to_index.flat(), own, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(test::columns_of(g.translation), (Columns{{1, 0, 0}, {2, 0, 0}}));
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), (Doubles{0.1, 0.2}));
}

TEST_F(Geometry, SetWithoutAReferenceNeedsAValidGeometry) {
  KRTgeometry g;
  const KRTtranslation t = test::translation_of({{1, 2, 3}});
  const KRTorientation o = test::orientation_of(identities(1));
  const Ints ones{1};
  const std::vector<KRTshape> table{raw_shape(kShapeSphere, 1, {1})};
  KRFset_fields(g, status,
                Given<KRTgeometry>()
                    .with(&KRTgeometry::translation, t)
                    .with(&KRTgeometry::orientation, o)
                    .with(&KRTgeometry::elmt_to_shape, ones)
                    .with(&KRTgeometry::elmt_to_index, ones)
                    .with(&KRTgeometry::shape, table));
  EXPECT_EQ(printed(), Lines{E("Set can only be called on an initialised object (KRFset_geometry)")});
  EXPECT_FALSE(KRFvalid(g));
  EXPECT_FALSE(g.translation.vector.associated() || g.elmt_to_shape.associated() || g.shape.allocated());

  KRTgeometry invalid;
  KRTgeometry h = spheres(1);
  KRFset_fields(h, status, {}, &invalid);
  EXPECT_EQ(printed(), Lines{E("Reference object MUST be initialised (KRFset_geometry)")});
}

TEST_F(Geometry, SetWithAReferenceTakesItsPartsThenTheGivenOnes) {
  const KRTgeometry ref = spheres(3);
  KRTgeometry g;
  g.base.entry_name = "mine";
  const Ints index{3, 2, 1};
  KRFset_fields(g, status, Given<KRTgeometry>().with(&KRTgeometry::elmt_to_index, index), &ref);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(g.base.entry_name, "mine");
  EXPECT_EQ(test::columns_of(g.translation), test::columns_of(ref.translation));
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{1, 1, 1}));
  EXPECT_EQ(ints_of(g.elmt_to_index), index);
  EXPECT_EQ(ints_of(ref.elmt_to_index), (Ints{1, 2, 3}));
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), (Doubles{0.1, 0.2, 0.3}));
  EXPECT_NE(g.shape.flat()[0].dimensions.data(), ref.shape.flat()[0].dimensions.data());

  // Itself as the reference, and its own map given back as a part.
  const std::span<const std::int32_t> own = g.elmt_to_index.flat();
  KRFset_fields(g, status, Given<KRTgeometry>().with(&KRTgeometry::elmt_to_shape, own), &g);
  EXPECT_EQ(ints_of(g.elmt_to_shape), index);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, SetReplacesTheShapeTableAndChecks) {
  KRTgeometry g = spheres(2);
  const std::vector<KRTshape> table{raw_shape(kShapeBox, 3, {1, 2, 3}), raw_shape(kShapeCylinder, 1, {1})};
  KRFset_fields(g, status, Given<KRTgeometry>().with(&KRTgeometry::shape, table));
  // The copy of the entry checks it, and so does the geometry's check.
  const std::string cylinder = E("Invalid cylinder parameters - failed in KRFcheck_cylinder");
  EXPECT_EQ(printed(), (Lines{cylinder, cylinder}));
  ASSERT_EQ(g.shape.size(), 2);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapeBox);

  KRTstatus fresh;
  const std::span<const KRTshape> own = g.shape.flat().first(1);  // part of its own table
  KRFset_fields(g, fresh, Given<KRTgeometry>().with(&KRTgeometry::shape, own));
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), (Doubles{1, 2, 3}));
}

TEST_F(Geometry, CopyOfValidAndInvalidSources) {
  KRTgeometry source = spheres(2);
  source.base.entry_name = "source";
  KRTgeometry copy;
  KRFcopy(source, copy, status);
  EXPECT_TRUE(KRFvalid(copy));
  EXPECT_EQ(copy.base.entry_name, "source");
  EXPECT_EQ(ints_of(copy.elmt_to_index), (Ints{1, 2}));
  EXPECT_NE(copy.elmt_to_index.data(), source.elmt_to_index.data());

  KRTgeometry invalid;
  invalid.base.entry_name = "nothing";
  KRFcopy(invalid, copy, status);
  EXPECT_EQ(copy.base.entry_name, "nothing");
  EXPECT_FALSE(KRFvalid(copy));
  EXPECT_EQ(ints_of(copy.elmt_to_index), (Ints{1, 2}));  // only the base part is copied
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, GetRefusesAShortMapOutputAndStillCopiesTheRest) {
  const KRTgeometry g = spheres(3);
  Ints to_shape(2, 7), to_index(3, 7);
  KRTtranslation t;
  PlainArray<KRTshape, 1> table;
  KRFalloc(table, 1, status);
  KRTgeometry whole;
  KRFget_fields(g, status,
                Wanted<KRTgeometry>()
                    .with(&KRTgeometry::translation, &t)
                    .with(&KRTgeometry::elmt_to_shape, std::span<std::int32_t>(to_shape))
                    .with(&KRTgeometry::elmt_to_index, std::span<std::int32_t>(to_index))
                    .with(&KRTgeometry::shape, &table)
                    .whole(&whole));
  EXPECT_EQ(printed(), Lines{E(kMapLength)});
  EXPECT_EQ(to_shape, (Ints{0, 0}));
  EXPECT_EQ(to_index, (Ints{1, 2, 3}));
  EXPECT_EQ(test::columns_of(t), (Columns{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  ASSERT_EQ(table.size(), 1);
  EXPECT_EQ(values_of(table.flat()[0].dimensions), (Doubles{0.1, 0.2, 0.3}));
  EXPECT_TRUE(KRFvalid(whole));

  PlainArray<KRTshape, 1> two;
  KRFalloc(two, 2, status);
  KRFget_fields(g, status, Wanted<KRTgeometry>().with(&KRTgeometry::shape, &two));
  EXPECT_EQ(printed(), Lines{E("original and copy array of structures must be of same length (KRFcopy)")});

  // An output that is part of a longer array takes the map and leaves the rest.
  std::array<std::int32_t, 6> rows{};
  KRFget_fields(g, status,
                Wanted<KRTgeometry>().with(&KRTgeometry::elmt_to_index, std::span<std::int32_t>(rows).first(3)));
  EXPECT_EQ(rows, (std::array<std::int32_t, 6>{1, 2, 3, 0, 0, 0}));
}

TEST_F(Geometry, GetAllocSizesTheOutputs) {
  const KRTgeometry g = spheres(3);
  PlainArray<std::int32_t, 1> to_shape, to_index;
  PlainArray<KRTshape, 1> table;
  KRTorientation o;
  KRFget_alloc_fields(g, status,
                      WantedAlloc<KRTgeometry>()
                          .with(&KRTgeometry::orientation, &o)
                          .with(&KRTgeometry::elmt_to_shape, &to_shape)
                          .with(&KRTgeometry::elmt_to_index, &to_index)
                          .with(&KRTgeometry::shape, &table));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(Ints(to_shape.flat().begin(), to_shape.flat().end()), (Ints{1, 1, 1}));
  EXPECT_EQ(Ints(to_index.flat().begin(), to_index.flat().end()), (Ints{1, 2, 3}));
  ASSERT_EQ(table.size(), 1);
  EXPECT_EQ(table.flat()[0].shape_type, kShapeSphere);
  EXPECT_EQ(o.count(), 3);
}

TEST_F(Geometry, ResizeKeepsMapsOfTheSameLengthAndTheFlags) {
  KRTgeometry g = spheres(3);
  KRFresize_geometry(g, 3, status);
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 2, 3}));
  EXPECT_TRUE(KRFvalid(g));

  KRFresize_geometry(g, 5, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(g.count(), 5);
  EXPECT_EQ(g.elmt_to_index.size(), 5);
  EXPECT_EQ(g.translation.count(), 5);
  EXPECT_EQ(g.orientation.count(), 5);
  EXPECT_TRUE(KRFvalid(g) && KRFvalid(g.translation));
  EXPECT_EQ(g.shape.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// The placeholder geometry

TEST_F(Geometry, PlaceholderOfThreeDetectors) {
  KRTgeometry g;
  g.base.entry_name = "kept";
  KRFcreate_default_geometry(g, Ints{9, 4, 7}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(g.base.entry_name, "kept");
  EXPECT_EQ(test::columns_of(g.translation), Columns(3, Vec3{1, 1, 1}));
  Mat3 ones;
  ones.a.fill(1);
  EXPECT_EQ(test::matrices_of(g.orientation), Matrices(3, ones));
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{1, 1, 1}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 2, 3}));
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapePoint);
  EXPECT_EQ(g.shape.flat()[0].dimensions.extents(), (std::array<Index, 2>{1, 3}));
  EXPECT_EQ(volumes_of(g, status), (Doubles{0, 0, 0}));
}

TEST_F(Geometry, PlaceholderOfAnEmptyList) {
  KRTgeometry g;
  KRFcreate_default_geometry(g, Ints{}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(g.count(), 0);
  EXPECT_TRUE(g.elmt_to_shape.associated() && g.elmt_to_index.associated());
  EXPECT_EQ(g.elmt_to_index.size(), 0);
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapePoint);
  EXPECT_EQ(KRFnelements_shape(g.shape.flat()[0]), 0);
}

TEST_F(Geometry, PlaceholderKeepsTheTableLengthButAlwaysHasAnEntry) {
  KRTgeometry g;
  KRFrealloc(g.shape, 2, false, status);
  KRFcreate_default_geometry(g, Ints{1}, status);
  EXPECT_EQ(g.shape.size(), 2);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapePoint);

  KRTgeometry h;
  KRFrealloc(h.shape, 0, false, status);  // allocated without entries
  KRFcreate_default_geometry(h, Ints{1, 2}, status);
  ASSERT_EQ(h.shape.size(), 1);
  EXPECT_EQ(KRFnelements_shape(h.shape.flat()[0]), 2);
  EXPECT_EQ(printed(), Lines{});
}

// ---------------------------------------------------------------------------------------------
// Geometry of selected reference elements

/// Reference: six elements in three entries (1: spheres, 2: boxes, 3: cylinders), element e at
/// (e, 0, 0) with the matrix turning by e / 10 about the second axis.
KRTgeometry reference_geometry() {
  Columns p;
  Matrices m;
  for (int e = 1; e <= 6; ++e) {
    p.push_back({static_cast<double>(e), 0, 0});
    m.push_back(about_second_axis(e / 10.0));
  }
  return geometry_of(p, m, {3, 1, 2, 1, 2, 3}, {1, 1, 1, 2, 2, 2},
                     {raw_shape(kShapeSphere, 1, {10, 20}), raw_shape(kShapeBox, 3, {1, 1, 1, 2, 2, 2}),
                      raw_shape(kShapeCylinder, 2, {5, 50, 6, 60})});
}

TEST_F(Geometry, IndexBuilderKeepsOnlyTheEntriesUsedInTheirOrder) {
  const KRTgeometry ref = reference_geometry();
  // Reference elements 6 (entry 3) and 2 (entry 1), with P = (2, 1), O = (1, 2): new element 2 is
  // reference 6, new element 1 reference 2.
  KRTgeometry g;
  KRFcreate_index_geometry(g, ref, Ints{2, 1}, Ints{1, 2}, Ints{6, 2}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(test::columns_of(g.translation), (Columns{{2, 0, 0}, {6, 0, 0}}));
  EXPECT_EQ(test::matrices_of(g.orientation), (Matrices{about_second_axis(0.2), about_second_axis(0.6)}));
  ASSERT_EQ(g.shape.size(), 2);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapeSphere);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), Doubles{10});
  EXPECT_EQ(g.shape.flat()[1].shape_type, kShapeCylinder);
  EXPECT_EQ(values_of(g.shape.flat()[1].dimensions), (Doubles{6, 60}));
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{1, 2}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 1}));
}

TEST_F(Geometry, IndexBuilderOrdersAnEntrysColumnsByNewElement) {
  // Reference entry 2 of eight columns; its columns 7 and 4 become new elements 2 and 1.
  Doubles dims;
  for (int c = 1; c <= 8; ++c) dims.insert(dims.end(), {1.0 * c, 0.0});
  const KRTgeometry ref =
      geometry_of({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, identities(3), {1, 2, 2}, {1, 7, 4},
                  {raw_shape(kShapeSphere, 1, {1}), raw_shape(kShapeCylinder, 2, dims)});
  KRTgeometry g;
  // i = 1: R = 2 to P(O(1)) = P(2) = 2; i = 2: R = 3 to P(O(2)) = P(1) = 1.
  KRFcreate_index_geometry(g, ref, Ints{1, 2}, Ints{2, 1}, Ints{2, 3}, status);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), (Doubles{4, 0, 7, 0}));
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{1, 1}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 2}));
  EXPECT_EQ(test::columns_of(g.translation), (Columns{{3, 0, 0}, {2, 0, 0}}));
}

TEST_F(Geometry, IndexBuilderOfAReferenceElementWithoutEntry) {
  // Element 2 of the reference belongs to no entry (a negative type code in its file).
  const KRTgeometry ref = geometry_of({{1, 0, 0}, {2, 0, 0}}, identities(2), {1, 0}, {1, 0},
                                      {raw_shape(kShapeSphere, 1, {1})});
  KRTgeometry g;
  KRFcreate_index_geometry(g, ref, Ints{1, 2}, Ints{1, 2}, Ints{2, 1}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{0, 1}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{0, 1}));
  EXPECT_TRUE(test::near(volumes_of(g, status), Doubles{kNaN, 4 * kPi / 3}));
}

TEST_F(Geometry, IndexBuilderFromItself) {
  KRTgeometry g = reference_geometry();
  KRFcreate_index_geometry(g, g, Ints{1}, Ints{1}, Ints{5}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(test::columns_of(g.translation), (Columns{{5, 0, 0}}));
  ASSERT_EQ(g.shape.size(), 1);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), (Doubles{2, 2, 2}));
}

struct IndexFault {
  const char* name;
  Ints P, O, R;
  std::string want;
};
void PrintTo(const IndexFault& c, std::ostream* os) { *os << c.name; }

class GeometryIndexFault : public testing::StandinTest, public ::testing::WithParamInterface<IndexFault> {};

TEST_P(GeometryIndexFault, RefusedAndLeftAtTheDefault) {
  const IndexFault& c = GetParam();
  KRTstatus status;
  const KRTgeometry ref = reference_geometry();
  KRTgeometry g = spheres(2);
  g.base.entry_name = "old";
  KRFcreate_index_geometry(g, ref, c.P, c.O, c.R, status);
  EXPECT_EQ(printed(), Lines{E(c.want)});
  EXPECT_FALSE(KRFvalid(g));
  EXPECT_EQ(g.base.entry_name, "unknown");
  EXPECT_FALSE(g.translation.vector.associated() || g.orientation.rotmat.associated());
  EXPECT_FALSE(g.elmt_to_shape.associated() || g.shape.allocated());
}

INSTANTIATE_TEST_SUITE_P(
    All, GeometryIndexFault,
    ::testing::Values(
        IndexFault{"reference_element_zero", {1, 2}, {1, 2}, {0, 1},
                   "list entry outside the reference(KRFcreate_index_geometry)"},
        IndexFault{"reference_element_beyond", {1, 2}, {1, 2}, {1, 7},
                   "list entry outside the reference(KRFcreate_index_geometry)"},
        IndexFault{"order_beyond_the_position_map", {1, 2}, {1, 3}, {1, 2},
                   "map_b entry outside map_a(KRFcreate_index_geometry)"},
        IndexFault{"order_shorter_than_the_list", {1, 2}, {1}, {1, 2},
                   "map_b and list must be of same length(KRFcreate_index_geometry)"},
        IndexFault{"position_beyond_the_elements", {1, 3}, {1, 2}, {1, 2},
                   "map_a entry outside the list(KRFcreate_index_geometry)"},
        IndexFault{"position_map_not_a_permutation", {2, 2}, {1, 2}, {1, 2},
                   "position map P(O) must take every value 1 to n once (KRFcreate_index_geometry)"},
        IndexFault{"order_repeats_a_position", {1, 2}, {2, 2}, {1, 2},
                   "position map P(O) must take every value 1 to n once (KRFcreate_index_geometry)"}),
    name_of);

TEST_F(Geometry, IndexBuilderRefusesReferenceMapsOutsideItsTable) {
  for (const auto& [to_shape, to_index] :
       std::vector<std::pair<Ints, Ints>>{{{3, 1}, {1, 1}}, {{1, 1}, {1, 2}}, {{1, 1}, {1, -1}}}) {
    KRTgeometry ref = geometry_of({{1, 0, 0}, {2, 0, 0}}, identities(2), {1, 1}, {1, 1},
                                  {raw_shape(kShapeSphere, 1, {1})});
    std::copy(to_shape.begin(), to_shape.end(), ref.elmt_to_shape.data());
    std::copy(to_index.begin(), to_index.end(), ref.elmt_to_index.data());
    KRTgeometry g;
    KRFcreate_index_geometry(g, ref, Ints{1, 2}, Ints{1, 2}, Ints{1, 2}, status);
    EXPECT_EQ(printed(), Lines{E("reference element maps point outside its shape table (KRFcreate_index_geometry)")});
    EXPECT_FALSE(KRFvalid(g));
    EXPECT_FALSE(g.shape.allocated());
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry from detector description columns

/// Columns of n detectors with every width, turn and angle given, L2 2.
struct FileColumns {
  Doubles w_x, w_y, w_z, a_x, a_y, a_z, phi, theta, L2;
  explicit FileColumns(std::size_t n)
      : w_x(n, 0.1), w_y(n, 0.2), w_z(n, 0.3), a_x(n, 0), a_y(n, 0), a_z(n, 0), phi(n, 0), theta(n, 0), L2(n, 2) {}
  [[nodiscard]] GeometryColumns view() const { return {w_x, w_y, w_z, a_x, a_y, a_z, phi, theta, L2}; }
};

TEST_F(Geometry, FileBuilderGroupsByTypeCode) {
  FileColumns c(3);
  c.w_x = {1, 2, 3};
  c.w_z = {10, 20, 30};
  KRTgeometry g;
  g.base.entry_name = "kept";
  KRFcreate_fromfile_geometry(g, c.view(), 3, Ints{2, 0, 2}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(g));
  EXPECT_EQ(g.base.entry_name, "kept");
  ASSERT_EQ(g.shape.size(), 2);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapePoint);
  EXPECT_EQ(values_of(g.shape.flat()[0].dimensions), Doubles{0});
  EXPECT_EQ(g.shape.flat()[1].shape_type, kShapeCylinder);
  // A tube's width is its diameter: the cylinder takes half of it as its radius.
  EXPECT_EQ(values_of(g.shape.flat()[1].dimensions), (Doubles{0.5, 10, 1.5, 30}));
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{2, 1, 2}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 1, 2}));
}

TEST_F(Geometry, FileBuilderLeavesNegativeCodesOutAndTakesLargeOnesAsTheyAre) {
  FileColumns c(4);
  const std::int32_t large = std::numeric_limits<std::int32_t>::max();
  KRTgeometry g;
  KRFcreate_fromfile_geometry(g, c.view(), 4, Ints{1, -3, large, 1}, status);
  EXPECT_EQ(printed(), Lines{});
  ASSERT_EQ(g.shape.size(), 2);
  EXPECT_EQ(g.shape.flat()[0].shape_type, kShapeBox);
  EXPECT_EQ(KRFnelements_shape(g.shape.flat()[0]), 2);
  EXPECT_EQ(g.shape.flat()[1].shape_type, large);
  EXPECT_EQ(ints_of(g.elmt_to_shape), (Ints{1, 0, 2, 1}));
  EXPECT_EQ(ints_of(g.elmt_to_index), (Ints{1, 0, 1, 2}));
  // Neither the negative code nor the unknown one has a value.
  EXPECT_TRUE(test::near(volumes_of(g, status), Doubles{0.1 * 0.2 * 0.3, kNaN, kNaN, 0.1 * 0.2 * 0.3}));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, FileBuilderPositionsFromDistanceAndAnglesInDegrees) {
  FileColumns c(3);
  c.theta = {90, 90, 0};
  c.phi = {0, 90, 45};
  KRTgeometry g;
  KRFcreate_fromfile_geometry(g, c.view(), 3, Ints{1, 1, 1}, status);
  const Columns p = test::columns_of(g.translation);
  EXPECT_TRUE(test::near(p, Columns{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, 1e-15));
  // Without turns an element's third axis points along its direction.
  const Matrices m = test::matrices_of(g.orientation);
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3 along = test::scale(0.5, p[i]);
    EXPECT_TRUE(test::near(test::row_of(m[i], 2), along, 1e-15)) << "element " << i + 1;
  }
}

TEST_F(Geometry, FileBuilderTakesTheFirstNValues) {
  FileColumns c(3);
  KRTgeometry g;
  KRFcreate_fromfile_geometry(g, c.view(), 2, Ints{1, 2, 3}, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(g.count(), 2);
  EXPECT_EQ(g.translation.count(), 2);
  EXPECT_EQ(g.shape.size(), 2);
}

TEST_F(Geometry, FileBuilderRefusesShortColumnsAndCodes) {
  const std::string refused =
      "every column and the type codes must hold one value per detector (KRFcreate_fromfile_geometry)";
  for (int fault = 0; fault < 11; ++fault) {
    FileColumns c(3);
    Ints codes{1, 1, 1};
    std::int32_t n = 3;
    Doubles* columns[] = {&c.w_x, &c.w_y, &c.w_z, &c.a_x, &c.a_y, &c.a_z, &c.phi, &c.theta, &c.L2};
    if (fault < 9)
      columns[fault]->pop_back();
    else if (fault == 9)
      codes.pop_back();
    else
      n = -1;
    KRTgeometry g = spheres(1);
    KRFcreate_fromfile_geometry(g, c.view(), n, codes, status);
    EXPECT_EQ(printed(), Lines{E(refused)}) << "fault " << fault;
    EXPECT_EQ(g.count(), 1);
    EXPECT_EQ(test::columns_of(g.translation), (Columns{{1, 0, 0}}));
  }
}

// ---------------------------------------------------------------------------------------------
// Effective geometries

/// An effective geometry of n elements, resized but not yet filled.
KRTgeometry room_for(std::int32_t n) {
  KRTstatus s;
  KRTgeometry g;
  KRFresize_geometry(g, n, s);
  return g;
}

struct CopyCase {
  const char* name;
  Ints list;
  bool single;
  bool want;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class GeometryCopyIndex : public testing::StandinTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(GeometryCopyIndex, CopiesTheFirstListedElement) {
  const CopyCase& c = GetParam();
  KRTstatus status;
  const KRTgeometry ref = reference_geometry();  // elements 3 and 5 in entry 2 (boxes), 6 in entry 3
  KRTgeometry eff = room_for(2);
  Ints types{-25, -25};
  Doubles dims(6, -1);
  KRTtranslation out = test::translation_of({{9, 9, 9}, {9, 9, 9}}, "out");
  const bool r = KRFcopy_index_from_geometry(ref, 2, c.list, c.single, types, Grid<double, 2>(dims.data(), {3, 2}),
                                             eff, status, &out);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(r, c.want);
  // Reference element 5 is the first listed: position (5, 0, 0), entry 2 column 2.
  EXPECT_EQ(types, (Ints{-25, kShapeBox}));
  EXPECT_EQ(dims, (Doubles{-1, -1, -1, 2, 2, 2}));
  EXPECT_EQ(eff.translation.vector(0, 1), 5);
  EXPECT_EQ(test::matrices_of(eff.orientation)[1], about_second_axis(0.5));
  EXPECT_FALSE(KRFvalid(eff.translation) || KRFvalid(eff));
  if (c.want) {
    EXPECT_EQ(test::columns_of(out), (Columns{{5, 0, 0}}));
    EXPECT_EQ(out.base.entry_name, "unknown");
  } else {
    EXPECT_EQ(test::columns_of(out), (Columns{{9, 9, 9}, {9, 9, 9}}));
  }
}

INSTANTIATE_TEST_SUITE_P(All, GeometryCopyIndex,
                         ::testing::Values(CopyCase{"one_entry_single_source", {5, 3, 5}, true, true},
                                           CopyCase{"two_entries", {5, 6, 3}, true, false},
                                           CopyCase{"one_entry_not_single_source", {5, 3}, false, false},
                                           CopyCase{"one_element_flag_false", {5}, false, false}),
                         name_of);

TEST_F(Geometry, CopyIndexFillsOnlyTheRowsOfTheType) {
  const KRTgeometry ref = reference_geometry();  // element 1: cylinder (5, 50)
  KRTgeometry eff = room_for(1);
  Ints types{0};
  Doubles dims{-1, -1, -1};
  KRFcopy_index_from_geometry(ref, 1, Ints{1}, false, types, Grid<double, 2>(dims.data(), {3, 1}), eff, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(types, Ints{kShapeCylinder});
  EXPECT_EQ(dims, (Doubles{5, 50, -1}));
}

TEST_F(Geometry, CopyIndexWarnsOfWhatDoesNotFitAndGoesOn) {
  const KRTgeometry ref = reference_geometry();
  KRTgeometry eff = room_for(1);
  Ints types{0};
  Doubles dims{-1, -1, -1};
  const Grid<double, 2> d(dims.data(), {3, 1});
  // Target element 2 of a geometry of one.
  EXPECT_TRUE(KRFcopy_index_from_geometry(ref, 2, Ints{4}, true, types, d, eff, status));
  EXPECT_EQ(printed(),
            (Lines{W("collected dimensions have no column for the element (KRFcopy_index_from_geometry)"),
                   W("collected shape types have no entry for the element (KRFcopy_index_from_geometry)"),
                   W("translation rotmat length is too short for supplied index (KRFcopy_index_from_translation)"),
                   W("orientation rotmat length is too short for supplied index (KRFcopy_index_from_orientation)")}));
  // A listed element beyond the reference: nothing read from its maps.
  EXPECT_FALSE(KRFcopy_index_from_geometry(ref, 1, Ints{4, 7}, true, types, d, eff, status));
  EXPECT_EQ(printed(), Lines{W("reference element outside the reference maps (KRFcopy_index_from_geometry)")});
  EXPECT_EQ(types, Ints{kShapeSphere});  // the first listed element is still copied
  EXPECT_FALSE(KRFcopy_index_from_geometry(ref, 1, Ints{7}, false, types, d, eff, status));
  EXPECT_EQ(printed(),
            (Lines{W("reference element outside the reference maps (KRFcopy_index_from_geometry)"),
                   W("translation_ref rotmat length is too short for supplied index (KRFcopy_index_from_translation)"),
                   W("orientation_ref rotmat length is too short for supplied index "
                     "(KRFcopy_index_from_orientation)")}));
  // Collected dimensions of too few rows for a box.
  Doubles two{-1, -1};
  KRFcopy_index_from_geometry(ref, 1, Ints{3}, false, types, Grid<double, 2>(two.data(), {2, 1}), eff, status);
  EXPECT_EQ(printed(),
            Lines{W("output dimension fragment is incorrect length for shape type(KRFget_index_shape)")});
  EXPECT_EQ(two, (Doubles{-1, -1}));
  EXPECT_EQ(types, Ints{kShapeBox});
  EXPECT_FALSE(KRFcopy_index_from_geometry(ref, 1, Ints{}, true, types, d, eff, status));
  EXPECT_EQ(printed(), Lines{W("list of reference elements is empty (KRFcopy_index_from_geometry)")});
  EXPECT_FALSE(failed(status));
}

TEST_F(Geometry, FinishGroupsTheCollectedTypes) {
  KRTgeometry eff = room_for(3);
  const Doubles dims{1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 rows
  KRFfinish_effective_geometry(eff, Ints{1, 2, 1}, Grid<const double, 2>(dims.data(), {3, 3}), status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(KRFvalid(eff) && KRFvalid(eff.translation) &&
              KRFvalid(eff.orientation));
  ASSERT_EQ(eff.shape.size(), 2);
  EXPECT_EQ(eff.shape.flat()[0].shape_type, kShapeBox);
  EXPECT_EQ(values_of(eff.shape.flat()[0].dimensions), (Doubles{1, 2, 3, 7, 8, 9}));
  EXPECT_EQ(eff.shape.flat()[1].shape_type, kShapeCylinder);
  EXPECT_EQ(values_of(eff.shape.flat()[1].dimensions), (Doubles{4, 5}));
  EXPECT_EQ(ints_of(eff.elmt_to_shape), (Ints{1, 2, 1}));
  EXPECT_EQ(ints_of(eff.elmt_to_index), (Ints{1, 1, 2}));
}

TEST_F(Geometry, FinishWithoutElementsAndWithTypesNeverCollected) {
  KRTgeometry none = room_for(0);
  KRFfinish_effective_geometry(none, Ints{}, Grid<const double, 2>(nullptr, {3, 0}), status);
  EXPECT_TRUE(KRFvalid(none));
  ASSERT_TRUE(none.shape.allocated());
  EXPECT_EQ(none.shape.size(), 0);

  // A resized geometry keeps its old maps; an element of no entry must not point into the new table.
  KRTgeometry eff = spheres(2);
  KRFresize_geometry(eff, 2, status);
  const Doubles dims{3, 4};
  KRFfinish_effective_geometry(eff, Ints{-25, 3}, Grid<const double, 2>(dims.data(), {1, 2}), status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(ints_of(eff.elmt_to_shape), (Ints{0, 1}));
  EXPECT_EQ(ints_of(eff.elmt_to_index), (Ints{0, 1}));
  EXPECT_TRUE(test::near(volumes_of(eff, status), Doubles{kNaN, 4 * kPi * 64 / 3}));
}

TEST_F(Geometry, FinishReportsRowsTooFewForAType) {
  KRTgeometry eff = room_for(2);
  const Doubles dims{1, 2};
  KRFfinish_effective_geometry(eff, Ints{3, 1}, Grid<const double, 2>(dims.data(), {1, 2}), status);
  EXPECT_EQ(printed(),
            Lines{E("input dimension array is not long enough for shape type (KRFcreate_fromtype_shape)")});
  EXPECT_TRUE(KRFvalid(eff));
  ASSERT_EQ(eff.shape.size(), 2);
  EXPECT_FALSE(eff.shape.flat()[0].base.valid);
  EXPECT_TRUE(eff.shape.flat()[1].base.valid);
}

TEST_F(Geometry, FinishRefusesCollectionsOfAnotherLength) {
  const std::string refused =
      "collected shape types and dimensions must hold one entry per element (KRFfinish_effective_geometry)";
  const Doubles dims{1, 2, 3};
  const std::vector<std::pair<Ints, Index>> cases{{{1, 1}, 3}, {{1, 1, 1}, 2}, {{1, 1, 1, 1}, 3}};
  for (const auto& [types, columns] : cases) {
    KRTgeometry eff = room_for(3);
    KRFfinish_effective_geometry(eff, types, Grid<const double, 2>(dims.data(), {1, columns}), status);
    EXPECT_EQ(printed(), Lines{E(refused)});
    EXPECT_FALSE(KRFvalid(eff) || eff.shape.allocated());
  }
  KRTgeometry uneven = room_for(3);
  uneven.elmt_to_index.associate(uneven.elmt_to_index.data(), {2});
  KRFfinish_effective_geometry(uneven, Ints{1, 1, 1}, Grid<const double, 2>(dims.data(), {1, 3}), status);
  EXPECT_EQ(printed(),
            Lines{E("elmt_to_shape and elmt_to_index must be of the same length (KRFfinish_effective_geometry)")});
}

// ---------------------------------------------------------------------------------------------
// Volumes

TEST_F(Geometry, VolumesFollowTheMapsIntoTheEntries) {
  // Entry 1 holds elements 2 and 4, entry 2 elements 1 and 3.
  const KRTgeometry g = geometry_of({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, identities(4), {2, 1, 2, 1},
                                    {1, 1, 2, 2},
                                    {raw_shape(kShapeSphere, 1, {1, 2}), raw_shape(kShapeBox, 3, {1, 2, 3, 2, 2, 2})});
  EXPECT_TRUE(test::near(volumes_of(g, status), Doubles{6, 4 * kPi / 3, 8, 32 * kPi / 3}));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, VolumesOfTheSolidsAgainstTheirClosedForms) {
  const double a = 0.02, b = 0.3, c = 0.004, r = 0.0125, h = 0.8, R = 0.05, r1 = 0.01, r2 = 0.02;
  const KRTgeometry g = geometry_of(
      Columns(5, Vec3{1, 0, 0}), identities(5), {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1},
      {raw_shape(kShapeBox, 3, {a, b, c}), raw_shape(kShapeCylinder, 2, {r, h}), raw_shape(kShapeSphere, 1, {R}),
       raw_shape(kShapeHolcyl, 3, {r1, r2, h}), raw_shape(kShapePoint, 1, {0})});
  EXPECT_TRUE(test::near(volumes_of(g, status),
                         Doubles{a * b * c, kPi * r * r * h, 4 * kPi * R * R * R / 3, kPi * (r2 * r2 - r1 * r1) * h, 0},
                         1e-14));
  // The same box and cylinder from description columns, which give a tube's diameter.
  FileColumns f(2);
  f.w_x = {a, 2 * r};
  f.w_y = {b, 99};
  f.w_z = {c, h};
  KRTgeometry file;
  KRFcreate_fromfile_geometry(file, f.view(), 2, Ints{1, 2}, status);
  EXPECT_TRUE(test::near(volumes_of(file, status), Doubles{a * b * c, kPi * r * r * h}, 1e-14));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, ElementsWithoutAColumnHaveNoVolumeOrSolidAngle) {
  // The file builder stores no dimensions for spheres, hollow cylinders and polygons.
  FileColumns f(4);
  KRTgeometry g;
  KRFcreate_fromfile_geometry(g, f.view(), 4, Ints{3, 4, 5, 1}, status);
  EXPECT_TRUE(test::near(volumes_of(g, status), Doubles{kNaN, kNaN, kNaN, 0.1 * 0.2 * 0.3}));
  const Doubles omega = solid_angles_of(g, status);
  EXPECT_TRUE(std::isnan(omega[0]) && std::isnan(omega[1]) && std::isnan(omega[2]));
  EXPECT_TRUE(std::isfinite(omega[3]));

  // Maps pointing past an entry's columns or outside the table.
  KRTgeometry h = spheres(3);
  h.elmt_to_index(0) = 4;
  h.elmt_to_shape(1) = 2;
  h.elmt_to_shape(2) = 0;
  EXPECT_TRUE(test::near(volumes_of(h, status), Doubles{kNaN, kNaN, kNaN}));
  EXPECT_TRUE(test::near(solid_angles_of(h, status), Doubles{kNaN, kNaN, kNaN}));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, OutputsOfTheWrongLengthAreRefused) {
  KRTgeometry g = spheres(3);
  for (const std::size_t n : {2u, 4u}) {
    Doubles v(n, -1), o(n, -1);
    KRFvolume_geometry(g, v, status);
    KRFsolid_angle_geometry(g, {0, 0, 0}, o, status);
    EXPECT_EQ(printed(), (Lines{E("output array must hold one value per element (KRFvolume_geometry)"),
                                E("output array must hold one value per element (KRFsolid_angle_geometry)")}));
    EXPECT_EQ(v, Doubles(n, -1));
    EXPECT_EQ(o, Doubles(n, -1));
  }
  g.elmt_to_index.associate(g.elmt_to_index.data(), {2});
  Doubles v(3, -1);
  KRFvolume_geometry(g, v, status);
  EXPECT_EQ(printed(), Lines{E("elmt_to_shape and elmt_to_index must be of the same length (KRFvolume_geometry)")});
  EXPECT_EQ(v, Doubles(3, -1));
}

// ---------------------------------------------------------------------------------------------
// Solid angles

TEST_F(Geometry, SolidAngleSeesTheSampleInTheElementsFrame) {
  // A tube along its own third axis at (0, 0, 2): seen end-on it shows no side; turned by 90 degrees
  // about its second axis the sample lies along its first axis and the whole side shows.
  const double r = 0.01, h = 0.5;
  const KRTgeometry g = geometry_of({{0, 0, 2}, {0, 0, 2}}, {identities(1)[0], about_second_axis(kPi / 2)}, {1, 1},
                                    {1, 2}, {raw_shape(kShapeCylinder, 2, {r, h, r, h})});
  EXPECT_TRUE(test::near(solid_angles_of(g, status), Doubles{0, 2 * r * h / 4}, 1e-15));
  // The sample elsewhere: seen from (0, 3, 2) it lies along the second axis of both.
  EXPECT_TRUE(test::near(solid_angles_of(g, status, {0, 3, 2}), Doubles{2 * r * h / 9, 2 * r * h / 9}, 1e-15));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Geometry, FaceOnBoxFromDescriptionColumnsWithinItsFarFieldError) {
  // Boxes at distance d in several directions, each facing the sample.
  const std::vector<std::array<double, 3>> boxes{{1, 2, 10}, {0.03, 0.3, 2.5}, {1, 1, 1.5}, {0.2, 0.05, 0.7}};
  FileColumns f(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    f.w_x[i] = boxes[i][0];
    f.w_y[i] = boxes[i][1];
    f.w_z[i] = 1e-3 * std::min(boxes[i][0], boxes[i][1]);
    f.L2[i] = boxes[i][2];
    f.theta[i] = 25.0 * static_cast<double>(i);
    f.phi[i] = 70.0 * static_cast<double>(i);
  }
  KRTgeometry g;
  KRFcreate_fromfile_geometry(g, f.view(), static_cast<std::int32_t>(boxes.size()), Ints(boxes.size(), 1), status);
  const Doubles omega = solid_angles_of(g, status);
  EXPECT_EQ(printed(), Lines{});
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto [a, b, d] = boxes[i];
    const double exact = 4 * std::asin(a * b / std::sqrt((a * a + 4 * d * d) * (b * b + 4 * d * d)));
    EXPECT_LE(std::abs(omega[i] - exact), (a * a + b * b) / (4 * d * d) * exact) << a << " by " << b << " at " << d;
  }
}

TEST_F(Geometry, SphereOfAFileBuiltGeometryWithinItsFarFieldError) {
  const std::vector<std::array<double, 2>> spheres_at{{0.01, 1}, {0.5, 2}, {1, 1.5}, {0.1, 0.4}};
  const auto n = spheres_at.size();
  FileColumns f(n);
  Doubles radii;
  for (std::size_t i = 0; i < n; ++i) {
    f.L2[i] = spheres_at[i][1];
    f.theta[i] = 30.0 + 40.0 * static_cast<double>(i);
    f.phi[i] = -50.0 * static_cast<double>(i);
    radii.push_back(spheres_at[i][0]);
  }
  KRTgeometry g;
  KRFcreate_fromfile_geometry(g, f.view(), static_cast<std::int32_t>(n), Ints(n, 3), status);
  // The columns give a sphere no radius; the table is given one.
  const std::vector<KRTshape> table{raw_shape(kShapeSphere, 1, radii)};
  KRFset_fields(g, status, Given<KRTgeometry>().with(&KRTgeometry::shape, table));
  const Doubles omega = solid_angles_of(g, status);
  EXPECT_EQ(printed(), Lines{});
  for (std::size_t i = 0; i < n; ++i) {
    const auto [r, d] = spheres_at[i];
    const double exact = 2 * kPi * (1 - std::sqrt(1 - r * r / (d * d)));
    EXPECT_LE(std::abs(omega[i] - exact), r * r / (2 * d * d) * exact) << r << " at " << d;
  }
}

TEST_F(Geometry, SolidAnglesOfManyElementsEachAtItsOwnDistance) {
  // More elements than one pass of the frame change takes.
  const KRTgeometry g = spheres(2500);
  const Doubles omega = solid_angles_of(g, status);
  EXPECT_EQ(printed(), Lines{});
  for (std::size_t i = 0; i < omega.size(); ++i) {
    const double r = static_cast<double>(i + 1) / 10, d = static_cast<double>(i + 1);
    ASSERT_TRUE(test::near(omega[i], kPi * r * r / (d * d), 1e-14)) << "element " << i + 1;
  }
}

TEST_F(Geometry, SolidAnglesWithAMatrixTooFewGiveTheZeroVector) {
  KRTgeometry g = spheres(3);
  const KRTorientation two = test::orientation_of(identities(2));
  KRFcopy(two, g.orientation, status);
  const Doubles omega = solid_angles_of(g, status);
  EXPECT_EQ(printed(), Lines{E(kIncommensurate)});
  for (const double o : omega) EXPECT_EQ(o, std::numeric_limits<double>::infinity());  // pi r^2 / 0
}

// ---------------------------------------------------------------------------------------------
// In a NeXus file

TEST_F(Geometry, ReadsBackFromANexusFile) {
  test::ScratchFolder scratch("instrument");
  const std::string file = scratch.path("geometry.nxs");
  for (const std::int32_t n : {1, 3}) {
    KRTgeometry out = n == 1 ? spheres(1) : reference_geometry();  // spheres(1): one 3 x 3 x 1 matrix
    out.base.entry_name = "bank";
    KRTfileio f;
    KRFfile_open(f, file, kFileCreate, status);
    Text256 blank;
    KRFfile_write(out, f, blank, status);
    KRFfile_close(f, status);
    EXPECT_EQ(blank, "geometry");

    KRTgeometry in;
    KRFfile_open(f, file, kFileRead, status);
    Text256 entry = "geometry";
    KRFfile_read(in, f, entry, status);
    KRFfile_close(f, status);
    ASSERT_FALSE(failed(status)) << standin::take_output();
    EXPECT_EQ(in.base.entry_name, "bank");
    EXPECT_TRUE(KRFvalid(in));
    EXPECT_EQ(test::columns_of(in.translation), test::columns_of(out.translation));
    EXPECT_EQ(test::matrices_of(in.orientation), test::matrices_of(out.orientation));
    EXPECT_EQ(ints_of(in.elmt_to_shape), ints_of(out.elmt_to_shape));
    EXPECT_EQ(ints_of(in.elmt_to_index), ints_of(out.elmt_to_index));
    ASSERT_EQ(in.shape.size(), out.shape.size());
    for (std::size_t k = 0; k < in.shape.flat().size(); ++k) {
      EXPECT_EQ(in.shape.flat()[k].shape_type, out.shape.flat()[k].shape_type);
      EXPECT_EQ(values_of(in.shape.flat()[k].dimensions), values_of(out.shape.flat()[k].dimensions));
    }
    KRFcheck(in, status);
    EXPECT_EQ(printed(), Lines{});
  }
}

}  // namespace
}  // namespace vx
