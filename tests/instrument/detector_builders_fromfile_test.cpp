// Detectors from the sixteen columns of a detector description: the sort by detector number, kinds
// and table rows, the geometry and its solid angles (against closed forms), the hand-over of the
// columns, the values that start from 0, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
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
using test::values;

/// One line of a full-format DETECTOR.DAT file, as the reader returns it.
struct FileRow {
  std::int32_t det_no = 1;
  // offset ends up as the delay time; theta and phi are in degrees.
  double l2 = 2, theta = 90, phi = 0, offset = 0;
  double a_x = 0, a_y = 0, a_z = 0;
  // Their use depends on the code: det_1 is the dead time, det_2 the gas pressure of a tube or the
  // macro_xs of a solid detector, det_3 the tube's wall thickness. det4 is the group index, held
  // as a real number.
  double det_1 = 0, det_2 = 0, det_3 = 0, det4 = 0;
  // 1 makes a solid detector, 2 and 3 a helium-3 tube; 0 and the unknown codes tested below give
  // no kind.
  std::int32_t code = 0;
  // A box takes these as its three sides; a tube takes w_x as its diameter and w_z as its length.
  double w_x = 0.01, w_y = 0.01, w_z = 0.01;
};

DetectorFileColumns columns_of(const std::vector<FileRow>& rows) {
  DetectorFileColumns c;
  // Gathers one member of all rows into a vector of that member's type. rows[0] appears just
  // inside decltype and is never evaluated, so an empty list of rows is fine and gives empty
  // columns.
  const auto column = [&](auto field) {
    std::vector<std::decay_t<decltype(rows[0].*field)>> v;
    for (const FileRow& r : rows) v.push_back(r.*field);
    return v;
  };
  test::fill(c.l2, column(&FileRow::l2));
  test::fill(c.theta, column(&FileRow::theta));
  test::fill(c.phi, column(&FileRow::phi));
  test::fill(c.offset, column(&FileRow::offset));
  test::fill(c.a_x, column(&FileRow::a_x));
  test::fill(c.a_y, column(&FileRow::a_y));
  test::fill(c.a_z, column(&FileRow::a_z));
  test::fill(c.det_1, column(&FileRow::det_1));
  test::fill(c.det_2, column(&FileRow::det_2));
  test::fill(c.det_3, column(&FileRow::det_3));
  test::fill(c.det4, column(&FileRow::det4));
  test::fill(c.code, column(&FileRow::code));
  test::fill(c.det_no, column(&FileRow::det_no));
  test::fill(c.w_x, column(&FileRow::w_x));
  test::fill(c.w_y, column(&FileRow::w_y));
  test::fill(c.w_z, column(&FileRow::w_z));
  return c;
}

/// Every column of the set, for the tests that all of them were taken or released.
std::vector<bool> associated(const DetectorFileColumns& c) {
  // The order is that of the file's columns, the same numbering, from 0 for l2 to 15 for w_z, that
  // short_column uses in the refusal cases.
  return {c.l2.associated(),  c.theta.associated(), c.phi.associated(),    c.offset.associated(),
          c.a_x.associated(), c.a_y.associated(),   c.a_z.associated(),    c.det_1.associated(),
          c.det_2.associated(), c.det_3.associated(), c.det4.associated(), c.code.associated(),
          c.det_no.associated(), c.w_x.associated(), c.w_y.associated(),   c.w_z.associated()};
}

class DetectorFromColumns : public testing::StandinTest {
 protected:
  /// The detector made from the rows, expected to build without a message.
  static KRTdetector built(const std::vector<FileRow>& rows, KRTdetector d = {}) {
    // The checks below are EXPECT and not ASSERT, since a fatal assertion cannot be used in a
    // function that returns a value; a failed build therefore still hands its detector to the
    // caller.
    KRTstatus status;
    DetectorFileColumns c = columns_of(rows);
    KRFcreate_fromfile_detector(d, c, static_cast<std::int32_t>(rows.size()), status);
    EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    EXPECT_TRUE(d.base.valid);
    EXPECT_EQ(associated(c), std::vector<bool>(16, false)) << "every column taken or released";
    return d;
  }
};

