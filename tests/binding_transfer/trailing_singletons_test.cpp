// Pointer reads of rank 3 and 4 from MATLAB arrays that report fewer dimensions, because MATLAB drops
// trailing singletons: the missing extents are 1; more dimensions than the rank are still refused.
#include <array>

#include "transfer_support.hpp"

namespace vx::transfer_test {
namespace {

using D = std::vector<double>;
using Dims = std::vector<mwSize>;

using TrailingOnes = TransferRecordTest;

// The values count up from 1 in column-major order, so an element shows whether the extents were
// applied properly. In the 2-by-3 array, (1, 2, 0) is at offset 1 + 2*2 = 5 and holds 6; in the
// cube, (1, 2, 3, 0) is at 1 + 2*2 + 3*6 = 23 and holds 24.
TEST_P(TrailingOnes, MissingTrailingExtentsReadAsOne) {
  mxArray* r = record(1, {"flat", "cube", "row"});
  put(r, 1, "flat", doubles({2, 3}));
  put(r, 1, "cube", doubles({2, 3, 4}));
  // A leading 1 is a real extent and must stay in front: the result is {1, 4, 1}, not {4, 1, 1}.
  put(r, 1, "row", doubles({1, 4}));
  PtrArray<double, 3> flat3, row3;
  PtrArray<double, 4> flat4, cube4;
  KRBgetFromBindingPtr(r, "flat", 1, 0, flat3, status);
  KRBgetFromBindingPtr(r, "cube", 1, 0, cube4, status);
  KRBgetFromBindingPtr(r, "flat", 1, 0, flat4, status);
  KRBgetFromBindingPtr(r, "row", 1, 0, row3, status);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(flat3.extents(), (PtrArray<double, 3>::Extents{2, 3, 1}));
  EXPECT_EQ(flat3(1, 2, 0), 6.0);
  EXPECT_EQ(cube4.extents(), (PtrArray<double, 4>::Extents{2, 3, 4, 1}));
  EXPECT_EQ(cube4(1, 2, 3, 0), 24.0);
  EXPECT_EQ(flat4.extents(), (PtrArray<double, 4>::Extents{2, 3, 1, 1}));
  EXPECT_EQ(row3.extents(), (PtrArray<double, 3>::Extents{1, 4, 1}));
  EXPECT_EQ(values_of(row3), (D{1, 2, 3, 4}));
  // Registered like any pointer read: the field is the private duplicate's data.
  EXPECT_NE(KRFmemory_lookup(flat3, false, false).mx_array, nullptr);
}

TEST_P(TrailingOnes, MoreDimensionsThanTheRankAreRefused) {
  mxArray* r = record(1, {"four", "five"});
  put(r, 1, "four", doubles({2, 3, 4, 5}));
  // The last extent is 2, so MATLAB keeps all five dimensions; the ones further in are not
  // trailing and are not dropped.
  put(r, 1, "five", doubles({1, 2, 1, 2, 2}));
  D before{7};
  PtrArray<double, 3> three;
  // This pointer starts associated and the rank-4 one does not, so both states are shown to
  // survive a refusal.
  three.associate(before.data(), {1, 1, 1});
  PtrArray<double, 4> four;
  KRBgetFromBindingPtr(r, "four", 1, 0, three, status);
  // Runs with a status that has already failed, and must still report its own field.
  KRBgetFromBindingPtr(r, "five", 1, 0, four, status);
  EXPECT_EQ(three.data(), before.data());
  EXPECT_FALSE(four.associated());
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), (Lines{E("matlab/plain array shape mismatch for four"),
                              E("matlab/plain array shape mismatch for five")}));
}

// The trailing 1 is lost in the stored array, which is 2 by 3. It comes back only because the
// reading pointer has rank 3, so the rank of the destination decides the shape.
TEST_P(TrailingOnes, AFieldSentWithATrailingOneReadsBackInItsShape) {
  D data{1, 2, 3, 4, 5, 6};
  mxArray* r = record(1, {"s"});
  KRBsendToBinding<double, 3>(r, "s", 1, 0, Grid<const double, 3>(data.data(), {2, 3, 1}), status);
  EXPECT_EQ(dims_of(peek(r, 1, "s")), (Dims{2, 3}));  // as MATLAB has it
  PtrArray<double, 3> back;
  KRBgetFromBindingPtr(r, "s", 1, 0, back, status);
  EXPECT_EQ(back.extents(), (PtrArray<double, 3>::Extents{2, 3, 1}));
  EXPECT_EQ(values_of(back), data);
  EXPECT_FALSE(failed(status));
}

INSTANTIATE_TEST_SUITE_P(Parents, TrailingOnes, ::testing::Values(Kind::Struct, Kind::Object), kind_name);

}  // namespace
}  // namespace vx::transfer_test
