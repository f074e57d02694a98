// The spectrum-to-workspace bridge: its check, set and create, the build from a map's positions
// (against a stable sort of the positions), its refusal of lists of different lengths, and copy and
// destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "binding/class_template.hpp"
#include "mapping_support.hpp"
#include "instrument/frames_support.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::arrays_of;
using test::E;
using test::Ints;
using test::ints_of;
using test::last_message;
using test::Lines;
using test::printed;
using test::sw_bridge_of;
using test::SwArrays;

// Messages are compared as whole lines, so the two spaces before the bracket belong to the
// expected text.
constexpr const char* kLengths = "spec_no, total_work and work_ind array lengths incompatible  (KRFcheck_sw_bridge)";
constexpr const char* kTotals = "total_work and work_no arrays incompatible  (KRFcheck_sw_bridge)";
constexpr const char* kSetInvalid = "Set can only be called on an initialised object (KRFset_sw_bridge)";
constexpr const char* kListLengths = "Workspace and spectrum lists must be of the same length (KRFbuild_sw_bridge)";

/// Spectrum 1 in workspaces 1 and 2, spectrum 2 in 2, spectrum 3 in 1.
const SwArrays kThree{{1, 2, 3}, {2, 1, 1}, {1, 3, 4}, {1, 2, 2, 1}};

class SwBridge : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// The check makes two independent tests: spec_no, total_work and work_ind must be equally long,
// and the counts in total_work must add up to the length of work_no. In "both", two spectrum
// numbers face three counts, and those counts add up to 4 over a single workspace, so both
// messages appear, lengths first.
TEST_F(SwBridge, TheCheckRunsBothTests) {
  const struct {
    const char* what;
    SwArrays arrays;
    Lines lines;
  } cases[] = {
      {"consistent", kThree, {}},
      {"three counts summing to 4, five workspaces", {{1, 2, 3}, {2, 1, 1}, {1, 3, 4}, {1, 2, 2, 1, 5}}, {E(kTotals)}},
      {"two first positions", {{1, 2, 3}, {2, 1, 1}, {1, 3}, {1, 2, 2, 1}}, {E(kLengths)}},
      {"both", {{1, 2}, {2, 1, 1}, {1, 3, 4}, {1}}, {E(kLengths), E(kTotals)}},
  };
  const KRTsw_bridge unset;
  KRFcheck(unset, status);
  EXPECT_EQ(printed(), Lines{}) << "unset arrays";
  for (const auto& c : cases) {
    // A new status per case makes last_message report this case alone; code 0 stands for no
    // message.
    KRTstatus s;
    const KRTsw_bridge b = sw_bridge_of(c.arrays);
    KRFcheck(b, s);
    // printed() hands over the lines since its previous call, so no case sees the output of the
    // one before.
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(last_message(s).code, c.lines.empty() ? 0 : 3) << c.what;
    EXPECT_EQ(arrays_of(b), c.arrays) << c.what;
  }
}

TEST_F(SwBridge, CreateMarksValidAndSetNeedsAValidObject) {
  KRTsw_bridge s;
  const Ints numbers{4};
  // The object is still in its default state, so the set is refused with code 2 and stores
  // nothing; the array checks report code 3 instead.
  KRFset_fields(s, status, Given<KRTsw_bridge>().with(&KRTsw_bridge::spec_no, numbers));
  EXPECT_EQ(printed(), Lines{E(kSetInvalid)});
  EXPECT_EQ(last_message(status).code, 2);
  EXPECT_FALSE(s.spec_no.associated());

  // The refused set has left its error in status, and failed() on that one would say nothing about
  // the create.
  KRTstatus fresh;
  KRFcreate_fields(s, test::sw_fields(kThree), fresh);
  EXPECT_FALSE(failed(fresh));
  EXPECT_TRUE(s.base.valid);
  EXPECT_EQ(arrays_of(s), kThree);
  // Different addresses show that the object holds its own copy and does not point into the
  // caller's vector.
  EXPECT_NE(s.work_no.data(), kThree.work_no.data());
}

// work[p] and spec[p] describe the same position p of the map; built is the bridge expected from
// those pairs.
struct BuildCase {
  const char* what;
  Ints work, spec;
  SwArrays built;
};

