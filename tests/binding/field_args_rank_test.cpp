// The generic set, get, get_alloc and get_ptr over array fields above rank 1: a grid given is
// copied with its extents, an output of other extents is refused, an allocated output takes the
// field's extents.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "binding/field_args.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

/// A record with a matrix and a vector, one of them named in a wrong-size refusal.
template <bool NamesField>
struct Ranked {
  static constexpr std::string_view class_name = "KRTranked";
  // The flag decides what a get of the wrong size does to the caller's buffer: without it the
  // output is filled with NaN, with it the output stays untouched. Both instantiations keep the
  // same class name.
  static constexpr ClassFlags flags{.get_names_field = NamesField};

  KRTbase base;
  PtrArray<double, 2> grid;
  PtrArray<std::int32_t, 1> list;

  static constexpr auto fields =
      field_list(field("base", &Ranked::base), field("grid", &Ranked::grid), field("list", &Ranked::list));
};
struct RankedPlain {
  static constexpr std::string_view class_name = "KRTranked";

  KRTbase base;
  PtrArray<double, 3> cube;

  static constexpr auto fields = field_list(field("base", &RankedPlain::base), field("cube", &RankedPlain::cube));
};

using FieldArgsRank = testing::StandinTest;

TEST_F(FieldArgsRank, GridsTravelWithTheirExtents) {
  const std::vector<double> values{1, 2, 3, 4, 5, 6};
  const std::vector<std::int32_t> numbers{7, 8};
  Ranked<false> r;
  KRTstatus status;
  KRFcreate_fields(r,
                   Given<Ranked<false>>()
                       .with(&Ranked<false>::grid, Grid<const double, 2>(values.data(), {2, 3}))
                       .with(&Ranked<false>::list, std::span<const std::int32_t>(numbers)),
                   status);
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(r.grid.extents(), (std::array<Index, 2>{2, 3}));
  // Storage runs down the columns, so (1, 2) in a 2-by-3 grid is position 1 + 2 * 2 = 5, the sixth
  // value.
  EXPECT_EQ(r.grid(1, 2), 6);

  // The result binds to two names although three fields are declared: base is not part of it.
  const auto& [grid, list] = KRFget_ptr_fields(r);
  EXPECT_EQ(grid.extents(), (std::array<Index, 2>{2, 3}));
  EXPECT_EQ(grid(0, 1), 3);
  EXPECT_EQ(list.size(), 2U);

  std::vector<double> out(6, 0);
  KRFget_fields(r, status, Wanted<Ranked<false>>().with(&Ranked<false>::grid, Grid<double, 2>(out.data(), {2, 3})));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(out, values);

  // Left unallocated, so the extents checked below can come only from the field.
  PlainArray<double, 2> sized;
  KRFget_alloc_fields(r, status, WantedAlloc<Ranked<false>>().with(&Ranked<false>::grid, &sized));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(sized.extents(), (std::array<Index, 2>{2, 3}));
  // Position 1 in storage. A copy made row by row would put 4 here.
  EXPECT_EQ(sized(1, 0), 2);
  KRFdestroy(r, status);
}

TEST_F(FieldArgsRank, AnOutputOfOtherExtentsIsRefused) {
  const std::vector<double> values{1, 2, 3, 4, 5, 6};
  KRTstatus status;
  Ranked<false> quiet;
  KRFcreate_fields(quiet, Given<Ranked<false>>().with(&Ranked<false>::grid, Grid<const double, 2>(values.data(), {2, 3})),
                   status);
  // Same number of elements, other extents: a NaN fill beside the core getter's error.
  std::vector<double> out(6, 0);
  // 3-by-2 and 2-by-3 both hold six elements, so a check of the count alone would let this pass.
  KRFget_fields(quiet, status, Wanted<Ranked<false>>().with(&Ranked<false>::grid, Grid<double, 2>(out.data(), {3, 2})));
  EXPECT_TRUE(failed(status));
  EXPECT_TRUE(std::isnan(out[0]));

  // The first get has already failed the other status, so the second record needs one of its own
  // for its result to mean anything.
  KRTstatus named_status;
  Ranked<true> named;
  KRFcreate_fields(named, Given<Ranked<true>>().with(&Ranked<true>::grid, Grid<const double, 2>(values.data(), {2, 3})),
                   named_status);
  // Nines rather than zeros or NaN make either a copy or a fill visible.
  std::vector<double> kept(6, 9);
  KRFget_fields(named, named_status,
                Wanted<Ranked<true>>().with(&Ranked<true>::grid, Grid<double, 2>(kept.data(), {3, 2})));
  EXPECT_TRUE(failed(named_status));
  EXPECT_EQ(kept, std::vector<double>(6, 9));  // left as it was
  KRFdestroy(quiet, status);
  KRFdestroy(named, named_status);
}

TEST_F(FieldArgsRank, AThirdRankFieldIsSizedByGetAlloc) {
  std::vector<double> values(2 * 2 * 3);
  // Each value equals its own storage position, which makes any index easy to check by arithmetic.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
  RankedPlain r;
  KRTstatus status;
  KRFcreate_fields(r, Given<RankedPlain>().with(&RankedPlain::cube, Grid<const double, 3>(values.data(), {2, 2, 3})),
                   status);
  PlainArray<double, 3> out;
  // A one-element allocation that is too small for the field: get_alloc has to replace it, not
  // just fill it.
  out.allocate({1, 1, 1});
  KRFget_alloc_fields(r, status, WantedAlloc<RankedPlain>().with(&RankedPlain::cube, &out));
  ASSERT_FALSE(failed(status));
  EXPECT_EQ(out.extents(), (std::array<Index, 3>{2, 2, 3}));
  // Position 1 + 1 * 2 + 2 * 4 = 11, the last of the twelve elements.
  EXPECT_EQ(out(1, 1, 2), 11);
  KRFdestroy(r, status);
}

}  // namespace
}  // namespace vx
