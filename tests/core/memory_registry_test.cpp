// The memory registry: which MATLAB array holds a pointer array's storage, its release, the hand-over
// of a registered array to a result, and the per-call end.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/memory.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

// Most tests register ordinary C++ blocks against unrelated mxArrays, which separates the
// registry's own rules from allocation; the others go through the KRF allocation calls. In
// KRFmemory_lookup the second argument takes ownership and the third unlinks the record. Sizes are
// compared with absolute counts, so the registries must be empty when a test starts.
class RegistryTest : public testing::StandinTest {
 protected:
  /// A pointer array over the given block.
  template <class T, int R>
  static PtrArray<T, R> view(T* p, std::array<std::int32_t, R> ext) {
    // The result neither owns nor registers the block, so the block must outlive it and a test
    // registers it itself where needed.
    PtrArray<T, R> a;
    KRFmemory_set_pointer(a, p, std::span<const std::int32_t>(ext));
    return a;
  }
  // Reads the handle without taking ownership or unlinking. It must be called before a dealloc,
  // since the pointer array is null afterwards.
  static MxHandle handle_of(const PtrArray<double, 1>& a) { return KRFmemory_lookup(a, false, false).mx_array; }

  KRTstatus status;
};

TEST_F(RegistryTest, LookupFindsTheNewestMatchingRecord) {
  std::vector<double> block(6);
  mxArray* first = standin::row({1});
  mxArray* second = standin::row({2});
  auto a = view<double, 1>(block.data(), {6});
  // The block is not the data of either mxArray; the registry accepts the pairing as it is given.
  KRFmemory_register(a, first, true);
  KRFmemory_register(a, second, true);  // the same storage again: a second record
  EXPECT_EQ((memory_registry_size<double, 1>()), 2u);
  const MemoryLookup found = KRFmemory_lookup(a, false, false);
  EXPECT_TRUE(found.owned);
  EXPECT_EQ(found.mx_array, second);
  // Without unlink the same array comes back every time.
  EXPECT_EQ(KRFmemory_lookup(a, false, false).mx_array, second);
  EXPECT_EQ((memory_registry_size<double, 1>()), 2u);
  // Unlinking takes the newest out; the older one is found next.
  EXPECT_EQ(KRFmemory_lookup(a, false, true).mx_array, second);
  EXPECT_EQ(KRFmemory_lookup(a, false, true).mx_array, first);
  // A miss is an ordinary result, reported as a null handle.
  EXPECT_EQ(KRFmemory_lookup(a, false, true).mx_array, nullptr);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
  // Unlinking only drops the record. Destroying the array is then up to whoever received the
  // handle.
  EXPECT_TRUE(standin::is_live(first));
  EXPECT_TRUE(standin::is_live(second));
}

TEST_F(RegistryTest, MatchingComparesStartAndElementCountOnly) {
  std::vector<double> block(12);
  mxArray* m = standin::row({0});
  KRFmemory_register(view<double, 2>(block.data(), {3, 2}), m, true);
  // The shapes 3 by 2, 2 by 3 and 6 by 1 all have 6 elements at the same start, so they match one
  // record. 2 by 2 has 4 and does not, nor does a start one element further on.
  EXPECT_EQ(KRFmemory_lookup(view<double, 2>(block.data(), {2, 3}), false, false).mx_array, m);
  EXPECT_EQ(KRFmemory_lookup(view<double, 2>(block.data(), {6, 1}), false, false).mx_array, m);
  EXPECT_EQ(KRFmemory_lookup(view<double, 2>(block.data(), {2, 2}), false, false).mx_array, nullptr);
  EXPECT_EQ(KRFmemory_lookup(view<double, 2>(block.data() + 1, {3, 2}), false, false).mx_array, nullptr);
  // Each instance has its own registry.
  EXPECT_EQ(KRFmemory_lookup(view<double, 1>(block.data(), {6}), false, false).mx_array, nullptr);
  const MemoryLookup none = KRFmemory_lookup(view<double, 2>(block.data() + 6, {3, 2}), false, false);
  EXPECT_FALSE(none.owned);
  EXPECT_EQ(none.mx_array, nullptr);
}

