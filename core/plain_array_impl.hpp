// Plain array routines: templates over any element type, texts included.
#pragma once

#include <algorithm>
#include <new>
#include <string>

#include "core/format.hpp"

namespace vx {

namespace detail {
// Turns the caller's extents into exactly R values: missing ones become 0, surplus ones are
// ignored and negative ones count as 0, so {4, -1} at rank 3 gives 4, 0, 0.
template <int R>
std::array<Index, R> extents_from(std::span<const std::int32_t> ext) {
  std::array<Index, R> e{};
  for (int d = 0; d < R; ++d) {
    const std::int32_t v = d < static_cast<int>(ext.size()) ? ext[static_cast<std::size_t>(d)] : 0;
    e[static_cast<std::size_t>(d)] = v < 0 ? 0 : v;
  }
  return e;
}
}  // namespace detail

template <class T, int R>
void free_plain_array(PlainArray<T, R>& array, KRTstatus& /*status*/) {
  if (array.allocated()) array.release();  // releasing owned storage cannot fail here
}

template <class T, int R>
void alloc_plain_array(PlainArray<T, R>& array, std::span<const std::int32_t> extents, KRTstatus& status) {
  if (array.allocated()) array.release();
  const auto ext = detail::extents_from<R>(extents);
  // Refuse counts whose size in bytes does not fit, before asking the allocator.
  long double bytes = sizeof(T);
  for (Index e : ext) bytes *= static_cast<long double>(e);
  // The product is formed in floating point because an integer product could wrap and pass this
  // test. One zero extent makes it 0, which passes.
  if (bytes > static_cast<long double>(PTRDIFF_MAX)) {
    KRFstatus_add(status, kFacMemory, kFatal, 2, "KRMmemory(alloc_plain_array): Failed to allocate array");
    return;
  }
  try {
    array.allocate(ext);
  } catch (const std::bad_alloc&) {
    // Leaves the array unallocated after a failure, which realloc_plain_array relies on when it
    // tests allocated() after its call.
    array.release();
    KRFstatus_add(status, kFacMemory, kFatal, 2, "KRMmemory(alloc_plain_array): Failed to allocate array");
  }
}

template <class T, int R>
void realloc_plain_array(PlainArray<T, R>& array, std::span<const std::int32_t> extents, bool preserve,
                         KRTstatus& status) {
  if (static_cast<int>(extents.size()) != R) {
    KRFstatus_add(status, kFacMemory, kFatal, 2,
                  "KRMmemory: realloc_plain_array failed as dimensionality = " +
                      fortran_int(static_cast<long long>(extents.size()), 9));
    return;
  }
  if (!array.allocated()) {
    alloc_plain_array(array, extents, status);
    return;
  }
  // Equal extents keep the storage and the contents, even without preserve.
  if (array.extents() == detail::extents_from<R>(extents)) return;
  if (!preserve) {
    free_plain_array(array, status);
    alloc_plain_array(array, extents, status);
    return;
  }
  PlainArray<T, R> old;
  std::swap(old, array);  // the old contents move aside without a copy
  alloc_plain_array(array, extents, status);
  if (!array.allocated()) return;
  auto dst = array.flat();
  auto src = old.flat();
  // Elements keep their flat position, not their subscripts: going from 2 by 3 to 3 by 3 copies 6
  // elements and fills the last 3, while going to 2 by 2 copies 4 and drops the rest.
  const std::size_t k = std::min(dst.size(), src.size());
  std::copy_n(src.begin(), k, dst.begin());
  std::fill(dst.begin() + static_cast<std::ptrdiff_t>(k), dst.end(), plain_fill_value<T>());
}

}  // namespace vx
