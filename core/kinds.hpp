// The kinds of numeric array that fields hold, and the lengths of the fixed texts that lists of
// texts hold: listed here once. The modules that serve every kind make their routines for each kind
// from this list and walk it, so that a new kind is one entry here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/text.hpp"

namespace vx {

/// An element type of numeric arrays and the words that name it: its MATLAB class, and the letter
/// of the routine names that carry a kind (`_d2`, `_i1`).
template <class T>
struct ArrayElement {
  std::string_view matlab_class;
  char letter;
};

// The list itself. It is written as macros because the files that make a routine for every kind
// instantiate it explicitly, which names each kind: a file writes one kind's instantiations as a
// macro of (T, R) and hands it over, e.g.
//   #define VX_WRAPPED_ARRAY(T, R) template void KRFwrap<T, R>(Grid<T, R>, KRTwrapped&, KRTstatus&);
//   VX_EVERY_ARRAY_KIND(VX_WRAPPED_ARRAY)
//   #undef VX_WRAPPED_ARRAY
// Everything else walks the typed lists below, which are made from the same macros.

/// Every element type: the type, its MATLAB class, its letter (and what the caller passes on).
#define VX_EVERY_ARRAY_ELEMENT(X, ...) \
  X(double, "double", 'd', __VA_ARGS__)  \
  X(std::int32_t, "int32", 'i', __VA_ARGS__)
/// Every rank of an element type.
#define VX_EVERY_RANK(X, T) X(T, 1) X(T, 2) X(T, 3) X(T, 4)
#define VX_RANKS_OF_ELEMENT(T, NAME, LETTER, X) VX_EVERY_RANK(X, T)
/// Every kind of numeric array: each element type at every rank.
#define VX_EVERY_ARRAY_KIND(X) VX_EVERY_ARRAY_ELEMENT(VX_RANKS_OF_ELEMENT, X)
/// Every length of the fixed texts that lists of texts hold.
#define VX_EVERY_TEXT_LENGTH(X) X(256) X(80) X(32)

#define VX_ELEMENT_ENTRY(T, NAME, LETTER, ...) ArrayElement<T>{NAME, LETTER},
/// The element types of numeric arrays: reals and 32-bit integers.
inline constexpr std::tuple kArrayElements{VX_EVERY_ARRAY_ELEMENT(VX_ELEMENT_ENTRY)};
#undef VX_ELEMENT_ENTRY
/// Every element type comes in ranks 1 to this.
inline constexpr int kMaxArrayRank = 4;

/// The entry of an element type of the list.
template <class T>
inline constexpr ArrayElement<T> array_element = std::get<ArrayElement<T>>(kArrayElements);

inline constexpr std::size_t kArrayElementCount = std::tuple_size_v<decltype(kArrayElements)>;

namespace detail {

template <class F, class... T>
constexpr void each_element(F& f, const std::tuple<ArrayElement<T>...>& /*elements*/) {
  (f.template operator()<T>(), ...);
}

// The macro of ranks agrees with kMaxArrayRank, and the text lengths are those of the fixed texts.
#define VX_KIND_COUNT(T, R) +1
#define VX_KIND_KNOWN(T, R) &&(array_element<T>.letter != 0 && (R) >= 1 && (R) <= kMaxArrayRank)
static_assert(0 VX_EVERY_ARRAY_KIND(VX_KIND_COUNT) == kArrayElementCount * kMaxArrayRank);
static_assert(true VX_EVERY_ARRAY_KIND(VX_KIND_KNOWN));
#undef VX_KIND_COUNT
#undef VX_KIND_KNOWN
#define VX_LENGTH_KNOWN(N) &&((N) == Text256::length || (N) == Text80::length || (N) == Text32::length)
static_assert(true VX_EVERY_TEXT_LENGTH(VX_LENGTH_KNOWN));
#undef VX_LENGTH_KNOWN

}  // namespace detail

/// Calls `f.template operator()<T>()` for every element type, in the list's order.
template <class F>
constexpr void for_each_array_element(F&& f) {
  detail::each_element(f, kArrayElements);
}

/// Calls `f.template operator()<T, R>()` for every kind: each element type at ranks 1 to
/// kMaxArrayRank.
template <class F>
constexpr void for_each_array_kind(F&& f) {
  for_each_array_element([&]<class T>() {
    [&]<int... R>(std::integer_sequence<int, R...>) {
      (f.template operator()<T, R + 1>(), ...);
    }(std::make_integer_sequence<int, kMaxArrayRank>{});
  });
}

}  // namespace vx