TEST_F(RegistryTest, AnArrayWithoutElementsIsNeverFound) {
  std::vector<double> block(1);
  mxArray* m = standin::row({});
  auto empty = view<double, 1>(block.data(), {0});
  KRFmemory_register(empty, m, true);
  // The record exists and is counted, yet no lookup for zero elements returns it, even with the
  // same start and count.
  EXPECT_EQ(KRFmemory_lookup(empty, false, false).mx_array, nullptr);
  const long destroyed = standin::counts().destroyed;
  // Dealloc depends on the same lookup, so it finds nothing to destroy and just nullifies the
  // pointer array.
  KRFdeallocDims(empty, status);
  EXPECT_FALSE(empty.associated());
  EXPECT_EQ(standin::counts().destroyed, destroyed);
  EXPECT_TRUE(standin::is_live(m));
  EXPECT_EQ((memory_registry_size<double, 1>()), 1u);  // its record stays until the end of the call
}

TEST_F(RegistryTest, RecordsSharingABucketAreKeptApart) {
  // Addresses 9973 elements of 8 bytes apart fall into the same bucket.
  std::vector<double> block(2 * 9973 + 4);
  // The starts are elements 0, 9973 and 19946. The last view ends at element 19947, inside the
  // block of 19950.
  auto a = view<double, 1>(block.data(), {2});
  auto b = view<double, 1>(block.data() + 9973, {2});
  auto c = view<double, 1>(block.data() + 2 * 9973, {2});
  mxArray* ma = standin::row({1});
  mxArray* mb = standin::row({2});
  mxArray* mc = standin::row({3});
  KRFmemory_register(a, ma, true);
  KRFmemory_register(b, mb, true);
  // New records go to the head, so the chain now reads c, b, a and b is the middle one.
  KRFmemory_register(c, mc, true);
  // Take the middle record out of the chain; the others stay reachable.
  EXPECT_EQ(KRFmemory_lookup(b, false, true).mx_array, mb);
  EXPECT_EQ(KRFmemory_lookup(b, false, false).mx_array, nullptr);
  EXPECT_EQ(KRFmemory_lookup(a, false, false).mx_array, ma);
  EXPECT_EQ(KRFmemory_lookup(c, false, false).mx_array, mc);
  EXPECT_EQ(KRFmemory_lookup(a, false, true).mx_array, ma);  // the last of the chain
  EXPECT_EQ(KRFmemory_lookup(c, false, true).mx_array, mc);  // the head
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
}

TEST_F(RegistryTest, TakingOwnershipOfARecordNotOwnedDuplicatesItsArray) {
  std::vector<double> block(2);
  mxArray* m = standin::row({4, 5});
  auto a = view<double, 1>(block.data(), {2});
  KRFmemory_register(a, m, false);
  EXPECT_FALSE(KRFmemory_lookup(a, false, false).owned);
  // The caller must be able to destroy what it takes, so an array the record does not own is
  // duplicated, and the record then holds the copy as owned.
  const MemoryLookup taken = KRFmemory_lookup(a, true, false);
  EXPECT_TRUE(taken.owned);
  ASSERT_NE(taken.mx_array, nullptr);
  EXPECT_NE(taken.mx_array, m);
  // The copy is made from the mxArray, which holds 4 and 5, and not from the registered block,
  // which holds zeros.
  EXPECT_EQ(mxGetPr(static_cast<mxArray*>(taken.mx_array))[1], 5.0);
  EXPECT_EQ(KRFmemory_lookup(a, true, false).mx_array, taken.mx_array);  // owned now: no second copy
}