// Three helium-3 tubes 30, 10, 20 and a solid detector 15, described out of order.
const std::vector<FileRow> kFour{
    {.det_no = 30, .l2 = 3.0, .theta = 30, .phi = 10, .offset = 0.3, .det_1 = 3.3, .det_2 = 10.3, .det_3 = 0.03,
     .det4 = 3, .code = 2, .w_x = 0.0125, .w_y = 0, .w_z = 0.3},
    {.det_no = 15, .l2 = 1.5, .theta = 15, .phi = 20, .offset = 0.15, .det_1 = 1.515, .det_2 = 7.5, .det_3 = 0,
     .det4 = 1, .code = 1, .w_x = 0.02, .w_y = 0.03, .w_z = 0.004},
    {.det_no = 10, .l2 = 1.0, .theta = 10, .phi = 40, .offset = 0.1, .det_1 = 1.1, .det_2 = 10.1, .det_3 = 0.01,
     .det4 = 2, .code = 3, .w_x = 0.0125, .w_y = 0, .w_z = 0.1},
    {.det_no = 20, .l2 = 2.0, .theta = 20, .phi = 80, .offset = 0.2, .det_1 = 2.2, .det_2 = 10.2, .det_3 = 0.02,
     .det4 = 2.9, .code = 2, .w_x = 0.0125, .w_y = 0, .w_z = 0.2},
};

// The file lists 30, 15, 10, 20. The neighbouring values of each row differ, so a column that was
// not sorted along with the numbers would show.
TEST_F(DetectorFromColumns, RowsInAscendingNumberWithTheirValues) {
  const KRTdetector d = built(kFour);
  EXPECT_EQ(values(d.det_no), (Ints{10, 15, 20, 30}));
  EXPECT_EQ(values(d.det_type), (Ints{kDetectorHe3, kDetectorSolid, kDetectorHe3, kDetectorHe3}));
  // Table rows are handed out in order of detector number, not of the file: detector 30 comes
  // first in the file but gets helium-3 row 3.
  EXPECT_EQ(values(d.type_index), (Ints{1, 1, 2, 3}));
  EXPECT_EQ(values(d.L2), (Reals{1.0, 1.5, 2.0, 3.0}));
  EXPECT_EQ(values(d.theta), (Reals{10, 15, 20, 30}));
  EXPECT_EQ(values(d.phi), (Reals{40, 20, 80, 10}));
  EXPECT_EQ(values(d.delay_time), (Reals{0.1, 0.15, 0.2, 0.3}));
  EXPECT_EQ(values(d.dead_time), (Reals{1.1, 1.515, 2.2, 3.3}));
  EXPECT_EQ(values(d.group_index), (Ints{2, 1, 2, 3}));  // 2.9 truncated
  // No column carries a checksum, so it has to be set to 0 explicitly.
  EXPECT_EQ(values(d.checksum), (Ints{0, 0, 0, 0}));
  ASSERT_TRUE(d.det_solid.base.valid);
  // det_2 of detector 15, the same column that gives the tubes their pressures.
  EXPECT_EQ(values(d.det_solid.macro_xs), Reals{7.5});
  ASSERT_TRUE(d.det_he3.base.valid);
  EXPECT_EQ(values(d.det_he3.gas_pressure), (Reals{10.1, 10.2, 10.3}));
  EXPECT_EQ(values(d.det_he3.wall_thickness), (Reals{0.01, 0.02, 0.03}));
  // Positions, shapes and solid angles stay with their detectors.
  ASSERT_TRUE(d.geometry.base.valid);
  const std::vector<std::int32_t> order{2, 1, 3, 0};  // kFour's row of each detector
  for (std::int32_t i = 1; i <= 4; ++i) {
    // Goes from the detector's place after sorting back to its file row: detector 1 is number 10,
    // which is kFour[2].
    const FileRow& r = kFour[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)])];
    test::expect_near(test::vector_of(d.geometry, i), test::position_of(r.l2, r.theta, r.phi), 1e-14,
                      "detector " + std::to_string(r.det_no));
    EXPECT_EQ(test::type_of(d.geometry, i), r.code == 1 ? kShapeBox : kShapeCylinder);
  }
  // Face-on box of 0.02 by 0.03 at 1.5, tubes end-on (their sides unseen).
  EXPECT_TRUE(near(values(d.omega), Reals{0, 0.02 * 0.03 / (1.5 * 1.5), 0, 0}, 1e-12));
  EXPECT_EQ(printed(), Lines{});
}

