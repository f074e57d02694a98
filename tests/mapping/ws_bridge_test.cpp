// The workspace-to-spectrum bridge: its check, set and create, the spectra of one workspace, whether
// its runs fit, the regrouping index (against a table-based reference on random groupings),
// equality of two groupings, and a mask of workspaces turned into one of spectra.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "mapping_support.hpp"
#include "instrument/frames_support.hpp"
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
using test::printed;
using test::WsArrays;
using test::ws_bridge_of;

// The double spaces, and the leading space of the next message, are part of the text compared.
constexpr const char* kLengths = "work_no, total_spec and spec_ind array lengths incompatible  (KRFcheck_ws_bridge)";
constexpr const char* kTotals = " total_spec and spec_no arrays incompatible  (KRFcheck_ws_bridge)";
constexpr const char* kSetInvalid = "Set can only be called on an initialised object (KRFset_ws_bridge)";
constexpr const char* kReferenceInvalid = "Reference object MUST be initialised (KRFset_ws_bridge)";
constexpr const char* kNotAWorkspace =
    "Workspace in mask is not a workspace of the bridge (KRFmask_workspaces_ws_bridge)";
constexpr const char* kRunOutside = "Spectra of workspace in mask lie outside spec_no (KRFmask_workspaces_ws_bridge)";

// Copies a plain array into a vector so that it compares directly with Ints; an empty array gives
// an empty vector.
Ints values(const PlainArray<std::int32_t, 1>& a) { return {a.flat().begin(), a.flat().end()}; }

/// Workspaces 1 = (1, 2), 2 = (5, 6) with 6 masked, 3 numbered 4 = (7), 4 = () numbered 4.
const WsArrays kFour{{1, 2, 4, 4}, {2, 2, 1, 0}, {1, 3, 5, 6}, {0, 0, 0, 1, 0}, {1, 2, 5, 6, 7}};

class WsBridge : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Check, set and create

