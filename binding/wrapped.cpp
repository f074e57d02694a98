/*
 * Puts one value of any supported kind into a tagged wrapped value and takes it out again.
 * Wrapping writes the tag and the field it selects; each unwrap tests the tag before reading that
 * field. Arrays and text lists travel as views, so their elements are first read at unwrap time
 * and may by then be the destination's own storage, which the copying routines allow for. The
 * plain copy needs a destination of matching size, the `_alloc` forms give the destination new
 * storage, and the `_ptr` forms only point it at the wrapped elements.
 */
#include "binding/wrapped.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/kinds.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

constexpr std::string_view kArrayRefused = "unwrap array from invalid type and/or shape";

constexpr Refusals refuse{.facility = kFacWrapped};

// The tags of one element type run consecutively by rank, so rank R lies R - 1 past the rank 1
// tag: a real array of rank 3 gives 7 + 3 - 1 = 9, an integer array of rank 2 gives 2 + 2 - 1 = 3.
// Renumbering the enum must keep these runs unbroken.
template <class T, int R>
constexpr std::int32_t array_tag() {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, std::int32_t>);
  return (std::is_same_v<T, double> ? kWrapReal1 : kWrapInteger1) + R - 1;
}

/// The array reference of the wrapped value that holds arrays of this element type and rank.
template <class T, int R, class W>
auto& array_ref(W& w) {
  // `std::tie` builds a tuple of references, so the result is the field itself, not a copy, and is
  // const when the wrapped value is.
  if constexpr (std::is_same_v<T, double>)
    return std::get<R - 1>(std::tie(w.real_1, w.real_2, w.real_3, w.real_4));
  else
    return std::get<R - 1>(std::tie(w.integer_1, w.integer_2, w.integer_3, w.integer_4));
}

/// True when the element p lies in the storage of the array.
template <class T, int R>
bool inside(const PlainArray<T, R>& array, const T* p) {
  if (array.size() == 0 || p == nullptr) return false;
  // The library comparison orders pointers into unrelated arrays too, which the built-in operators
  // do not promise. The range is half open: one past the last element counts as outside.
  const std::less_equal<const T*> le;
  return le(array.data(), p) && !le(array.data() + array.size(), p);
}

/// Extents as the plain-array allocation takes them; false when one does not fit.
template <std::size_t R>
bool allocation_extents(const std::array<Index, R>& ext, std::array<std::int32_t, R>& out) {
  for (std::size_t d = 0; d < R; ++d) {
    // Only the upper bound needs a test, since the views these extents come from turn negative
    // ones into 0.
    if (ext[d] > std::numeric_limits<std::int32_t>::max()) return false;
    out[d] = static_cast<std::int32_t>(ext[d]);
  }
  return true;
}

/// Releases the destination and allocates it with the extents; false when nothing is to be copied.
/// When the source lies in the destination's own storage (a value got from the same field), that
/// storage moves into `kept` instead of being released, so the copy still reads live elements.
template <class T, int R>
bool reallocate(PlainArray<T, R>& destination, const typename PlainArray<T, R>::Extents& ext, const T* source,
                PlainArray<T, R>& kept, KRTstatus& status) {
  std::array<std::int32_t, R> e{};
  // Tested before the destination is touched, so extents that do not fit leave its old contents in
  // place.
  if (!allocation_extents<R>(ext, e)) {
    refuse(status, kArrayRefused);
    return false;
  }
  // This must come before the allocation, which replaces the destination's storage. Swapping moves
  // the storage without moving the elements, so `source` still points at live ones, now owned by
  // `kept`.
  if (inside(destination, source)) std::swap(kept, destination);
  alloc_plain_array(destination, std::span<const std::int32_t>(e), status);
  return destination.allocated();
}

template <std::size_t N>
void copy_text(const Text256& source, FixedText<N>& destination) {
  // At the same address with N up to 256, the destination's characters already are the first N of
  // the source, so there is nothing to copy.
  if (static_cast<const void*>(source.data()) == static_cast<const void*>(destination.data()) && N <= 256) return;
  destination.assign(source.view());
}

}  // namespace

