// The kinds of numeric array that fields hold, and the lengths of the fixed texts that lists of
// texts hold: listed here once. The modules that serve every kind walk these lists and make their
// routines for each kind from them, so that a new kind is one line here.
#pragma once

#include <array>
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

/// The element types of numeric arrays: reals and 32-bit integers.
inline constexpr std::tuple kArrayElements{ArrayElement<double>{"double", 'd'},
                                          ArrayElement<std::int32_t>{"int32", 'i'}};
/// Every element type comes in ranks 1 to this.
inline constexpr int kMaxArrayRank = 4;
/// The lengths of the fixed texts of lists of texts.
using TextLengths = std::index_sequence<Text256::length, Text80::length, Text32::length>;

/// The entry of an element type of the list.
template <class T>
inline constexpr ArrayElement<T> array_element = std::get<ArrayElement<T>>(kArrayElements);

inline constexpr std::size_t kArrayElementCount = std::tuple_size_v<decltype(kArrayElements)>;
inline constexpr std::size_t kArrayKindCount = kArrayElementCount * kMaxArrayRank;

namespace detail {

template <class F, class... T>
constexpr void each_element(F& f, const std::tuple<ArrayElement<T>...>& /*elements*/) {
  (f.template operator()<T>(), ...);
}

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

// ---------------------------------------------------------------------------------------------
// Making a module's routines for every kind
//
// The file that defines routines templated on the kind names one kind's routines once, and
// instantiates the table of every kind's:
//
//   template <class T, int R>
//   struct WrappedArrayRoutines {
//     static constexpr auto addresses = RoutineList{&KRFwrap<T, R>, &KRFunwrap<T, R>};
//   };
//   template struct EveryArrayKind<WrappedArrayRoutines>;
//
// The table refers to each routine of each kind, so the file emits them all for the other files to
// call, as an explicit instantiation of each would; nothing reads it at run time. The struct needs
// a name of its own in the library, outside an unnamed namespace: a table of a file-local type may
// be dropped unused, and the routines with it. An overloaded routine is named through its pointer
// type.

/// The addresses of one kind's routines, whatever their types (lighter to compile than a tuple).
template <class... P>
struct RoutineList {};
template <class P, class... Rest>
struct RoutineList<P, Rest...> {
  constexpr RoutineList(P p, Rest... rest) : first(p), others(rest...) {}
  P first;
  RoutineList<Rest...> others;
};
template <class... P>
RoutineList(P...) -> RoutineList<P...>;

/// The routines of every kind of numeric array.
template <template <class, int> class Routines>
struct EveryArrayKind {
  static constexpr auto addresses = [] {
    std::array<const void*, kArrayKindCount> table{};
    std::size_t i = 0;
    for_each_array_kind([&]<class T, int R>() { table[i++] = &Routines<T, R>::addresses; });
    return table;
  }();
};

/// The routines of every element type.
template <template <class> class Routines>
struct EveryArrayElement {
  static constexpr auto addresses = [] {
    std::array<const void*, kArrayElementCount> table{};
    std::size_t i = 0;
    for_each_array_element([&]<class T>() { table[i++] = &Routines<T>::addresses; });
    return table;
  }();
};

/// The routines of every text length.
template <template <std::size_t> class Routines>
struct EveryTextLength {
  static constexpr auto addresses = []<std::size_t... N>(std::index_sequence<N...>) {
    return std::array<const void*, sizeof...(N)>{&Routines<N>::addresses...};
  }(TextLengths{});
};

}  // namespace vx
