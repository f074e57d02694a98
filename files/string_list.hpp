// String lists and histories: growable lists of 256-character texts that keep spare rooms after the
// texts in use, with a count of the texts in use. A string list is edited by position; a history
// only grows, one entry at a time (a run file's command line is one). Neither is stored in object
// files as an object of its own, though a history travels inside the objects that hold one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/fileio.hpp"

namespace vx {

/// Rooms a new list is given, and the least a list grows by.
inline constexpr std::int32_t kListRooms = 5;

struct KRTstring_list {
  static constexpr std::string_view class_name = "KRTstring_list";

  PlainArray<Text256, 1> list;  // texts 1 to `count`, then spare rooms; unallocated when empty
  std::int32_t count = 0;

  static constexpr auto fields = field_list(
      field("list", &KRTstring_list::list)
          .holds("the texts in rows 1 to count, as given (leading blanks kept), then rows of room for more (blank, "
                 "or \"NaN\" where the list grew); append, insert and replace edit it by position"),
      field("count", &KRTstring_list::count)
          .holds("the number of texts in use; the check needs a list (not []) and count within 0 to its number "
                 "of rows"));

  /// An unallocated list, or a count outside 0 to the list's length, is an error.
  void check(KRTstatus& status) const;
  void after_destroy() { count = 0; }
  /// A string list cannot be read from or written to an object file: an error, and no file touched.
  static constexpr std::string_view unstored_read = "string list error (KRFfile_read)";
  static constexpr std::string_view unstored_write = "error (KRFfile_write)";
  static constexpr bool unstored_fails = true;
};

struct KRThistory {
  static constexpr std::string_view class_name = "KRThistory";

  PlainArray<Text256, 1> entry;  // entries 1 to `counter`, then spare rooms; unallocated when empty
  std::int32_t counter = 0;

  static constexpr auto fields = field_list(
      field("entry", &KRThistory::entry)
          .holds("the texts in rows 1 to counter, then rows of room for more (blank, or \"NaN\" where the list "
                 "grew); additem appends one, left-adjusted"),
      field("counter", &KRThistory::counter)
          .holds("the number of texts in use; the check needs a list (not []) and counter within 0 to its number "
                 "of rows"));

  void check(KRTstatus& status) const;
  void after_destroy() { counter = 0; }
  /// Reading or writing a history as an object of its own prints a line and touches no file; the
  /// field visitor still moves a history that is a field of another object.
  static constexpr std::string_view unstored_read = " Invalid path: error reading history from file";
  static constexpr std::string_view unstored_write = " Invalid path : error Writing history from file";
};

// String lists

/// An unallocated list is an error; otherwise the object is set with the list.
void KRFcreate_string_list(KRTstring_list& object, const PlainArray<Text256, 1>& list, KRTstatus& status);
/// With a reference, the object takes its whole list (spare rooms included) and its count; with a
/// list of n texts, it holds exactly those, count n (an unallocated one empties the object). Then
/// the check runs.
void KRFset_string_list(KRTstring_list& object, KRTstatus& status, const PlainArray<Text256, 1>* list = nullptr,
                        const KRTstring_list* reference = nullptr);
/// The whole list (spare rooms included; unallocated when the object has none) and a copy.
void KRFget_string_list(const KRTstring_list& object, KRTstatus& status, PlainArray<Text256, 1>* list = nullptr,
                        KRTstring_list* reference = nullptr);
/// The list in place, every room.
inline std::span<Text256> KRFget_ptr_string_list(KRTstring_list& object) { return object.list.flat(); }
/// Room for n more texts: an unallocated list gets 5 blank rooms (count 0); a list too short grows,
/// keeping its texts, to count + max(n, 5) rooms, the new ones holding "NaN".
void KRFgrow_string_list(KRTstring_list& object, std::int32_t n, KRTstatus& status);
/// The text (cut or padded to 256 characters, leading blanks kept) after the last text in use.
void KRFappend_string_list(KRTstring_list& object, std::string_view text, KRTstatus& status);
/// The text at the index (1 to count), the texts from there on one place down.
void KRFinsert_item_string_list(KRTstring_list& object, std::int32_t index, std::string_view text,
                                KRTstatus& status);
/// The text at the index (1 to count) replaced.
void KRFreplace_item_string_list(KRTstring_list& object, std::int32_t index, std::string_view text,
                                 KRTstatus& status);

// Histories

void KRFcreate_history(KRThistory& object, const PlainArray<Text256, 1>& list, KRTstatus& status);
/// As for string lists: a reference gives its whole list and its counter.
void KRFset_history(KRThistory& object, KRTstatus& status, const PlainArray<Text256, 1>* list = nullptr,
                    const KRThistory* reference = nullptr);
void KRFget_history(const KRThistory& object, KRTstatus& status, PlainArray<Text256, 1>* list = nullptr,
                    KRThistory* reference = nullptr);
inline std::span<Text256> KRFget_ptr_history(KRThistory& object) { return object.entry.flat(); }
/// One more entry, left-adjusted: an empty history gets 5 blank rooms, a full one 5 more ("NaN").
void KRFadditem_history(KRThistory& object, std::string_view text, KRTstatus& status);

}  // namespace vx