std::int32_t KRFwrapped_tag(const KRTwrapped& wrapped) { return wrapped.tag; }

void KRFwrap(std::int32_t value, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  // Fields set by an earlier wrap keep their old contents; only the tag tells which one is
  // current.
  wrapped.tag = kWrapInteger;
  wrapped.integer = value;
}

void KRFwrap(double value, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  wrapped.tag = kWrapReal;
  wrapped.real = value;
}

void KRFwrap(std::string_view text, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  wrapped.tag = kWrapText;
  wrapped.text = text;
}

void KRFwrap(bool value, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  wrapped.tag = kWrapLogical;
  wrapped.logical = value;
}

// The pointer is stored without the type of its object, which the caller must know when
// unwrapping. Passed to `KRFwrap`, a `void*` would convert to bool and be stored as a logical.
void KRFwrap_object(void* object, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  wrapped.tag = kWrapObject;
  wrapped.object = object;
}

template <class T, int R>
void KRFwrap(Grid<T, R> array, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  // T and R choose both the tag and the field, so the two always agree.
  wrapped.tag = array_tag<T, R>();
  array_ref<T, R>(wrapped) = array;
}

void KRFwrap(Vec<Text256> texts, KRTwrapped& wrapped, KRTstatus& /*status*/) {
  wrapped.tag = kWrapTextArray;
  wrapped.text_array = texts;
}

void KRFunwrap(const KRTwrapped& wrapped, std::int32_t& value, KRTstatus& status) {
  if (wrapped.tag != kWrapInteger) return refuse(status, "unwrap integer from non-integer");
  value = wrapped.integer;
}

void KRFunwrap(const KRTwrapped& wrapped, double& value, KRTstatus& status) {
  // Kinds are not converted: a wrapped integer asked for as a real is refused, even though its
  // value would fit.
  if (wrapped.tag != kWrapReal) return refuse(status, "unwrap real from non-real");
  value = wrapped.real;
}

void KRFunwrap(const KRTwrapped& wrapped, bool& value, KRTstatus& status) {
  if (wrapped.tag != kWrapLogical) return refuse(status, "unwrap logical from non-logical");
  value = wrapped.logical;
}

void KRFunwrap(const KRTwrapped& wrapped, char* text, std::size_t length, KRTstatus& status) {
  if (wrapped.tag != kWrapText) return refuse(status, "unwrap char from non-char");
  // No terminator is written. A buffer of 8 gets the first 8 characters; one of 300 gets all 256
  // and then 44 blanks.
  const std::size_t k = std::min(length, Text256::length);
  std::memmove(text, wrapped.text.data(), k);
  std::fill(text + k, text + length, ' ');
}

void KRFunwrap_object(const KRTwrapped& wrapped, void*& object, KRTstatus& status) {
  if (wrapped.tag != kWrapObject) return refuse(status, "unwrap object from non object");
  object = wrapped.object;
}

template <class T, int R>
void KRFunwrap(const KRTwrapped& wrapped, Grid<T, R> destination, KRTstatus& status) {
  if (wrapped.tag != array_tag<T, R>()) return refuse(status, kArrayRefused);
  const Grid<T, R>& source = array_ref<T, R>(wrapped);
  // Each extent must agree, not just the element count: a 2 by 3 array is refused for a 3 by 2
  // destination, though both hold 6 elements.
  if (source.extents() != destination.extents()) return refuse(status, kArrayRefused);
  // The source may be the destination itself (a field set from its own value).
  if (source.size() > 0) std::memmove(destination.data(), source.data(), sizeof(T) * static_cast<std::size_t>(source.size()));
}

