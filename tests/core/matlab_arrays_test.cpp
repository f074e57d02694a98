// MATLAB-backed arrays: their shape in MATLAB, resizing with and without preserve, the copy
// routines, numeric array creation by class name, and the host's failures.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/memory.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

class MatlabArrayTest : public testing::StandinTest {
 protected:
  // With both flags false the lookup neither takes ownership nor unlinks, so this can be called
  // repeatedly without changing the record. It gives nullptr when no record matches, which
  // includes an array without elements.
  template <class T, int R>
  static mxArray* mx_of(const PtrArray<T, R>& a) {
    return static_cast<mxArray*>(KRFmemory_lookup(a, false, false).mx_array);
  }
  // MATLAB reports at least two dimensions for every array, so a rank-one array of 5 is compared
  // as {1, 5}, not {5}.
  static std::vector<mwSize> dims_of(const mxArray* m) {
    return {mxGetDimensions(m), mxGetDimensions(m) + mxGetNumberOfDimensions(m)};
  }
  // Copies in storage order, column by column for rank two. The copy stays usable after a resize
  // has released the storage it came from.
  template <class A>
  static std::vector<typename A::value_type> elements(const A& a) {
    auto f = a.flat();
    return {f.begin(), f.end()};
  }
  // Compares bits because a NaN is unequal even to itself, and because std::isnan would also
  // accept NaNs with another sign or payload.
  static bool is_fill_nan(double v) { return std::bit_cast<std::uint64_t>(v) == 0xFFF8000000000000ull; }

  // A failure stays in the status, so tests that go on after an expected failure use a new one for
  // the next step.
  KRTstatus status;
};

TEST_F(MatlabArrayTest, AllocatedArraysAreZeroedRegisteredAndShaped) {
  PtrArray<double, 1> v;
  KRFallocDims_ext_d1(v, 5, status);
  ASSERT_TRUE(v.associated());
  EXPECT_EQ(v.extent(0), 5);
  mxArray* m = mx_of(v);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(KRFmemory_lookup(v, false, false).owned);
  EXPECT_TRUE(mxIsDouble(m));
  EXPECT_EQ(dims_of(m), (std::vector<mwSize>{1, 5}));  // a row
  // The pointer array works directly on MATLAB's block, so a write through v is a write to the
  // mxArray.
  EXPECT_EQ(mxGetData(m), v.data());
  EXPECT_EQ(elements(v), std::vector<double>(5, 0.0));

  PtrArray<double, 2> a;
  KRFallocDims_ext_d2(a, 3, 4, status);
  EXPECT_EQ(dims_of(mx_of(a)), (std::vector<mwSize>{3, 4}));
  PtrArray<double, 2> r;
  // Rank-two extents are passed on as given: {1, 5} gives the same MATLAB shape as the rank-one
  // array of 5 above.
  KRFallocDims(r, {1, 5}, status);
  EXPECT_EQ(dims_of(mx_of(r)), (std::vector<mwSize>{1, 5}));

  PtrArray<std::int32_t, 1> i;
  KRFallocDims_ext_i1(i, 3, status);
  EXPECT_TRUE(mxIsInt32(mx_of(i)));
  EXPECT_EQ(dims_of(mx_of(i)), (std::vector<mwSize>{1, 3}));

  PtrArray<double, 3> c;
  KRFallocDims(c, {2, 3, 4}, status);
  EXPECT_EQ(dims_of(mx_of(c)), (std::vector<mwSize>{2, 3, 4}));
  PtrArray<std::int32_t, 4> q;
  KRFallocDims(q, {2, 1, 3, 2}, status);
  EXPECT_EQ(dims_of(mx_of(q)), (std::vector<mwSize>{2, 1, 3, 2}));
  EXPECT_EQ(q.size(), 12);
  EXPECT_EQ(standin::take_output(), "");
  // Success does not touch the status at all, which is a stricter check than failed() being false.
  EXPECT_FALSE(status.initialised());
}

TEST_F(MatlabArrayTest, AllocatingAgainLeavesTheOldArrayRegistered) {
  PtrArray<double, 1> v;
  KRFallocDims_ext_d1(v, 3, status);
  mxArray* old = mx_of(v);
  // This copy keeps the old address and extents. The lookup goes by address, so once v points
  // elsewhere it is the only way to reach the first record.
  PtrArray<double, 1> old_view = v;
  KRFallocDims_ext_d1(v, 3, status);
  EXPECT_NE(mx_of(v), old);
  EXPECT_TRUE(standin::is_live(old));
  EXPECT_EQ(mx_of(old_view), old);
  // Allocation does not release what the pointer array held before, so both records are present.
  // Releasing the old array takes a resize or a dealloc.
  EXPECT_EQ((memory_registry_size<double, 1>()), 2u);
}