TEST_F(RegistryTest, DeallocDestroysOwnedArraysOnly) {
  PtrArray<double, 1> p;
  KRFallocDims_ext_d1(p, 4, status);
  // Read before the release, because p can no longer be looked up afterwards.
  mxArray* m = static_cast<mxArray*>(handle_of(p));
  ASSERT_NE(m, nullptr);
  KRFdeallocDims_d1(p, status);
  EXPECT_FALSE(p.associated());
  EXPECT_FALSE(standin::is_live(m));
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);

  // A record not owned: the record goes, the array stays.
  std::vector<double> block(3);
  mxArray* input = standin::row({1, 2, 3});
  auto borrowed = view<double, 1>(block.data(), {3});
  // Registered as not owned, the way an array belonging to someone else would be, so a release
  // must not destroy it.
  KRFmemory_register(borrowed, input, false);
  KRFdeallocDims(borrowed, status);
  EXPECT_TRUE(standin::is_live(input));
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);

  // Storage the registry does not know is only let go of.
  auto plain = view<double, 1>(block.data(), {3});
  const long destroyed = standin::counts().destroyed;
  // Without a record there is no array to destroy. The pointer is nullified and the block stays
  // with its vector.
  KRFdeallocDims(plain, status);
  EXPECT_FALSE(plain.associated());
  EXPECT_EQ(standin::counts().destroyed, destroyed);

  // A null pointer array leaves the registry alone.
  PtrArray<double, 1> other;
  // Gives the registry one record, so that a release of the null array which wrongly removed
  // something would show in the count.
  KRFallocDims_ext_d1(other, 2, status);
  PtrArray<double, 1> null;
  KRFdeallocDims(null, status);
  EXPECT_FALSE(null.associated());
  EXPECT_EQ((memory_registry_size<double, 1>()), 1u);
  EXPECT_EQ(standin::take_output(), "");
}

TEST_F(RegistryTest, HandOutGivesTheArrayItselfOnceThenDuplicates) {
  PtrArray<double, 1> p;
  KRFreallocDims_ext_d1(p, 3, false, status);
  p(0) = 1;
  p(1) = 2;
  p(2) = 3;
  mxArray* m = static_cast<mxArray*>(handle_of(p));
  EXPECT_FALSE(KRFmemory_lookup(p, false, false).handed_out);
  // The first call returns the registered array itself, without a copy, and marks the record as
  // handed out.
  EXPECT_EQ(KRFmemory_hand_out(p), m);
  EXPECT_TRUE(KRFmemory_lookup(p, false, false).handed_out);
  // Later calls duplicate, so two results never share one mxArray.
  auto* again = static_cast<mxArray*>(KRFmemory_hand_out(p));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, m);
  EXPECT_EQ(std::vector<double>(mxGetPr(again), mxGetPr(again) + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(mxGetN(again), 3u);

  // Released after the hand-over: the result keeps its array.
  const long destroyed = standin::counts().destroyed;
  // The handed-out mark stops the destroy that an owned record would otherwise get. The record
  // still goes.
  KRFdeallocDims(p, status);
  EXPECT_FALSE(p.associated());
  EXPECT_TRUE(standin::is_live(m));
  EXPECT_TRUE(standin::is_live(again));
  EXPECT_EQ(standin::counts().destroyed, destroyed);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);

  // Storage that is not MATLAB-backed has nothing to hand out.
  std::vector<double> block(2);
  // No record means a null handle, so callers with other storage have to build the result
  // themselves.
  EXPECT_EQ(KRFmemory_hand_out(view<double, 1>(block.data(), {2})), nullptr);
}

TEST_F(RegistryTest, ResizeAfterHandOutLeavesTheResultAlone) {
  PtrArray<std::int32_t, 1> p;
  KRFallocDims_ext_i1(p, 2, status);
  p(0) = 7;
  p(1) = 8;
  auto* sent = static_cast<mxArray*>(KRFmemory_hand_out(p));
  // A resize normally destroys the old array. This one already belongs to a result, so it must
  // survive while its elements are copied to the new array.
  KRFreallocDims_ext_i1(p, 4, true, status);
  ASSERT_TRUE(standin::is_live(sent));
  EXPECT_EQ(static_cast<std::int32_t*>(mxGetData(sent))[1], 8);
  EXPECT_EQ((std::vector<std::int32_t>(p.flat().begin(), p.flat().end())), (std::vector<std::int32_t>{7, 8, 0, 0}));
  // The resized storage has a record of its own, so the hand-out no longer returns the array
  // already sent.
  EXPECT_NE(KRFmemory_hand_out(p), sent);
}

