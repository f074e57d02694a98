// Workspaces and their effective-detector index: numbering and building from a bridge, the
// spectra table and a detector; the failures that leave nothing valid; the refusal of bridges whose
// runs or flags do not fit; create, check, copy, arrays of workspaces and a NeXus round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "files/fileio.hpp"
#include "instrument/detector_builders.hpp"
#include "instrument/detector_builders_support.hpp"
#include "mapping/mapping_support.hpp"
#include "mapping/workspace.hpp"
#include "record_equal.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::Ints;
using test::Lines;
using test::near;
using test::printed;
using test::Reals;
using test::Row;
using test::Tables;
using test::values;

constexpr const char* kIndexLengths = "good_index /total_index array lengths incompatible (KRFcheck_effdet_index)";
constexpr const char* kIndexNotValid =
    "KRTeffdet_index failure, all nested objects MUST be initialised (KRFcreate_workspace)";
constexpr const char* kBridgeMisfit = "ws_bridge runs or flags do not fit its spec_no (KRFbuild_effdet_index)";
constexpr const char* kNotDefined =
    "Spectrum in mapping array is not defined in KRTspectra object (KRFgetdets_spectra),check your reference file";

// The reference detector: helium-3 tubes (table rows 1 and 2 alike, row 3 of another gas), a solid
// detector and a detector without a table row, in cylinder, box and point shape entries.
const Tables kTables{{kShapeCylinder, kShapeBox, kShapePoint}, {{10.0, 0.5}, {10.0, 0.5}, {12.0, 0.5}}, {3.5}};
std::vector<Row> reference_rows() {
  const auto tube = [](std::int32_t n, double l2, double theta, double phi, std::int32_t row, std::int32_t group,
                       double omega) {
    return Row{.det_no = n, .L2 = l2, .theta = theta, .phi = phi, .delay = l2 / 2, .dead = phi / 10,
               .checksum = n - 200, .group = group, .kind = kDetectorHe3, .type_index = row, .omega = omega,
               .entry = 1, .dims = {0.1 * row, 0.5}};
  };
  return {
      tube(201, 2.0, 30, 40, 1, 1, 1.0),
      tube(202, 3.0, 60, 80, 2, 1, 3.0),
      {.det_no = 203, .L2 = 6.0, .theta = 120, .phi = 300, .delay = 9, .dead = 1, .checksum = 3, .group = 1,
       .kind = kDetectorSolid, .type_index = 1, .omega = 0.5, .entry = 2, .dims = {1, 2, 0.1}},
      tube(204, 4.0, 90, 120, 3, 1, 2.0),
      tube(205, 5.0, 100, 200, 1, 2, 4.0),
      {.det_no = 206, .L2 = 7.0, .theta = 140, .phi = 10, .delay = 2, .dead = 3, .checksum = 6, .group = 1,
       .omega = 1.5, .entry = 3, .dims = {0.0}},
      tube(207, 2.5, 35, 45, 2, 1, 2.5),
      tube(208, 3.5, 65, 85, 1, 1, 0.5),
  };
}

