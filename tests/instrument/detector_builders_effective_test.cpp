// Effective workspace detectors: entries built from groups of reference rows (copies, weighted
// means, kinds, table rows and the position route), the undefined entry of an empty group, the
// refusals of rows and entries outside their arrays, the combination modes, and the completion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "detector_builders_support.hpp"
#include "instrument/detector_builders.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::Ints;
using test::kNaN;
using test::Lines;
using test::near;
using test::printed;
using test::Reals;
using test::Row;
using test::Tables;
using test::Build;
using test::effective_of;
using test::values;

// Shared base of the plain tests and of the parameterised fixtures EffectiveGroups,
// EffectiveRefusals and EffectiveCombine, so they all run on the same StandinTest set-up.
class EffectiveDetector : public testing::StandinTest {};

// A reference of helium-3 tubes and solid detectors in two shape entries (cylinders, boxes).
// Rows 1, 2: like tubes (row 1, 2 of the table: same gas and wall), group 5, one cylinder entry.
// Row 3: a tube of another gas pressure (table row 3). Row 4: a like tube in group 6.
// Row 5: a solid detector. Row 6: a like tube in the box entry.
const Tables kTables{{kShapeCylinder, kShapeBox}, {{10.0, 0.5}, {10.0, 0.5}, {12.0, 0.5}}, {3.5}};
// type_index and entry count from 1, type_index within the table of the row's own kind. The omegas
// all differ, which keeps weighted and plain means apart: rows 1 and 2 have L2 2 and 3 with omega
// 1 and 3, so the weighted mean is 11 / 4 = 2.75 where a plain one would be 2.5. Changing a value
// here moves the expectations of nearly all the tests below.
std::vector<Row> reference_rows() {
  return {
      {.det_no = 101, .L2 = 2.0, .theta = 30, .phi = 40, .delay = 1, .dead = 4, .checksum = 11, .group = 5,
       .kind = kDetectorHe3, .type_index = 1, .omega = 1.0, .entry = 1, .dims = {0.1, 0.5}},
      {.det_no = 102, .L2 = 3.0, .theta = 60, .phi = 80, .delay = 3, .dead = 8, .checksum = 12, .group = 5,
       .kind = kDetectorHe3, .type_index = 2, .omega = 3.0, .entry = 1, .dims = {0.2, 0.6}},
      {.det_no = 103, .L2 = 4.0, .theta = 90, .phi = 120, .delay = 5, .dead = 2, .checksum = 13, .group = 5,
       .kind = kDetectorHe3, .type_index = 3, .omega = 2.0, .entry = 1, .dims = {0.3, 0.7}},
      {.det_no = 104, .L2 = 5.0, .theta = 100, .phi = 200, .delay = 7, .dead = 6, .checksum = 14, .group = 6,
       .kind = kDetectorHe3, .type_index = 1, .omega = 4.0, .entry = 1, .dims = {0.4, 0.8}},
      {.det_no = 105, .L2 = 6.0, .theta = 120, .phi = 300, .delay = 9, .dead = 1, .checksum = 15, .group = 5,
       .kind = kDetectorSolid, .type_index = 1, .omega = 0.5, .entry = 2, .dims = {1, 2, 0.1}},
      {.det_no = 106, .L2 = 7.0, .theta = 140, .phi = 10, .delay = 2, .dead = 3, .checksum = 16, .group = 5,
       .kind = kDetectorHe3, .type_index = 2, .omega = 1.5, .entry = 2, .dims = {3, 4, 0.2}},
  };
}

/// The omega-weighted mean of a field over the listed rows (1-based), as the test works it out.
double weighted(const std::vector<Row>& rows, const Ints& list, double Row::*field) {
  double sum = 0, weight = 0;
  for (const std::int32_t r : list) {
    // Row numbers in a list count from 1, hence the r - 1. For the L2 of rows 1 and 4 the sum is 2
    // * 1 + 5 * 4 = 22 and the weight 5, giving 4.4.
    sum += rows[static_cast<std::size_t>(r - 1)].*field * rows[static_cast<std::size_t>(r - 1)].omega;
    weight += rows[static_cast<std::size_t>(r - 1)].omega;
  }
  // The lists passed here must have a non-zero total omega; with zero weight this would be 0 / 0,
  // a NaN that compares equal to nothing.
  return sum / weight;
}