TEST_F(MatlabArrayTest, EmptyArrayWithoutDataIsValid) {
  standin::null_data_for_empty(true);
  PtrArray<double, 1> v;
  KRFallocDims_ext_d1(v, 0, status);
  // Associated does not mean a non-null data pointer: here data() is null and the array still
  // counts as associated.
  EXPECT_TRUE(v.associated());
  EXPECT_EQ(v.size(), 0);
  EXPECT_EQ(v.data(), nullptr);
  EXPECT_TRUE(v.flat().empty());
  EXPECT_EQ(standin::take_output(), "");
  EXPECT_FALSE(failed(status));
  // Resizing it from there is an ordinary resize.
  KRFreallocDims_ext_d1(v, 2, true, status);
  ASSERT_TRUE(v.associated());
  // An associated array of 0 elements is something to preserve: none are copied, and both elements
  // are new and get the fill. Resizing a null array gives zeros instead.
  EXPECT_TRUE(is_fill_nan(v(0)));
  EXPECT_TRUE(is_fill_nan(v(1)));

  PtrArray<double, 2> m;
  KRFallocDims_ext_d2(m, 4, 0, status);
  EXPECT_TRUE(m.associated());
  // The non-zero extent survives although the 4 by 0 array has no elements.
  EXPECT_EQ(m.extent(0), 4);
  EXPECT_EQ(m.size(), 0);
  EXPECT_FALSE(failed(status));
}

TEST_F(MatlabArrayTest, ArrayWithElementsButNoDataIsRefused) {
  // Unlike the empty array, three elements without a data pointer cannot be used, so the
  // allocation has to fail and leave v null.
  standin::null_data_next(1);
  const long live_before = live();
  PtrArray<double, 1> v;
  KRFallocDims_ext_d1(v, 3, status);
  EXPECT_FALSE(v.associated());
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, Invalid array descriptor in KRFallocDims\n");
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(status.messages[0].facility, kFacMemory);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
  EXPECT_EQ(live(), live_before + 1);  // neither registered nor destroyed: MATLAB reclaims it
}

TEST_F(MatlabArrayTest, HostWithoutMemory) {
  // Must come right before the allocation, as it makes only the next creation fail.
  standin::fail_next_creations(1);
  PtrArray<double, 2> a;
  KRFallocDims_ext_d2(a, 3, 4, status);
  EXPECT_FALSE(a.associated());
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-E, KRFallocDims: out of memory when allocating array dimensions 3 4\n");
  EXPECT_EQ((memory_registry_size<double, 2>()), 0u);

  // An array the host cannot even size is refused the same way.
  KRTstatus s2;
  PtrArray<double, 4> huge;
  // The element count is about 2 to the power 94, far beyond 64 bits, so a product that simply
  // wrapped could pass for a small size.
  KRFallocDims(huge, {2147483647, 2147483647, 2147483647, 2}, s2);
  EXPECT_FALSE(huge.associated());
  EXPECT_TRUE(failed(s2));
  standin::take_output();
}

TEST_F(MatlabArrayTest, ReallocOfNullIsAlloc) {
  PtrArray<double, 1> v;
  // Preserve is asked for, but a null array has nothing to keep, so the call behaves as a first
  // allocation.
  KRFreallocDims_ext_d1(v, 3, true, status);
  ASSERT_TRUE(v.associated());
  EXPECT_EQ(elements(v), std::vector<double>(3, 0.0));  // no fill: MATLAB's zeros
  EXPECT_NE(mx_of(v), nullptr);
}

TEST_F(MatlabArrayTest, ReallocToTheSameExtentsChangesNothing) {
  PtrArray<double, 2> a;
  KRFallocDims_ext_d2(a, 2, 2, status);
  a(1, 1) = 9;
  mxArray* m = mx_of(a);
  // The creation count catches a temporary array as well, which comparing the final handle alone
  // would miss.
  const long created = standin::counts().created;
  for (bool preserve : {false, true}) {
    KRFreallocDims(a, {2, 2}, preserve, status);
    EXPECT_EQ(mx_of(a), m);
    EXPECT_EQ(a(1, 1), 9.0);
  }
  EXPECT_EQ(standin::counts().created, created);
}

