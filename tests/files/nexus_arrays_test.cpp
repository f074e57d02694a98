// Numeric array items: every element type and rank through the three reads and the write, shape
// checks, rewrites with smaller arrays, missing and empty arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory.hpp"
#include "files/nexus_arrays.hpp"
#include "files/nexus_groups.hpp"
#include "files/nexus_text.hpp"
#include "files_support.hpp"

namespace vx {
namespace {

using test::E;
using test::Lines;
using test::printed;

// The file, its status and the calls to open and close it come from the base fixture, so the tests
// below hold only the array work.
class Arrays : public test::GroupFileTest {
 protected:
  Arrays() : GroupFileTest("a.nxs", "KRTarrays") {}
};

// Fills in storage order with steps of 0.5. Integer elements are cut towards zero, so neighbours
// may be equal: a start of 1 gives 1, 1, 2, 2, 3, 3, and a start of -3 gives -3, -2, -2, -1, -1,
// 0, 0, 0, 1. Callers name T and R, as braces alone do not let R be deduced.
template <class T, int R>
PlainArray<T, R> ramp(std::array<std::int32_t, R> ext, double start = 1) {
  PlainArray<T, R> a;
  KRTstatus s;
  alloc_plain_array(a, std::span<const std::int32_t>(ext), s);
  for (Index i = 0; i < a.size(); ++i) a.data()[i] = static_cast<T>(start + 0.5 * static_cast<double>(i));
  return a;
}

// The base does not depend on P, but the typed tests derive from this template, so they reach
// inherited members through this->.
template <class P>
class ArrayRoundTrip : public Arrays {};

// Packs an element type and a rank into one type, because a typed suite takes a list of types and
// no numbers.
template <class T, int R>
struct Form {
  using Element = T;
  static constexpr int rank = R;
};
using Forms = ::testing::Types<Form<std::int32_t, 1>, Form<std::int32_t, 2>, Form<std::int32_t, 3>, Form<std::int32_t, 4>,
                               Form<double, 1>, Form<double, 2>, Form<double, 3>, Form<double, 4>>;
TYPED_TEST_SUITE(ArrayRoundTrip, Forms);

TYPED_TEST(ArrayRoundTrip, EveryReadGivesWhatWasWritten) {
  using T = typename TypeParam::Element;
  constexpr int R = TypeParam::rank;
  std::array<std::int32_t, R> ext{};
  // Each dimension gets its own extent, so swapped dimensions would show. Rank 4 has 2 * 3 * 4 * 5
  // = 120 elements.
  for (int d = 0; d < R; ++d) ext[static_cast<std::size_t>(d)] = 2 + d;  // 2, 3, 4, 5
  const PlainArray<T, R> out = ramp<T, R>(ext, -3);
  this->open(kFileCreate);
  KRBfileWrite(this->file_, "item", out.grid(), this->status_);
  // The reads follow a new opening in read mode, so what they return has been through the file.
  this->open(kFileRead);

  PlainArray<T, R> alloc;
  KRBfileReadAlloc(this->file_, "item", alloc, this->status_);
  EXPECT_EQ(alloc, out);

  PtrArray<T, R> ptr;
  KRBfileReadPtr(this->file_, "item", ptr, this->status_);
  ASSERT_TRUE(ptr.associated());
  EXPECT_EQ(ptr.extents(), out.extents());
  EXPECT_TRUE(std::ranges::equal(ptr.flat(), out.flat()));

  // A fixed read allocates nothing: the caller supplies storage of the right size and states the
  // shape through the grid.
  std::vector<T> fixed(static_cast<std::size_t>(out.size()));
  KRBfileRead(this->file_, "item", Grid<T, R>(fixed.data(), out.extents()), this->status_);
  EXPECT_TRUE(std::ranges::equal(fixed, out.flat()));
  EXPECT_FALSE(failed(this->status_));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Arrays, FixedShapeMustMatchExactly) {
  open(kFileCreate);
  KRBfileWrite_d1(file_, "x", ramp<double, 1>({4}).vec(), status_);
  // One element more than the item holds. The -1 values show afterwards that a refused read leaves
  // the target as it was.
  std::vector<double> five(5, -1.0);
  KRBfileRead_d1(file_, "x", five, status_);
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileRead of 'x'")});
  EXPECT_EQ(five, std::vector<double>(5, -1.0));
  PlainArray<double, 1> alloc;
  // A fresh status, so that the check below speaks of this read alone and not of the refused one
  // before it.
  KRTstatus s;
  KRBfileReadAlloc_d1(file_, "x", alloc, s);
  EXPECT_FALSE(failed(s));
  EXPECT_EQ(alloc.size(), 4);
  // Four elements, as many as the item has, so only the rank can be the reason for the refusal.
  std::vector<double> two_by_two(4, -1.0);
  KRBfileRead_d2(file_, "x", Grid<double, 2>(two_by_two.data(), {2, 2}), s);  // rank differs
  // One line again, not two: printed gives what has come since it was last called.
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileRead of 'x'")});
}

TEST_F(Arrays, KindsOfNumberAreNotMixed) {
  open(kFileCreate);
  KRBfileWrite_i2(file_, "n", ramp<std::int32_t, 2>({2, 3}).grid(), status_);
  KRBfileWrite_d1(file_, "r", ramp<double, 1>({3}).vec(), status_);
  KRBfileWriteChar(file_, "t", "abcdefgh", status_);
  ASSERT_FALSE(failed(status_));
  PlainArray<double, 2> real2;
  PtrArray<std::int32_t, 1> int1;
  PlainArray<double, 1> real1;
  // The ranks of the first two reads agree with their items, which leaves the kind of number as
  // the only difference. The status is not reset in between, and each read still prints its own
  // message.
  KRBfileReadAlloc_d2(file_, "n", real2, status_);
  KRBfileReadPtr_i1(file_, "r", int1, status_);
  KRBfileReadAlloc_d1(file_, "t", real1, status_);  // a text item is no real array
  EXPECT_EQ(printed(), (Lines{E("Error in KRBfileReadAlloc of 'n'"), E("Error in KRBfileReadPtr of 'r'"),
                              E("Error in KRBfileReadAlloc of 't'")}));
  EXPECT_FALSE(real2.allocated());
  EXPECT_FALSE(int1.associated());
  EXPECT_FALSE(real1.allocated());
}

TEST_F(Arrays, SmallerIntegersAreWidened) {
  // A list of texts is an NX_INT8 item: read as 32-bit integers it gives the character codes.
  open(kFileCreate);
  std::vector<FixedText<3>> list{"ab", "c"};
  KRBfileWriteList<3>(file_, "codes", std::span<const FixedText<3>>(list), status_);
  PlainArray<std::int32_t, 2> codes;
  KRBfileReadAlloc_i2(file_, "codes", codes, status_);
  EXPECT_FALSE(failed(status_));
  // The first extent is the text length and the second the position in the list. "c" is filled up
  // with blanks to three characters, which gives the two blanks at the end.
  ASSERT_EQ(codes.extents(), (std::array<Index, 2>{3, 2}));
  EXPECT_EQ(std::vector<std::int32_t>(codes.flat().begin(), codes.flat().end()),
            (std::vector<std::int32_t>{'a', 'b', ' ', 'c', ' ', ' '}));
}

// An item that cannot take the new array (too small along one dimension, of another rank or type, a
// group) is made anew: the array reads back as written, in this opening and in a later one.
TEST_F(Arrays, WriteOverAnItemThatCannotTakeItMakesItAnew) {
  open(kFileCreate);
  KRBfileWrite_d2(file_, "x", ramp<double, 2>({8, 3}).grid(), status_);
  KRBfileWrite_d1(file_, "y", ramp<double, 1>({8}).vec(), status_);
  KRBfileWrite_d1(file_, "z", ramp<double, 1>({8}).vec(), status_);
  KRBfileMakeGroup(file_, "sub", "KRTthing");
  KRBfileOpenGroup(file_, "sub", "KRTthing");
  KRBfileWrite_d1(file_, "inner", ramp<double, 1>({2}).vec(), status_);
  KRBfileCloseGroup(file_, "sub");
  ASSERT_FALSE(failed(status_));
  open(kFileReadWrite);
  // These 16 elements would fit into the 24 of the old item by number, but the second extent grows
  // from 3 to 4: each dimension has to fit by itself.
  const PlainArray<double, 2> wider = ramp<double, 2>({4, 4}, 20);  // shorter along one dimension, longer along the other
  const PlainArray<double, 2> ranked = ramp<double, 2>({2, 2}, 30);
  // Shorter than the old item and of the same rank, so the element type alone forces a new item.
  const PlainArray<std::int32_t, 1> typed = ramp<std::int32_t, 1>({2}, 40);
  const PlainArray<double, 1> grouped = ramp<double, 1>({3}, 50);
  KRBfileWrite_d2(file_, "x", wider.grid(), status_);
  KRBfileWrite_d2(file_, "y", ranked.grid(), status_);
  KRBfileWrite_i1(file_, "z", typed.vec(), status_);
  // The name belongs to a group that holds an item of its own; the array takes the place of both.
  KRBfileWrite_d1(file_, "sub", grouped.vec(), status_);
  EXPECT_FALSE(failed(status_));
  EXPECT_EQ(printed(), Lines{});
  // The first pass reads in the opening that wrote the items, the second after opening the file
  // again for reading.
  for (const std::int32_t mode : {kFileReadWrite, kFileRead}) {
    if (mode == kFileRead) open(kFileRead);
    // Declared inside the loop, so the second pass cannot pass on values left by the first.
    PlainArray<double, 2> x, y;
    PlainArray<std::int32_t, 1> z;
    PlainArray<double, 1> sub;
    KRBfileReadAlloc_d2(file_, "x", x, status_);
    KRBfileReadAlloc_d2(file_, "y", y, status_);
    KRBfileReadAlloc_i1(file_, "z", z, status_);
    KRBfileReadAlloc_d1(file_, "sub", sub, status_);
    EXPECT_FALSE(failed(status_));
    EXPECT_EQ(x, wider);
    EXPECT_EQ(y, ranked);
    EXPECT_EQ(z, typed);
    EXPECT_EQ(sub, grouped);
  }
}

TEST_F(Arrays, SmallerRewriteReadsBackAsTheNewArray) {
  open(kFileCreate);
  // The old values run from 1000 to 1005, so each contains "100", and none of the new values 1 to
  // 3 does. The search of the dump below relies on this.
  KRBfileWrite_i2(file_, "m", ramp<std::int32_t, 2>({4, 3}, 1000).grid(), status_);
  open(kFileReadWrite);
  // Smaller along both dimensions, so the existing item can take it, unlike the wider array of the
  // test before.
  const PlainArray<std::int32_t, 2> small = ramp<std::int32_t, 2>({3, 2}, 1);
  KRBfileWrite_i2(file_, "m", small.grid(), status_);
  ASSERT_FALSE(failed(status_));
  open(kFileRead);
  PlainArray<std::int32_t, 2> alloc;
  PtrArray<std::int32_t, 2> ptr;
  std::vector<std::int32_t> fixed(6);
  KRBfileReadAlloc_i2(file_, "m", alloc, status_);
  KRBfileReadPtr_i2(file_, "m", ptr, status_);
  KRBfileRead_i2(file_, "m", Grid<std::int32_t, 2>(fixed.data(), {3, 2}), status_);
  EXPECT_FALSE(failed(status_));
  EXPECT_EQ(alloc, small);
  ASSERT_TRUE(ptr.associated());
  EXPECT_EQ(ptr.extents(), small.extents());
  EXPECT_TRUE(std::ranges::equal(ptr.flat(), small.flat()));
  EXPECT_TRUE(std::ranges::equal(fixed, small.flat()));
  // The shape of the first write is refused now: the fixed read goes by the extents in use.
  std::vector<std::int32_t> old_shape(12);
  KRBfileRead_i2(file_, "m", Grid<std::int32_t, 2>(old_shape.data(), {4, 3}), status_);
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileRead of 'm'")});
  // The refusal above was expected. Without the reset it would still be in the status at the last
  // check of this test.
  status_ = KRTstatus{};

  // Nothing of the old values is left in the file for other readers either.
  if (const std::string h5dump = test::find_tool("h5dump"); !h5dump.empty()) {
    // Closed first, so that the separate h5dump process finds the finished file on disk. Both
    // branches end with the file open for reading and writing.
    close();
    const std::string dump = test::run(h5dump + " -d /g/m " + path("a.nxs"));
    // Only the values are searched: the file's path holds the process number, which may hold "100".
    const std::size_t data = dump.find("DATA {");
    // An assertion, because a search starting from npos finds nothing and the next check would
    // then pass without looking at any value.
    ASSERT_NE(data, std::string::npos) << dump;
    EXPECT_EQ(dump.find("100", data), std::string::npos) << dump;
    EXPECT_NE(dump.find("used_extents"), std::string::npos) << dump;
    open(kFileReadWrite);
  } else {
    open(kFileReadWrite);
  }
  // Written whole again, the item reads back whole.
  const PlainArray<std::int32_t, 2> full = ramp<std::int32_t, 2>({4, 3}, 7);
  KRBfileWrite_i2(file_, "m", full.grid(), status_);
  KRBfileReadAlloc_i2(file_, "m", alloc, status_);
  EXPECT_FALSE(failed(status_));
  EXPECT_EQ(alloc, full);
}

TEST_F(Arrays, RewritesWithinOneOpeningReadBackAsWritten) {
  open(kFileCreate);
  KRBfileWrite_d2(file_, "m", ramp<double, 2>({4, 3}).grid(), status_);
  KRBfileWrite_d2(file_, "m", ramp<double, 2>({3, 2}).grid(), status_);
  open(kFileReadWrite);
  PlainArray<double, 2> a;
  KRBfileReadAlloc_d2(file_, "m", a, status_);  // the mark is read from the file
  EXPECT_EQ(a.extents(), (std::array<Index, 2>{3, 2}));
  // Starting from 3 x 2, the extents shrink to 2 x 2, grow to the item's first size of 4 x 3, then
  // shrink along the first dimension only. The ramps start at 20, 40 and 10, so a stale array
  // would not compare equal.
  for (const std::array<std::int32_t, 2> ext : {std::array<std::int32_t, 2>{2, 2}, {4, 3}, {1, 3}}) {
    const PlainArray<double, 2> w = ramp<double, 2>(ext, ext[0] * 10.0);
    KRBfileWrite_d2(file_, "m", w.grid(), status_);
    KRBfileReadAlloc_d2(file_, "m", a, status_);
    EXPECT_EQ(a, w);
  }
  open(kFileRead);
  KRBfileReadAlloc_d2(file_, "m", a, status_);
  // The last write of the loop had extents 1 x 3, hence the start of 1 * 10.
  EXPECT_EQ(a, (ramp<double, 2>({1, 3}, 10.0)));
  EXPECT_FALSE(failed(status_));
}

TEST_F(Arrays, MissingItemLeavesResizableArraysEmpty) {
  open(kFileCreate);
  // Both arrays hold something beforehand, so the checks show that reading a missing item releases
  // them and does not merely leave them alone.
  PlainArray<double, 2> alloc = ramp<double, 2>({2, 2});
  PtrArray<std::int32_t, 3> ptr;
  KRFallocDims(ptr, {1, 1, 1}, status_);
  KRBfileReadAlloc_d2(file_, "absent", alloc, status_);
  KRBfileReadPtr_i3(file_, "absent", ptr, status_);
  EXPECT_FALSE(failed(status_));
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(alloc.allocated());
  EXPECT_FALSE(ptr.associated());
  // A fixed-shape field is always written: its missing item is an error.
  std::vector<double> fixed(3, 1.0);
  KRBfileRead_d1(file_, "absent", fixed, status_);
  EXPECT_EQ(printed(), Lines{E("Error in KRBfileRead of 'absent'")});
}

TEST_F(Arrays, EmptyArraysReadBackEmpty) {
  open(kFileCreate);
  KRBfileWrite_d1(file_, "none", ramp<double, 1>({0}).vec(), status_);
  // One extent is zero and the other is not: the 2 must be kept although there are no elements to
  // store.
  KRBfileWrite_i2(file_, "cols", ramp<std::int32_t, 2>({2, 0}).grid(), status_);
  ASSERT_FALSE(failed(status_));
  open(kFileRead);
  PlainArray<double, 1> none;
  PtrArray<std::int32_t, 2> cols;
  KRBfileReadAlloc_d1(file_, "none", none, status_);
  KRBfileReadPtr_i2(file_, "cols", cols, status_);
  EXPECT_FALSE(failed(status_));
  // An empty item differs from a missing one: the array is allocated with size 0, where a missing
  // item leaves it unallocated.
  EXPECT_TRUE(none.allocated());
  EXPECT_EQ(none.size(), 0);
  ASSERT_TRUE(cols.associated());
  EXPECT_EQ(cols.extents(), (std::array<Index, 2>{2, 0}));
  // A target of length 0 matches the item's shape, so even the strict fixed read succeeds.
  std::vector<double> fixed;
  KRBfileRead_d1(file_, "none", fixed, status_);
  EXPECT_FALSE(failed(status_));
}

TEST_F(Arrays, PointerReadOfEqualExtentsKeepsItsStorage) {
  open(kFileCreate);
  KRBfileWrite_d2(file_, "p", ramp<double, 2>({3, 2}).grid(), status_);
  PtrArray<double, 2> ptr;
  KRBfileReadPtr_d2(file_, "p", ptr, status_);
  // Equal extents must lead to reuse of the storage, so that a pointer taken before the second
  // read still points at the array's data.
  const double* first = ptr.data();
  const std::size_t registered = (memory_registry_size<double, 2>());
  KRBfileReadPtr_d2(file_, "p", ptr, status_);
  EXPECT_FALSE(failed(status_));
  EXPECT_EQ(ptr.data(), first);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((memory_registry_size<double, 2>()), registered);
}

TEST_F(Arrays, SectionsOfLargerArrays) {
  open(kFileCreate);
  PlainArray<double, 2> m = ramp<double, 2>({3, 4});
  // The first index runs fastest, so a row is a strided section with step 3. Its values 1.5, 3,
  // 4.5 and 6 are stored as a plain item of four elements.
  KRBfileWrite_d1(file_, "row", m.grid().row(1), status_);  // elements 1, 4, 7, 10 of storage
  PlainArray<double, 2> n = ramp<double, 2>({2, 4}, 0);
  // Reads into a section with step 2, a different stride from the one written: only the element
  // count has to agree.
  KRBfileRead_d1(file_, "row", n.grid().row(0), status_);
  EXPECT_FALSE(failed(status_));
  for (Index j = 0; j < 4; ++j) {
    EXPECT_EQ(n(0, j), m(1, j));
    // Element (1, j) lies at storage position 2 * j + 1, so the ramp from 0 put 0.5, 1.5, 2.5 and
    // 3.5 there. A read that ignored the stride would overwrite some of them.
    EXPECT_EQ(n(1, j), 0.5 * static_cast<double>(2 * j + 1));  // the other row is untouched
  }
}

}  // namespace
}  // namespace vx
