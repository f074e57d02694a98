// Reference detectors: a run's detector matched by detector number from a reference detector in a
// NeXus file against a synthetic raw file, the table rows renumbered into the new tables, the
// geometry elements copied, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "detector_builders_support.hpp"
#include "files/fileio.hpp"
#include "instrument/detector_builders.hpp"
#include "rawdata/raw_file_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Ints;
using test::Lines;
using test::printed;
using test::Reals;
using test::Row;
using test::Tables;
using test::values;
namespace syn = vx::synthetic;

// Checks KRFpopulate_reference_detector end to end. A test writes a reference detector into a
// NeXus file, opens a synthetic raw file with chosen detector numbers, and passes a list of
// 1-based raw indices. An index leads to a number in udet, the number to the reference row that
// carries it, and that row's values, table row and geometry element to the new detector. Expected
// values come from the same rows that made the file, and console lines are compared exactly, so
// the helpers have to leave the console empty before the call under test.
constexpr const char* kIncompatible =
    "reference detector incompatible with rawfile (KRFpopulate_reference_detector)";
// Names neither the index nor NDET, so one text covers entry 0, an entry past the end and a
// negative one.
constexpr const char* kOutsideNdet =
    "detector index in list outside 1 to NDET of raw file (KRFpopulate_reference_detector)";

/// Reference row k: every value its own, kind 3 without table rows unless set otherwise.
Row reference_row(std::int32_t det_no, std::int32_t k) {
  const double x = k;
  // Even k go to shape entry 1 and odd k to entry 2, so neighbouring rows lie in different
  // entries. Row 2 gets L2 3, theta 20, checksum 102, group 14, entry 1 and dims {0.2, 0.4}.
  return {.det_no = det_no, .L2 = 1.0 + x, .theta = 10.0 * x, .phi = 20.0 * x, .delay = 0.5 * x, .dead = 0.25 * x,
          .checksum = 100 + k, .group = 7 * k, .omega = 0.01 * x, .entry = 1 + k % 2, .dims = {0.1 * x, 0.2 * x}};
}

/// The reference of rows numbered 10, 20, 30, 40 in two cylinder entries.
std::vector<Row> four_rows(const Ints& numbers = {10, 20, 30, 40}) {
  // Values follow the position, not the number: with {10, 30, 20, 40} detector 30 carries the
  // values of row 2.
  std::vector<Row> rows;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    rows.push_back(reference_row(numbers[k], static_cast<std::int32_t>(k + 1)));
  return rows;
}
// Two entries are required: reference_row places rows in entries 1 and 2, and detector_of indexes
// its member lists by entry - 1.
const Tables kCylinders{.entry_types = {kShapeCylinder, kShapeCylinder}};

