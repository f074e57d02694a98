// One tagged value of any kind a field can hold: the currency of get and set by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// Tags of the kinds a wrapped value can hold.
enum WrappedTag : std::int32_t {
  kWrapEmpty = 0,
  kWrapInteger = 1,
  kWrapInteger1 = 2,  // integer arrays of rank 1 to 4: 2, 3, 4, 5
  kWrapReal = 6,
  kWrapReal1 = 7,  // real arrays of rank 1 to 4: 7, 8, 9, 10
  kWrapText = 11,
  kWrapLogical = 12,
  kWrapObject = 13,
  kWrapTextArray = 14,
};

/// A wrapped value. Arrays are referred to, never owned: a wrapped value must not outlive the array
/// it refers to, and copying it copies the references.
struct KRTwrapped {
  std::int32_t tag = kWrapEmpty;
  void* object = nullptr;
  double real = 0.0;
  Grid<double, 1> real_1;
  Grid<double, 2> real_2;
  Grid<double, 3> real_3;
  Grid<double, 4> real_4;
  std::int32_t integer = 0;
  Grid<std::int32_t, 1> integer_1;
  Grid<std::int32_t, 2> integer_2;
  Grid<std::int32_t, 3> integer_3;
  Grid<std::int32_t, 4> integer_4;
  Text256 text;
  Vec<Text256> text_array;
  bool logical = false;
};

std::int32_t KRFwrapped_tag(const KRTwrapped& wrapped);

// Wrap: sets the tag and the one field it selects. Arrays are referred to in place.
void KRFwrap(std::int32_t value, KRTwrapped& wrapped, KRTstatus& status);
void KRFwrap(double value, KRTwrapped& wrapped, KRTstatus& status);
void KRFwrap(std::string_view text, KRTwrapped& wrapped, KRTstatus& status);
/// A literal is a text, not a logical.
inline void KRFwrap(const char* text, KRTwrapped& wrapped, KRTstatus& status) {
  KRFwrap(std::string_view(text), wrapped, status);
}
template <std::size_t N>
void KRFwrap(const FixedText<N>& text, KRTwrapped& wrapped, KRTstatus& status) {
  KRFwrap(text.view(), wrapped, status);
}
void KRFwrap(bool value, KRTwrapped& wrapped, KRTstatus& status);
void KRFwrap_object(void* object, KRTwrapped& wrapped, KRTstatus& status);
template <class T, int R>
void KRFwrap(Grid<T, R> array, KRTwrapped& wrapped, KRTstatus& status);  // T = double or std::int32_t
void KRFwrap(Vec<Text256> texts, KRTwrapped& wrapped, KRTstatus& status);
/// The function forms: a new wrapped value, empty but for the tag and this value.
template <class V>
KRTwrapped KRFwrap(const V& value) {
  KRTwrapped wrapped;
  KRTstatus unused;  // wrapping never reports
  KRFwrap(value, wrapped, unused);
  return wrapped;
}
inline KRTwrapped KRFwrap_object(void* object) {
  KRTwrapped wrapped;
  KRTstatus unused;
  KRFwrap_object(object, wrapped, unused);
  return wrapped;
}

// Unwrap: the tag is tested first; a wrong tag (or, for copies, other extents) adds an error
// (facility 5, severity 4, code 3) and leaves the destination unchanged.
void KRFunwrap(const KRTwrapped& wrapped, std::int32_t& value, KRTstatus& status);
void KRFunwrap(const KRTwrapped& wrapped, double& value, KRTstatus& status);
void KRFunwrap(const KRTwrapped& wrapped, bool& value, KRTstatus& status);
void KRFunwrap(const KRTwrapped& wrapped, char* text, std::size_t length, KRTstatus& status);
template <std::size_t N>
void KRFunwrap(const KRTwrapped& wrapped, FixedText<N>& text, KRTstatus& status) {
  KRFunwrap(wrapped, text.data(), N, status);
}
void KRFunwrap_object(const KRTwrapped& wrapped, void*& object, KRTstatus& status);
/// Copies into a destination of the wrapped array's shape.
template <class T, int R>
void KRFunwrap(const KRTwrapped& wrapped, Grid<T, R> destination, KRTstatus& status);
/// Allocates the plain array with the wrapped extents and copies.
template <class T, int R>
void KRFunwrap_alloc(const KRTwrapped& wrapped, PlainArray<T, R>& destination, KRTstatus& status);
/// Makes the destination refer to the wrapped storage; nothing is copied or released.
template <class T, int R>
void KRFunwrap_ptr(const KRTwrapped& wrapped, PtrArray<T, R>& destination, KRTstatus& status);
// Lists of texts
template <std::size_t N>
void KRFunwrap(const KRTwrapped& wrapped, std::span<FixedText<N>> destination, KRTstatus& status);
template <std::size_t N>
void KRFunwrap_alloc(const KRTwrapped& wrapped, PlainArray<FixedText<N>, 1>& destination, KRTstatus& status);
/// Makes the view refer to the wrapped list in place, with its spacing.
void KRFunwrap_ptr(const KRTwrapped& wrapped, Vec<Text256>& destination, KRTstatus& status);

}  // namespace vx
