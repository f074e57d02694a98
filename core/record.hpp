// A class of the library is its field list: one list of named members, base part first, then the
// fields in declaration order. The list drives every walk over an object (display, MATLAB and NeXus
// transfer, init, get and set by name) and the MATLAB-side class definition.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/class_flags.hpp"

namespace vx {

/// One named member of a class, with the unit its values are in where it holds a physical
/// quantity of a fixed unit (the class's help shows it after the field's kind) and what it holds,
/// in the words of the class's help: `field("counter", &KRTpath::counter).holds("...")`. A field
/// whose name and kind say all there is (a name, a title, the base part) is marked `evident()`.
template <class C, class M>
struct FieldRef {
  using Class = C;
  using Member = M;
  std::string_view name;
  M C::*member;
  std::string_view unit{};
  std::string_view meaning{};
  bool self_evident = false;

  [[nodiscard]] constexpr FieldRef holds(std::string_view text) const {
    FieldRef f = *this;
    f.meaning = text;
    return f;
  }
  [[nodiscard]] constexpr FieldRef evident() const {
    FieldRef f = *this;
    f.self_evident = true;
    return f;
  }
};

template <class C, class M>
constexpr FieldRef<C, M> field(std::string_view name, M C::*member, std::string_view unit = {}) {
  return {name, member, unit};
}

/// The units of the fields, in the words of the help: lengths in metres, times of flight in
/// microseconds, energies in meV, as the unit conversions take them.
namespace unit {
inline constexpr std::string_view kMetres = "metres";
inline constexpr std::string_view kMicroseconds = "microseconds";
inline constexpr std::string_view kSeconds = "seconds";
inline constexpr std::string_view kMeV = "meV";
inline constexpr std::string_view kHertz = "Hz";
inline constexpr std::string_view kDegrees = "degrees";
inline constexpr std::string_view kMicroampHours = "microampere-hours";
}  // namespace unit

template <class... F>
constexpr std::tuple<F...> field_list(F... fields) {
  return {fields...};
}

/// A class with a full name ("KRToptions") and a field list.
template <class C>
concept Record = requires {
  { C::class_name } -> std::convertible_to<std::string_view>;
  C::fields;
};

/// The short name of a class: the full name without "KRT" (the data-source datatype of its file,
/// the default NeXus entry name of one object, the suffix of its routines).
constexpr std::string_view short_class_name(std::string_view full) {
  return full.substr(0, 3) == "KRT" ? full.substr(3) : full;
}

/// Calls f(name, member) for every field of the object, in declaration order.
template <Record C, class F>
void for_each_field(C& object, F&& f) {
  std::apply([&](const auto&... fl) { (f(fl.name, object.*(fl.member)), ...); }, C::fields);
}
template <Record C, class F>
void for_each_field(const C& object, F&& f) {
  std::apply([&](const auto&... fl) { (f(fl.name, object.*(fl.member)), ...); }, C::fields);
}

/// A list of types, for walking every class of the library at compile time.
template <class... T>
struct TypeList {
  template <class F>
  static void for_each(F&& f) {
    (f(std::type_identity<T>{}), ...);
  }
};

}  // namespace vx
