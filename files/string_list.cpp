#include "files/string_list.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace vx {

namespace {

using Texts = PlainArray<Text256, 1>;

/// The words of one class's messages.
struct ListWords {
  std::string_view unallocated_check;
  std::string_view unallocated_create;
  std::string_view count_name;     // what the count is called in a message
  std::string_view check_routine;  // the routine that refuses a count
  std::string_view grow_routine;
};

constexpr ListWords kStringList{"string_list unallocated (KRFcheck)", "string_list unallocated (KRFcreate)",
                                "string_list count", "KRFcheck", "KRFgrow_string_list"};
constexpr ListWords kHistory{"entry list unallocated (KRFcheck_history)",
                             "entry list unallocated (KRFcreate_history)", "entry list counter", "KRFcheck_history",
                             "KRFadditem_history"};

constexpr std::string_view kInsertIndex = "list invalid index (KRFinsert_item_string_list)";
constexpr std::string_view kReplaceIndex = "list invalid index (KRFreplace_item_string_list)";

/// The count lies in 0 to the list's length (0 for an unallocated list); otherwise an error, so
/// that nothing reads or writes past the list.
bool count_fits(const Texts& list, std::int32_t count, const ListWords& w, KRTstatus& status) {
  if (count >= 0 && count <= list.size()) return true;
  add_error(status, std::string(w.count_name) + " " + std::to_string(count) + " outside 0 to " +
                        std::to_string(list.size()) + ", the length of its list (" + std::string(w.check_routine) +
                        ")");
  return false;
}

void check_list(const Texts& list, std::int32_t count, const ListWords& w, KRTstatus& status) {
  if (!list.allocated()) {
    add_error(status, w.unallocated_check);
    return;
  }
  count_fits(list, count, w, status);
}

/// The list holds exactly the texts of the source (unallocated when the source is).
void copy_texts(Texts& to, const Texts& from, KRTstatus& status) {
  if (&to == &from) return;
  if (!from.allocated()) {
    free_plain_array(to, status);
    return;
  }
  realloc_plain_array(to, {static_cast<std::int32_t>(from.size())}, false, status);
  if (to.allocated() && to.size() == from.size()) std::copy(from.flat().begin(), from.flat().end(), to.flat().begin());
}

/// A reference's whole list and its count, then the texts given, count their number.
void set_texts(Texts& list, std::int32_t& count, const Texts* given, const Texts* reference_list,
               std::int32_t reference_count, KRTstatus& status) {
  if (reference_list != nullptr) {
    copy_texts(list, *reference_list, status);
    count = reference_count;  // the reference's count, not its rooms: spare rooms stay spare
  }
  if (given != nullptr) {
    copy_texts(list, *given, status);
    count = list.allocated() ? static_cast<std::int32_t>(list.size()) : 0;
  }
}

/// Lengthens the list to `length` rooms, keeping its texts; the new rooms hold "NaN".
void grow_to(Texts& list, std::int64_t length, const ListWords& w, KRTstatus& status) {
  if (length > std::numeric_limits<std::int32_t>::max()) {
    add_error(status, std::string(w.count_name) + " cannot pass " +
                          std::to_string(std::numeric_limits<std::int32_t>::max()) + " (" +
                          std::string(w.grow_routine) + ")");
    return;
  }
  realloc_plain_array(list, {static_cast<std::int32_t>(length)}, true, status);
}

/// The string list as insert and replace find it: a sound count, and an index among the texts.
bool index_fits(const KRTstring_list& o, std::int32_t index, std::string_view refusal, KRTstatus& status) {
  if (!count_fits(o.list, o.count, kStringList, status)) return false;
  if (index >= 1 && index <= o.count) return true;
  add_error(status, refusal);
  return false;
}

}  // namespace

// String lists

void KRTstring_list::check(KRTstatus& status) const { check_list(list, count, kStringList, status); }

void KRFcreate_string_list(KRTstring_list& object, const Texts& list, KRTstatus& status) {
  if (!list.allocated()) add_error(status, kStringList.unallocated_create);
  if (!failed(status)) KRFset_string_list(object, status, &list);
}