struct CodeCase {
  const char* what;
  Ints codes;
  // Kinds written as numbers, and table rows counted from 1 with 0 for none.
  Ints det_type, type_index;
  Reals gas;  // helium-3 rows built; empty: the table is left as it was
};

class DetectorCodes : public DetectorFromColumns, public ::testing::WithParamInterface<CodeCase> {};

// det_2 is 20 plus the row's position, so each pressure in the table tells which row it came from.
// Codes 0, 2, 3 carry 20, 21, 22, and the table must hold 21 and 22.
TEST_P(DetectorCodes, KindsAndTableRows) {
  const CodeCase& c = GetParam();
  std::vector<FileRow> rows;
  for (std::size_t j = 0; j < c.codes.size(); ++j)
    rows.push_back({.det_no = static_cast<std::int32_t>(j + 1), .det_2 = 20.0 + static_cast<double>(j),
                    .code = c.codes[j]});
  // The detector already holds tables; a kind without detectors leaves its table alone.
  KRTdetector d = test::detector_of({{.det_no = 1}}, {.he3 = {{99, 9}}, .solid = {9.5}});
  // Building on a detector that already has tables is what makes a table left alone differ from
  // one that was emptied.
  d = built(rows, d);
  EXPECT_EQ(values(d.det_type), c.det_type) << c.what;
  EXPECT_EQ(values(d.type_index), c.type_index) << c.what;
  EXPECT_EQ(values(d.det_he3.gas_pressure), c.gas.empty() ? Reals{99} : c.gas) << c.what;
  // None of the cases uses code 1, so the solid table must come through unchanged in each.
  EXPECT_EQ(values(d.det_solid.macro_xs), Reals{9.5}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectorCodes,
    ::testing::Values(CodeCase{"codes 2 and 3 are helium-3, 0 no kind", {0, 2, 3}, {0, 2, 2}, {0, 1, 2}, {21, 22}},
                      CodeCase{"an unknown code has no kind", {7, 3, -1}, {0, 2, 0}, {0, 1, 0}, {21}},
                      CodeCase{"no helium-3 detectors", {0, 0}, {0, 0}, {0, 0}, {}}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST_F(DetectorFromColumns, GroupIndexIsTruncatedTowardZero) {
  std::vector<FileRow> rows;
  // Besides plain fractions of both signs this holds a NaN and a value far beyond 32 bits. A bare
  // cast of either to an integer is undefined in C++, so the conversion has to handle them first.
  const Reals det4{2.9, -2.9, 0.5, -0.5, kNaN, 1e12, -7};
  // Numbers run upwards from 0, so sorting leaves the rows in place and results line up with det4.
  for (std::size_t j = 0; j < det4.size(); ++j)
    rows.push_back({.det_no = static_cast<std::int32_t>(j), .det4 = det4[j]});
  const KRTdetector d = built(rows);
  // NaN becomes 0 and 1e12 stops at the largest 32-bit integer; -2.9 gives -2, where rounding down
  // would give -3.
  EXPECT_EQ(values(d.group_index), (Ints{2, -2, 0, 0, 0, 2147483647, -7}));
}

TEST_F(DetectorFromColumns, ChecksumKindAndRowStartFromZeroOnADetectorOfNRows) {
  // A detector of the same number of rows keeps its arrays' storage: their old values must go.
  KRTdetector d = test::detector_of({{.det_no = 5, .checksum = 77, .kind = 5, .type_index = 9},
                                     {.det_no = 6, .checksum = 78, .kind = 5, .type_index = 9}});
  // After sorting, detector 1 (solid) comes first and detector 2 (unknown code 7) second. Nothing
  // assigns a kind or row to detector 2, so without a reset it would keep the old 5 and 9.
  d = built({{.det_no = 2, .code = 7}, {.det_no = 1, .code = 1, .w_z = 0.001}}, d);
  EXPECT_EQ(values(d.checksum), (Ints{0, 0}));
  EXPECT_EQ(values(d.det_type), (Ints{kDetectorSolid, kDetectorNoKind}));
  EXPECT_EQ(values(d.type_index), (Ints{1, 0}));
  EXPECT_EQ(values(d.det_no), (Ints{1, 2}));
}

TEST_F(DetectorFromColumns, TheColumnsBecomeTheDetectorsArrays) {
  KRTstatus status;
  DetectorFileColumns c = columns_of(kFour);
  // The addresses must be taken before the call, which leaves the columns without storage.
  const double* l2 = c.l2.data();
  const double* offset = c.offset.data();
  const double* det_1 = c.det_1.data();
  const double* phi = c.phi.data();
  const double* theta = c.theta.data();
  const std::int32_t* det_no = c.det_no.data();
  KRTdetector d;
  // Set beforehand because the build fills an existing detector: its name and reference count
  // belong to the caller and must survive.
  d.base.entry_name = "kept";
  d.ref_count = 4;
  KRFcreate_fromfile_detector(d, c, 4, status);
  // Equal addresses mean the storage was handed over, not copied. As kFour is out of order, the
  // values were sorted within that same storage.
  EXPECT_EQ(d.L2.data(), l2);
  EXPECT_EQ(d.delay_time.data(), offset);
  EXPECT_EQ(d.dead_time.data(), det_1);
  EXPECT_EQ(d.phi.data(), phi);
  EXPECT_EQ(d.theta.data(), theta);
  EXPECT_EQ(d.det_no.data(), det_no);
  EXPECT_EQ(associated(c), std::vector<bool>(16, false));
  EXPECT_EQ(d.base.entry_name, "kept");
  EXPECT_EQ(d.ref_count, 4);
  EXPECT_FALSE(failed(status));
}

// A count of 0 is valid input, unlike a missing or negative one: the arrays are empty, the
// detector is valid and neither table is made.
TEST_F(DetectorFromColumns, NoDetectorsGiveAnEmptyValidDetector) {
  const KRTdetector d = built({});
  EXPECT_EQ(d.det_no.size(), 0);
  EXPECT_EQ(d.omega.size(), 0);
  EXPECT_EQ(d.checksum.size(), 0);
  EXPECT_FALSE(d.det_he3.base.valid);
  EXPECT_FALSE(d.det_solid.base.valid);
}

// ---------------------------------------------------------------------------------------------
// Solid angles against closed forms

TEST_F(DetectorFromColumns, AFaceOnBoxSubtendsItsFace) {
  struct Box {
    // a and b are the sides of the face, d the distance from the sample; theta and phi give the
    // direction.
    double a, b, d, theta, phi;
  };
  // Different directions at different distances, with no extra turn: the face must point at the
  // sample wherever the detector stands.
  const std::vector<Box> boxes{{0.3, 0.2, 4.0, 50, 30}, {0.05, 0.1, 1.0, 90, 270}, {0.5, 0.5, 2.0, 170, 135}};
  std::vector<FileRow> rows;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const Box& x = boxes[k];
    rows.push_back({.det_no = static_cast<std::int32_t>(k + 1), .l2 = x.d, .theta = x.theta, .phi = x.phi,
                    .code = 1, .w_x = x.a, .w_y = x.b, .w_z = 0.001});
  }
  const KRTdetector d = built(rows);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const Box& x = boxes[k];
    // The exact solid angle of an a-by-b rectangle seen face-on from distance d at its centre.
    const double a2 = x.a * x.a, b2 = x.b * x.b, d2 = x.d * x.d;
    const double exact = 4 * std::asin(x.a * x.b / std::sqrt((a2 + 4 * d2) * (b2 + 4 * d2)));
    // Relative tolerance for the flat approximation a * b / d2, which exceeds the exact value by a
    // fraction of about (a2 + b2) / (8 * d2). The bound is twice that: for the first box 0.13 /
    // 64, about 0.002. It would be too tight for another approximation with a larger error.
    const double within = (a2 + b2) / (4 * d2);
    EXPECT_NEAR(d.omega(static_cast<Index>(k)), exact, exact * within) << "box " << k;
  }
}

TEST_F(DetectorFromColumns, ATurnedTubeSubtendsItsSide) {
  // A tube of radius r (its width column holds the diameter) and length h whose axis points at the
  // sample, turned by b about its first axis.
  const double r = 0.0125, h = 0.3;
  // Turn 0 is the end-on tube, whose side contributes nothing; 90 shows the full side; -45 and 150
  // check that the sign and the sense of the turn do not matter.
  const Reals turns{30, 90, -45, 0, 150};
  std::vector<FileRow> rows;
  for (std::size_t k = 0; k < turns.size(); ++k)
    rows.push_back({.det_no = static_cast<std::int32_t>(k + 1), .l2 = 2.0 + 0.5 * static_cast<double>(k),
                    .theta = 20.0 + 30 * static_cast<double>(k), .phi = 70.0 * static_cast<double>(k),
                    .a_x = turns[k], .code = 2, .w_x = 2 * r, .w_y = 0, .w_z = h});
  const KRTdetector d = built(rows);
  for (std::size_t k = 0; k < turns.size(); ++k) {
    const double L2 = rows[k].l2;
    // The side seen is the rectangle 2r by h, shortened by the sine of the turn. For 30 degrees at
    // distance 2 this is 0.0075 * 0.5 / 4 = 0.0009375. The end caps are not counted.
    const double want = 2 * r * h * std::abs(std::sin(turns[k] * test::kPi / 180)) / (L2 * L2);
    // The floor of 1e-3 keeps the tolerance at 1e-15 or more; at turn 0 the wanted value is 0 and
    // a purely relative tolerance would demand an exact match.
    EXPECT_NEAR(d.omega(static_cast<Index>(k)), want, 1e-12 * std::max(want, 1e-3)) << "turn " << turns[k];
  }
}

// ---------------------------------------------------------------------------------------------
// Refusals: the detector and the columns stay as they were

struct RefusalCase {
  const char* what;
  // Without a value it means that no description was read, which is refused with its own message
  // rather than taken as 0 detectors.
  std::optional<std::int32_t> n;
  int short_column;  // -1: none; else which column is one entry short (0 "l2" ... 15 "w_z")
  bool duplicate;
  const char* message;
};

class DetectorColumnsRefused : public DetectorFromColumns, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DetectorColumnsRefused, NothingChanges) {
  const RefusalCase& c = GetParam();
  std::vector<FileRow> rows{{.det_no = 3, .code = 2}, {.det_no = 1, .code = 1}, {.det_no = 2}};
  if (c.duplicate) rows[2].det_no = 3;
  DetectorFileColumns columns = columns_of(rows);
  // Just columns 9 and 12 are handled. A case with another number would leave all columns whole
  // and so needs its own line here.
  if (c.short_column == 9) test::fill(columns.det_3, Reals{0, 0});
  if (c.short_column == 12) test::fill(columns.det_no, Ints{3, 1});
  // Taken after the columns were altered, in file order. The comparison below thus also fails if a
  // refused call has already sorted them.
  const Ints numbers = values(columns.det_no);
  // A detector with contents of its own, so that a refusal after a partial build would be noticed.
  KRTdetector d = test::detector_of({{.det_no = 8, .checksum = 5}});
  KRTstatus status;
  KRFcreate_fromfile_detector(d, columns, c.n, status);
  EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(values(d.det_no), Ints{8});
  EXPECT_EQ(values(d.checksum), Ints{5});
  EXPECT_EQ(values(columns.det_no), numbers);
  // Ownership stays with the caller on a refusal: all sixteen columns still have their storage and
  // can be used again.
  EXPECT_EQ(associated(columns), std::vector<bool>(16, true));
}

// With a count of 4 all columns are too short, and the one reported is the first, l2. The name in
// the message is the column's own, so det_no appears as "det no.". In the last case the numbers
// are 3, 1, 3; the two equal ones are not neighbours in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectorColumnsRefused,
    ::testing::Values(
        RefusalCase{"no count", std::nullopt, -1, false,
                    "no detector count: the detector description was not read (KRFcreate_fromfile_detector)"},
        RefusalCase{"negative count", -1, -1, false, "negative detector count (KRFcreate_fromfile_detector)"},
        RefusalCase{"count beyond the columns", 4, -1, false,
                    "column \"l2\" does not hold 4 detectors (KRFcreate_fromfile_detector)"},
        RefusalCase{"a short real column", 3, 9, false,
                    "column \"det_3\" does not hold 3 detectors (KRFcreate_fromfile_detector)"},
        RefusalCase{"a short number column", 3, 12, false,
                    "column \"det no.\" does not hold 3 detectors (KRFcreate_fromfile_detector)"},
        RefusalCase{"a number twice", 3, -1, true, "detector number 3 given twice (KRFcreate_fromfile_detector)"}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

}  // namespace
}  // namespace vx
