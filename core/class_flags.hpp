// Where a class differs from the generic road of its routines, it says so in one record of named
// flags, and nowhere else:
//
//   static constexpr ClassFlags flags{.lists_in_place = true, .create_resets = true};
//
// A flag is a member of the record, so a misspelt one names no member and does not build (and
// designators stand in the record's order). A class without differences declares nothing.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace vx {

/// Field names a flag lists, held by the class in a `static constexpr std::array` of its own.
using FieldNames = std::span<const std::string_view>;

struct ClassFlags {
  // The field visitor and the sending of objects.

  /// false: a class with a base part whose field visitor never visits it: its objects begin with
  /// the plain begin (a MATLAB write never skips them, no "base" field), while create and the
  /// sending of one object still test and set the valid flag.
  bool base_visited = true;
  /// MATLAB gets its lists of texts in rows of their whole length, as they are held.
  bool full_width_lists = false;

  // Set.

  /// The code of the first test's refusals (an invalid reference or object).
  std::int32_t set_refusal_code = 2;
  /// Fields that a set with a reference leaves as they are (a reference count).
  FieldNames kept_by_set{};
  /// Nested objects of these names given to a set are passed over when not valid.
  FieldNames given_when_valid{};
  /// Its set with a reference takes an absent array or an unallocated list of it as an empty one.
  bool reference_absent_as_empty = false;
  /// Its set with a reference also checks the object once it holds the reference's fields, before
  /// the fields given go in.
  bool reference_checked_first = false;
  /// Its set with a reference first sets the object from the reference's fields as given ones
  /// (checking it): an absent array or unallocated list of the reference leaves the object's.
  bool reference_as_given = false;
  /// Its lists of texts are given and handed out whole (`const PlainArray<T, 1>*`), so that an
  /// unallocated list stays unallocated in the object and in the caller's list.
  bool whole_lists = false;

  // Get and get_ptr.

  /// Its get refuses an output of the wrong length with a message naming the field, leaving the
  /// output as it was.
  bool get_names_field = false;
  /// Its get fills a caller's list without resizing it: texts over the caller's length, blank past
  /// the object's lines; objects one for one, the lengths equal, else the copy's error (its
  /// get_alloc sizes the list first).
  bool lists_in_place = false;
  /// Its get hands each text into a caller's characters (`std::span<char>`, empty: not asked), cut
  /// or blank-padded to their length.
  bool texts_into_spans = false;
  /// Its get hands out the arrays first and nothing more when one of them fails.
  bool get_stops_at_array_error = false;
  /// Its get copies the nested objects and lists of objects before any array output can draw an
  /// error (a copy does nothing once the status holds one).
  bool get_objects_first = false;
  /// Its get_ptr on an object it may change gives views that change it.
  bool get_ptr_mutable = false;

  // Create.

  /// true: its create starts from the default object though it holds nested objects, then tests
  /// them; false: starts from the object as it stands though it holds none. Unset: by nesting.
  std::optional<bool> create_resets{};
  /// (with create_resets) that default object is marked valid even when a nested object is refused.
  bool create_valid_on_refusal = false;
  /// Its create tests only the nested objects named (none named: every one).
  FieldNames tested_by_create{};
};

/// A class whose objects are not stored in object files: its read and write touch no file and give
/// the texts it declares instead, each as a console line of its own (the call succeeds) or, with
///   static constexpr bool unstored_fails = true;
/// as an error (the call fails):
///   static constexpr std::string_view unstored_read = "...", unstored_write = "...";
template <class C>
concept Unstored = requires {
  { C::unstored_read } -> std::convertible_to<std::string_view>;
  { C::unstored_write } -> std::convertible_to<std::string_view>;
};
template <class C>
constexpr bool unstored_fails() {
  if constexpr (requires { C::unstored_fails; })
    return C::unstored_fails;
  else
    return false;
}

/// The flags of a class: its own record, or the generic road's.
template <class C>
constexpr ClassFlags class_flags() {
  if constexpr (requires { C::flags; }) {
    static_assert(std::is_same_v<std::remove_cv_t<decltype(C::flags)>, ClassFlags>,
                  "a class says where it differs in a ClassFlags record named flags");
    return C::flags;
  } else {
    return {};
  }
}

}  // namespace vx