// ---------------------------------------------------------------------------------------------
// Kinds, rows and the two routes for flight path and angles

struct GroupCase {
  const char* what;
  // Order matters: the first row listed supplies the detector number, the checksum and the
  // geometry element of the entry.
  Ints list;
  // Expected values of the built entry. type_index is a row of the effective table, 0 when the
  // entry has no row, and group_index is 0 when the rows come from different groups.
  std::int32_t det_type, type_index, group_index;
  bool he3_row;       // a helium-3 row copied from the first element's
  bool position;      // L2, theta, phi from the first element's position (else weighted means)
};

class EffectiveGroups : public EffectiveDetector, public ::testing::WithParamInterface<GroupCase> {};

// Builds a one-entry detector from the case's list and works out each expectation from the
// reference rows, so a new case needs just its list, three integers and two flags.
TEST_P(EffectiveGroups, KindRowAndAngles) {
  const GroupCase& c = GetParam();
  const std::vector<Row> rows = reference_rows();
  const KRTdetector reference = test::detector_of(rows, kTables);
  KRTstatus status;
  const KRTdetector e = effective_of(reference, {c.list}, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  ASSERT_TRUE(e.base.valid);

  const Row& first = rows[static_cast<std::size_t>(c.list[0] - 1)];
  double weight = 0;
  // The entry's omega is the sum over the group, not a mean: rows 1 and 2 give 1 + 3 = 4.
  for (const std::int32_t r : c.list) weight += rows[static_cast<std::size_t>(r - 1)].omega;
  EXPECT_EQ(values(e.det_type), Ints{c.det_type});
  // For the list {2, 1} the first row points at reference table row 2, yet 1 is expected, because
  // the copied row is the first one taken in the effective table.
  EXPECT_EQ(values(e.type_index), Ints{c.type_index});
  EXPECT_EQ(values(e.group_index), Ints{c.group_index});
  EXPECT_EQ(values(e.det_no), Ints{first.det_no});
  EXPECT_EQ(values(e.checksum), Ints{first.checksum});
  EXPECT_TRUE(near(values(e.omega), Reals{weight}));
  // Delay and dead time are weighted means on both routes; the position flag concerns just the
  // flight path and angles. Rows 1 and 2 give a delay of (1 * 1 + 3 * 3) / 4 = 2.5 and a dead time
  // of (4 * 1 + 8 * 3) / 4 = 7.
  EXPECT_TRUE(near(values(e.delay_time), Reals{weighted(rows, c.list, &Row::delay)}));
  EXPECT_TRUE(near(values(e.dead_time), Reals{weighted(rows, c.list, &Row::dead)}));
  if (c.position) {
    // The list {1, 2} must give 2 here and {2, 1} must give 3, while the weighted mean is 2.75 for
    // both, so taking the wrong route cannot pass. The small tolerance allows for the rounding of
    // going through a position vector and back.
    EXPECT_TRUE(near(values(e.L2), Reals{first.L2}, 1e-12));
    EXPECT_TRUE(near(values(e.theta), Reals{first.theta}, 1e-12));  // degrees, as the reference holds them
    EXPECT_TRUE(near(values(e.phi), Reals{first.phi}, 1e-12));
  } else {
    // Rows 1 and 4 give L2 22 / 5 = 4.4, theta (30 + 400) / 5 = 86 and phi (40 + 800) / 5 = 168.
    EXPECT_TRUE(near(values(e.L2), Reals{weighted(rows, c.list, &Row::L2)}));
    EXPECT_TRUE(near(values(e.theta), Reals{weighted(rows, c.list, &Row::theta)}));
    EXPECT_TRUE(near(values(e.phi), Reals{weighted(rows, c.list, &Row::phi)}));
  }
  if (c.he3_row) {
    ASSERT_TRUE(e.det_he3.base.valid);
    const auto& [gas, wall] = kTables.he3[static_cast<std::size_t>(first.type_index - 1)];
    // Comparing with a one-value list checks the table's length as well as its content: unused
    // rows must have been trimmed by the time the detector is complete.
    EXPECT_EQ(values(e.det_he3.gas_pressure), Reals{gas});
    EXPECT_EQ(values(e.det_he3.wall_thickness), Reals{wall});
  } else {
    // A group without a common table row leaves no helium-3 table at all: the table is not valid
    // and its array has no storage, which differs from a valid table of zero rows.
    EXPECT_FALSE(e.det_he3.base.valid);
    EXPECT_FALSE(e.det_he3.gas_pressure.associated());
  }
  // Holds for the group of a tube and a solid detector too: a mixed group takes a row in neither
  // table.
  EXPECT_FALSE(e.det_solid.base.valid);
  // The geometry element is the first element's: position, shape type and dimensions.
  ASSERT_TRUE(e.geometry.base.valid);
  // Tolerance 0: the position is copied from the first element, even where L2, theta and phi are
  // weighted means. On that route the geometry and the three arrays therefore describe different
  // points.
  test::expect_near(test::vector_of(e.geometry, 1), test::vector_of(reference.geometry, c.list[0]), 0, c.what);
  EXPECT_EQ(test::type_of(e.geometry, 1), test::type_of(reference.geometry, c.list[0]));
  EXPECT_EQ(test::dims_of(e.geometry, 1), first.dims);
}

// The position route is expected just for like tubes that share both group and shape entry. The
// other cases break one or more of these conditions: {1, 3} has pressures 10 and 12, {1, 4} groups
// 5 and 6, {1, 5} two kinds in two shape entries, {1, 6} shape entries 1 and 2. Unlike tables cost
// the entry its table row; a different group or shape entry alone does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveGroups,
    ::testing::Values(
        GroupCase{"like tubes, one group, one entry", {1, 2}, kDetectorHe3, 1, 5, true, true},
        GroupCase{"the same in the other order", {2, 1}, kDetectorHe3, 1, 5, true, true},
        GroupCase{"gas pressures differ", {1, 3}, kDetectorNoTable, 0, 5, false, false},
        GroupCase{"like tubes in two groups", {1, 4}, kDetectorHe3, 1, 0, true, false},
        GroupCase{"a tube and a solid detector", {1, 5}, kDetectorNoKind, 0, 5, false, false},
        GroupCase{"like tubes in two shape entries", {1, 6}, kDetectorHe3, 1, 5, true, false},
        GroupCase{"three of which two differ", {2, 1, 3}, kDetectorNoTable, 0, 5, false, false}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

// Groups of one element are copied field by field, so the values are compared exactly. The list
// runs 3, 5, 2 and the entries must keep that order rather than the order of the reference.
TEST_F(EffectiveDetector, OneElementIsACopyWithItsRowInTheNextFreeRow) {
  const std::vector<Row> rows = reference_rows();
  const KRTdetector reference = test::detector_of(rows, kTables);
  KRTstatus status;
  // Group 1 takes a helium-3 row, group 2 the solid row, group 3 a second helium-3 row.
  const KRTdetector e = effective_of(reference, {{3}, {5}, {2}}, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  ASSERT_TRUE(e.base.valid);
  EXPECT_EQ(values(e.det_no), (Ints{103, 105, 102}));
  EXPECT_EQ(values(e.checksum), (Ints{13, 15, 12}));
  EXPECT_EQ(values(e.det_type), (Ints{kDetectorHe3, kDetectorSolid, kDetectorHe3}));
  // Each table has its own count of rows taken. The reference rows 3, 1 and 2 become 1 (helium-3),
  // 1 (solid) and 2 (helium-3).
  EXPECT_EQ(values(e.type_index), (Ints{1, 1, 2}));  // rows of the effective tables
  EXPECT_EQ(values(e.group_index), (Ints{5, 5, 5}));
  EXPECT_EQ(values(e.L2), (Reals{4.0, 6.0, 3.0}));
  EXPECT_EQ(values(e.theta), (Reals{90, 120, 60}));
  EXPECT_EQ(values(e.phi), (Reals{120, 300, 80}));
  EXPECT_EQ(values(e.delay_time), (Reals{5, 9, 3}));
  EXPECT_EQ(values(e.dead_time), (Reals{2, 1, 8}));
  EXPECT_EQ(values(e.omega), (Reals{2.0, 0.5, 3.0}));
  // The pressures follow the order in which rows were taken: 12 from reference table row 3 for
  // entry 1, then 10 from row 2 for entry 3.
  EXPECT_EQ(values(e.det_he3.gas_pressure), (Reals{12.0, 10.0}));
  EXPECT_EQ(values(e.det_solid.macro_xs), Reals{3.5});
  for (std::int32_t i = 1; i <= 3; ++i) {
    // Reference row behind entry i, in the same order as the groups passed to effective_of; the
    // two lists must be changed together.
    const std::int32_t q = std::vector<std::int32_t>{3, 5, 2}[static_cast<std::size_t>(i - 1)];
    test::expect_near(test::vector_of(e.geometry, i), test::vector_of(reference.geometry, q), 0, "element");
    EXPECT_EQ(test::type_of(e.geometry, i), test::type_of(reference.geometry, q));
    EXPECT_EQ(test::dims_of(e.geometry, i), rows[static_cast<std::size_t>(q - 1)].dims);
  }
}

TEST_F(EffectiveDetector, RawFileDetectorsGivePlainMeansAndNoTables) {
  // Every element as a raw file fills it: omega 1, kind 3, no table row, a point.
  std::vector<Row> rows;
  for (std::int32_t k = 1; k <= 5; ++k)
    rows.push_back({.det_no = 10 * k, .L2 = 1.0 + k, .theta = 10.0 * k, .phi = 5.0 * k, .delay = 0.5 * k,
                    .dead = 2.0 * k, .checksum = k, .group = 1});
  const KRTdetector reference = test::detector_of(rows);
  KRTstatus status;
  // The second group lists 5 before 4, so its number is 50, not 40, while its means do not depend
  // on the order.
  const KRTdetector e = effective_of(reference, {{1, 2, 3}, {5, 4}}, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  ASSERT_TRUE(e.base.valid);
  EXPECT_EQ(values(e.det_type), (Ints{kDetectorNoTable, kDetectorNoTable}));
  EXPECT_EQ(values(e.type_index), (Ints{0, 0}));
  // With omega 1 per element the entry's omega equals the number of elements in the group.
  EXPECT_EQ(values(e.omega), (Reals{3, 2}));
  EXPECT_EQ(values(e.det_no), (Ints{10, 50}));
  // L2 is k + 1: the first group averages 2, 3 and 4 to 3, the second 6 and 5 to 5.5. The other
  // fields follow in the same way, such as delay 0.5 * (5 + 4) / 2 = 2.25.
  EXPECT_TRUE(near(values(e.L2), Reals{3.0, 5.5}));
  EXPECT_TRUE(near(values(e.theta), Reals{20.0, 45.0}));
  EXPECT_TRUE(near(values(e.phi), Reals{10.0, 22.5}));
  EXPECT_TRUE(near(values(e.delay_time), Reals{1.0, 2.25}));
  EXPECT_TRUE(near(values(e.dead_time), Reals{4.0, 9.0}));
  // Both tables destroyed, not left with zero rows.
  EXPECT_FALSE(e.det_he3.base.valid);
  EXPECT_FALSE(e.det_he3.gas_pressure.associated());
  EXPECT_FALSE(e.det_solid.base.valid);
  EXPECT_FALSE(e.det_solid.macro_xs.associated());
  EXPECT_EQ(printed(), Lines{});
}

// The empty group sits between two filled ones, which shows both that its own entry is marked
// undefined and that the entries and table rows after it are not shifted.
TEST_F(EffectiveDetector, AnEmptyGroupIsAnUndefinedPointEntry) {
  const std::vector<Row> rows = reference_rows();
  const KRTdetector reference = test::detector_of(rows, kTables);
  KRTstatus status;
  const KRTdetector e = effective_of(reference, {{1}, {}, {5}}, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  ASSERT_TRUE(e.base.valid);
  // The detector's arrays are indexed from 0 here, so (1) is the second entry, whereas type_of and
  // dims_of below take the entry number 2.
  for (const auto member : {&KRTdetector::L2, &KRTdetector::theta, &KRTdetector::phi, &KRTdetector::delay_time,
                            &KRTdetector::dead_time})
    EXPECT_TRUE(std::isnan((e.*member)(1)));
  // Omega is a sum, so a group of nothing has 0 and not NaN; code that must tell an undefined
  // entry apart by NaN has to look at another field.
  EXPECT_EQ(e.omega(1), 0.0);
  for (const auto member : {&KRTdetector::det_no, &KRTdetector::checksum, &KRTdetector::group_index,
                            &KRTdetector::det_type, &KRTdetector::type_index})
    EXPECT_EQ((e.*member)(1), 0);
  EXPECT_EQ(values(e.type_index), (Ints{1, 0, 1}));  // the empty group takes no row
  EXPECT_EQ(test::type_of(e.geometry, 2), kShapePoint);
  EXPECT_EQ(test::dims_of(e.geometry, 2), Reals{0.0});
  for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(std::isnan(test::vector_of(e.geometry, 2)[k]));
  // rotmat is one flat array of 9 values per element; offset 9 is where the second element's
  // matrix starts.
  for (Index k = 0; k < 9; ++k) EXPECT_TRUE(std::isnan(e.geometry.orientation.rotmat.data()[9 + k]));
  // Its neighbours are whole.
  EXPECT_EQ(values(e.det_no), (Ints{101, 0, 105}));
  EXPECT_EQ(test::type_of(e.geometry, 1), kShapeCylinder);
  EXPECT_EQ(test::type_of(e.geometry, 3), kShapeBox);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(EffectiveDetector, AGroupWithoutWeightGivesNaNMeans) {
  std::vector<Row> rows = reference_rows();
  // Rows 1 and 3 lose their omega, so a mean over them is 0 / 0. Their gas pressures differ, which
  // puts the group on the weighted route for L2, theta and phi as well; like tubes of one group
  // and entry would take these from the first position instead.
  rows[0].omega = rows[2].omega = 0;
  const KRTdetector reference = test::detector_of(rows, kTables);
  KRTstatus status;
  const KRTdetector e = effective_of(reference, {{1, 3}}, status);
  // A group without weight is not an error: the result is NaN in the means and a status that has
  // not failed.
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(e.omega(0), 0.0);
  for (const auto member : {&KRTdetector::L2, &KRTdetector::theta, &KRTdetector::phi, &KRTdetector::delay_time,
                            &KRTdetector::dead_time})
    EXPECT_TRUE(std::isnan((e.*member)(0)));
}

// ---------------------------------------------------------------------------------------------
// Refusals

struct RefusalCase {
  const char* what;
  Ints list;
  // Number of the entry to write, counted from 1; the detector under test has two.
  std::int32_t entry;
  // Complete text, including the name of the routine that refuses, since the printed line is
  // compared as a whole.
  const char* message;
};

class EffectiveRefusals : public EffectiveDetector, public ::testing::WithParamInterface<RefusalCase> {};

// Fills entry 1 properly, then makes one refused call and checks that neither the filled entry,
// the free entry nor the running counts have moved.
TEST_P(EffectiveRefusals, NothingIsWritten) {
  const RefusalCase& c = GetParam();
  const KRTdetector reference = test::detector_of(reference_rows(), kTables);
  KRTstatus status;
  Build b(2, status);
  // A value no reference row has as its number, so that any write to entry 2 shows up below.
  std::fill(b.effective.det_no.flat().begin(), b.effective.det_no.flat().end(), -7);
  b.add({{1}}, reference, status);
  ASSERT_FALSE(failed(status));
  KRFeffective_detector(c.list, c.entry, reference, b.effective, b.solid, b.he3, b.types, b.grid(), status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
  EXPECT_EQ(values(b.effective.det_no), (Ints{101, -7}));
  // he3 is the next free helium-3 row. It starts at 1 and the tube in entry 1 has taken a row; a
  // refused call that advanced it would leave a gap in the table.
  EXPECT_EQ(b.he3, 2);
  EXPECT_EQ(b.types, (Ints{kShapeCylinder, 0}));
}

// In {2, 0} a good row comes before the bad one, so the whole list has to be checked before
// anything is written. Both limits are covered on each side: rows 0 and 7 of 6, entries 0 and 3 of
// 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveRefusals,
    ::testing::Values(
        RefusalCase{
            "row 0", {2, 0}, 2, "detector index 0 outside 1 to 6 of the reference detector (KRFeffective_detector)"},
        RefusalCase{
            "row beyond", {7}, 2, "detector index 7 outside 1 to 6 of the reference detector (KRFeffective_detector)"},
        RefusalCase{
            "entry 0", {1}, 0, "effective element 0 outside 1 to 2 of the effective detector (KRFeffective_detector)"},
        RefusalCase{"entry beyond",
                    {1, 2},
                    3,
                    "effective element 3 outside 1 to 2 of the effective detector (KRFeffective_detector)"}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

// The calls build on each other: reference and effective detector are damaged step by step, so
// their order decides which message each call gives. They share one status, and each is still
// expected to print its own line after the earlier failures.
TEST_F(EffectiveDetector, ArraysOfUnequalLengthsAreRefused) {
  KRTdetector reference = test::detector_of(reference_rows(), kTables);
  KRTstatus status;
  Build b(1, status);
  Build short_work(1, status);
  // The detector itself has room for entry 1 but the list of shape types does not, so the entry
  // passes the range check and must be stopped by the later one.
  short_work.types.clear();

  KRFeffective_detector(Ints{1}, 1, reference, short_work.effective, short_work.solid, short_work.he3,
                        short_work.types, short_work.grid(), status);
  // Leaves two omegas for six detectors. The first call has to come before this, because it needs
  // an intact reference to reach the shape type check.
  test::fill(reference.omega, Reals{1, 1});
  KRFeffective_detector(Ints{1}, 1, reference, b.effective, b.solid, b.he3, b.types, b.grid(), status);
  KRFcopy_index_from_detector(b.effective, reference, 1, 1, b.solid, b.he3, b.types, b.grid(), status);
  KRFcombine_elements_detector(b.effective, reference, 1, Ints{1}, 1.0, kCombineWeighted, status);
  // The reference is still damaged here, yet the message expected next names the effective
  // detector: its lengths are checked first.
  test::fill(b.effective.phi, Reals{});
  KRFcombine_elements_detector(b.effective, reference, 1, Ints{1}, 1.0, kCombineWeighted, status);
  EXPECT_EQ(printed(),
            (Lines{E("effective element 1 beyond the shape types or dimensions (KRFeffective_detector)"),
                   E("reference detector arrays of unequal lengths (KRFeffective_detector)"),
                   E("reference detector arrays of unequal lengths (KRFcopy_index_from_detector)"),
                   E("reference detector arrays of unequal lengths (KRFcombine_elements_detector)"),
                   E("effective detector arrays of unequal lengths (KRFcombine_elements_detector)")}));
  EXPECT_EQ(b.he3, 1);
}

TEST_F(EffectiveDetector, CopyIndexRefusesARowOutsideTheReference) {
  const KRTdetector reference = test::detector_of(reference_rows(), kTables);
  KRTstatus status;
  Build b(1, status);
  // Entry 1 from reference row 9, which does not exist. The routine is called directly, so the
  // check must be its own and not rely on KRFeffective_detector.
  KRFcopy_index_from_detector(b.effective, reference, 1, 9, b.solid, b.he3, b.types, b.grid(), status);
  EXPECT_EQ(printed(),
            Lines{E("detector index 9 outside 1 to 6 of the reference detector (KRFcopy_index_from_detector)")});
  EXPECT_EQ(b.he3, 1);
  EXPECT_EQ(b.types, Ints{0});
}

// ---------------------------------------------------------------------------------------------
// Combination modes

struct CombineCase {
  const char* what;
  std::int32_t mode;
  // Expected flight path and angles; -1 stands for a value left untouched.
  double L2, theta, phi;
};

class EffectiveCombine : public EffectiveDetector, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(EffectiveCombine, FlightPathAndAngles) {
  const CombineCase& c = GetParam();
  // theta 20, 50, 20, 50: the extremes are shared by two elements each.
  const std::vector<Row> rows{{.L2 = 1, .theta = 20, .phi = 10, .omega = 1},
                              {.L2 = 2, .theta = 50, .phi = 30, .omega = 3},
                              {.L2 = 4, .theta = 20, .phi = 70, .omega = 3},
                              {.L2 = 8, .theta = 50, .phi = 90, .omega = 1}};
  const KRTdetector reference = test::detector_of(rows);
  KRTstatus status;
  Build b(1, status);
  // Starting values that none of the combinations can give, which makes a mode that writes nothing
  // visible.
  b.effective.L2(0) = b.effective.theta(0) = b.effective.phi(0) = -1;
  KRFcombine_elements_detector(b.effective, reference, 1, Ints{1, 2, 3, 4}, 5.0, c.mode, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(near(b.effective.L2(0), c.L2)) << c.what;
  EXPECT_TRUE(near(b.effective.theta(0), c.theta)) << c.what;
  EXPECT_TRUE(near(b.effective.phi(0), c.phi)) << c.what;
}

// Weighted: theta 280 / 5 = 56, above the largest input of 50, because the divisor is passed in
// rather than summed. Largest theta uses elements 2 and 4 with omega 3 + 1: L2 14 / 4 = 3.5, phi
// 45. Smallest uses 1 and 3 with omega 1 + 3: L2 13 / 4 = 3.25, phi 55. Mode 7 is none of the
// three, so nothing is written and no failure is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveCombine,
    ::testing::Values(
        // Mode 2 divides by the caller's weight (5), not the sum of omega (8); the other modes by
        // the weight of the elements at the extreme.
        CombineCase{"weighted", kCombineWeighted, (1 + 6 + 12 + 8) / 5.0, (20 + 150 + 60 + 50) / 5.0,
                    (10 + 90 + 210 + 90) / 5.0},
        CombineCase{"largest theta", kCombineLargestTheta, (6 + 8) / 4.0, 50, (90 + 90) / 4.0},
        CombineCase{"smallest theta", kCombineSmallestTheta, (1 + 12) / 4.0, 20, (10 + 210) / 4.0},
        CombineCase{"another mode", 7, -1, -1, -1}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

// ---------------------------------------------------------------------------------------------
// Resize and completion

TEST_F(EffectiveDetector, ResizeGivesEveryArrayNEntries) {
  KRTdetector d = test::detector_of(reference_rows(), kTables);
  KRTstatus status;
  // Shrinks six entries to four, while the tables grow to four from three helium-3 rows and one
  // solid row.
  KRFresize_detector(d, 4, status);
  EXPECT_FALSE(failed(status));
  for (const auto member : {&KRTdetector::checksum, &KRTdetector::det_no, &KRTdetector::group_index,
                            &KRTdetector::det_type, &KRTdetector::type_index})
    EXPECT_EQ((d.*member).size(), 4);
  for (const auto member : {&KRTdetector::delay_time, &KRTdetector::dead_time, &KRTdetector::theta, &KRTdetector::L2,
                            &KRTdetector::phi, &KRTdetector::omega})
    EXPECT_EQ((d.*member).size(), 4);
  EXPECT_EQ(d.geometry.elmt_to_shape.size(), 4);
  EXPECT_EQ(d.geometry.translation.count(), 4);
  EXPECT_EQ(d.geometry.orientation.count(), 4);
  // Both tables get a row per entry. An entry takes at most one row, so this is enough for any mix
  // of kinds; completion trims what was not used.
  EXPECT_EQ(d.det_he3.gas_pressure.size(), 4);
  EXPECT_EQ(d.det_solid.macro_xs.size(), 4);
  // A negative size is treated as 0, without a message.
  KRFresize_detector(d, -3, status);
  EXPECT_EQ(d.L2.size(), 0);
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(EffectiveDetector, AnErrorBeforeTheCompletionLeavesItNotValid) {
  const KRTdetector reference = test::detector_of(reference_rows(), kTables);
  KRTstatus status;
  Build b(2, status);
  b.add({{1, 2}, {5}}, reference, status);
  // A separate status that has already failed, standing for an error elsewhere; the entries
  // themselves were added without one.
  KRTstatus earlier = test::failed_status();
  b.finish(earlier);
  EXPECT_FALSE(b.effective.base.valid);
  EXPECT_EQ(b.effective.det_he3.gas_pressure.size(), 1);  // trimmed all the same
  EXPECT_EQ(b.effective.det_solid.macro_xs.size(), 1);
  EXPECT_TRUE(b.effective.geometry.base.valid);          // and the geometry completed
  // Entry 1 is a cylinder and entry 2 a box, so with the box as shape 1 and the cylinder as shape
  // 2 the entries point at 2 and 1.
  EXPECT_EQ(values(b.effective.geometry.elmt_to_shape), (Ints{2, 1}));  // boxes before cylinders
}

}  // namespace
}  // namespace vx
