/*
 * Moves whole arrays between memory and the items of a NeXus file, either into storage the caller
 * already has or into an array resized to the item. Each read first confirms the item's type and
 * rank, which leaves the item open, then checks or adopts its extents, and only then reads. From a
 * successful confirm on, a path that gives up before the read has to close the item itself.
 * Refusals and failed transfers end in one item_error call, while a failed resize leaves the
 * report to the memory module.
 */
#include "files/nexus_arrays.hpp"

#include <cstdlib>
#include <limits>
#include <vector>

#include "core/kinds.hpp"
#include "core/memory.hpp"
#include "files/nexus_item.hpp"

namespace vx {

namespace {

/// Confirms the item against the element type and rank R; on ok the item is open.
template <class T, int R>
nexus::Confirm confirm(OpenFile* f, std::string_view name, nexus::ItemInfo& info) {
  // No open file counts as a mismatch, so callers take their error path and never reach the
  // handle.
  if (f == nullptr) return nexus::Confirm::mismatch;
  return nexus::confirm_item(*f, trim_right(name), nexus::item_type<T>(), R, info);
}

/// The item's extents in use, in the array's index order, as the memory module takes them.
template <int R>
bool extents_int32(const nexus::ItemInfo& info, std::array<std::int32_t, R>& ext) {
  const auto e = nexus::extents_of<R>(info.used);
  for (int d = 0; d < R; ++d) {
    const Index v = e[static_cast<std::size_t>(d)];
    // An extent of 3000000000 is refused here; the cast below would not keep its value.
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    ext[static_cast<std::size_t>(d)] = static_cast<std::int32_t>(v);
  }
  return true;
}

// Tells whether a resize really took effect: an array that kept its old extents must not receive
// the item's data.
template <class T, int R, class Array>
bool same_extents(const Array& a, const std::array<std::int32_t, R>& ext) {
  for (int d = 0; d < R; ++d)
    if (a.extent(d) != ext[static_cast<std::size_t>(d)]) return false;
  return true;
}

/// The shared steps of the two resizing reads: confirm, resize (through `resize`, which says
/// whether the array now has the item's extents), read.
template <class T, int R, class Resize, class Empty>
void read_resized(const KRTfileio& file, std::string_view routine, std::string_view name, Resize resize,
                  Empty make_empty, KRTstatus& status) {
  OpenFile* f = nexus::item_file(file, routine, status);
  nexus::ItemInfo info;
  const nexus::Confirm c = confirm<T, R>(f, name, info);
  if (c == nexus::Confirm::absent) {
    make_empty();  // what a write left out because it had no storage
    return;
  }
  bool ok = c == nexus::Confirm::ok;
  if (ok) {
    std::array<std::int32_t, R> ext{};
    ok = extents_int32<R>(info, ext);
    if (ok) {
      T* data = resize(ext);
      // A null pointer is a failure only when there is something to read: extents 0 and 5 give 0
      // elements, and the read goes ahead with no storage.
      if (data == nullptr && element_count(nexus::extents_of<R>(info.used)) != 0) {
        NXclosedata(f->handle);  // the memory module has told why
        return;
      }
      ok = nexus::read_item(*f, info, nexus::item_type<T>(), data);
    } else {
      // The item was confirmed and is still open, but no read follows.
      NXclosedata(f->handle);
    }
  }
  if (!ok) nexus::item_error(file, routine, name, true, status);
}

}  // namespace

namespace detail {

template <class T, int R>
void file_read_fixed(const KRTfileio& file, std::string_view name, T* data, const std::array<Index, R>& extents,
                     Index stride, KRTstatus& status) {
  constexpr std::string_view routine = "KRBfileRead";
  OpenFile* f = nexus::item_file(file, routine, status);
  nexus::ItemInfo info;
  // An absent item is an error here, unlike in the resizing reads, since fixed storage cannot be
  // given back to show that nothing was stored.
  bool ok = confirm<T, R>(f, name, info) == nexus::Confirm::ok;
  if (ok) {
    Index diff = 0;
    const auto e = nexus::extents_of<R>(info.used);
    // Absolute differences keep opposite errors from cancelling: an item of 3 by 4 against an
    // array of 4 by 3 gives 1 + 1 = 2, where signed ones would add up to 0.
    for (std::size_t d = 0; d < static_cast<std::size_t>(R); ++d) diff += std::abs(e[d] - extents[d]);
    if (diff != 0) {
      NXclosedata(f->handle);
      ok = false;
    } else if (stride == 1) {
      ok = nexus::read_item(*f, info, nexus::item_type<T>(), data);
    } else {
      // The item is read as one contiguous block and then spread out: with stride 3, element 2
      // lands at data[6]. The caller's array is written only after the read succeeded, and the
      // elements between the strides stay as they are.
      std::vector<T> tmp(static_cast<std::size_t>(element_count(extents)));
      ok = nexus::read_item(*f, info, nexus::item_type<T>(), tmp.data());
      if (ok)
        for (std::size_t i = 0; i < tmp.size(); ++i) data[static_cast<Index>(i) * stride] = tmp[i];
    }
  }
  if (!ok) nexus::item_error(file, routine, name, true, status);
}

template <class T, int R>
void file_write(const KRTfileio& file, std::string_view name, const T* data, const std::array<Index, R>& extents,
                Index stride, KRTstatus& status) {
  constexpr std::string_view routine = "KRBfileWrite";
  OpenFile* f = nexus::item_file(file, routine, status);
  // Declared outside the branch because data may point into it until write_item returns.
  std::vector<T> tmp;
  if (stride != 1) {
    tmp.resize(static_cast<std::size_t>(element_count(extents)));
    for (std::size_t i = 0; i < tmp.size(); ++i) tmp[i] = data[static_cast<Index>(i) * stride];
    data = tmp.data();
  }
  // The null test must come first, as the call dereferences f.
  if (f == nullptr || !nexus::write_item(*f, trim_right(name), nexus::item_type<T>(), nexus::shape_of(extents), data))
    nexus::item_error(file, routine, name, true, status);
}

}  // namespace detail

template <class T, int R>
void KRBfileReadAlloc(const KRTfileio& file, std::string_view name, PlainArray<T, R>& array, KRTstatus& status) {
  read_resized<T, R>(
      file, "KRBfileReadAlloc", name,
      [&](const std::array<std::int32_t, R>& ext) -> T* {
        realloc_plain_array(array, std::span<const std::int32_t>(ext), false, status);
        // Null here means the resize failed, which read_resized takes as already reported through
        // status.
        return array.allocated() && same_extents<T, R>(array, ext) ? array.data() : nullptr;
      },
      [&] { free_plain_array(array, status); }, status);
}

template <class T, int R>
void KRBfileReadPtr(const KRTfileio& file, std::string_view name, PtrArray<T, R>& array, KRTstatus& status) {
  read_resized<T, R>(
      file, "KRBfileReadPtr", name,
      [&](const std::array<std::int32_t, R>& ext) -> T* {
        KRFreallocDims(array, std::span<const std::int32_t>(ext), false, status);
        return array.associated() && same_extents<T, R>(array, ext) ? array.data() : nullptr;
      },
      [&] { KRFdeallocDims(array, status); }, status);
}

// Every kind's routines, made here for the other files.
#define VX_FILE_ARRAY_INSTANCE(T, R)                                                                             \
  template void detail::file_read_fixed<T, R>(const KRTfileio&, std::string_view, T*, const std::array<Index, R>&, \
                                              Index, KRTstatus&);                                                \
  template void detail::file_write<T, R>(const KRTfileio&, std::string_view, const T*,                             \
                                         const std::array<Index, R>&, Index, KRTstatus&);                          \
  template void KRBfileReadAlloc<T, R>(const KRTfileio&, std::string_view, PlainArray<T, R>&, KRTstatus&);        \
  template void KRBfileReadPtr<T, R>(const KRTfileio&, std::string_view, PtrArray<T, R>&, KRTstatus&);
// The template bodies exist in this source alone, so a type and rank missing from this list have
// no definition to link against.
VX_EVERY_ARRAY_KIND(VX_FILE_ARRAY_INSTANCE)
#undef VX_FILE_ARRAY_INSTANCE

}  // namespace vx