TEST_F(SwBridge, BuiltFromTheWorkspaceAndSpectrumOfEachPosition) {
  // In the first case spectrum 1 sits at positions 2 and 3, spectrum 2 at 4 and spectrum 3 at 1.
  // Listing their workspaces in that order gives work_no (1, 2, 2, 1), counts (2, 1, 1) and
  // one-based first positions (1, 3, 4). A workspace that holds a spectrum twice is listed twice,
  // not merged.
  const BuildCase cases[] = {
      {"workspaces 1 = (3, 1), 2 = (1, 2)", {1, 1, 2, 2}, {3, 1, 1, 2}, kThree},
      {"gaps", {1, 2}, {20, 10}, {{10, 20}, {1, 1}, {1, 2}, {2, 1}}},
      {"twice in one workspace", {1, 1, 3}, {4, 4, 2}, {{2, 4}, {1, 2}, {1, 2}, {3, 1, 1}}},
      {"one spectrum, workspaces in position order", {7, 3, 5}, {2, 2, 2}, {{2}, {3}, {1}, {7, 3, 5}}},
      {"any numbers", {1, 2, 3, 4}, {INT_MAX, -5, 0, -5}, {{-5, 0, INT_MAX}, {2, 1, 1}, {1, 3, 4}, {2, 4, 3, 1}}},
      {"no positions", {}, {}, {{}, {}, {}, {}}},
  };
  for (const BuildCase& c : cases) {
    KRTsw_bridge s;
    KRFbuild_sw_bridge(s, c.work, c.spec, status);
    EXPECT_FALSE(failed(status)) << c.what;
    EXPECT_TRUE(s.base.valid) << c.what;
    EXPECT_EQ(arrays_of(s), c.built) << c.what;
    // Without positions the arrays are empty but must still be associated, unlike those of a
    // default object.
    EXPECT_TRUE(s.spec_no.associated() && s.total_work.associated() && s.work_ind.associated() &&
                s.work_no.associated())
        << c.what;
  }
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(SwBridge, TheBuildAgreesWithAStableSortOfThePositions) {
  // The fixed seed repeats the same lists on every run. With 351 possible spectrum numbers for
  // 5000 positions, many positions share a spectrum, so the order among equals is really
  // exercised.
  std::mt19937 gen(7);
  std::uniform_int_distribution<std::int32_t> spectrum(-50, 300), workspace(1, 40);
  Ints work(5000), spec(5000);
  for (std::size_t p = 0; p < spec.size(); ++p) {
    spec[p] = spectrum(gen);
    work[p] = workspace(gen);
  }
  std::vector<std::size_t> order(spec.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stability matters: positions of the same spectrum must keep their map order, since that is the
  // order of their workspaces in work_no.
  std::ranges::stable_sort(order, {}, [&](std::size_t p) { return spec[p]; });
  SwArrays want;
  for (std::size_t j = 0; j < order.size(); ++j) {
    const std::int32_t s = spec[order[j]];
    // A run opens when the sorted spectrum number changes. Its first position is j + 1 because
    // work_ind counts from 1: a run starting at sorted index 2 is recorded as 3.
    if (want.spec_no.empty() || want.spec_no.back() != s) {
      want.spec_no.push_back(s);
      want.total_work.push_back(0);
      want.work_ind.push_back(static_cast<std::int32_t>(j + 1));
    }
    ++want.total_work.back();
    want.work_no.push_back(work[order[j]]);
  }

  KRTsw_bridge s;
  KRFbuild_sw_bridge(s, work, spec, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(arrays_of(s), want);
}

TEST_F(SwBridge, ListsOfDifferentLengthsAreRefused) {
  // The bridge starts out filled, so the test can show that a refusal comes before any change: the
  // old arrays and the valid flag survive.
  KRTsw_bridge s = sw_bridge_of(kThree);
  KRFbuild_sw_bridge(s, Ints{1, 2}, Ints{5, 6, 7}, status);
  EXPECT_EQ(printed(), Lines{E(kListLengths)});
  EXPECT_EQ(last_message(status).code, 3);
  EXPECT_EQ(arrays_of(s), kThree);
  EXPECT_TRUE(s.base.valid);
}

TEST_F(SwBridge, CopyAndDestroy) {
  KRTsw_bridge s = sw_bridge_of(kThree);
  s.base.entry_name = "run";
  KRTsw_bridge copy;
  KRFcopy(s, copy, status);
  EXPECT_TRUE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "run");
  EXPECT_EQ(arrays_of(copy), kThree);
  EXPECT_NE(copy.work_no.data(), s.work_no.data());

  // An invalid source passes on only its base part; its arrays, though filled, are not copied.
  KRTsw_bridge invalid = sw_bridge_of(kThree), base_only;
  invalid.base.valid = false;
  KRFcopy(invalid, base_only, status);
  EXPECT_FALSE(base_only.base.valid);
  EXPECT_FALSE(base_only.spec_no.associated());

  KRFdestroy(copy, status);
  EXPECT_FALSE(copy.base.valid);
  EXPECT_FALSE(copy.spec_no.associated() || copy.total_work.associated() || copy.work_ind.associated() ||
               copy.work_no.associated());
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
}

}  // namespace
}  // namespace vx