class ReferenceDetector : public test::RawFileTest {
 protected:
  /// The reference written under its entry name into a NeXus file of the folder.
  std::string reference_file(const std::vector<Row>& rows, const Tables& tables = kCylinders) {
    // Needs a name, because the overload below takes a non-const reference and cannot bind to a
    // temporary.
    KRTdetector reference = test::detector_of(rows, tables);
    return reference_file(reference);
  }
  // Takes a finished detector, so a test can make its arrays inconsistent before they are written.
  std::string reference_file(KRTdetector& reference) {
    const std::string file = path("reference" + std::to_string(++files_) + ".nxs");
    KRTstatus status;
    KRTfileio out;
    KRFfile_open(out, file, kFileCreate, status);
    // The population receives only the file name, so the entry has to be stored under the name it
    // looks for.
    Text256 entry(kReferenceDetectorEntry);
    KRFfile_write(reference, out, entry, status);
    KRFfile_close(out, status);
    // The write notes the absent columns of tables that are not valid; only errors matter here.
    const Lines lines = printed();
    // The lines were taken beforehand, also on success, so notes from the write cannot turn up in
    // a test's later comparison.
    EXPECT_FALSE(failed(status)) << ::testing::PrintToString(lines);
    return file;
  }
  /// A raw file of these user detector numbers, opened.
  KRTraw_file raw_with(const Ints& udet) {
    syn::SyntheticRaw d;
    // NDET follows the list, which makes 1 to udet.size() the valid indices: with {30, 10, 20},
    // index 4 is the first one outside.
    d.ndet = static_cast<std::int32_t>(udet.size());
    d.udet = udet;
    return opened(write("REF" + std::to_string(++files_) + ".RAW", d));
  }
  // Shared by both file makers and raised before use, so tests that make files in a loop get a new
  // name each time.
  int files_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Matching

struct MatchCase {
  const char* what;
  // 1-based indices into the raw file's detectors, not detector numbers.
  Ints list;
  Ints from;  // the reference row of each new row
};

// The raw file numbers its detectors 30, 10, 20 and the reference has 10, 20, 30, 40. List {3, 1}
// means numbers 20 and 30, hence reference rows 2 and 3, in list order. Number 40 is absent from
// the raw file and does not matter, and a repeated index repeats its row.
TEST_F(ReferenceDetector, RowsTakeTheReferenceRowsOfTheirNumbers) {
  const MatchCase cases[] = {
      {"every detector", {1, 2, 3}, {3, 1, 2}},
      {"a subset", {3, 1}, {2, 3}},
      {"an index listed twice", {2, 2, 1}, {1, 1, 3}},
      {"an empty list", {}, {}},
  };
  const std::vector<Row> rows = four_rows();
  const std::string file = reference_file(rows);
  KRTraw_file raw = raw_with({30, 10, 20});
  // Built in memory from the same rows, to supply the expected positions without reading the file
  // back.
  const KRTdetector reference = test::detector_of(rows, kCylinders);
  for (const MatchCase& c : cases) {
    KRTstatus status;
    KRTdetector d = test::detector_of({{.det_no = 1}, {.det_no = 2}});  // discarded on entry
    d.base.entry_name = "old";
    KRFpopulate_reference_detector(d, file, c.list, raw, status);
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_EQ(printed(), Lines{}) << c.what;
    ASSERT_TRUE(d.base.valid) << c.what;
    // The previous name is not kept, unlike in KRFpopulate_detector, which leaves entry_name as it
    // was.
    EXPECT_EQ(d.base.entry_name, "unknown") << c.what;
    Ints det_no, checksum, group;
    Reals L2, theta, phi, delay, dead, omega;
    for (const std::int32_t k : c.from) {
      const Row& r = rows[static_cast<std::size_t>(k - 1)];
      det_no.push_back(r.det_no);
      checksum.push_back(r.checksum);
      group.push_back(r.group);
      L2.push_back(r.L2);
      theta.push_back(r.theta);
      phi.push_back(r.phi);
      delay.push_back(r.delay);
      dead.push_back(r.dead);
      omega.push_back(r.omega);
    }
    EXPECT_EQ(values(d.det_no), det_no) << c.what;
    EXPECT_EQ(values(d.checksum), checksum) << c.what;
    EXPECT_EQ(values(d.group_index), group) << c.what;
    EXPECT_EQ(values(d.L2), L2) << c.what;
    EXPECT_EQ(values(d.theta), theta) << c.what;
    EXPECT_EQ(values(d.phi), phi) << c.what;
    EXPECT_EQ(values(d.delay_time), delay) << c.what;
    EXPECT_EQ(values(d.dead_time), dead) << c.what;
    EXPECT_EQ(values(d.omega), omega) << c.what;
    // No row here refers to a table, so type_index stays 0 and neither table becomes valid.
    EXPECT_EQ(values(d.det_type), Ints(c.from.size(), kDetectorNoTable)) << c.what;
    EXPECT_EQ(values(d.type_index), Ints(c.from.size(), 0)) << c.what;
    EXPECT_FALSE(d.det_he3.base.valid) << c.what;
    EXPECT_FALSE(d.det_solid.base.valid) << c.what;
    // Element i of the geometry is the reference element of its row.
    ASSERT_TRUE(d.geometry.base.valid) << c.what;
    EXPECT_EQ(d.geometry.count(), static_cast<Index>(c.from.size())) << c.what;
    for (std::size_t i = 0; i < c.from.size(); ++i) {
      const auto e = static_cast<std::int32_t>(i + 1);
      // Tolerance 0: positions have to pass through the file and the copy without changing at all.
      test::expect_near(test::vector_of(d.geometry, e), test::vector_of(reference.geometry, c.from[i]), 0, c.what);
      EXPECT_EQ(test::dims_of(d.geometry, e), rows[static_cast<std::size_t>(c.from[i] - 1)].dims) << c.what;
    }
  }
}

// Table rows are numbered in the order the list first needs them, separately for each table. List
// {3, 1} meets helium-3 row 6 and then row 5, so the new gas pressures are {16, 15} and type_index
// is {1, 2}.
TEST_F(ReferenceDetector, TableRowsAreRenumberedIntoTheNewTables) {
  // Reference rows 1 to 4 of kinds 2, 1, 2, 3 on helium-3 rows 5, 6 and solid row 7.
  std::vector<Row> rows = four_rows();
  const Ints kinds{kDetectorHe3, kDetectorSolid, kDetectorHe3, kDetectorNoTable}, rows_in_table{5, 7, 6, 0};
  for (std::size_t k = 0; k < 4; ++k) {
    rows[k].kind = kinds[k];
    rows[k].type_index = rows_in_table[k];
  }
  Tables tables = kCylinders;
  // The values reveal the source row: gas pressure is 10 + k and cross-section is k, so a 15 can
  // only come from helium-3 row 5.
  for (int k = 1; k <= 7; ++k) {
    tables.he3.push_back({10.0 + k, 0.1 * k});
    tables.solid.push_back(1.0 * k);
  }
  const std::string file = reference_file(rows, tables);
  // Same order as the reference, so list entry k is also reference row k.
  KRTraw_file raw = raw_with({10, 20, 30, 40});
  struct Case {
    Ints list;
    Ints type_index;
    Reals gas, macro_xs;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {1, 1, 2, 0}, {15, 16}, {7}},
      {{3, 2}, {1, 1}, {16}, {7}},
      {{3, 1}, {1, 2}, {16, 15}, {}},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    KRTdetector d;
    KRFpopulate_reference_detector(d, file, c.list, raw, status);
    EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    EXPECT_EQ(values(d.type_index), c.type_index);
    EXPECT_EQ(values(d.det_he3.gas_pressure), c.gas);
    EXPECT_EQ(d.det_he3.base.valid, !c.gas.empty());
    EXPECT_EQ(values(d.det_solid.macro_xs), c.macro_xs);
    // A kind that no listed detector has leaves its table not valid, as the solid table in the
    // last case.
    EXPECT_EQ(d.det_solid.base.valid, !c.macro_xs.empty());
  }
}

