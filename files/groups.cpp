/*
 * Keeps a tree of named groups in a flat list of fixed size, where a place holds a name, a number
 * of its own and its parent's number, 0 standing for the top. The routines that read or change the
 * tree first take the first `n` places through `used_places`, then hand that span to the lookups
 * and walks above them. Relations are found by climbing the parent numbers, as no group knows its
 * children. A new group takes the next free place and a number above those in use, and a removal
 * blanks a place without moving the others. Errors go to `status` while the result falls back to
 * -1, an empty name or a count of 0.
 */
#include "files/groups.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace vx {

namespace {

constexpr std::string_view kParentMissing = "parent group does not exist";
constexpr std::string_view kGroupExists = "group already exists";
constexpr std::string_view kListOverflow = "list overflow";
constexpr std::string_view kRemoveFailed = "error removing group";
constexpr std::string_view kListFull = "group list is full";
constexpr std::string_view kNoNumberLeft = "no group number left for a new group";

/// The used places; none, with an error and false, when `n` would reach past the list (a tree from
/// MATLAB may carry any number there), so that lookups then answer as in an empty tree.
bool used_places(const KRTgroups& g, std::span<const KRTgroup>& used, KRTstatus& status) {
  // Emptied before the check, so a caller that goes on after a false still holds a valid span.
  used = {};
  if (g.n < 0 || g.n > kGroupPlaces) {
    add_error(status, "number of used places n = " + std::to_string(g.n) + " outside 0 to " +
                          std::to_string(kGroupPlaces));
    return false;
  }
  used = std::span<const KRTgroup>(g.list).first(static_cast<std::size_t>(g.n));
  return true;
}
// For callers that need no early return: with a bad `n` the error is in `status` and their lookups
// run on an empty span.
std::span<const KRTgroup> used_places(const KRTgroups& g, KRTstatus& status) {
  std::span<const KRTgroup> used;
  used_places(g, used, status);
  return used;
}

/// Index of the first place of that name or id, -1 when none.
std::int32_t place_of_name(std::span<const KRTgroup> used, const Text256& name) {
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i].name == name) return static_cast<std::int32_t>(i);
  return -1;
}
std::int32_t place_of_id(std::span<const KRTgroup> used, std::int32_t id) {
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i].id == id) return static_cast<std::int32_t>(i);
  return -1;
}

/// The largest `id` or `parent` in use, at least 0.
std::int64_t largest_number(std::span<const KRTgroup> used) {
  // Counted in 64 bits because `id_of` adds 1, which would overflow an int32 at INT32_MAX. Parents
  // count too, so a number that some group still names as its parent is not given to a new group,
  // which would adopt that child.
  std::int64_t m = 0;
  for (const KRTgroup& p : used) m = std::max<std::int64_t>({m, p.id, p.parent});
  return m;
}

// The group's number, or, for a name not found, the negative of the next free number. With ids 1
// and 2 in use an unknown name gives -(1 + 2) = -3, and in an empty tree -1. `KRFadd_groups`
// relies on this to learn in one call that a name is free and which number it gets.
std::int32_t id_of(std::span<const KRTgroup> used, const Text256& name) {
  const std::int32_t k = place_of_name(used, name);
  // At most -(1 + INT32_MAX), which an int32 still holds.
  return k >= 0 ? used[static_cast<std::size_t>(k)].id : static_cast<std::int32_t>(-(1 + largest_number(used)));
}

// Tells a group at the top (0) from a number that no group bears (-1); the walks stop at both,
// since they go on only while the number is above 0.
std::int32_t parent_of(std::span<const KRTgroup> used, std::int32_t id) {
  const std::int32_t k = place_of_id(used, id);
  return k >= 0 ? used[static_cast<std::size_t>(k)].parent : -1;
}

Text256 name_of(std::span<const KRTgroup> used, std::int32_t id) {
  const std::int32_t k = place_of_id(used, id);
  return k >= 0 ? used[static_cast<std::size_t>(k)].name : Text256();
}

void report_cycle(std::int32_t id, KRTstatus& status) {
  add_error(status, "the parents of group " + std::to_string(id) + " run in a cycle");
}

