// The rows of every class that joins the generic families alone (create, display, check; read,
// write) are made here from the class list; a class with operations of its own makes its rows in
// its own gateway file.
#include <tuple>

#include "gateways/class_rows.hpp"

namespace vx {

namespace {

template <class Entry>
inline constexpr bool generic_only = false;
template <Record C>
inline constexpr bool generic_only<ClassEntry<C, Lifecycle>> = true;
template <Record C>
inline constexpr bool generic_only<ClassEntry<C, Lifecycle, Stored>> = true;

template <class... E>
constexpr auto generic_rows(TypeList<E...> /*classes*/) {
  return std::tuple_cat([] {
    if constexpr (generic_only<E>)
      return std::tuple{&class_rows<typename E::record>};
    else
      return std::tuple<>{};
  }()...);
}

// Kept in the object file, so that each class's rows are made here for the operation table to call.
[[gnu::used]] constexpr auto kGenericRows = generic_rows(LibraryClasses{});

}  // namespace

}  // namespace vx