TEST_F(MatlabArrayTest, PreservingResizeOfRankOne) {
  PtrArray<double, 1> v;
  KRFallocDims_ext_d1(v, 3, status);
  v(0) = 1;
  v(1) = 2;
  v(2) = 3;
  mxArray* old = mx_of(v);
  // Growing from 3 to 5 copies three elements and fills the last two. The source must stay alive
  // until the copy is done and is destroyed afterwards.
  KRFreallocDims_ext_d1(v, 5, true, status);
  ASSERT_EQ(v.extent(0), 5);
  EXPECT_EQ(v(0), 1.0);
  EXPECT_EQ(v(1), 2.0);
  EXPECT_EQ(v(2), 3.0);
  EXPECT_TRUE(is_fill_nan(v(3)));
  EXPECT_TRUE(is_fill_nan(v(4)));
  EXPECT_FALSE(standin::is_live(old));  // the old array was released
  EXPECT_EQ(dims_of(mx_of(v)), (std::vector<mwSize>{1, 5}));
  KRFreallocDims_ext_d1(v, 2, true, status);
  EXPECT_EQ(elements(v), (std::vector<double>{1, 2}));
  // Each resize removes the old record as it adds the new one, so two resizes still leave a single
  // record.
  EXPECT_EQ((memory_registry_size<double, 1>()), 1u);

  PtrArray<std::int32_t, 1> i;
  KRFallocDims_ext_i1(i, 3, status);
  i(0) = 1;
  i(1) = 2;
  i(2) = 3;
  KRFreallocDims_ext_i1(i, 5, true, status);
  // Integers have no NaN, so the new elements are 0.
  EXPECT_EQ(elements(i), (std::vector<std::int32_t>{1, 2, 3, 0, 0}));
}

TEST_F(MatlabArrayTest, PreservingResizeOfRankTwoKeepsStorageOrder) {
  PtrArray<double, 2> a;
  KRFallocDims_ext_d2(a, 3, 2, status);
  // The tens digit is the row and the units digit the column, counted from 1, so a moved element
  // shows where it came from.
  const std::vector<double> stored = {11, 21, 31, 12, 22, 32};
  std::copy(stored.begin(), stored.end(), a.flat().begin());
  // Elements keep their storage position, not their subscripts. The first four of the six stay, so
  // 31 moves from (2, 0) to (0, 1), and 22 and 32 are dropped.
  KRFreallocDims(a, {2, 2}, true, status);
  ASSERT_EQ(a.extent(0), 2);
  EXPECT_EQ(a(0, 0), 11.0);
  EXPECT_EQ(a(1, 0), 21.0);
  EXPECT_EQ(a(0, 1), 31.0);
  EXPECT_EQ(a(1, 1), 12.0);

  PtrArray<double, 2> c;
  KRFallocDims_ext_d2(c, 3, 2, status);
  std::copy(stored.begin(), stored.end(), c.flat().begin());
  // With the row count unchanged, storage order and subscripts agree: the six old elements fill
  // columns 0 and 1, and column 2 is all fill.
  KRFreallocDims(c, {3, 3}, true, status);
  ASSERT_EQ(c.size(), 9);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c.flat()[static_cast<std::size_t>(k)], stored[static_cast<std::size_t>(k)]);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(is_fill_nan(c(i, 2)));
  EXPECT_EQ(dims_of(mx_of(c)), (std::vector<mwSize>{3, 3}));
}

TEST_F(MatlabArrayTest, ResizeWithoutPreserveGivesZeros) {
  PtrArray<double, 2> a;
  KRFallocDims_ext_d2(a, 2, 2, status);
  // Fives are written first so that any element carried over would show among the expected zeros.
  std::fill(a.flat().begin(), a.flat().end(), 5.0);
  const long destroyed = standin::counts().destroyed;
  KRFreallocDims(a, {3, 1}, false, status);
  EXPECT_EQ(elements(a), std::vector<double>(3, 0.0));
  EXPECT_EQ(standin::counts().destroyed, destroyed + 1);  // the old array was released
  EXPECT_EQ(dims_of(mx_of(a)), (std::vector<mwSize>{3, 1}));
}

// A resize that fails does not fall back to the old array: v ends up null and its contents are
// lost, even with preserve. Callers must check association afterwards.
TEST_F(MatlabArrayTest, FailedResizeReleasesTheOldArray) {
  for (bool preserve : {false, true}) {
    KRTstatus s;
    PtrArray<double, 1> v;
    KRFallocDims_ext_d1(v, 2, s);
    mxArray* old = mx_of(v);
    // Set after the first allocation, which has to succeed. The message names KRFallocDims because
    // the resize gets its new array there.
    standin::fail_next_creations(1);
    KRFreallocDims_ext_d1(v, 4, preserve, s);
    EXPECT_FALSE(v.associated()) << preserve;
    EXPECT_FALSE(standin::is_live(old)) << preserve;
    EXPECT_EQ(standin::take_output(),
              "+VEMOEXC-E, KRFallocDims: out of memory when allocating array dimensions 4\n");
    EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
  }
}