void KRFset_string_list(KRTstring_list& object, KRTstatus& status, const Texts* list,
                        const KRTstring_list* reference) {
  set_texts(object.list, object.count, list, reference ? &reference->list : nullptr,
            reference ? reference->count : 0, status);
  object.check(status);
}

void KRFget_string_list(const KRTstring_list& object, KRTstatus& status, Texts* list, KRTstring_list* reference) {
  if (reference != nullptr) KRFset_string_list(*reference, status, nullptr, &object);
  if (list != nullptr) copy_texts(*list, object.list, status);
}

void KRFgrow_string_list(KRTstring_list& object, std::int32_t n, KRTstatus& status) {
  if (!object.list.allocated()) {
    alloc_plain_array(object.list, {kListRooms}, status);
    object.count = 0;
  }
  const std::int64_t needed = std::int64_t{object.count} + n;
  if (object.list.size() >= needed) return;
  grow_to(object.list, std::int64_t{object.count} + std::max(n, kListRooms), kStringList, status);
}

void KRFappend_string_list(KRTstring_list& object, std::string_view text, KRTstatus& status) {
  if (object.list.allocated() && !count_fits(object.list, object.count, kStringList, status)) return;
  KRFgrow_string_list(object, 1, status);
  if (object.list.size() <= object.count) return;  // no room: the memory module has said why
  object.list(object.count) = text;
  object.count += 1;
  object.check(status);
}

void KRFinsert_item_string_list(KRTstring_list& object, std::int32_t index, std::string_view text,
                                KRTstatus& status) {
  if (!index_fits(object, index, kInsertIndex, status)) return;
  KRFgrow_string_list(object, 1, status);
  if (object.list.size() <= object.count) return;
  const auto rooms = object.list.flat();
  std::move_backward(rooms.begin() + (index - 1), rooms.begin() + object.count, rooms.begin() + object.count + 1);
  rooms[static_cast<std::size_t>(index - 1)] = text;
  object.count += 1;
  object.check(status);
}

void KRFreplace_item_string_list(KRTstring_list& object, std::int32_t index, std::string_view text,
                                 KRTstatus& status) {
  if (!index_fits(object, index, kReplaceIndex, status)) return;
  KRFgrow_string_list(object, 0, status);
  object.list(index - 1) = text;
  object.check(status);
}

// Histories

void KRThistory::check(KRTstatus& status) const { check_list(entry, counter, kHistory, status); }

void KRFcreate_history(KRThistory& object, const Texts& list, KRTstatus& status) {
  if (!list.allocated()) add_error(status, kHistory.unallocated_create);
  if (!failed(status)) KRFset_history(object, status, &list);
}

void KRFset_history(KRThistory& object, KRTstatus& status, const Texts* list, const KRThistory* reference) {
  set_texts(object.entry, object.counter, list, reference ? &reference->entry : nullptr,
            reference ? reference->counter : 0, status);
  object.check(status);
}

void KRFget_history(const KRThistory& object, KRTstatus& status, Texts* list, KRThistory* reference) {
  if (reference != nullptr) KRFset_history(*reference, status, nullptr, &object);
  if (list != nullptr) copy_texts(*list, object.entry, status);
}

void KRFadditem_history(KRThistory& object, std::string_view text, KRTstatus& status) {
  if (!object.entry.allocated())
    object.counter = 0;  // an unallocated list holds no entries, whatever the counter says
  else if (!count_fits(object.entry, object.counter, kHistory, status))
    return;
  if (object.counter == 0)
    alloc_plain_array(object.entry, {kListRooms}, status);
  else if (object.entry.size() == object.counter)
    grow_to(object.entry, std::int64_t{object.counter} + kListRooms, kHistory, status);
  if (object.entry.size() <= object.counter) return;
  Text256 adjusted(text);  // cut to 256 characters before the leading blanks go
  KRFleft_justify(adjusted);
  object.entry(object.counter) = adjusted;
  object.counter += 1;
  object.check(status);
}

}  // namespace vx
