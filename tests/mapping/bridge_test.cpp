// The bridge of a data object: population from a map and a mask (the flags, both parts, the
// refusal of a map whose runs do not fit), equality, create and set, check, copy, destroy and a
// NeXus round trip.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "mapping_support.hpp"
#include "files/fileio.hpp"
#include "files/nexus_groups.hpp"
#include "instrument/frames_support.hpp"
#include "scratch_folder.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::arrays_of;
using test::E;
using test::Groups;
using test::Ints;
using test::ints_of;
using test::last_message;
using test::Lines;
using test::map_of;
using test::mask_of;
using test::printed;
using test::sw_bridge_of;
using test::SwArrays;
using test::ws_bridge_of;
using test::WsArrays;

constexpr const char* kWsInvalid = "KRTws_bridge failure, all nested objects MUST be initialised (KRFcreate_bridge)";
constexpr const char* kSwInvalid = "KRTsw_bridge failure, all nested objects MUST be initialised (KRFcreate_bridge)";
constexpr const char* kSetInvalid = "Set can only be called on an initialised object (KRFset_bridge)";
constexpr const char* kRunsOutside = "Workspace runs of map lie outside its spec_no (KRFpopulate_bridge)";
// The leading blank and the two blanks before the bracket belong to the text, as whole lines are
// compared.
constexpr const char* kWsTotals = " total_spec and spec_no arrays incompatible  (KRFcheck_ws_bridge)";
constexpr const char* kSwTotals = "total_work and work_no arrays incompatible  (KRFcheck_sw_bridge)";

/// Workspaces 1 = (3, 1), 2 = (), 5 = (1, 2).
const Groups kMap{{1, {3, 1}}, {2, {}}, {5, {1, 2}}};
// The same map seen from the spectra, as spec_no, total_work, work_ind and work_no. Spectrum 1 is
// in two workspaces, listed from position 1 of work_no as 1 and 5; spectrum 2 starts at position 3
// with workspace 5, and spectrum 3 at position 4 with workspace 1. Workspace 2 is empty and does
// not appear.
const SwArrays kMapSw{{1, 2, 3}, {2, 1, 1}, {1, 3, 4}, {1, 5, 5, 1}};

