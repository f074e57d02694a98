// Plain arrays (owned, never registered) and the array views the kernels work on.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "core/memory.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

// Plain arrays go through alloc_plain_array, realloc_plain_array and free_plain_array, which
// follow the resize and fill rules of the MATLAB-backed arrays but add nothing to the registry.
// The status is written only when a call fails.
class PlainArrayTest : public testing::StandinTest {
 protected:
  // Tests the exact bit pattern, since comparing with == fails for every NaN.
  static bool is_fill_nan(double v) { return std::bit_cast<std::uint64_t>(v) == 0xFFF8000000000000ull; }
  template <class T, int R>
  static std::vector<T> elements(const PlainArray<T, R>& a) {
    return {a.flat().begin(), a.flat().end()};
  }
  KRTstatus status;
};

TEST_F(PlainArrayTest, FreeOfAnArrayNotAllocatedDoesNothing) {
  PlainArray<double, 1> a;
  free_plain_array(a, status);
  EXPECT_FALSE(a.allocated());
  EXPECT_FALSE(status.initialised());
  alloc_plain_array(a, {4}, status);
  free_plain_array(a, status);
  EXPECT_FALSE(a.allocated());
  EXPECT_EQ(a.size(), 0);
}

TEST_F(PlainArrayTest, NegativeExtentsCountAsZero) {
  PlainArray<double, 2> a;
  alloc_plain_array(a, {-3, 4}, status);
  // An array with zero elements is still allocated, so allocated() cannot be used to ask whether
  // there is data.
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(a.extent(0), 0);
  EXPECT_EQ(a.extent(1), 4);
  EXPECT_EQ(a.size(), 0);
  // Allocating an allocated array replaces it.
  alloc_plain_array(a, {2, 3}, status);
  EXPECT_EQ(a.size(), 6);
  EXPECT_FALSE(status.initialised());
  EXPECT_EQ((memory_registry_size<double, 2>()), 0u);
}

TEST_F(PlainArrayTest, ReallocToTheSameExtentsKeepsEverything) {
  for (bool preserve : {false, true}) {
    PlainArray<std::int32_t, 2> a;
    alloc_plain_array(a, {2, 2}, status);
    a(1, 1) = 5;
    const std::int32_t* before = a.data();
    realloc_plain_array(a, {2, 2}, preserve, status);
    // The same address shows that no new block was made, even without preserve, where the contents
    // could have been dropped.
    EXPECT_EQ(a.data(), before);
    EXPECT_EQ(a(1, 1), 5);
  }
}

TEST_F(PlainArrayTest, PreservingResizeOfRankOneFillsByType) {
  PlainArray<double, 1> d;
  alloc_plain_array(d, {3}, status);
  d(0) = 1;
  d(1) = 2;
  d(2) = 3;
  // Three elements are kept and two are filled: NaN for doubles, 0 for integers and the text NaN
  // for Text32.
  realloc_plain_array(d, {5}, true, status);
  ASSERT_EQ(d.size(), 5);
  EXPECT_EQ(d(0), 1.0);
  EXPECT_EQ(d(2), 3.0);
  EXPECT_TRUE(is_fill_nan(d(3)));
  EXPECT_TRUE(is_fill_nan(d(4)));
  realloc_plain_array(d, {2}, true, status);
  EXPECT_EQ(elements(d), (std::vector<double>{1, 2}));

  PlainArray<std::int32_t, 1> i;
  alloc_plain_array(i, {3}, status);
  i(0) = 1;
  i(1) = 2;
  i(2) = 3;
  realloc_plain_array(i, {5}, true, status);
  EXPECT_EQ(elements(i), (std::vector<std::int32_t>{1, 2, 3, 0, 0}));

  PlainArray<Text32, 1> t;
  alloc_plain_array(t, {1}, status);
  t(0) = "first";
  realloc_plain_array(t, {3}, true, status);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t(0), "first");
  // The fill is padded to the full width: 3 characters and 29 blanks make 32. The comparison with
  // a plain "NaN" below ignores that padding.
  EXPECT_EQ(t(1).view(), "NaN" + std::string(29, ' '));
  EXPECT_EQ(t(2), "NaN");
  EXPECT_FALSE(status.initialised());
}

TEST_F(PlainArrayTest, PreservingResizeOfRankTwoMovesInStorageOrder) {
  const std::vector<double> stored = {11, 21, 31, 12, 22, 32};  // a 3 by 2 array
  PlainArray<double, 2> a;
  alloc_plain_array(a, {3, 2}, status);
  std::copy(stored.begin(), stored.end(), a.flat().begin());
  // Element k of the old storage lands at row k % 4, column k / 4. So 12, at k = 3, moves to (3,
  // 0), 22 moves to (0, 1), and positions 6 and 7 are filled.
  realloc_plain_array(a, {4, 2}, true, status);
  EXPECT_EQ(a(0, 0), 11.0);
  EXPECT_EQ(a(3, 0), 12.0);
  EXPECT_EQ(a(0, 1), 22.0);
  EXPECT_EQ(a(1, 1), 32.0);
  EXPECT_TRUE(is_fill_nan(a(2, 1)));
  EXPECT_TRUE(is_fill_nan(a(3, 1)));

  PlainArray<double, 2> b;
  alloc_plain_array(b, {3, 2}, status);
  std::copy(stored.begin(), stored.end(), b.flat().begin());
  realloc_plain_array(b, {2, 2}, true, status);
  EXPECT_EQ(elements(b), (std::vector<double>{11, 21, 31, 12}));
}

