// Group trees: named groups, each with a positive number and the number of its parent (0 at the
// top), in a list of 100 places used from the first on in the order of adding.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// Places of a group tree.
inline constexpr std::int32_t kGroupPlaces = 100;

struct KRTgroup {
  static constexpr std::string_view class_name = "KRTgroup";
  // The visitor begins the object directly: the base part is never shown, moved to MATLAB or a
  // file, or initialised.
  static constexpr ClassFlags flags{.base_visited = false};

  KRTbase base;
  Text256 name;  // compared exactly, trailing blanks aside
  std::int32_t id = -1;
  std::int32_t parent = -1;  // 0 for a top-level group

  static constexpr auto fields = field_list(
      field("name", &KRTgroup::name)
          .holds("the group's name, compared exactly: letter case and leading blanks count, trailing blanks do "
                 "not"),
      field("id", &KRTgroup::id)
          .holds("the group's number in its tree, positive: one more than the largest id or parent of the tree's "
                 "places when it was added; -1 in a place never used or removed"),
      field("parent", &KRTgroup::parent)
          .holds("the number of the group's parent, 0 for a group at the top; -1 in a place never used or "
                 "removed"));

  /// The class's own set with a reference: the name only; `id` and `parent` stay.
  void set_reference(const KRTgroup& reference, KRTstatus& status);
  /// The class's own destroy does nothing, the valid flag included.
  void destroy(KRTstatus& /*status*/) {}
};

struct KRTgroups {
  static constexpr std::string_view class_name = "KRTgroups";
  static constexpr ClassFlags flags{.base_visited = false};

  KRTbase base;
  std::array<KRTgroup, kGroupPlaces> list{};
  std::int32_t n = 0;  // places used, removed ones included; never shrinks

  static constexpr auto fields = field_list(
      field("list", &KRTgroups::list)
          .holds("the places of the tree, used from the first on in the order the groups were added; a removed "
                 "group keeps its place, blank with id and parent -1, and no place is used again. A new object "
                 "made in Octave, KRTgroups(), holds no places (list is []): the first call of the library that "
                 "takes it reads it as 100 places never used, and the object a call gives back holds all 100"),
      field("n", &KRTgroups::n).holds("the number of places used, removed groups included: it never shrinks"));

  /// The class's own set with a reference: every place and `n`.
  void set_reference(const KRTgroups& reference, KRTstatus& status);
  void destroy(KRTstatus& /*status*/) {}
};

// The class's own routines.

inline void KRFdestroy_groups(KRTgroups& /*g*/, KRTstatus& /*status*/) {}
inline void KRFdestroy_group(KRTgroup& /*g*/, KRTstatus& /*status*/) {}

/// The default object again; not marked valid.
void KRFcreate_groups(KRTgroups& g, KRTstatus& status);
/// The default group with that name; not marked valid.
void KRFcreate_group(KRTgroup& group, std::string_view name, KRTstatus& status);
/// With a reference, every place and `n` become the reference's. No flag is tested or set.
void KRFset_groups(KRTgroups& g, KRTstatus& status, const KRTgroups* reference = nullptr);
/// With a reference the name becomes the reference's, then the name given, if any; `id` and
/// `parent` are never set. No flag is tested or set.
void KRFset_group(KRTgroup& group, KRTstatus& status, std::optional<std::string_view> name = {},
                  const KRTgroup* reference = nullptr);
/// A valid source gives the copy its own set's fields; the base part is copied in every case.
void KRFcopy_groups(const KRTgroups& source, KRTgroups& copy, KRTstatus& status);
void KRFcopy_group(const KRTgroup& source, KRTgroup& copy, KRTstatus& status);
void KRFget_groups(const KRTgroups& g, KRTstatus& status, KRTgroups* copy = nullptr);
void KRFget_group(const KRTgroup& group, KRTstatus& status, Text256* name = nullptr, KRTgroup* copy = nullptr);

// The tree. Every routine first refuses a tree whose `n` lies outside 0 to 100 (lookups then
// answer as in an empty tree); lookups scan places 1 to n and take the first match. Names are cut
// to the 256 characters a place holds.

/// Adds a group under the parent of that name (blank: at the top), numbered one more than the
/// largest `id` or `parent` in use.
void KRFadd_groups(KRTgroups& g, std::string_view name, std::string_view parent_name, KRTstatus& status);
/// The place of the id becomes unused again (`id` -1, `parent` -1, blank name); `n` stays.
void KRFremove_groups(KRTgroups& g, std::int32_t id, KRTstatus& status);
void KRFremove_by_name_groups(KRTgroups& g, std::string_view name, KRTstatus& status);
/// The group and its ancestors, upwards; "list overflow" when the list is too short or the chain
/// meets a number that names no group. An empty list gives count 0 and "list overflow".
void KRFancestors_groups(const KRTgroups& g, std::int32_t id, std::span<std::int32_t> list, std::int32_t& count,
                         KRTstatus& status);
void KRFancestors_by_name_groups(const KRTgroups& g, std::string_view name, std::span<std::int32_t> list,
                                 std::int32_t& count, KRTstatus& status);
/// The group and every group below it, in the order of their places; matches beyond the list are
/// dropped without a message.
void KRFdescendants_groups(const KRTgroups& g, std::int32_t id, std::span<std::int32_t> list, std::int32_t& count,
                           KRTstatus& status);
void KRFdescendants_by_name_groups(const KRTgroups& g, std::string_view name, std::span<std::int32_t> list,
                                   std::int32_t& count, KRTstatus& status);
/// Place (from 1) of the first group of that name or id, -1 when none.
std::int32_t KRFfind_name_groups(const KRTgroups& g, std::string_view name, KRTstatus& status);
std::int32_t KRFfind_id_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status);
/// The id of the first group of that name; when none, minus (1 + the largest `id` or `parent` in
/// use, at least 0).
std::int32_t KRFget_id_groups(const KRTgroups& g, std::string_view name, KRTstatus& status);
/// Name of the group of that id, blank when none.
Text256 KRFget_name_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status);
/// `parent` of the group of that id or name, -1 when none.
std::int32_t KRFget_parent_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status);
std::int32_t KRFget_parent_by_name_groups(const KRTgroups& g, std::string_view name, KRTstatus& status);
/// Name of the parent of the group of that id or name, blank when none.
Text256 KRFget_parent_name_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status);
Text256 KRFget_parent_name_by_name_groups(const KRTgroups& g, std::string_view name, KRTstatus& status);
/// True when b lies on the chain from a upwards, a itself included.
bool KRFis_ancestor_groups(const KRTgroups& g, std::int32_t a, std::int32_t b, KRTstatus& status);
bool KRFis_ancestor_by_name_groups(const KRTgroups& g, std::string_view a, std::string_view b, KRTstatus& status);
/// Prints the names of the first `count` ids, one console line each.
void KRFprint_names_groups(const KRTgroups& g, std::span<const std::int32_t> ids, std::int32_t count,
                           KRTstatus& status);

}  // namespace vx
