// The set, get, get_alloc and get_ptr routines that every mapping class takes from its field list:
// the set pattern's refusals, a reference followed by a given field, outputs of the wrong length
// (zeroed beside the core getter's error, or kept by a class that names the field), outputs sized
// by the routine, views without a copy, nested objects copied through their own class, and creates
// that keep the base part or start from the default object.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "instrument/instrument_support.hpp"
#include "mapping_support.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/workspace.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::ints_of;
using test::Ints;
using test::Lines;
using test::printed;
using test::MapArrays;
using test::arrays_of;

class ClassOps : public testing::StandinTest {
 protected:
  /// The two-bank map: workspaces 1 and 7 of three and four spectra.
  static KRTmap banks() {
    KRTmap m;
    KRTstatus status;
    KRFcreate_fields(m, test::map_fields({{1, 7}, {3, 4}, {1, 4}, {10, 11, 12, 20, 21, 22, 24}}), status);
    EXPECT_FALSE(failed(status));
    return m;
  }
};

TEST_F(ClassOps, SetRefusesAnObjectOrReferenceThatIsNotValidAndAStatusThatHoldsAnError) {
  const KRTmap valid = banks();
  const Ints other{5};
  struct Case {
    const char* what;
    bool object_valid;
    const KRTmap* reference;
    bool earlier_error;
    Lines lines;
  };
  const KRTmap invalid;
  const std::vector<Case> cases{
      {"object not valid", false, nullptr, false, {E("Set can only be called on an initialised object (KRFset_map)")}},
      {"reference not valid", true, &invalid, false, {E("Reference object MUST be initialised (KRFset_map)")}},
      {"an error from before", true, nullptr, true, {}},
      {"valid reference, earlier error", false, &valid, true, {}},
  };
  for (const Case& c : cases) {
    KRTmap m = c.object_valid ? banks() : KRTmap{};
    const MapArrays before = arrays_of(m);
    KRTstatus status;
    if (c.earlier_error) add_error(status, "earlier");
    printed();
    KRFset_fields(m, status, Given<KRTmap>().with(&KRTmap::work_no, other), c.reference);
    EXPECT_TRUE(failed(status)) << c.what;
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(arrays_of(m), before) << c.what;
    EXPECT_EQ(m.base.valid, c.object_valid) << c.what;
  }
}

TEST_F(ClassOps, SetWithAReferenceTakesItsFieldsThenTheGivenOnes) {
  const KRTmap reference = banks();
  KRTmap m;
  m.base.entry_name = Text256("mine");
  KRTstatus status;
  KRFset_fields(m, status, Given<KRTmap>().with(&KRTmap::work_no, Ints{2, 9}), &reference);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(m.base.valid);
  EXPECT_EQ(arrays_of(m), (MapArrays{{2, 9}, {3, 4}, {1, 4}, {10, 11, 12, 20, 21, 22, 24}}));
  EXPECT_EQ(m.base.entry_name.trimmed(), "mine") << "the base part is not the set's";
  EXPECT_NE(m.spec_no.data(), reference.spec_no.data()) << "the object holds its own copy";
  EXPECT_EQ(arrays_of(reference), (MapArrays{{1, 7}, {3, 4}, {1, 4}, {10, 11, 12, 20, 21, 22, 24}}));
}

TEST_F(ClassOps, GetFillsEachOutputOnItsOwnAndZeroesOneOfTheWrongLength) {
  const KRTmap m = banks();
  Ints work(2, -1), spec(6, -1), first(2, -1);
  KRTmap copy;
  KRTstatus status;
  printed();
  KRFget_fields(m, status,
                Wanted<KRTmap>()
                    .with(&KRTmap::work_no, std::span<std::int32_t>(work))
                    .with(&KRTmap::spec_no, std::span<std::int32_t>(spec))
                    .with(&KRTmap::spec_ind, std::span<std::int32_t>(first))
                    .whole(&copy));
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct length to receivearray (KRFget_integer)")});
  EXPECT_EQ(work, (Ints{1, 7}));
  EXPECT_EQ(spec, Ints(6, 0));
  EXPECT_EQ(first, (Ints{1, 4}));
  EXPECT_TRUE(copy.base.valid);
  EXPECT_EQ(arrays_of(copy), arrays_of(m));
}

