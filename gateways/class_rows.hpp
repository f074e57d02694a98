// The rows of a class's entry, for the class's gateway file to instantiate: include this header,
// specialise the families that are the class's own, then
//   template std::span<const GatewayRow> class_rows<KRTclass>();
// A class that joins the generic families alone needs no gateway file: its entry in the class list
// is enough.
#pragma once

#include <array>
#include <span>
#include <type_traits>

#include "gateways/class_list.hpp"
#include "gateways/frame.hpp"

namespace vx {

namespace detail {

template <Record C, class List>
struct find_entry;
template <Record C, class... E>
struct find_entry<C, TypeList<E...>> {
  using type = std::tuple_element_t<0, decltype(std::tuple_cat(
                                             std::declval<std::conditional_t<std::is_same_v<typename E::record, C>,
                                                                             std::tuple<E>, std::tuple<>>>()...))>;
};

template <class Entry>
struct entry_families;
template <Record C, template <class> class... Families>
struct entry_families<ClassEntry<C, Families...>> {
  static constexpr std::size_t count = (std::size(Families<C>::rows) + ... + 0);
  static constexpr std::array<GatewayRow, count> rows() {
    std::array<GatewayRow, count> all{};
    std::size_t k = 0;
    ((std::copy(std::begin(Families<C>::rows), std::end(Families<C>::rows), all.begin() + k),
      k += std::size(Families<C>::rows)),
     ...);
    return all;
  }
};

}  // namespace detail

template <Record C>
std::span<const GatewayRow> class_rows() {
  using Entry = typename detail::find_entry<C, LibraryClasses>::type;
  static constexpr auto rows = detail::entry_families<Entry>::rows();
  // A misspelt or repeated row stops the build here.
  static_assert(first_misnamed_row(C::class_name, rows) == rows.size(), "a row is not an operation of the table");
  return rows;
}

// The generic families.

namespace docs {
inline constexpr std::string_view kFieldValues = "a struct or objects with fields of the class, or nothing";
template <Record C>
inline constexpr std::array objects{ArgumentDoc{1, "objects", kObjectsOf<C>}};
template <Record C>
inline constexpr std::array create{ArgumentDoc{1, "objects", kObjectsOf<C>}, ArgumentDoc{2, "values", kFieldValues}};
template <Record C>
inline constexpr std::array file{ArgumentDoc{1, "objects", kObjectsOf<C>},
                                 ArgumentDoc{2, "file", kAnObjectOf<KRTfileio>}, ArgumentDoc{3, "entry", kHoldsText}};
}  // namespace docs

template <Record C>
struct Lifecycle {
  static constexpr std::array rows{row<C, "create", gateway_create<C>, docs::create<C>>(),
                                   row<C, "display", gateway_display<C>, docs::objects<C>>(),
                                   row<C, "check", gateway_check<C>, docs::objects<C>>()};
};

template <Record C>
struct Stored {
  static constexpr std::array rows{row<C, "read", gateway_file<C, false>, docs::file<C>>(),
                                   row<C, "write", gateway_file<C, true>, docs::file<C>>()};
};

}  // namespace vx