// Raw order 40, 10, 20, 30 picks reference rows 4, 1, 2, 3, which point at solid rows 4, 3, 1, 2.
// The new table therefore reads 4.5, 3.5, 1.5, 2.5 and is numbered straight through from 1.
TEST_F(ReferenceDetector, OnlySolidDetectors) {
  std::vector<Row> rows = four_rows();
  const Ints rows_in_table{3, 1, 2, 4};
  for (std::size_t k = 0; k < 4; ++k) {
    rows[k].kind = kDetectorSolid;
    rows[k].type_index = rows_in_table[k];
  }
  const std::string file = reference_file(rows, {.entry_types = {kShapeCylinder, kShapeCylinder},
                                                 .solid = {1.5, 2.5, 3.5, 4.5}});
  KRTraw_file raw = raw_with({40, 10, 20, 30});
  KRTstatus status;
  KRTdetector d;
  KRFpopulate_reference_detector(d, file, Ints{1, 2, 3, 4}, raw, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_EQ(values(d.det_no), (Ints{40, 10, 20, 30}));
  EXPECT_EQ(values(d.type_index), (Ints{1, 2, 3, 4}));
  EXPECT_EQ(values(d.det_solid.macro_xs), (Reals{4.5, 3.5, 1.5, 2.5}));
  EXPECT_FALSE(d.det_he3.base.valid);
}

// ---------------------------------------------------------------------------------------------
// Refusals

struct RefusalCase {
  const char* what;
  Ints udet;
  Ints reference_numbers;
  Ints list;
  const char* message;
};

TEST_F(ReferenceDetector, MismatchesAndIndicesOutsideTheRawFileAreRefused) {
  // One bad entry refuses the whole list, even next to good ones. In the second case the wanted
  // numbers 20 and 30 both exist, but the reference has 30 before 20 and is refused. The last
  // entry is the smallest 32-bit integer, written as a difference because its magnitude does not
  // fit an int literal.
  const RefusalCase cases[] = {
      {"a number the reference lacks", {30, 10, 50}, {10, 20, 30, 40}, {1, 2, 3}, kIncompatible},
      {"numbers out of order where the match needs them", {30, 10, 20}, {10, 30, 20, 40}, {3, 1}, kIncompatible},
      {"list entry 0", {30, 10, 20}, {10, 20, 30, 40}, {1, 0}, kOutsideNdet},
      {"list entry beyond NDET", {30, 10, 20}, {10, 20, 30, 40}, {4}, kOutsideNdet},
      {"a negative list entry", {30, 10, 20}, {10, 20, 30, 40}, {-2147483647 - 1}, kOutsideNdet},
  };
  for (const RefusalCase& c : cases) {
    const std::string file = reference_file(four_rows(c.reference_numbers));
    KRTraw_file raw = raw_with(c.udet);
    KRTstatus status;
    // Starts valid with one row, so the checks below prove that a refusal clears the detector
    // rather than merely not filling it.
    KRTdetector d = test::detector_of({{.det_no = 1}});
    KRFpopulate_reference_detector(d, file, c.list, raw, status);
    EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
    EXPECT_FALSE(d.base.valid) << c.what;
    EXPECT_FALSE(d.det_no.associated()) << c.what;
    EXPECT_FALSE(d.geometry.base.valid) << c.what;
    EXPECT_EQ(d.ref_count, 1) << c.what;  // the default state
  }
}

TEST_F(ReferenceDetector, AReferenceOfUnequalArraysIsRefused) {
  // A reference whose omega is one row short, as a file may hold it.
  KRTdetector reference = test::detector_of(four_rows(), kCylinders);
  // Omega now has three rows against four elsewhere. The list asks only for row 1, which omega
  // does have, yet the lengths are compared as a whole.
  test::fill(reference.omega, Reals{1, 1, 1});
  const std::string file = reference_file(reference);
  KRTstatus status;
  KRTraw_file raw = raw_with({10, 20, 30, 40});
  KRTdetector d;
  KRFpopulate_reference_detector(d, file, Ints{1}, raw, status);
  EXPECT_EQ(printed(), Lines{E("reference detector arrays of unequal lengths (KRFpopulate_reference_detector)")});
  EXPECT_FALSE(d.base.valid);
}

TEST_F(ReferenceDetector, AMissingReferenceFile) {
  KRTraw_file raw = raw_with({30, 10, 20});
  {
    KRTstatus status;
    KRTdetector d;
    KRFpopulate_reference_detector(d, path("none.nxs"), Ints{1}, raw, status);
    const Lines lines = printed();
    ASSERT_GE(lines.size(), 2u);  // the read's own message first
    // With no reference rows read, number 30 finds no match, so the mismatch message comes last.
    EXPECT_EQ(lines.back(), E(kIncompatible));
    EXPECT_FALSE(d.base.valid);
  }
  {
    // With an empty list the read error stays and an empty detector is made.
    KRTstatus status;
    KRTdetector d;
    KRFpopulate_reference_detector(d, path("none.nxs"), Ints{}, raw, status);
    // Status and validity differ here: the detector is valid and empty while the status still
    // reports the failed read.
    EXPECT_TRUE(failed(status));
    EXPECT_NE(printed(), Lines{});
    EXPECT_TRUE(d.base.valid);
    EXPECT_EQ(d.det_no.size(), 0);
    EXPECT_TRUE(d.geometry.base.valid);
    EXPECT_EQ(d.geometry.count(), 0);
  }
}

TEST_F(ReferenceDetector, TheSecondEntryDoesNoWork) {
  const std::string file = reference_file(four_rows());
  KRTraw_file raw = raw_with({30, 10, 20});
  KRTstatus status;
  KRTdetector d = test::detector_of({{.det_no = 1}});
  // Takes the same arguments as the working routine, but only reports an error and resets the
  // detector it was given.
  KRFpopulate_reference_detector_unsupported(d, file, Ints{1}, raw, status);
  EXPECT_EQ(printed(), Lines{E("this function cannot be called(KRFpopulate_reference_detector)")});
  EXPECT_FALSE(d.base.valid);
  EXPECT_FALSE(d.det_no.associated());
}

}  // namespace
}  // namespace vx
