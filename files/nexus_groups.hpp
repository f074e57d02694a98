// The object-file layout: every object is a group named after its field (or entry name) of NeXus
// class "NX" + its class name, its base part the nested group "base", each single value a data item
// named after its field, and an array of objects a run of sibling groups field_00001, field_00002...
//
// The three group routines report their failures on the console only (the walk goes on); the item
// routines add theirs to the caller's status. A group that could not be opened is still entered as
// far as the nesting goes: every item read or written inside it fails, and its close only leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "core/text.hpp"
#include "files/fileio.hpp"
#include "files/nexus_names.hpp"

namespace vx {

/// The NeXus class of a group of a library class: "NX" + the class name, "NXentry" for a blank one.
std::string KRBnexusClass(std::string_view class_name);
/// The group name of one object at the top: the entry name, or for a blank one the class name
/// without its "KRT" prefix.
std::string KRBentryGroupName(std::string_view entry_name, std::string_view class_name);
/// Element groups of a stored array are numbered with five digits.
inline constexpr std::int32_t kMaxStoredElements = 99999;
/// The group name of element i (1-based) of an array of objects: field name, "_", five digits.
std::string KRBelementGroupName(std::string_view field_name, std::int32_t element);

/// Whether the name, trailing blanks aside, is one the NeXus library holds: short enough, and no path.
bool KRBnexusNameFits(std::string_view name);
/// True when the name fits, trailing blanks aside; otherwise, before anything in the file is made or
/// opened, in the status "<what> of N characters, more than the 63 of a NeXus name (routine)" or
/// "<what> '<name>' <why of its path name> (routine)".
bool KRBcheckNexusName(std::string_view what, std::string_view name, std::string_view routine, KRTstatus& status);

/// Makes a group of that name and class at the current level (none of a name that does not fit).
void KRBfileMakeGroup(const KRTfileio& file, std::string_view group_name, std::string_view class_name);
/// Opens that group, which must be of that class; it becomes the current level.
void KRBfileOpenGroup(const KRTfileio& file, std::string_view group_name, std::string_view class_name);
/// Closes the current group; the name serves only the message. With no group open (none opened by
/// `KRBfileOpenGroup` is left to close) the close fails.
void KRBfileCloseGroup(const KRTfileio& file, std::string_view group_name);

/// Removes the entry of that name from the current group, with all it holds, when there is one: the
/// item of an array field that an object written over an earlier one does not hold. A removal that
/// fails adds "Error in KRBfileRemoveEntry of <name>" (a failure for want of room gives the file up).
void KRBfileRemoveEntry(const KRTfileio& file, std::string_view name, KRTstatus& status);
/// Makes way for a group of that name and class in the current group: an entry of that name that is
/// not such a group (an item, or a group of another class) is removed, as KRBfileRemoveEntry
/// removes it, so that the group can be made anew.
void KRBfileMakeWay(const KRTfileio& file, std::string_view group_name, std::string_view class_name, KRTstatus& status);
/// Removes the element groups of an array of objects past the count (field_NNNNN for every NNNNN
/// greater than it) from the current group, as KRBfileRemoveEntry removes one entry: what a shorter
/// array written over a longer one leaves.
void KRBfileRemoveElements(const KRTfileio& file, std::string_view field_name, std::int32_t count, KRTstatus& status);

/// Writes the text without its trailing blanks (a blank text as one blank) as an NX_CHAR item.
void KRBfileWriteChar(const KRTfileio& file, std::string_view name, std::string_view text, KRTstatus& status);
namespace detail {
/// Reads an NX_CHAR item no longer than the text (length n at `text`), blank-padded.
void read_char_item(const KRTfileio& file, std::string_view name, char* text, std::size_t n, KRTstatus& status);
}  // namespace detail
/// Reads an NX_CHAR item into the text; the text is changed only when the read succeeds.
template <std::size_t N>
void KRBfileReadChar(const KRTfileio& file, std::string_view name, FixedText<N>& text, KRTstatus& status) {
  detail::read_char_item(file, name, text.data(), N, status);
}

void KRBfileWriteInteger(const KRTfileio& file, std::string_view name, std::int32_t value, KRTstatus& status);
/// Reads a one-element integer item; the value is changed only when the read succeeds.
void KRBfileReadInteger(const KRTfileio& file, std::string_view name, std::int32_t& value, KRTstatus& status);
void KRBfileWriteReal(const KRTfileio& file, std::string_view name, double value, KRTstatus& status);
/// Reads a one-element real item; the value is changed only when the read succeeds.
void KRBfileReadReal(const KRTfileio& file, std::string_view name, double& value, KRTstatus& status);
/// Writes 1 for true, 0 for false as a one-element NX_INT32 item.
void KRBfileWriteLogical(const KRTfileio& file, std::string_view name, bool value, KRTstatus& status);
/// Reads a one-element integer item: true when it is not 0. Unchanged when the read fails.
void KRBfileReadLogical(const KRTfileio& file, std::string_view name, bool& value, KRTstatus& status);

/// Looks the name up among the entries of the current group: found when it is a group (its NeXus
/// class, returned, begins with "NX"). An entry of that name that is not a group is an error.
void KRBfindGroup(const KRTfileio& file, std::string_view group_name, Text256& class_name, bool& found,
                  KRTstatus& status);

}  // namespace vx