/// Walks up from a looking for b. A walk that still goes on after n + 1 numbers has met one twice
/// (each of them names a group, and there are n places), so it is cut there and `cycle` set.
bool on_chain(std::span<const KRTgroup> used, std::int32_t a, std::int32_t b, bool& cycle) {
  const auto n = static_cast<std::int32_t>(used.size());
  std::int32_t v = a;
  for (std::int32_t step = 0; v > 0; ++step) {
    // Compared before the first step up, so a group counts as on its own chain. It also comes
    // before the cut, so a `b` that lies within a cycle is still found.
    if (v == b) return true;
    v = parent_of(used, v);
    if (v > 0 && step == n) {
      cycle = true;
      return false;
    }
  }
  return false;
}

// Fills the list with `id` itself, then its parents from the nearest up. With 1 at the top, 2
// under 1 and 3 under 2, id 3 gives 3, 2, 1 and a count of 3; a list of two places gets 3, 2 and
// the overflow error, as v is still 1.
void ancestors(std::span<const KRTgroup> used, std::int32_t id, std::span<std::int32_t> list, std::int32_t& count,
               KRTstatus& status) {
  count = 0;
  if (list.empty()) {
    add_error(status, kListOverflow);
    return;
  }
  const std::size_t n = used.size();
  std::size_t k = 0;
  list[k++] = id;
  std::int32_t v = parent_of(used, id);
  // A chain without a cycle holds at most n groups and one number that names none.
  while (v > 0 && k < list.size() && k <= n) {
    list[k++] = v;
    v = parent_of(used, v);
  }
  count = static_cast<std::int32_t>(k);
  // The cycle is tested first: a walk past n numbers that could still go on has repeated itself,
  // even if the list happens to be full at the same step.
  if (v > 0 && k > n)
    report_cycle(id, status);
  else if (v != 0)
    add_error(status, kListOverflow);
}