template <class T, int R>
void KRFunwrap_alloc(const KRTwrapped& wrapped, PlainArray<T, R>& destination, KRTstatus& status) {
  if (wrapped.tag != array_tag<T, R>()) return refuse(status, kArrayRefused);
  const Grid<T, R>& source = array_ref<T, R>(wrapped);
  // Declared here so that it outlives the copy below. When a 3 by 4 field is set from its own
  // value, its old storage waits here, the 12 elements are copied from it into the new storage,
  // and it is released on return. The wrapped value then refers to released storage and must not
  // be read again.
  PlainArray<T, R> kept;
  if (!reallocate(destination, source.extents(), source.data(), kept, status)) return;
  if (source.size() > 0) std::copy_n(source.data(), source.size(), destination.data());
}

template <class T, int R>
void KRFunwrap_ptr(const KRTwrapped& wrapped, PtrArray<T, R>& destination, KRTstatus& status) {
  if (wrapped.tag != array_tag<T, R>()) return refuse(status, kArrayRefused);
  const Grid<T, R>& source = array_ref<T, R>(wrapped);
  // The destination takes the address and extents, so it depends on the array's storage staying
  // alive, not on the wrapped value. An empty array still leaves it associated.
  destination.associate(source.data(), source.extents());
}

template <std::size_t N>
void KRFunwrap(const KRTwrapped& wrapped, std::span<FixedText<N>> destination, KRTstatus& status) {
  if (wrapped.tag != kWrapTextArray) return refuse(status, kArrayRefused);
  const Vec<Text256>& source = wrapped.text_array;
  if (source.size() != static_cast<Index>(destination.size())) return refuse(status, kArrayRefused);
  // Copied text by text because the wrapped list may be strided and its texts may differ in length
  // from the destination's.
  for (Index i = 0; i < source.size(); ++i) copy_text(source[i], destination[static_cast<std::size_t>(i)]);
}

template <std::size_t N>
void KRFunwrap_alloc(const KRTwrapped& wrapped, PlainArray<FixedText<N>, 1>& destination, KRTstatus& status) {
  if (wrapped.tag != kWrapTextArray) return refuse(status, kArrayRefused);
  const Vec<Text256>& source = wrapped.text_array;
  PlainArray<FixedText<N>, 1> kept;
  // Texts of another length cannot share storage with the source, only a list of 256 can.
  const FixedText<N>* first = nullptr;
  // For other lengths the pointer types differ and the assignment would not compile; `first` then
  // stays null, which `inside` reports as not overlapping.
  if constexpr (N == Text256::length) first = source.data();
  if (!reallocate(destination, {source.size()}, first, kept, status)) return;
  // The new list is contiguous whatever the spacing of the source.
  for (Index i = 0; i < source.size(); ++i) copy_text(source[i], destination(i));
}

void KRFunwrap_ptr(const KRTwrapped& wrapped, Vec<Text256>& destination, KRTstatus& status) {
  if (wrapped.tag != kWrapTextArray) return refuse(status, kArrayRefused);
  destination = wrapped.text_array;
}

// Every kind's routines, made here for the other files.
#define VX_WRAPPED_ARRAY(T, R)                                                                 \
  template void KRFwrap<T, R>(Grid<T, R>, KRTwrapped&, KRTstatus&);                            \
  template void KRFunwrap<T, R>(const KRTwrapped&, Grid<T, R>, KRTstatus&);                    \
  template void KRFunwrap_alloc<T, R>(const KRTwrapped&, PlainArray<T, R>&, KRTstatus&);       \
  template void KRFunwrap_ptr<T, R>(const KRTwrapped&, PtrArray<T, R>&, KRTstatus&);
// The template bodies are visible only in this file, so a kind absent from this list compiles
// elsewhere but fails to link.
VX_EVERY_ARRAY_KIND(VX_WRAPPED_ARRAY)
#undef VX_WRAPPED_ARRAY

#define VX_WRAPPED_TEXTS(N)                                                                        \
  template void KRFunwrap<N>(const KRTwrapped&, std::span<FixedText<N>>, KRTstatus&);              \
  template void KRFunwrap_alloc<N>(const KRTwrapped&, PlainArray<FixedText<N>, 1>&, KRTstatus&);
VX_EVERY_TEXT_LENGTH(VX_WRAPPED_TEXTS)
#undef VX_WRAPPED_TEXTS

}  // namespace vx