TEST_F(ClassOps, TheMaskNamesItsFieldAndKeepsAnOutputOfTheWrongLength) {
  KRTmask mask;
  KRTstatus status;
  KRFcreate_fields(mask, Given<KRTmask>().with(&KRTmask::mask_array, Ints{3, 7, 7}), status);
  Ints shorter(2, -1), right(3, -1);
  printed();
  KRFget_fields(mask, status, Wanted<KRTmask>().with(&KRTmask::mask_array, std::span<std::int32_t>(shorter)));
  EXPECT_EQ(printed(), Lines{E("supplied array must be correct size to receive mask_array array (KRFget_mask)")});
  EXPECT_EQ(shorter, Ints(2, -1));
  KRTstatus fresh;
  KRFget_fields(mask, fresh, Wanted<KRTmask>().with(&KRTmask::mask_array, std::span<std::int32_t>(right)));
  EXPECT_FALSE(failed(fresh));
  EXPECT_EQ(right, (Ints{3, 7, 7}));
}

TEST_F(ClassOps, CreateMaskResetsTheRecordAndWithoutValuesHoldsNoArray) {
  KRTmask mask;
  mask.base.entry_name = Text256("tubes");
  KRTstatus status;
  KRFcreate_fields(mask, Given<KRTmask>().with(&KRTmask::mask_array, Ints{1, 2}), status);
  EXPECT_EQ(mask.base.entry_name.trimmed(), "unknown");
  EXPECT_EQ(ints_of(mask.mask_array), (Ints{1, 2}));
  KRFcreate_fields(mask, Given<KRTmask>(), status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(mask.base.valid);
  EXPECT_FALSE(mask.mask_array.associated());
}

/// A create that marks the object valid and sets it, its base part kept.
template <class C>
void expect_create_keeps_base(const Given<C>& given) {
  C object;
  object.base.entry_name = Text256("kept");
  KRTstatus status;
  KRFcreate_fields(object, given, status);
  EXPECT_FALSE(failed(status)) << C::class_name;
  EXPECT_TRUE(object.base.valid) << C::class_name;
  EXPECT_EQ(object.base.entry_name.trimmed(), "kept") << C::class_name;
}

TEST_F(ClassOps, CreateKeepsTheBaseOfMapsBridgesAndIndexesButStartsAWorkspaceAfresh) {
  expect_create_keeps_base(test::map_fields({{1}, {1}, {1}, {5}}));
  expect_create_keeps_base(test::sw_fields({{5}, {1}, {1}, {1}}));
  expect_create_keeps_base(test::ws_fields({{1}, {1}, {1}, {0}, {5}}));
  expect_create_keeps_base(Given<KRTeffdet_index>()
                               .with(&KRTeffdet_index::good_index, Ints{1})
                               .with(&KRTeffdet_index::total_index, Ints{1}));

  KRTstatus status;
  KRTeffdet_index index;
  KRFcreate_fields(
      index,
      Given<KRTeffdet_index>().with(&KRTeffdet_index::good_index, Ints{1}).with(&KRTeffdet_index::total_index, Ints{1}),
      status);
  KRTworkspace w;
  w.base.entry_name = Text256("old");
  KRFmark_valid(w.eff_det);
  KRFcreate_fields(
      w, Given<KRTworkspace>().with(&KRTworkspace::work_no, Ints{3}).with(&KRTworkspace::effdet_index, index), status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(w.base.valid);
  EXPECT_EQ(w.base.entry_name.trimmed(), "unknown");
  EXPECT_FALSE(w.eff_det.base.valid) << "the effective detectors are not the create's";
  EXPECT_EQ(ints_of(w.work_no), (Ints{3}));
  EXPECT_TRUE(w.effdet_index.base.valid);
}

TEST_F(ClassOps, GetAllocSizesItsOutputsAndResetsTheWholeObjectFirst) {
  const KRTmap m = banks();
  PlainArray<std::int32_t, 1> spec, counts;
  spec.allocate({2});
  KRTmap whole = banks();
  whole.base.entry_name = Text256("old");
  KRTstatus status;
  KRFget_alloc_fields(
      m, status, WantedAlloc<KRTmap>().with(&KRTmap::spec_no, &spec).with(&KRTmap::total_spec, &counts).whole(&whole));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(Ints(spec.flat().begin(), spec.flat().end()), (Ints{10, 11, 12, 20, 21, 22, 24}));
  EXPECT_EQ(Ints(counts.flat().begin(), counts.flat().end()), (Ints{3, 4}));
  EXPECT_EQ(whole.base.entry_name.trimmed(), "unknown");
  EXPECT_EQ(arrays_of(whole), arrays_of(m));
}

TEST_F(ClassOps, GetPtrViewsTheObjectsOwnStorage) {
  const KRTmap m = banks();
  const auto& [work_no, total_spec, spec_ind, spec_no] = KRFget_ptr_fields(m);
  EXPECT_EQ(spec_no.data(), m.spec_no.data());
  EXPECT_EQ(work_no.size(), 2U);
  EXPECT_EQ(Ints(total_spec.begin(), total_spec.end()), (Ints{3, 4}));
  EXPECT_EQ(spec_ind.data(), m.spec_ind.data());
  const KRTbridge b;
  const auto& [ws, sw] = KRFget_ptr_fields(b);
  EXPECT_EQ(&ws, &b.ws_bridge);
  EXPECT_EQ(&sw, &b.sw_bridge);
}

TEST_F(ClassOps, NestedObjectsAreSetAndGotThroughTheirOwnCopy) {
  KRTeffdet_index index;
  KRTstatus status;
  index.base.valid = true;
  KRFset_fields(index, status,
                Given<KRTeffdet_index>()
                    .with(&KRTeffdet_index::good_index, Ints{1, 0})
                    .with(&KRTeffdet_index::total_index, Ints{1, 2}));
  ASSERT_FALSE(failed(status));
  KRTworkspace w;
  w.base.valid = true;
  KRFset_fields(
      w, status,
      Given<KRTworkspace>().with(&KRTworkspace::work_no, Ints{4, 5}).with(&KRTworkspace::effdet_index, index));
  ASSERT_FALSE(failed(status));
  EXPECT_TRUE(w.effdet_index.base.valid);
  EXPECT_EQ(ints_of(w.effdet_index.total_index), (Ints{1, 2}));
  EXPECT_NE(w.effdet_index.total_index.data(), index.total_index.data());
  KRTeffdet_index out;
  KRFget_fields(w, status, Wanted<KRTworkspace>().with(&KRTworkspace::effdet_index, &out));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(ints_of(out.good_index), (Ints{1, 0}));
  const auto& [work_no, nested_index, eff_det] = KRFget_ptr_fields(w);
  EXPECT_EQ(&nested_index, &w.effdet_index);
  EXPECT_EQ(&eff_det, &w.eff_det);
  EXPECT_EQ(Ints(work_no.begin(), work_no.end()), (Ints{4, 5}));
}

TEST_F(ClassOps, ArraysLiveInMatlabArraysSoThatTheyGoBackWithoutACopy) {
  const KRTmap m = banks();
  KRTbridge b;
  KRTstatus status;
  KRFpopulate_bridge(b, m, KRTmask{}, status);
  ASSERT_FALSE(failed(status));
  for (const PtrArray<std::int32_t, 1>* a : std::initializer_list<const PtrArray<std::int32_t, 1>*>{&m.spec_no, &m.work_no, &b.ws_bridge.bad_spectra_flag, &b.sw_bridge.work_no})
    EXPECT_NE(KRFmemory_lookup(*a, false, false).mx_array, nullptr);
}

}  // namespace
}  // namespace vx