TEST_F(WsBridge, UnsetArraysPassTheCheck) {
  const KRTws_bridge w;
  KRFcheck(w, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
}

struct CheckCase {
  const char* what;
  WsArrays arrays;
  Lines lines;
};

TEST_F(WsBridge, TheCheckRunsBothTestsAndChangesNothing) {
  // The totals test looks only at the sum: counts (2, 3) make 5 over four spectra and fail, while
  // (-1, 2) make 1 over one spectrum and pass. Catching the negative count is left to
  // KRFruns_inside_ws_bridge.
  const CheckCase cases[] = {
      {"consistent", kFour, {}},
      {"counts (2, 3) over four spectra", {{1, 2}, {2, 3}, {1, 3}, {0, 0, 0, 0}, {1, 2, 3, 4}}, {E(kTotals)}},
      {"three numbers, two counts, two firsts", {{1, 2, 3}, {1, 1}, {1, 2}, {0, 0}, {1, 2}}, {E(kLengths)}},
      {"both", {{1}, {1, 1}, {1, 2}, {0}, {1}}, {E(kLengths), E(kTotals)}},
      {"negative counts add up", {{1, 2}, {-1, 2}, {1, 1}, {0}, {4}}, {}},
  };
  for (const CheckCase& c : cases) {
    KRTstatus s;
    const KRTws_bridge w = ws_bridge_of(c.arrays);
    KRFcheck(w, s);
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(last_message(s).code, c.lines.empty() ? 0 : 3) << c.what;
    EXPECT_EQ(arrays_of(w), c.arrays) << c.what;
    // A failed check reports its messages but does not clear the valid flag.
    EXPECT_TRUE(w.base.valid) << c.what;
  }
}

TEST_F(WsBridge, CreateCopiesTheArraysAndKeepsThemWhenTheCheckFails) {
  KRTws_bridge w;
  const WsArrays a = kFour;
  KRFcreate_fields(w, test::ws_fields(a), status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(w.base.valid);
  EXPECT_EQ(arrays_of(w), kFour);
  // The bridge must own its arrays; equal addresses would mean that it shares the caller's vector.
  EXPECT_NE(w.spec_no.data(), a.spec_no.data());

  // Six spectra against counts adding up to 5. The closing check fails only after the arrays are
  // stored, so the object stays valid and keeps the mismatched list; callers have to look at the
  // status, not at the valid flag.
  const Ints more{1, 2, 5, 6, 7, 8};
  KRTws_bridge bad;
  KRFcreate_fields(bad, test::ws_fields({a.work_no, a.total_spec, a.spec_ind, a.bad_spectra_flag, more}), status);
  EXPECT_EQ(printed(), Lines{E(kTotals)});
  EXPECT_TRUE(bad.base.valid);
  EXPECT_EQ(ints_of(bad.spec_no), more);
}

TEST_F(WsBridge, SetNeedsAValidObjectOrReference) {
  KRTws_bridge w;
  const Ints numbers{3};
  // Without a reference, the object itself has to be valid, and nothing is stored when it is not.
  KRFset_fields(w, status, Given<KRTws_bridge>().with(&KRTws_bridge::work_no, numbers));
  EXPECT_EQ(printed(), Lines{E(kSetInvalid)});
  EXPECT_EQ(last_message(status).code, 2);
  EXPECT_FALSE(w.work_no.associated());

  KRTstatus s;
  const KRTws_bridge invalid;
  // With a reference given, the reference's validity is what is tested: w is still invalid here,
  // yet only the reference message appears.
  KRFset_fields(w, s, {}, &invalid);
  EXPECT_EQ(printed(), Lines{E(kReferenceInvalid)});
  EXPECT_EQ(last_message(s).code, 2);
  EXPECT_FALSE(w.base.valid);
}

// ---------------------------------------------------------------------------------------------
// The spectra of one workspace, and whether the runs fit

struct SpectraCase {
  const char* what;
  WsArrays arrays;
  std::int32_t i;
  bool ok, good_ok;
  Ints spectra, good, positions;
};

TEST_F(WsBridge, TheSpectraOfOneWorkspace) {
  // Workspace 2 would take positions 4 and 5 of a spec_no that has four entries.
  const WsArrays outside{{1, 2}, {2, 2}, {1, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}};
  // Two spectra but one flag: the full list can still be given, while the unmasked list cannot, as
  // the second position has no flag.
  const WsArrays short_flags{{1}, {2}, {1}, {0}, {1, 2}};
  const WsArrays all_masked{{1}, {2}, {1}, {1, 1}, {8, 9}};
  // For "one masked", workspace 2 starts at position 3 and has two spectra, 5 and 6. The flag at
  // position 4 is set, so only spectrum 5 at position 3 remains. Workspace 4 starts at 6, one past
  // the five spectra, which is accepted because its count is 0.
  const SpectraCase cases[] = {
      {"first", kFour, 1, true, true, {1, 2}, {1, 2}, {1, 2}},
      {"one masked", kFour, 2, true, true, {5, 6}, {5}, {3}},
      {"single", kFour, 3, true, true, {7}, {7}, {5}},
      {"no spectra", kFour, 4, true, true, {}, {}, {}},
      {"all masked", all_masked, 1, true, true, {8, 9}, {}, {}},
      {"position 0", kFour, 0, false, false, {}, {}, {}},
      {"beyond the last", kFour, 5, false, false, {}, {}, {}},
      {"run beyond spec_no", outside, 2, false, false, {}, {}, {}},
      {"flags shorter than the run", short_flags, 1, true, false, {1, 2}, {}, {}},
  };
  for (const SpectraCase& c : cases) {
    const KRTws_bridge w = ws_bridge_of(c.arrays);
    PlainArray<std::int32_t, 1> spectra, good, positions, alone;
    // The old content must vanish on refusal too, so the failing cases expect an empty list rather
    // than these seven elements.
    spectra.allocate({7});  // replaced, whatever it held
    EXPECT_EQ(KRFworkspace_spectra_ws_bridge(w, c.i, spectra), c.ok) << c.what;
    EXPECT_EQ(values(spectra), c.spectra) << c.what;
    EXPECT_EQ(KRFgood_spectra_ws_bridge(w, c.i, &good, &positions), c.good_ok) << c.what;
    EXPECT_EQ(values(good), c.good) << c.what;
    EXPECT_EQ(values(positions), c.positions) << c.what;
    // A null pointer for the spectra asks for the positions alone, which must match those of the
    // combined call.
    KRFgood_spectra_ws_bridge(w, c.i, nullptr, &alone);
    EXPECT_EQ(values(alone), c.positions) << c.what << ": positions alone";
  }
  // Refusals are told by the return value alone; neither function prints a message.
  EXPECT_EQ(printed(), Lines{});
}

// The three per-workspace arrays must be equally long, even where the missing first position
// belongs to a workspace without spectra. Runs may overlap: first positions (1, 2) with counts (2,
// 1) both cover position 2 and still fit.
TEST_F(WsBridge, RunsInsideNeedsEveryRunInsideAndAFlagPerPosition) {
  const struct {
    const char* what;
    WsArrays arrays;
    bool inside;
  } cases[] = {
      {"built from a map", kFour, true},
      {"no workspaces", {{}, {}, {}, {}, {}}, true},
      {"run beyond spec_no", {{1, 2}, {2, 2}, {1, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}}, false},
      {"first position 0", {{1}, {1}, {0}, {0}, {1}}, false},
      {"negative count", {{1, 2}, {-1, 2}, {1, 1}, {0, 0}, {1, 2}}, false},
      {"flags shorter", {{1}, {2}, {1}, {0}, {1, 2}}, false},
      {"work_no longer", {{1, 2}, {1}, {1}, {0}, {1}}, false},
      {"spec_ind shorter", {{1, 2}, {1, 0}, {1}, {0}, {1}}, false},
      {"overlapping runs", {{1, 2}, {2, 1}, {1, 2}, {0, 0, 0}, {1, 2, 3}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(KRFruns_inside_ws_bridge(ws_bridge_of(c.arrays)), c.inside) << c.what;
}

// ---------------------------------------------------------------------------------------------
// The regrouping index

struct RemapCase {
  const char* what;
  KRTws_bridge old_bridge, new_bridge;
  std::optional<Ints> dense;  // over 1 to the largest old spectrum number
};

TEST_F(WsBridge, TheRegroupingIndex) {
  // The only run starts at position 2 of a one-entry spec_no.
  const WsArrays outside{{1}, {1}, {2}, {0}, {1}};
  // Both spectra are flagged, yet they count as used by the new grouping.
  const WsArrays masked_pair{{1}, {2}, {1}, {1, 1}, {1, 2}};
  // An index exists only if each spectrum the new bridge uses is alone in some old workspace. With
  // old workspaces (1, 2) and (3), using 3 gives {0, 0, 2}, while using 1 gives nothing. Old
  // single spectra are indexed even when the new grouping leaves them out, as "nothing used" shows
  // with spectrum 4. If spectrum 5 is alone in old workspaces 1 and 2, the later position 2 is
  // kept.
  const RemapCase cases[] = {
      {"singles into pairs", ws_bridge_of(Groups{{1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}}),
       ws_bridge_of(Groups{{1, {1, 2}}, {2, {3, 4}}}), Ints{1, 2, 3, 4}},
      {"spectrum 1 not alone", ws_bridge_of(Groups{{1, {1, 2}}, {2, {3}}}), ws_bridge_of(Groups{{1, {3}}, {2, {1}}}),
       std::nullopt},
      {"only the single one used", ws_bridge_of(Groups{{1, {1, 2}}, {2, {3}}}), ws_bridge_of(Groups{{1, {3}}}),
       Ints{0, 0, 2}},
      {"spectrum 9 beyond the old 8", ws_bridge_of(Groups{{1, {8}}, {2, {1}}}), ws_bridge_of(Groups{{1, {9}}}),
       std::nullopt},
      {"the last old workspace wins", ws_bridge_of(Groups{{1, {5}}, {2, {5}}, {3, {2}}}),
       ws_bridge_of(Groups{{1, {2, 5}}}), Ints{0, 3, 0, 0, 2}},
      {"more new workspaces than old", ws_bridge_of(Groups{{1, {2}}, {2, {1}}}),
       ws_bridge_of(Groups{{1, {1}}, {2, {2}}, {3, {}}, {4, {1, 2}}}), Ints{2, 1}},
      {"masked spectra count too", ws_bridge_of(Groups{{1, {1, 2}}}), ws_bridge_of(masked_pair), std::nullopt},
      {"nothing used", ws_bridge_of(Groups{{1, {4}}, {2, {1, 2}}}), ws_bridge_of(Groups{}), Ints{0, 0, 0, 1}},
      {"both empty", ws_bridge_of(Groups{}), ws_bridge_of(Groups{}), Ints{}},
      {"no old spectra", ws_bridge_of(Groups{{1, {}}}), ws_bridge_of(Groups{{1, {1}}}), std::nullopt},
      {"old runs outside", ws_bridge_of(outside), ws_bridge_of(Groups{}), std::nullopt},
      {"new runs outside", ws_bridge_of(Groups{{1, {1}}}), ws_bridge_of(outside), std::nullopt},
  };
  for (const RemapCase& c : cases) {
    const std::optional<RemapIndex> index = KRFremap_index_ws_bridge(c.old_bridge, c.new_bridge);
    // This has to be an ASSERT: the lines below dereference both optionals, which must hold a
    // value together.
    ASSERT_EQ(index.has_value(), c.dense.has_value()) << c.what;
    if (!index) continue;
    const Ints old_spec = ints_of(c.old_bridge.spec_no);
    // An empty old bridge has no largest number; 0 then asks for a table of length 0.
    const std::int32_t largest = old_spec.empty() ? 0 : *std::max_element(old_spec.begin(), old_spec.end());
    EXPECT_EQ(index->dense(largest), *c.dense) << c.what;
  }
}

TEST_F(WsBridge, TheRegroupingIndexTakesAnySpectrumNumbers) {
  const KRTws_bridge old_bridge = ws_bridge_of(Groups{{1, {0}}, {2, {-3}}, {3, {INT_MAX}}, {4, {INT_MIN, 7}}});
  const std::optional<RemapIndex> index =
      KRFremap_index_ws_bridge(old_bridge, ws_bridge_of(Groups{{1, {-3, 0}}, {2, {INT_MAX}}}));
  ASSERT_TRUE(index.has_value());
  // The entries pair a spectrum with its old position and come in ascending spectrum order, not in
  // workspace order: -3 from position 2 precedes 0 from position 1.
  const std::vector<std::pair<std::int32_t, std::int32_t>> entries{{-3, 2}, {0, 1}, {INT_MAX, 3}};
  EXPECT_TRUE(std::ranges::equal(index->entries(), entries));
  EXPECT_EQ(index->position_of(INT_MAX), 3);
  // Spectrum 7 shares old workspace 4 with INT_MIN, so neither has a position, and 0 is the
  // answer.
  EXPECT_EQ(index->position_of(7), 0) << "not alone in its workspace";
  EXPECT_EQ(index->position_of(INT_MIN), 0);
  // The dense form covers spectra 1 to 3 only, so the entries for -3, 0 and INT_MAX fall outside
  // it.
  EXPECT_EQ(index->dense(3), (Ints{0, 0, 0}));

  // INT_MIN is present in the old bridge but not alone there; in the next expectation INT_MAX is
  // absent from the old bridge altogether. Both rule out an index.
  EXPECT_FALSE(KRFremap_index_ws_bridge(old_bridge, ws_bridge_of(Groups{{1, {INT_MIN}}})).has_value());
  EXPECT_FALSE(
      KRFremap_index_ws_bridge(ws_bridge_of(Groups{{1, {5}}}), ws_bridge_of(Groups{{1, {INT_MAX}}})).has_value());
}

/// The index as tables over spectrum numbers build it (numbers 1 or more only).
std::optional<Ints> reference_index(const KRTws_bridge& old_bridge, const KRTws_bridge& new_bridge) {
  const Ints os = ints_of(old_bridge.spec_no), ns = ints_of(new_bridge.spec_no);
  const Ints ot = ints_of(old_bridge.total_spec), oi = ints_of(old_bridge.spec_ind);
  const Ints nt = ints_of(new_bridge.total_spec), ni = ints_of(new_bridge.spec_ind);
  // INT_MIN stands for an empty list. An empty new bridge then never exceeds the old one, and two
  // empty bridges compare equal and go on to give an empty index.
  const std::int32_t max_old = os.empty() ? INT_MIN : *std::max_element(os.begin(), os.end());
  const std::int32_t max_new = ns.empty() ? INT_MIN : *std::max_element(ns.begin(), ns.end());
  // A new spectrum above the largest old one cannot be in the old bridge. Returning here also
  // keeps the writes to used within its bounds, as that table is sized by the old maximum.
  if (max_old < max_new) return std::nullopt;
  const std::size_t size = static_cast<std::size_t>(std::max(max_old, 0));
  // single and used are addressed by the spectrum number itself, leaving slot 0 idle, whereas
  // index is addressed by the number minus 1, like the dense form it is compared with.
  Ints single(size + 1), used(size + 1), index(size);
  // One loop serves both bridges, so it runs to the longer workspace list and tests n against each
  // list before reading it.
  for (std::size_t n = 0; n < std::max(ot.size(), nt.size()); ++n) {
    if (n < ot.size() && ot[n] == 1) {
      const std::int32_t s = os[static_cast<std::size_t>(oi[n] - 1)];
      single[static_cast<std::size_t>(s)] = 1;
      // A later workspace with the same single spectrum overwrites the earlier position, which
      // makes the last one win.
      index[static_cast<std::size_t>(s - 1)] = static_cast<std::int32_t>(n + 1);
    }
    // Flags are not consulted, so masked spectra are marked as used as well.
    if (n < nt.size())
      for (std::int32_t k = 0; k < nt[n]; ++k)
        used[static_cast<std::size_t>(ns[static_cast<std::size_t>(ni[n] - 1 + k)])] = 1;
  }
  // Every used spectrum must be single. For old (1, 2), (3) and new (3), (1), used[1] is set but
  // single[1] is not, so there is no index. With an empty new bridge max_new is INT_MIN and the
  // loop does not run.
  for (std::int32_t s = 1; s <= max_new; ++s)
    if (used[static_cast<std::size_t>(s)] == 1 && single[static_cast<std::size_t>(s)] != 1) return std::nullopt;
  return index;
}

/// Random workspaces of spectra 1 to 10, mostly single ones.
Groups random_groups(std::mt19937& gen) {
  std::uniform_int_distribution<int> workspaces(0, 6), length(0, 3), spectrum(1, 10), pick(0, 2);
  Groups groups;
  for (int w = workspaces(gen); w > 0; --w) {
    test::Group g{static_cast<std::int32_t>(groups.size() + 1), {}};
    // In one draw out of three the length is random from 0 to 3; otherwise it is 1. About three
    // quarters of the workspaces therefore hold one spectrum, without which few trials would yield
    // an index. Spectra may repeat within and across workspaces.
    for (int k = pick(gen) == 0 ? length(gen) : 1; k > 0; --k) g.spectra.push_back(spectrum(gen));
    groups.push_back(g);
  }
  return groups;
}

TEST_F(WsBridge, TheRegroupingIndexAgreesWithTablesOverSpectrumNumbers) {
  std::mt19937 gen(20240611);
  int indexed = 0;
  for (int trial = 0; trial < 500; ++trial) {
    const KRTws_bridge old_bridge = ws_bridge_of(random_groups(gen));
    const KRTws_bridge new_bridge = ws_bridge_of(random_groups(gen));
    const std::optional<Ints> want = reference_index(old_bridge, new_bridge);
    const std::optional<RemapIndex> got = KRFremap_index_ws_bridge(old_bridge, new_bridge);
    ASSERT_EQ(got.has_value(), want.has_value()) << "trial " << trial;
    if (got) {
      ++indexed;
      // want has as many places as the largest old spectrum number, so its size is the range to
      // request from dense; it is 0 when the old bridge has no spectra.
      EXPECT_EQ(got->dense(static_cast<std::int32_t>(want->size())), *want) << "trial " << trial;
    }
    testing::forget_registries();  // the bridges' arrays are not used again
  }
  // Agreement proves little if nearly all trials end the same way, so between 51 and 449 of the
  // 500 must give an index.
  EXPECT_GT(indexed, 50) << "too few trials gave an index to compare: " << indexed;
  EXPECT_LT(indexed, 450) << "too few trials gave no index";
}

// ---------------------------------------------------------------------------------------------
// Equality

TEST_F(WsBridge, EqualWhenTheSameSpectraAreGroupedTheSameWay) {
  const KRTws_bridge a = ws_bridge_of(Groups{{1, {1, 2}}, {2, {3}}});
  const struct {
    const char* what;
    WsArrays b;
    bool equal;
  } cases[] = {
      {"other workspace numbers", {{5, 7}, {2, 1}, {1, 3}, {0, 0, 0}, {1, 2, 3}}, true},
      {"other flags", {{1, 2}, {2, 1}, {1, 3}, {1, 0, 1}, {1, 2, 3}}, true},
      {"one spectrum more", {{1, 2}, {2, 2}, {1, 3}, {0, 0, 0, 0}, {1, 2, 3, 4}}, false},
      {"other spectrum", {{1, 2}, {2, 1}, {1, 3}, {0, 0, 0}, {1, 2, 4}}, false},
      {"other split", {{1, 2}, {1, 2}, {1, 2}, {0, 0, 0}, {1, 2, 3}}, false},
      {"other first positions", {{1, 2}, {2, 1}, {1, 2}, {0, 0, 0}, {1, 2, 3}}, false},
      {"flags of another length", {{1, 2}, {2, 1}, {1, 3}, {0, 0}, {1, 2, 3}}, false},
  };
  EXPECT_TRUE(KRFequal_ws_bridge(a, a));
  for (const auto& c : cases) {
    const KRTws_bridge b = ws_bridge_of(c.b);
    // Both argument orders are tried, since a comparison that walks only one side's arrays could
    // miss an extra spectrum on the other.
    EXPECT_EQ(KRFequal_ws_bridge(a, b), c.equal) << c.what;
    EXPECT_EQ(KRFequal_ws_bridge(b, a), c.equal) << c.what;
  }
  // Unset arrays count as equal to empty ones.
  EXPECT_TRUE(KRFequal_ws_bridge(KRTws_bridge{}, ws_bridge_of(Groups{})));
}

// ---------------------------------------------------------------------------------------------
// A mask of workspaces into one of spectra

struct MaskCase {
  const char* what;
  WsArrays bridge;
  Ints workspaces;
  std::optional<Ints> spectra;  // none: the default mask and an error
  const char* message;
};

TEST_F(WsBridge, AMaskOfWorkspacesIntoOneOfSpectra) {
  // Workspace 2 holds 5 and 6. Naming it three times gives six spectra from a bridge with three
  // positions, so the result's length follows the mask and not spec_no.
  const WsArrays three{{1, 2}, {1, 2}, {1, 2}, {0, 1, 0}, {9, 5, 6}};
  // Workspace 2 runs over positions 3 and 4 of three, so it fails even though workspace 1 before
  // it is fine.
  const WsArrays outside{{1, 2}, {1, 2}, {1, 3}, {0, 0, 0}, {9, 5, 6}};
  // The result follows the mask's order and keeps repeats and masked spectra: {4, 2, 1} gives
  // nothing for 4, then 5, 6, then 1, 2. Positions 3 and 4 of kFour are both numbered 4. Entry 4
  // yields the empty list of position 4, not spectrum 7 of position 3, and entry 3 is refused
  // because the workspace at that position has another number.
  const MaskCase cases[] = {
      {"one workspace", kFour, {2}, Ints{5, 6}, nullptr},
      {"masked positions kept, mask order", kFour, {4, 2, 1}, Ints{5, 6, 1, 2}, nullptr},
      {"no spectra", kFour, {4}, Ints{}, nullptr},
      {"empty mask", kFour, {}, Ints{}, nullptr},
      {"repeated", kFour, {2, 2}, Ints{5, 6, 5, 6}, nullptr},
      {"more than the bridge's positions", three, {2, 2, 2}, Ints{5, 6, 5, 6, 5, 6}, nullptr},
      {"third numbered 4", kFour, {3}, std::nullopt, kNotAWorkspace},
      {"after a good one", kFour, {1, 3}, std::nullopt, kNotAWorkspace},
      {"position 0", kFour, {0}, std::nullopt, kNotAWorkspace},
      {"negative", kFour, {-2}, std::nullopt, kNotAWorkspace},
      {"beyond the last", kFour, {5}, std::nullopt, kNotAWorkspace},
      {"run beyond spec_no", outside, {1, 2}, std::nullopt, kRunOutside},
  };
  for (const MaskCase& c : cases) {
    KRTstatus s;
    // The output starts with content and a name of its own, so leftovers would show up in any case
    // that failed to replace them.
    KRTmask out = test::mask_of({99});  // replaced in every case
    out.base.entry_name = "old";
    KRFmask_workspaces_ws_bridge(ws_bridge_of(c.bridge), test::mask_of(c.workspaces), out, s);
    if (c.spectra) {
      EXPECT_FALSE(failed(s)) << c.what;
      EXPECT_TRUE(out.base.valid) << c.what;
      // An empty result still has an associated array, which sets it apart from the default mask
      // left by an error.
      EXPECT_TRUE(out.mask_array.associated()) << c.what;
      EXPECT_EQ(ints_of(out.mask_array), *c.spectra) << c.what;
      EXPECT_EQ(printed(), Lines{}) << c.what;
    } else {
      EXPECT_EQ(printed(), Lines{E(c.message)}) << c.what;
      EXPECT_EQ(last_message(s).code, 3) << c.what;
      // A failure discards the whole result: in {1, 3} the good workspace 1 contributes nothing.
      EXPECT_FALSE(out.base.valid) << c.what;
      EXPECT_FALSE(out.mask_array.associated()) << c.what;
    }
    // The name returns to its default on success and on failure alike; it is taken neither from
    // the old output nor kept from before the call.
    EXPECT_EQ(out.base.entry_name, "unknown") << c.what;
  }
}

}  // namespace
}  // namespace vx