/// A valid spectra table of these spectra and their detector rows (checked, so that a table the
/// build rejects is rejected for what the test puts in it).
KRTspectra spectra_of(const std::vector<std::pair<std::int32_t, Ints>>& feeds) {
  Ints spec_no, ndet, det_index, det_no;
  std::int32_t largest = 0;
  for (const auto& [spectrum, rows] : feeds) {
    spec_no.push_back(spectrum);
    ndet.push_back(static_cast<std::int32_t>(rows.size()));
    det_index.push_back(rows.empty() ? 0 : static_cast<std::int32_t>(det_no.size() + 1));
    det_no.insert(det_no.end(), rows.begin(), rows.end());
    largest = std::max(largest, spectrum);
  }
  Ints lookup(static_cast<std::size_t>(largest), 0);
  for (std::size_t i = 0; i < spec_no.size(); ++i)
    lookup[static_cast<std::size_t>(spec_no[i] - 1)] = static_cast<std::int32_t>(i + 1);
  KRTstatus status;
  KRTspectra s;
  KRFcreate_spectra(s, spec_no, lookup, ndet, det_index, det_no, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  return s;
}

/// Spectra 2 and 3 (workspace A), 5 and 6 (B), 8 and 9 (C), each with its detector rows.
const std::vector<std::pair<std::int32_t, Ints>> kFeeds{{2, {2, 1}}, {3, {3}}, {5, {6, 5, 4}},
                                                         {6, {8}},    {8, {7}}, {9, {1, 8}}};

using BridgeArrays = test::WsArrays;
/// A: no masked spectra; B: both masked; C: the second of two masked; D: no spectra.
const BridgeArrays kFour{{10, 20, 30, 40}, {2, 2, 2, 0}, {1, 3, 5, 7}, {0, 0, 1, 1, 0, 1}, {2, 3, 5, 6, 8, 9}};

/// A valid bridge holding the arrays, whether or not they pass its check (its messages dropped).
KRTws_bridge bridge_of(const BridgeArrays& b) { return test::ws_bridge_of(b); }

/// The detector lists behind the entries of the four workspaces, in entry order: A's spectra, B's,
/// C's unmasked one, both of C's, and D's none.
const std::vector<Ints> kEntryRows{{2, 1, 3}, {6, 5, 4, 8}, {7}, {7, 1, 8}, {}};

/// The effective detector of the groups, built entry by entry with the detector routines.
KRTdetector by_hand(const KRTdetector& reference, const std::vector<Ints>& groups) {
  KRTstatus status;
  KRTdetector e = test::effective_of(reference, groups, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  return e;
}

/// Every field of two detectors equal; NaN matches NaN.
void expect_same_detector(const KRTdetector& got, const KRTdetector& want, const std::string& what) {
  EXPECT_TRUE(testing::fields_equal(got, want)) << what;
}

class Workspace : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    reference = test::detector_of(reference_rows(), kTables);
    spectra = spectra_of(kFeeds);
    four = bridge_of(kFour);
  }

  /// A workspace populated from the four workspaces.
  KRTworkspace populated() {
    KRTworkspace w;
    KRFpopulate_workspace(w, four, spectra, reference, status);
    EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    return w;
  }

  /// Nothing of the build is valid, and the workspace numbers are not taken.
  static void expect_nothing_valid(const KRTworkspace& w) {
    EXPECT_FALSE(w.base.valid);
    EXPECT_FALSE(w.effdet_index.base.valid);
    EXPECT_FALSE(w.eff_det.base.valid);
    EXPECT_FALSE(w.work_no.associated());
  }

  KRTstatus status;
  KRTdetector reference;
  KRTspectra spectra;
  KRTws_bridge four;
};

// ---------------------------------------------------------------------------------------------
// The build

TEST_F(Workspace, FourWorkspacesAreNumberedThenBuiltInThatOrder) {
  const KRTworkspace w = populated();
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(w.base.valid);
  EXPECT_TRUE(w.effdet_index.base.valid);
  EXPECT_EQ(values(w.work_no), (Ints{10, 20, 30, 40}));
  EXPECT_NE(w.work_no.data(), four.work_no.data());
  EXPECT_EQ(values(w.effdet_index.good_index), (Ints{1, 0, 3, 5}));
  EXPECT_EQ(values(w.effdet_index.total_index), (Ints{1, 2, 4, 5}));
  ASSERT_EQ(w.eff_det.rows(), 5);
  expect_same_detector(w.eff_det, by_hand(reference, kEntryRows), "eff_det");
  // Known values: the first listed detector's number, the summed solid angles, and the undefined
  // entry of the workspace without spectra.
  EXPECT_EQ(values(w.eff_det.det_no), (Ints{202, 206, 207, 207, 0}));
  EXPECT_TRUE(near(values(w.eff_det.omega), Reals{4.5, 8.0, 2.5, 4.0, 0.0}));
  EXPECT_EQ(w.eff_det.type_index(2), 1);  // C's unmasked tube takes the first free helium-3 row
  EXPECT_TRUE(std::isnan(w.eff_det.L2(4)));
  EXPECT_TRUE(w.eff_det.base.valid);
}