class Bridge : public testing::StandinTest {
 protected:
  /// The bridge of the map and the mask, expected without a message.
  KRTbridge populated(const Groups& map, const Ints& mask) {
    // The result is checked through the fixture's status, so a test that provokes an error and
    // calls this again has to keep that error in a status of its own.
    KRTbridge b;
    KRFpopulate_bridge(b, map_of(map), mask_of(mask), status);
    EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
    return b;
  }
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Population

struct PopulateCase {
  // flags holds the expected bad_spectra_flag, one entry for each position of the joined spectrum
  // lists and not one for each spectrum.
  const char* what;
  Groups map;
  Ints mask, flags;
};

TEST_F(Bridge, PopulationFlagsEveryPositionOfAMaskedSpectrum) {
  // kMap lists the spectra 3, 1, 1, 2 in that order, so masking 1 flags positions 2 and 3. Mask
  // entries that match nothing, such as 0 in the second case, have no effect, but 0 and negative
  // numbers count as ordinary spectra when the map holds them, as in the last case.
  const PopulateCase cases[] = {
      {"empty mask", kMap, {}, {0, 0, 0, 0}},
      {"the mask 0", kMap, {0}, {0, 0, 0, 0}},
      {"spectrum 3", kMap, {3}, {1, 0, 0, 0}},
      {"spectrum 1 in two workspaces", kMap, {1}, {0, 1, 1, 0}},
      {"not in the map", kMap, {4, 9}, {0, 0, 0, 0}},
      {"repeated", kMap, {2, 2, 2}, {0, 0, 0, 1}},
      {"unsorted with a repeat", kMap, {2, 3, 2}, {1, 0, 0, 1}},
      {"a sum below zero", kMap, {3, -5}, {1, 0, 0, 0}},
      {"every spectrum", kMap, {1, 2, 3}, {1, 1, 1, 1}},
      {"any numbers", {{1, {INT_MAX, -4}}, {2, {0}}}, {-4, 0}, {0, 1, 1}},
  };
  for (const PopulateCase& c : cases) {
    const test::MapArrays m = test::map_arrays_of(c.map);
    const KRTbridge b = populated(c.map, c.mask);
    EXPECT_TRUE(b.base.valid) << c.what;
    EXPECT_TRUE(b.ws_bridge.base.valid && b.sw_bridge.base.valid) << c.what;
    EXPECT_EQ(arrays_of(b.ws_bridge), (WsArrays{m.work_no, m.total_spec, m.spec_ind, c.flags, m.spec_no})) << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Bridge, TheSpectrumToWorkspacePartListsMaskedSpectraAndSkipsEmptyWorkspaces) {
  // Spectrum 1 is masked yet keeps its two entries in sw_bridge, and workspace 2 stays in
  // ws_bridge with a count of 0 although no spectrum leads to it.
  const KRTbridge b = populated(kMap, {1});
  EXPECT_EQ(arrays_of(b.sw_bridge), kMapSw);
  EXPECT_EQ(ints_of(b.ws_bridge.work_no), (Ints{1, 2, 5}));
  EXPECT_EQ(ints_of(b.ws_bridge.total_spec), (Ints{2, 0, 2}));
}

TEST_F(Bridge, PopulationReplacesAnEarlierContent) {
  KRTbridge b = populated({{1, {1, 2, 3, 4, 5}}}, {2});
  KRFpopulate_bridge(b, map_of(kMap), mask_of({1}), status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(arrays_of(b.ws_bridge), arrays_of(populated(kMap, {1}).ws_bridge));
  EXPECT_EQ(arrays_of(b.sw_bridge), kMapSw);
}

TEST_F(Bridge, AMapWhoseRunsDoNotFitIsRefusedAndTheBridgeLeftAsItWas) {
  // The arrays are work_no, total_spec, spec_ind and spec_no. In the first case workspace 2 claims
  // two spectra from position 3, hence positions 3 and 4, while spec_no has three entries.
  const struct {
    const char* what;
    test::MapArrays map;
  } cases[] = {
      {"run beyond spec_no", {{1, 2}, {2, 2}, {1, 3}, {1, 2, 3}}},
      {"first position 0", {{1}, {1}, {0}, {1}}},
      {"negative count", {{1, 2}, {-1, 1}, {1, 1}, {1}}},
      {"two numbers, one count", {{1, 2}, {1}, {1}, {1}}},
      {"one first position, two counts", {{1, 2}, {1, 1}, {1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    KRTstatus s;
    KRTbridge b = populated(kMap, {1});
    const WsArrays ws = arrays_of(b.ws_bridge);
    KRTmap m;
    KRFcreate_fields(m, test::map_fields(c.map), s);
    KRFpopulate_bridge(b, m, mask_of({1}), s);
    EXPECT_EQ(printed(), Lines{E(kRunsOutside)}) << c.what;
    EXPECT_EQ(last_message(s).code, 3) << c.what;
    EXPECT_EQ(arrays_of(b.ws_bridge), ws) << c.what;
    EXPECT_EQ(arrays_of(b.sw_bridge), kMapSw) << c.what;
  }
}

TEST_F(Bridge, APartsFailedCheckLeavesTheBridgeValid) {
  // The runs fit, but the counts leave a position out.
  KRTmap m;
  // The workspace counts one spectrum from position 1 while spec_no holds two. Position 1 lies
  // inside spec_no, so population goes ahead; the total of 1 against 2 entries is reported, yet
  // the arrays are in place and the bridge is valid.
  KRFcreate_fields(m, test::map_fields({{1}, {1}, {1}, {4, 5}}), status);
  KRTbridge b;
  KRFpopulate_bridge(b, m, mask_of({}), status);
  EXPECT_EQ(printed(), Lines{E(kWsTotals)});
  EXPECT_TRUE(b.base.valid);
  EXPECT_EQ(ints_of(b.ws_bridge.spec_no), (Ints{4, 5}));
}

// ---------------------------------------------------------------------------------------------
// Equality

TEST_F(Bridge, EqualWhenTheWorkspacePartsGroupAlike) {
  const KRTbridge a = populated(kMap, {});
  // Workspace numbers and mask flags do not count, only how the spectra are grouped. Leaving out
  // the empty workspace makes the bridges differ, because the counts are 2, 2 against 2, 0, 2
  // although the spectra listed are the same.
  EXPECT_TRUE(KRFequal_bridge(a, populated({{7, {3, 1}}, {8, {}}, {9, {1, 2}}}, {})));
  EXPECT_TRUE(KRFequal_bridge(a, populated(kMap, {1, 3})));
  EXPECT_FALSE(KRFequal_bridge(a, populated({{1, {3, 1}}, {2, {1, 2}}}, {})));
  EXPECT_FALSE(KRFequal_bridge(a, populated({{1, {3, 1}}, {2, {}}, {5, {1, 2, 4}}}, {})));
  KRTbridge other_sw = populated(kMap, {});
  other_sw.sw_bridge = sw_bridge_of({{9}, {1}, {1}, {9}});
  EXPECT_TRUE(KRFequal_bridge(a, other_sw)) << "the spectrum-to-workspace parts are not compared";
}

// ---------------------------------------------------------------------------------------------
// Create, set and check

struct CreateCase {
  const char* what;
  bool ws_valid, sw_valid;
  // The expected messages in print order; with both parts invalid each gets its own line,
  // ws_bridge first.
  Lines lines;
};

TEST_F(Bridge, CreateNeedsBothPartsValid) {
  const CreateCase cases[] = {
      {"both valid", true, true, {}},
      {"sw_bridge invalid", true, false, {E(kSwInvalid)}},
      {"ws_bridge invalid", false, true, {E(kWsInvalid)}},
      {"both invalid", false, false, {E(kWsInvalid), E(kSwInvalid)}},
  };
  const WsArrays ws_arrays{{4}, {1}, {1}, {0}, {8}};
  const SwArrays sw_arrays{{8}, {1}, {1}, {4}};
  for (const CreateCase& c : cases) {
    KRTstatus s;
    KRTws_bridge ws = ws_bridge_of(ws_arrays);
    KRTsw_bridge sw = sw_bridge_of(sw_arrays);
    // The flags are set after the parts are built, so the contents are the same in all cases and
    // the flags alone decide.
    ws.base.valid = c.ws_valid;
    sw.base.valid = c.sw_valid;
    KRTbridge b = populated(kMap, {});
    const WsArrays before = arrays_of(b.ws_bridge);
    // The bridge starts out filled but marked invalid, so a successful create has to set the flag
    // itself, and a refused one has to leave both flag and contents as they were.
    b.base.valid = false;
    KRFcreate_fields(b, Given<KRTbridge>().with(&KRTbridge::ws_bridge, ws).with(&KRTbridge::sw_bridge, sw), s);
    EXPECT_EQ(printed(), c.lines) << c.what;
    if (!c.lines.empty()) {
      EXPECT_EQ(last_message(s).code, 2) << c.what;
      EXPECT_FALSE(b.base.valid) << c.what;
      EXPECT_EQ(arrays_of(b.ws_bridge), before) << c.what;
      EXPECT_EQ(arrays_of(b.sw_bridge), kMapSw) << c.what;
      continue;
    }
    EXPECT_TRUE(b.base.valid && b.ws_bridge.base.valid && b.sw_bridge.base.valid) << c.what;
    EXPECT_EQ(arrays_of(b.ws_bridge), ws_arrays) << c.what;
    EXPECT_EQ(arrays_of(b.sw_bridge), sw_arrays) << c.what;
    // Different addresses show that the array was copied and is not shared with the caller's part.
    EXPECT_NE(b.ws_bridge.spec_no.data(), ws.spec_no.data()) << c.what;
  }
}

TEST_F(Bridge, CreateAfterAnEarlierErrorChangesNothing) {
  // The incoming status already carries an error, so create must leave b untouched and add no
  // message, although the same arrays are accepted in the test above.
  KRTstatus s = test::failed_status();
  KRTbridge b;
  KRFcreate_fields(b,
                   Given<KRTbridge>()
                       .with(&KRTbridge::ws_bridge, ws_bridge_of(WsArrays{{4}, {1}, {1}, {0}, {8}}))
                       .with(&KRTbridge::sw_bridge, sw_bridge_of(SwArrays{{8}, {1}, {1}, {4}})),
                   s);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(b.base.valid);
  EXPECT_FALSE(b.ws_bridge.spec_no.associated());
}

TEST_F(Bridge, SetNeedsAValidBridgeAndTheCheckCoversBothParts) {
  // A default bridge is not valid, so set is refused and the given ws_bridge is not stored.
  KRTbridge b;
  KRFset_fields(b, status, Given<KRTbridge>().with(&KRTbridge::ws_bridge, ws_bridge_of(Groups{{1, {1}}})));
  EXPECT_EQ(printed(), Lines{E(kSetInvalid)});
  EXPECT_EQ(last_message(status).code, 2);
  EXPECT_FALSE(b.ws_bridge.spec_no.associated());

  // Both checks run, whether or not the parts are valid.
  KRTstatus s;
  KRTbridge bad;
  // Each part claims a total of 2 over a single entry, so both checks fail, and the second message
  // shows that the first failure does not end the check.
  bad.ws_bridge = ws_bridge_of(WsArrays{{1}, {2}, {1}, {0}, {1}});
  bad.sw_bridge = sw_bridge_of(SwArrays{{1}, {2}, {1}, {1}});
  bad.ws_bridge.base.valid = false;
  KRFcheck(bad, s);
  EXPECT_EQ(printed(), (Lines{E(kWsTotals), E(kSwTotals)}));
}

// ---------------------------------------------------------------------------------------------
// Copy, destroy and the NeXus file

TEST_F(Bridge, CopyCopiesBothPartsAndDestroyLeavesEverythingUnset) {
  KRTbridge b = populated(kMap, {1});
  b.base.entry_name = "detectors";
  KRTbridge copy;
  KRFcopy(b, copy, status);
  EXPECT_TRUE(copy.base.valid && copy.ws_bridge.base.valid && copy.sw_bridge.base.valid);
  EXPECT_EQ(copy.base.entry_name, "detectors");
  EXPECT_EQ(arrays_of(copy.ws_bridge), arrays_of(b.ws_bridge));
  EXPECT_EQ(arrays_of(copy.sw_bridge), kMapSw);
  EXPECT_NE(copy.ws_bridge.spec_no.data(), b.ws_bridge.spec_no.data());
  EXPECT_NE(copy.sw_bridge.work_no.data(), b.sw_bridge.work_no.data());

  // Only the outer flag of the source is cleared, and that alone keeps the parts from being
  // copied.
  KRTbridge invalid = b, base_only;
  invalid.base.valid = false;
  KRFcopy(invalid, base_only, status);
  EXPECT_FALSE(base_only.base.valid);
  EXPECT_FALSE(base_only.ws_bridge.spec_no.associated());

  KRFdestroy(copy, status);
  EXPECT_FALSE(copy.base.valid || copy.ws_bridge.base.valid || copy.sw_bridge.base.valid);
  EXPECT_EQ(arrays_of(copy.ws_bridge), WsArrays{});
  EXPECT_EQ(arrays_of(copy.sw_bridge), SwArrays{});
  // Comparison with empty arrays may not tell a zero-length array from an unset one, so being
  // unset is checked separately.
  EXPECT_FALSE(copy.ws_bridge.work_no.associated() || copy.ws_bridge.total_spec.associated() ||
               copy.ws_bridge.spec_ind.associated() || copy.ws_bridge.bad_spectra_flag.associated() ||
               copy.ws_bridge.spec_no.associated());
  EXPECT_FALSE(copy.sw_bridge.spec_no.associated() || copy.sw_bridge.total_work.associated() ||
               copy.sw_bridge.work_ind.associated() || copy.sw_bridge.work_no.associated());
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Bridge, ABridgeReadsBackEqualFromItsGroup) {
  test::ScratchFolder folder("bridge");
  const std::string file = folder.path("bridge.nxs");
  KRTbridge b = populated(kMap, {1});
  b.base.entry_name = "detectors";
  KRTfileio out;
  KRFfile_open(out, file, kFileCreate, status);
  Text256 entry;  // blank: the group is named "bridge"
  // entry goes in blank and comes back holding the name of the group, which the read below passes
  // on to find it.
  KRFfile_write(b, out, entry, status);
  KRFfile_close(out, status);
  ASSERT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_EQ(entry, "bridge");

  KRTfileio in;
  KRFfile_open(in, file, kFileRead, status);
  KRTbridge back;
  KRFfile_read(back, in, entry, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(back.base.valid && back.ws_bridge.base.valid && back.sw_bridge.base.valid);
  EXPECT_EQ(back.base.entry_name, "detectors");
  EXPECT_EQ(arrays_of(back.ws_bridge), arrays_of(b.ws_bridge));
  EXPECT_EQ(arrays_of(back.sw_bridge), kMapSw);
  // KRFequal_bridge ignores the mask flags and sw_bridge, so the two array comparisons above are
  // what cover them.
  EXPECT_TRUE(KRFequal_bridge(back, b));

  // The layout is checked as well: the base and both parts must each be found inside the bridge
  // group, which is opened for the search and closed again before the file.
  KRBfileOpenGroup(in, "bridge", "KRTbridge");
  for (const char* group : {"base", "ws_bridge", "sw_bridge"}) {
    Text256 cls;
    bool found = false;
    KRBfindGroup(in, group, cls, found, status);
    EXPECT_TRUE(found) << group;
  }
  KRBfileCloseGroup(in, "bridge");
  KRFfile_close(in, status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
}

}  // namespace
}  // namespace vx