TEST_F(MatlabArrayTest, CopiesBetweenArraysAndFlatBlocks) {
  PtrArray<double, 2> a;
  KRFallocDims_ext_d2(a, 2, 3, status);
  const std::vector<double> stored = {1, 2, 3, 4, 5, 6};
  std::copy(stored.begin(), stored.end(), a.flat().begin());

  std::vector<double> vec(6, -1);
  copyToVector<double>(a.flat(), vec, 6, status);
  EXPECT_EQ(vec, stored);
  std::vector<double> short_vec(5, -1);
  // The count must equal the array's size. Asking for 5 of 6 elements copies nothing, and the
  // untouched -1 values show there is no partial copy.
  copyToVector<double>(a.flat(), short_vec, 5, status);
  EXPECT_EQ(short_vec, std::vector<double>(5, -1));
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-F, copyToVector array size invalid\n");
  EXPECT_EQ(status.severity, kFatal);

  KRTstatus s2;
  const std::vector<double> incoming = {6, 5, 4, 3, 2, 1};
  copyFromVector<double>(incoming, a.flat(), 6, s2);
  EXPECT_EQ(elements(a), incoming);
  // The same rule holds in the other direction: four incoming values do not overwrite the start of
  // a six-element array.
  copyFromVector<double>(std::span<const double>(incoming).first(4), a.flat(), 4, s2);
  EXPECT_EQ(elements(a), incoming);
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-F, copyFromVector array size invalid\n");

  KRTstatus s3;
  std::vector<std::int32_t> block(3, 0);
  PtrArray<std::int32_t, 1> i;
  KRFallocDims_ext_i1(i, 3, s3);
  i(0) = 7;
  i(1) = 8;
  i(2) = 9;
  copyToMemory<std::int32_t>(i.flat(), block.data(), 3, s3);
  EXPECT_EQ(block, (std::vector<std::int32_t>{7, 8, 9}));
  block = {1, 2, 3};
  copyFromMemory<std::int32_t>(block.data(), i.flat(), 3, s3);
  EXPECT_EQ(elements(i), (std::vector<std::int32_t>{1, 2, 3}));
  copyToMemory<std::int32_t>(i.flat(), block.data(), 2, s3);
  // A raw pointer carries no length, so the count is checked against the array alone: 4 against 3
  // is refused before block is read past its end. The memory variants report under the names of
  // the vector routines.
  copyFromMemory<std::int32_t>(block.data(), i.flat(), 4, s3);
  EXPECT_EQ(standin::take_output(),
            "+VEMOEXC-F, copyToVector array size invalid\n+VEMOEXC-F, copyFromVector array size invalid\n");

  // No elements and a count of 0: nothing to copy, nothing to report.
  KRTstatus s4;
  PtrArray<double, 1> none;
  copyToVector<double>(none.flat(), std::span<double>(), 0, s4);
  // A null source is accepted here because the count of 0 matches the empty array and nothing is
  // read.
  copyFromMemory<double>(nullptr, none.flat(), 0, s4);
  EXPECT_FALSE(s4.initialised());
  EXPECT_EQ(standin::take_output(), "");
}

TEST_F(MatlabArrayTest, ClassIdentifiersAndNumericArrays) {
  // Trailing blanks from fixed-width names are ignored.
  EXPECT_EQ(KRBclassIDFromClassName("double    "), 6);
  EXPECT_EQ(KRBclassIDFromClassName("char"), 4);
  EXPECT_EQ(KRBclassIDFromClassName("int32"), 12);
  EXPECT_EQ(standin::take_output(), "");
  // Names are case-sensitive. An unknown one gives 0 and a line of output, with no status
  // involved.
  EXPECT_EQ(krClassIDFromClassName("Double"), 0);
  EXPECT_EQ(standin::take_output(), "Error in krClassIDFromClassName - Double\n");
  // An all-blank name is cut to one blank, not to nothing: the expected text has the separating
  // blank and one more.
  EXPECT_EQ(KRBclassIDFromClassName("  "), 0);
  EXPECT_EQ(standin::take_output(), "Error in krClassIDFromClassName -  \n");

  const std::int32_t zero[] = {0};
  // A single dimension is taken as the length of a row, so {0} becomes 1 by 0 and not 0 by 0.
  auto* e = static_cast<mxArray*>(KRBcreateNumericArray(1, zero, "double"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(dims_of(e), (std::vector<mwSize>{1, 0}));
  const std::int32_t d[] = {3, 4};
  auto* m = static_cast<mxArray*>(KRBcreateNumericArray(2, d, "int32 "));
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(mxIsInt32(m));
  EXPECT_FALSE(mxIsComplex(m));
  EXPECT_EQ(dims_of(m), (std::vector<mwSize>{3, 4}));
  // The class lookup does not know this name, so no array is created. Callers have to check for
  // null.
  EXPECT_EQ(KRBcreateNumericArray(2, d, "single"), nullptr);
  EXPECT_EQ(standin::take_output(), "Error in krClassIDFromClassName - single\n");
}

}  // namespace
}  // namespace vx