TEST_F(RegistryTest, CallEndEmptiesEveryRegistryFlushesAndResets) {
  PtrArray<double, 1> d1;
  PtrArray<double, 2> d2;
  PtrArray<double, 3> d3;
  PtrArray<double, 4> d4;
  PtrArray<std::int32_t, 1> i1;
  PtrArray<std::int32_t, 2> i2;
  PtrArray<std::int32_t, 3> i3;
  PtrArray<std::int32_t, 4> i4;
  // Each element type and rank has a separate registry, so one array is made for each of the
  // eight; a registry left out at the call's end would keep its record.
  KRFallocDims(d1, {2}, status);
  KRFallocDims(d2, {2, 2}, status);
  KRFallocDims(d3, {2, 2, 2}, status);
  KRFallocDims(d4, {2, 2, 2, 2}, status);
  KRFallocDims(i1, {2}, status);
  KRFallocDims(i2, {2, 2}, status);
  KRFallocDims(i3, {2, 2, 2}, status);
  KRFallocDims(i4, {2, 2, 2, 2}, status);
  const long live_before = live();
  KRFstatus_init("domatlabcall", status);
  KRFstatus_add(status, kFacClass, kError, 2, "failed");
  // Taking the message here means the later check sees only what KRFcall_end itself writes.
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, failed\n");
  KRFcall_end(status);
  EXPECT_EQ((memory_registry_size<double, 1>()), 0u);
  EXPECT_EQ((memory_registry_size<double, 2>()), 0u);
  EXPECT_EQ((memory_registry_size<double, 3>()), 0u);
  EXPECT_EQ((memory_registry_size<double, 4>()), 0u);
  EXPECT_EQ((memory_registry_size<std::int32_t, 1>()), 0u);
  EXPECT_EQ((memory_registry_size<std::int32_t, 2>()), 0u);
  EXPECT_EQ((memory_registry_size<std::int32_t, 3>()), 0u);
  EXPECT_EQ((memory_registry_size<std::int32_t, 4>()), 0u);
  EXPECT_EQ(live(), live_before);  // forgotten, not destroyed
  EXPECT_FALSE(status.initialised());
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(standin::take_output(), "");  // no cleanup error
  // Nothing of the records reaches later releases: the arrays are MATLAB's to reclaim.
  KRFdeallocDims(d2, status);
  EXPECT_EQ(live(), live_before);
  EXPECT_EQ(KRFcall_start(), 0);
}

TEST_F(RegistryTest, SetPointerTakesTheFirstExtentsNegativeAsZero) {
  std::vector<std::int32_t> block(24);
  PtrArray<std::int32_t, 2> a;
  const std::int32_t ext[] = {3, 4, 99};
  // A rank-two array reads two extents and ignores the 99.
  KRFmemory_set_pointer(a, block.data(), std::span<const std::int32_t>(ext));
  EXPECT_TRUE(a.associated());
  EXPECT_EQ(a.data(), block.data());
  EXPECT_EQ(a.extent(0), 3);
  EXPECT_EQ(a.extent(1), 4);
  a(2, 1) = 42;  // column-major: element 2 + 1 * 3
  EXPECT_EQ(block[5], 42);
  const std::int32_t neg[] = {-2, 5};
  // The -2 becomes 0, so the size is 0 * 5 = 0 and not -10.
  KRFmemory_set_pointer(a, block.data(), std::span<const std::int32_t>(neg));
  EXPECT_EQ(a.extent(0), 0);
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ((memory_registry_size<std::int32_t, 2>()), 0u);  // nothing registered
}

TEST_F(RegistryTest, SmallHostHelpers) {
  MxHandle h = nullptr;
  // The handle is passed by reference and set to null, so destroying it a second time does
  // nothing.
  KRBdestroyArray(h);
  EXPECT_EQ(h, nullptr);
  mxArray* m = standin::row({1, 2});
  h = m;
  KRBdestroyArray(h);
  EXPECT_EQ(h, nullptr);
  EXPECT_FALSE(standin::is_live(m));

  mxArray* n = standin::row({3, 4});
  EXPECT_EQ(KRBgetData(n), mxGetData(n));
  // An owned array comes back as the same handle; one not owned comes back as a copy that the
  // caller may give away.
  EXPECT_EQ(KRBduplicateUnlessOwned(n, true), n);
  auto* dup = static_cast<mxArray*>(KRBduplicateUnlessOwned(n, false));
  EXPECT_NE(dup, n);
  EXPECT_EQ(mxGetPr(dup)[1], 4.0);

  mxArray* i = standin::i32row({-123456});
  std::int32_t v = 0;
  // Reads a 32-bit integer from a raw address. The negative value checks that the sign survives.
  KRFpeek_integer(mxGetData(i), v);
  EXPECT_EQ(v, -123456);
}

}  // namespace
}  // namespace vx