// Climbs from every used place and keeps those whose chain meets `id`, so the result includes `id`
// itself and stands in the order of the list, not of the tree. Removed places have id -1, and
// their walk ends before it starts.
void descendants(std::span<const KRTgroup> used, std::int32_t id, std::span<std::int32_t> list, std::int32_t& count,
                 KRTstatus& status) {
  count = 0;
  bool cycle = false;
  std::int32_t first_looped = 0;
  for (const KRTgroup& p : used) {
    bool looped = false;
    if (on_chain(used, p.id, id, looped) && static_cast<std::size_t>(count) < list.size())
      list[static_cast<std::size_t>(count++)] = p.id;
    // Must come before `cycle` is updated, or the first looped group would not be recorded.
    if (looped && !cycle) first_looped = p.id;
    cycle = cycle || looped;
  }
  // One message for the tree, not one per group whose walk was cut.
  if (cycle) report_cycle(first_looped, status);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The class's own routines

void KRTgroup::set_reference(const KRTgroup& reference, KRTstatus& status) {
  KRFset_group(*this, status, {}, &reference);
}
void KRTgroups::set_reference(const KRTgroups& reference, KRTstatus& status) {
  KRFset_groups(*this, status, &reference);
}

void KRFcreate_groups(KRTgroups& g, KRTstatus& /*status*/) { g = KRTgroups{}; }

void KRFcreate_group(KRTgroup& group, std::string_view name, KRTstatus& /*status*/) {
  group = KRTgroup{};
  group.name = name;
}

// Takes over the whole list with its numbers and parents, but not `base`, which the copy routines
// pass on themselves.
void KRFset_groups(KRTgroups& g, KRTstatus& /*status*/, const KRTgroups* reference) {
  if (reference == nullptr || reference == &g) return;
  g.list = reference->list;
  g.n = reference->n;
}

// Sets the name alone: `id` and `parent` stay as they are, also with a reference. A name given
// explicitly is applied last and so wins over the reference's.
void KRFset_group(KRTgroup& group, KRTstatus& /*status*/, std::optional<std::string_view> name,
                  const KRTgroup* reference) {
  if (reference != nullptr) group.name = reference->name;
  if (name) group.name = *name;
}

// When the source's base is not valid, the copy keeps its old list and `n`, yet its base is still
// set from the source's.
void KRFcopy_groups(const KRTgroups& source, KRTgroups& copy, KRTstatus& status) {
  if (source.base.valid) KRFset_groups(copy, status, &source);
  KRFset_base(copy.base, status, {.reference = &source.base});
}

void KRFcopy_group(const KRTgroup& source, KRTgroup& copy, KRTstatus& status) {
  if (source.base.valid) KRFset_group(copy, status, {}, &source);
  KRFset_base(copy.base, status, {.reference = &source.base});
}

void KRFget_groups(const KRTgroups& g, KRTstatus& status, KRTgroups* copy) {
  if (copy != nullptr) KRFcopy_groups(g, *copy, status);
}

void KRFget_group(const KRTgroup& group, KRTstatus& status, Text256* name, KRTgroup* copy) {
  if (copy != nullptr) KRFcopy_group(group, *copy, status);
  if (name != nullptr) *name = group.name;
}

// ---------------------------------------------------------------------------------------------
// The tree

void KRFadd_groups(KRTgroups& g, std::string_view name, std::string_view parent_name, KRTstatus& status) {
  std::span<const KRTgroup> used;
  if (!used_places(g, used, status)) return;
  std::int32_t p = 0;
  if (!trim_right(parent_name).empty()) {
    p = id_of(used, Text256(parent_name));
    if (p < 0) {
      add_error(status, kParentMissing);
      return;
    }
  }
  // Names are unique in the whole tree, not just under one parent. A negative `r` means the name
  // is free and carries the new number: -3 here becomes id 3 below.
  const std::int32_t r = id_of(used, Text256(name));
  if (r >= 0) {
    add_error(status, kGroupExists);
    return;
  }
  // The list has no room beyond its 100 places, and -r must still be an int32.
  if (g.n >= kGroupPlaces) {
    add_error(status, kListFull);
    return;
  }
  if (r == std::numeric_limits<std::int32_t>::min()) {
    add_error(status, kNoNumberLeft);
    return;
  }
  // The new group goes behind the last used place, even when a removal has blanked an earlier one;
  // blanked places therefore still count towards the full list.
  KRTgroup& place = g.list[static_cast<std::size_t>(g.n)];
  g.n += 1;
  // Resets the whole place, so it has to run before the number and the parent are set.
  KRFcreate_group(place, name, status);
  place.id = -r;
  place.parent = p;
}

// Blanks the place but keeps it in the list: `n` does not shrink and the other groups keep their
// places. Children are not touched; they still hold the removed number as parent, for which
// `parent_of` then gives -1.
void KRFremove_groups(KRTgroups& g, std::int32_t id, KRTstatus& status) {
  std::span<const KRTgroup> used;
  if (!used_places(g, used, status)) return;
  const std::int32_t k = place_of_id(used, id);
  if (k < 0) {
    add_error(status, kRemoveFailed);
    return;
  }
  // `used` is a read-only view that starts at the front of `g.list`, so the same index reaches the
  // place for writing.
  KRTgroup& place = g.list[static_cast<std::size_t>(k)];
  place.id = -1;
  place.parent = -1;
  place.name = "";
}

void KRFremove_by_name_groups(KRTgroups& g, std::string_view name, KRTstatus& status) {
  std::span<const KRTgroup> used;
  // Returning here keeps a bad `n` from being reported a second time by `KRFremove_groups`.
  if (!used_places(g, used, status)) return;
  KRFremove_groups(g, id_of(used, Text256(name)), status);
}

void KRFancestors_groups(const KRTgroups& g, std::int32_t id, std::span<std::int32_t> list, std::int32_t& count,
                         KRTstatus& status) {
  count = 0;
  std::span<const KRTgroup> used;
  // Not run on a bad `n`: even over an empty span `ancestors` would enter `id` in the list and add
  // an error of its own. The count is therefore zeroed beforehand.
  if (used_places(g, used, status)) ancestors(used, id, list, count, status);
}

void KRFancestors_by_name_groups(const KRTgroups& g, std::string_view name, std::span<std::int32_t> list,
                                 std::int32_t& count, KRTstatus& status) {
  count = 0;
  std::span<const KRTgroup> used;
  if (used_places(g, used, status)) ancestors(used, id_of(used, Text256(name)), list, count, status);
}

void KRFdescendants_groups(const KRTgroups& g, std::int32_t id, std::span<std::int32_t> list, std::int32_t& count,
                           KRTstatus& status) {
  // Needs no such guard, as an empty span leaves nothing to loop over and the count at 0.
  descendants(used_places(g, status), id, list, count, status);
}

void KRFdescendants_by_name_groups(const KRTgroups& g, std::string_view name, std::span<std::int32_t> list,
                                   std::int32_t& count, KRTstatus& status) {
  const std::span<const KRTgroup> used = used_places(g, status);
  // A name not found gives a negative number, which no walk can meet, so the count is 0.
  descendants(used, id_of(used, Text256(name)), list, count, status);
}

// Places are counted from 1 here: the group in `g.list[0]` gives 1. Subtract 1 before indexing the
// list.
std::int32_t KRFfind_name_groups(const KRTgroups& g, std::string_view name, KRTstatus& status) {
  const std::int32_t k = place_of_name(used_places(g, status), Text256(name));
  return k < 0 ? -1 : k + 1;
}

std::int32_t KRFfind_id_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status) {
  const std::int32_t k = place_of_id(used_places(g, status), id);
  return k < 0 ? -1 : k + 1;
}