TEST_F(Workspace, NoWorkspacesGiveAnEmptyValidIndex) {
  const KRTws_bridge none = bridge_of({{}, {}, {}, {}, {}});
  KRTworkspace w;
  KRFpopulate_workspace(w, none, spectra, reference, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(w.base.valid && w.effdet_index.base.valid && w.eff_det.base.valid);
  EXPECT_EQ(w.effdet_index.good_index.size(), 0);
  EXPECT_EQ(w.effdet_index.total_index.size(), 0);
  EXPECT_EQ(w.eff_det.rows(), 0);
  EXPECT_EQ(w.work_no.size(), 0);
}

struct UnknownCase {
  const char* what;
  Ints spec_no;  // kFour's with one spectrum the table does not know
};

class WorkspaceUnknown : public Workspace, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(WorkspaceUnknown, StopsTheBuildWithTheLookupError) {
  BridgeArrays b = kFour;
  b.spec_no = GetParam().spec_no;
  KRTworkspace w;
  KRFpopulate_workspace(w, bridge_of(b), spectra, reference, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(kNotDefined)}) << GetParam().what;
  expect_nothing_valid(w);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceUnknown,
    ::testing::Values(UnknownCase{"beyond the lookup table, in the first workspace", {2, 12, 5, 6, 8, 9}},
                      UnknownCase{"inside the table but not held, a masked spectrum", {2, 3, 5, 6, 8, 4}},
                      UnknownCase{"in the unmasked list of a partly masked workspace", {2, 3, 5, 6, 7, 9}}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST_F(Workspace, AnEntryErrorStopsThePassAtTheNextLookup) {
  // Spectrum 3 (workspace A, entry 1) names a detector row the reference does not have.
  std::vector<std::pair<std::int32_t, Ints>> feeds = kFeeds;
  feeds[1].second = {9};
  KRTworkspace w;
  KRFpopulate_workspace(w, four, spectra_of(feeds), reference, status);
  EXPECT_EQ(printed(),
            Lines{E("detector index 9 outside 1 to 8 of the reference detector (KRFeffective_detector)")});
  expect_nothing_valid(w);
  EXPECT_EQ(values(w.effdet_index.total_index), (Ints{1, 2, 4, 5}));
  EXPECT_EQ(values(w.eff_det.det_no), (Ints{0, 0, 0, 0, 0}));  // entry 2 was not built
  EXPECT_FALSE(w.eff_det.geometry.base.valid);                  // nor the detector finished
}

TEST_F(Workspace, AnErrorInTheLastEntrySurfacesWhenTheDetectorIsFinished) {
  // Spectrum 9 (masked, of C) names a row beyond the reference: only C's whole entry, the last, fails.
  std::vector<std::pair<std::int32_t, Ints>> feeds = kFeeds;
  feeds[5].second = {1, 9};
  const BridgeArrays three{{10, 20, 30}, {2, 2, 2}, {1, 3, 5}, {0, 0, 1, 1, 0, 1}, {2, 3, 5, 6, 8, 9}};
  KRTworkspace w;
  KRFpopulate_workspace(w, bridge_of(three), spectra_of(feeds), reference, status);
  EXPECT_EQ(printed(),
            Lines{E("detector index 9 outside 1 to 8 of the reference detector (KRFeffective_detector)")});
  expect_nothing_valid(w);
  EXPECT_EQ(values(w.eff_det.det_no), (Ints{202, 206, 207, 0}));
  EXPECT_TRUE(w.eff_det.geometry.base.valid);  // completed all the same
  EXPECT_EQ(w.eff_det.det_he3.gas_pressure.size(), 1);  // and the tables trimmed to the rows used
}

TEST_F(Workspace, AnEarlierErrorLeavesTheIndexNumberedButNotValid) {
  KRTstatus earlier = test::failed_status();
  KRTworkspace w;
  KRFpopulate_workspace(w, four, spectra, reference, earlier);
  EXPECT_EQ(printed(), Lines{});
  expect_nothing_valid(w);
  EXPECT_EQ(values(w.effdet_index.good_index), (Ints{1, 0, 3, 5}));
}

TEST_F(Workspace, ARebuildReplacesWhatTheObjectsHeld) {
  KRTeffdet_index index;
  KRTdetector eff_det;
  KRFbuild_effdet_index(index, eff_det, four, spectra, reference, status);
  const KRTws_bridge two = bridge_of({{7, 8}, {1, 1}, {1, 2}, {0, 1}, {3, 2}});
  KRFbuild_effdet_index(index, eff_det, two, spectra, reference, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(index.base.valid);
  EXPECT_EQ(values(index.good_index), (Ints{1, 0}));
  EXPECT_EQ(values(index.total_index), (Ints{1, 2}));
  expect_same_detector(eff_det, by_hand(reference, {{3}, {2, 1}}), "rebuilt");
}

// ---------------------------------------------------------------------------------------------
// Bridges whose runs or flags do not fit

struct MisfitCase {
  const char* what;
  BridgeArrays bridge;
};

class WorkspaceMisfit : public Workspace, public ::testing::WithParamInterface<MisfitCase> {};

TEST_P(WorkspaceMisfit, IsRefusedBeforeAnythingIsSized) {
  const KRTws_bridge misfit = bridge_of(GetParam().bridge);
  KRTworkspace w;
  KRFpopulate_workspace(w, misfit, spectra, reference, status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(kBridgeMisfit)}) << GetParam().what;
  expect_nothing_valid(w);
  EXPECT_FALSE(w.effdet_index.good_index.associated());
  EXPECT_FALSE(w.effdet_index.total_index.associated());
  EXPECT_FALSE(w.eff_det.L2.associated());
  EXPECT_EQ(w.eff_det.geometry.count(), 0);
  // The message's severity, facility and code.
  EXPECT_EQ(test::last_message(status).severity, kError);
  EXPECT_EQ(test::last_message(status).code, 3);
  EXPECT_EQ(status.messages[0].facility, kFacClass);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceMisfit,
    ::testing::Values(
        MisfitCase{"a run from position 0", {{10, 20}, {2, 2}, {0, 3}, {0, 0, 0, 0}, {2, 3, 5, 6}}},
        MisfitCase{"a run past the end of spec_no", {{10, 20}, {2, 2}, {1, 4}, {0, 0, 0, 0}, {2, 3, 5, 6}}},
        MisfitCase{"a run far outside", {{10, 20}, {2, 2}, {1, 2147483647}, {0, 0, 0, 0}, {2, 3, 5, 6}}},
        MisfitCase{"flags shorter than spec_no", {{10, 20}, {2, 2}, {1, 3}, {0, 0, 0}, {2, 3, 5, 6}}},
        MisfitCase{"a negative count", {{10, 20, 30}, {2, 2, -1}, {1, 3, 5}, {0, 0, 0, 0}, {2, 3, 5, 6}}},
        MisfitCase{"fewer first positions than counts", {{10, 20}, {2, 2}, {1}, {0, 0, 0, 0}, {2, 3, 5, 6}}},
        MisfitCase{"fewer workspace numbers than counts", {{10}, {2, 2}, {1, 3}, {0, 0, 0, 0}, {2, 3, 5, 6}}}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST_F(Workspace, ARefusedBridgeLeavesTheObjectsAsTheyWere) {
  KRTeffdet_index index;
  KRTdetector eff_det;
  KRFbuild_effdet_index(index, eff_det, four, spectra, reference, status);
  ASSERT_FALSE(failed(status));
  const KRTws_bridge misfit = bridge_of({{10}, {3}, {5}, {0, 0, 0}, {2, 3, 5}});
  KRFbuild_effdet_index(index, eff_det, misfit, spectra, reference, status);
  EXPECT_EQ(printed(), Lines{E(kBridgeMisfit)});
  EXPECT_TRUE(index.base.valid && eff_det.base.valid);
  EXPECT_EQ(values(index.total_index), (Ints{1, 2, 4, 5}));
  EXPECT_EQ(eff_det.rows(), 5);
}

// ---------------------------------------------------------------------------------------------
// Create and check

TEST_F(Workspace, CreateTakesTheNumbersAndACopyOfTheIndex) {
  KRTeffdet_index index;
  KRFcreate_fields(index,
                   Given<KRTeffdet_index>()
                       .with(&KRTeffdet_index::good_index, Ints{1, 0, 3, 5})
                       .with(&KRTeffdet_index::total_index, Ints{1, 2, 4, 5}),
                   status);
  KRTworkspace w;
  KRFcreate_fields(
      w,
      Given<KRTworkspace>().with(&KRTworkspace::work_no, Ints{10, 20, 30, 40}).with(&KRTworkspace::effdet_index, index),
      status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(w.base.valid && w.effdet_index.base.valid);
  EXPECT_EQ(values(w.work_no), (Ints{10, 20, 30, 40}));
  EXPECT_EQ(values(w.effdet_index.good_index), (Ints{1, 0, 3, 5}));
  EXPECT_NE(w.effdet_index.good_index.data(), index.good_index.data());
  EXPECT_FALSE(w.eff_det.base.valid);  // the effective detectors stay in their default state
  EXPECT_FALSE(w.eff_det.L2.associated());
}

TEST_F(Workspace, CreateWithAnInvalidIndexLeavesTheDefaultObject) {
  KRTworkspace w = populated();
  KRTeffdet_index invalid;
  KRFcreate_fields(
      w, Given<KRTworkspace>().with(&KRTworkspace::work_no, Ints{10, 20}).with(&KRTworkspace::effdet_index, invalid),
      status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E(kIndexNotValid)});
  EXPECT_EQ(test::last_message(status).code, 2);
  expect_nothing_valid(w);
  EXPECT_FALSE(w.effdet_index.good_index.associated());
  EXPECT_FALSE(w.eff_det.L2.associated());
  EXPECT_EQ(w.base.entry_name, "unknown");
}

TEST_F(Workspace, IndexArraysOfDifferentLengthsFailTheCheck) {
  KRTworkspace w = populated();
  KRTstatus created;
  KRTeffdet_index index;
  KRFcreate_fields(index,
                   Given<KRTeffdet_index>()
                       .with(&KRTeffdet_index::good_index, Ints{1, 2, 3})
                       .with(&KRTeffdet_index::total_index, Ints{1, 2}),
                   created);
  EXPECT_EQ(printed(), Lines{E(kIndexLengths)});
  EXPECT_EQ(test::last_message(created).code, 3);
  EXPECT_TRUE(index.base.valid);  // a failed closing check leaves the set in place

  // The workspace's check runs the index's, and the detector's, which adds nothing here.
  KRFcheck(w, status);
  EXPECT_EQ(printed(), Lines{});
  // The set copies the index in (its copy checks it), then checks the workspace.
  KRFset_fields(w, status, Given<KRTworkspace>().with(&KRTworkspace::effdet_index, index));
  EXPECT_EQ(printed(), (Lines{E(kIndexLengths), E(kIndexLengths)}));
  KRTstatus checked;
  KRFcheck(w, checked);
  EXPECT_EQ(printed(), Lines{E(kIndexLengths)});
}

// ---------------------------------------------------------------------------------------------
// Copy, destroy and arrays of workspaces

TEST_F(Workspace, CopyOfAValidWorkspaceTakesItsPartsThroughTheirCopies) {
  KRTworkspace source = populated();
  source.base.entry_name = "detectors";
  KRTworkspace copy;
  KRFcopy(source, copy, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(copy.base.valid && copy.effdet_index.base.valid && copy.eff_det.base.valid);
  EXPECT_EQ(copy.base.entry_name, "detectors");
  EXPECT_EQ(values(copy.work_no), values(source.work_no));
  EXPECT_EQ(values(copy.effdet_index.total_index), values(source.effdet_index.total_index));
  EXPECT_NE(copy.eff_det.L2.data(), source.eff_det.L2.data());
  expect_same_detector(copy.eff_det, source.eff_det, "copy");

  // An invalid source gives only its base part.
  KRTworkspace invalid;
  invalid.base.entry_name = "other";
  KRFcopy(invalid, copy, status);
  EXPECT_FALSE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "other");
  EXPECT_EQ(values(copy.work_no), (Ints{10, 20, 30, 40}));
  EXPECT_TRUE(copy.eff_det.base.valid);
}

TEST_F(Workspace, DestroyReleasesEveryPart) {
  KRTworkspace w = populated();
  KRFdestroy(w, status);
  EXPECT_FALSE(failed(status));
  expect_nothing_valid(w);
  EXPECT_FALSE(w.effdet_index.total_index.associated());
  EXPECT_FALSE(w.eff_det.L2.associated());
  EXPECT_FALSE(w.eff_det.geometry.base.valid);
  EXPECT_FALSE(w.eff_det.det_he3.base.valid);
  // A destroyed workspace is populated again as a fresh one.
  KRFpopulate_workspace(w, four, spectra, reference, status);
  EXPECT_FALSE(failed(status));
  expect_same_detector(w.eff_det, populated().eff_det, "repopulated");
}

TEST_F(Workspace, ArraysOfPopulatedWorkspacesGrowAndShrinkKeepingTheirElements) {
  const KRTworkspace want = populated();
  PlainArray<KRTworkspace, 1> a;
  KRFalloc(a, 2, status);
  for (KRTworkspace& w : a.flat()) KRFpopulate_workspace(w, four, spectra, reference, status);
  KRFrealloc(a, 4, true, status);
  ASSERT_EQ(a.size(), 4);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(a.flat()[i].base.valid);
    EXPECT_EQ(values(a.flat()[i].effdet_index.good_index), (Ints{1, 0, 3, 5}));
    expect_same_detector(a.flat()[i].eff_det, want.eff_det, "kept " + std::to_string(i));
  }
  EXPECT_FALSE(a.flat()[3].base.valid);
  KRFpopulate_workspace(a.flat()[3], four, spectra, reference, status);
  KRFrealloc(a, 1, true, status);
  ASSERT_EQ(a.size(), 1);
  expect_same_detector(a.flat()[0].eff_det, want.eff_det, "after shrinking");
  KRFrealloc(a, 3, false, status);
  EXPECT_FALSE(a.flat()[0].base.valid);
  KRFdealloc(a, status);
  EXPECT_FALSE(a.allocated());
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
}

// ---------------------------------------------------------------------------------------------
// NeXus files

TEST_F(Workspace, NexusRoundTrip) {
  test::ScratchFolder folder("workspace");
  const std::string name = folder.path("workspace.nxs");
  KRTworkspace w = populated();
  w.base.entry_name = "detectors";
  KRTfileio file;
  KRFfile_open(file, name, kFileCreate, status);
  Text256 blank;
  KRFfile_write(w, file, blank, status);
  KRFfile_close(file, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  EXPECT_EQ(blank, "workspace");

  KRTworkspace back;
  KRFread_nexus(back, name, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  EXPECT_TRUE(back.base.valid && back.effdet_index.base.valid);
  EXPECT_EQ(back.base.entry_name, "detectors");
  EXPECT_EQ(values(back.work_no), values(w.work_no));
  EXPECT_EQ(values(back.effdet_index.good_index), values(w.effdet_index.good_index));
  EXPECT_EQ(values(back.effdet_index.total_index), values(w.effdet_index.total_index));
  expect_same_detector(back.eff_det, w.eff_det, "read back");
  EXPECT_EQ(back.eff_det.ref_count, w.eff_det.ref_count);
}

}  // namespace
}  // namespace vx