TEST_F(PlainArrayTest, ReallocWithoutPreserveOrOfAnUnallocatedArray) {
  PlainArray<double, 3> a;
  realloc_plain_array(a, {2, 3, 4}, true, status);  // allocates, no fill asked for
  EXPECT_TRUE(a.allocated());
  EXPECT_EQ(a.size(), 24);
  realloc_plain_array(a, {1, 1, 5}, false, status);
  // Only the shape is checked; the test does not rely on any contents after a resize without
  // preserve.
  EXPECT_EQ(a.extent(2), 5);
  EXPECT_EQ(a.size(), 5);
  EXPECT_FALSE(status.initialised());
}

TEST_F(PlainArrayTest, WrongNumberOfExtentsIsRefused) {
  PlainArray<double, 2> a;
  alloc_plain_array(a, {2, 2}, status);
  a(0, 1) = 4;
  // The number of extents is known only at run time, so it is compared with the rank there. Three
  // for a rank-two array is refused before anything changes, and the old elements stay.
  realloc_plain_array(a, {2, 2, 2}, true, status);
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-F, KRMmemory: realloc_plain_array failed as dimensionality =         3\n");
  EXPECT_EQ(status.severity, kFatal);
  EXPECT_EQ(status.messages[0].facility, kFacMemory);
  EXPECT_EQ(a.size(), 4);
  EXPECT_EQ(a(0, 1), 4.0);

  KRTstatus s2;
  PlainArray<std::int32_t, 1> v;
  // Refused although 3 by 1 holds as many elements as a vector of 3: the number of extents counts,
  // not their product.
  realloc_plain_array(v, {3, 1}, false, s2);
  EXPECT_FALSE(v.allocated());
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-F, KRMmemory: realloc_plain_array failed as dimensionality =         2\n");
}

TEST_F(PlainArrayTest, AnAllocationThatCannotBeMadeIsReported) {
  PlainArray<double, 3> a;
  // The element count is near 2 to the power 93, so it cannot be held in 64 bits, let alone
  // allocated.
  alloc_plain_array(a, {2147483647, 2147483647, 2147483647}, status);
  EXPECT_FALSE(a.allocated());
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-F, KRMmemory(alloc_plain_array): Failed to allocate array\n");
  EXPECT_TRUE(failed(status));

  // A preserving resize to such a size keeps nothing and says why.
  KRTstatus s2;
  PlainArray<double, 3> b;
  alloc_plain_array(b, {1, 1, 1}, s2);
  // This count, about 9.22e18, just fits a signed 64-bit integer, but eight bytes for each element
  // do not. The old element is lost with the failed resize.
  realloc_plain_array(b, {2147483647, 2147483647, 2}, true, s2);
  EXPECT_FALSE(b.allocated());
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-F, KRMmemory(alloc_plain_array): Failed to allocate array\n");
}

// Views only point into a block and need no host, so these tests do without the fixture.
TEST(ArrayViewTest, ColumnMajorGridsColumnsAndRows) {
  std::vector<double> block = {11, 21, 31, 12, 22, 32};
  Mat<double> m(block.data(), {3, 2});
  EXPECT_EQ(m.size(), 6);
  EXPECT_EQ(m(2, 1), 32.0);
  Vec<double> col = m.column(1);
  EXPECT_EQ(col.size(), 3);
  EXPECT_EQ(col[0], 12.0);
  EXPECT_TRUE(col.contiguous());
  // Row 2 is made of block elements 2 and 5, hence the stride of 3. Unlike a column, it cannot be
  // handled as one contiguous run.
  Vec<double> row = m.row(2);
  EXPECT_EQ(row.size(), 2);
  EXPECT_EQ(row.stride(), 3);
  EXPECT_EQ(row[1], 32.0);
  // Writes go through the view to the block itself.
  row[0] = -1;
  EXPECT_EQ(block[2], -1.0);
  // The part keeps the stride of the row, so sub[0] is row[1], which is block[5].
  Vec<const double> sub = Vec<const double>(row).sub(1, 1);
  EXPECT_EQ(sub[0], 32.0);
  Vec<double> from_vector(block);
  EXPECT_EQ(from_vector.size(), 6);
  Vec<double> negative(block.data(), -4);
  EXPECT_TRUE(negative.empty());

  Grid<double, 3> g(block.data(), {1, 3, 2});
  // The offset is 0 + 1 * (1 + 3 * 1) = 4, and block[4] is 22.
  EXPECT_EQ(g(0, 1, 1), 22.0);
  // One negative extent makes the whole count 0, not -10.
  EXPECT_EQ((element_count<3>({2, -1, 5})), 0);
}

TEST(ArrayViewTest, PointerArraysAreNullUntilAssociated) {
  PtrArray<double, 2> p;
  EXPECT_FALSE(p.associated());
  EXPECT_EQ(p.size(), 0);
  EXPECT_TRUE(p.flat().empty());
  std::vector<double> block(6, 1.0);
  p.associate(block.data(), {2, 3});
  EXPECT_EQ(p.size(), 6);
  EXPECT_EQ(p.column(2).size(), 2);
  // Nullifying only lets go of the block, which still belongs to the vector.
  p.nullify();
  EXPECT_FALSE(p.associated());
  EXPECT_EQ(p.data(), nullptr);
  // Pins the exact bits of the fill value that the resize tests look for.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fill_nan()), 0xFFF8000000000000ull);
}

}  // namespace
}  // namespace vx