// A missing name gives the negative number of `id_of`, not a fixed -1, so test for a value below
// 0.
std::int32_t KRFget_id_groups(const KRTgroups& g, std::string_view name, KRTstatus& status) {
  return id_of(used_places(g, status), Text256(name));
}

Text256 KRFget_name_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status) {
  return name_of(used_places(g, status), id);
}

std::int32_t KRFget_parent_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status) {
  return parent_of(used_places(g, status), id);
}

// Reads the parent from the place found by name instead of looking its number up again, which
// could land on another group if a tree holds the same number twice.
std::int32_t KRFget_parent_by_name_groups(const KRTgroups& g, std::string_view name, KRTstatus& status) {
  const std::span<const KRTgroup> used = used_places(g, status);
  const std::int32_t k = place_of_name(used, Text256(name));
  return k < 0 ? -1 : used[static_cast<std::size_t>(k)].parent;
}

// Empty for an unknown id and for a group at the top alike: numbers given by `KRFadd_groups` start
// at 1, so parent 0 finds no name.
Text256 KRFget_parent_name_groups(const KRTgroups& g, std::int32_t id, KRTstatus& status) {
  const std::span<const KRTgroup> used = used_places(g, status);
  const std::int32_t k = place_of_id(used, id);
  return k < 0 ? Text256() : name_of(used, used[static_cast<std::size_t>(k)].parent);
}

Text256 KRFget_parent_name_by_name_groups(const KRTgroups& g, std::string_view name, KRTstatus& status) {
  const std::span<const KRTgroup> used = used_places(g, status);
  const std::int32_t k = place_of_name(used, Text256(name));
  return k < 0 ? Text256() : name_of(used, used[static_cast<std::size_t>(k)].parent);
}

// Climbs from `a` in search of `b`, so it is true when `b` stands above `a` or is `a`. With 2
// under 1, (2, 1) gives true and (1, 2) false.
bool KRFis_ancestor_groups(const KRTgroups& g, std::int32_t a, std::int32_t b, KRTstatus& status) {
  bool cycle = false;
  const bool found = on_chain(used_places(g, status), a, b, cycle);
  if (cycle) report_cycle(a, status);
  return found;
}

bool KRFis_ancestor_by_name_groups(const KRTgroups& g, std::string_view a, std::string_view b, KRTstatus& status) {
  const std::span<const KRTgroup> used = used_places(g, status);
  bool cycle = false;
  // Kept for the cycle report. If either name is missing its number is negative and the answer is
  // false.
  const std::int32_t ia = id_of(used, Text256(a));
  const bool found = on_chain(used, ia, id_of(used, Text256(b)), cycle);
  if (cycle) report_cycle(ia, status);
  return found;
}

void KRFprint_names_groups(const KRTgroups& g, std::span<const std::int32_t> ids, std::int32_t count,
                           KRTstatus& status) {
  // The sign is tested first, since a negative count cast to size_t would become a huge number.
  if (count < 0 || static_cast<std::size_t>(count) > ids.size()) {
    add_error(status, "count " + std::to_string(count) + " outside 0 to the " + std::to_string(ids.size()) +
                          " ids given");
    return;
  }
  std::span<const KRTgroup> used;
  if (!used_places(g, used, status)) return;
  // An id that names no group still gets its line, an empty one, so the lines match the ids one to
  // one.
  for (std::int32_t i = 0; i < count; ++i)
    KRFwrite_line(name_of(used, ids[static_cast<std::size_t>(i)]).trimmed(), status);
}

}  // namespace vx
