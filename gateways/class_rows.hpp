// The rows of a class's entry, for the class's gateway file to instantiate: include this header,
// specialise the families that are the class's own, then
//   template std::span<const GatewayRow> class_rows<KRTclass>();
// A class that joins the generic families alone needs no gateway file: its entry in the class list
// is enough.
#pragma once

#include <array>
#include <span>
#include <type_traits>

#include "files/entry_mark.hpp"
#include "gateways/class_list.hpp"
#include "gateways/meanings.hpp"
#include "gateways/readers.hpp"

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
inline constexpr OperationName kObjects = "objects";
}  // namespace docs

/// The values of create: absent, empty, a struct or objects whose fields are read by name into the
/// objects of argument 1 (anything else is refused here, before any field is read).
template <Record C>
struct FieldValuesArg {
  static constexpr int arg = 2;
  static constexpr bool optional = true;
  static constexpr std::array docs{ArgumentDoc{arg, "values", docs::kFieldValues, means::kCreateValues}};
  const MxArray* value = nullptr;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    value = a.arg(arg);
    if (value == nullptr || argument_count(value) == 0 || KRBfieldsReadable(value, C::class_name)) return true;
    return KRBrefuseArgument(a, arg, docs::kFieldValues, status, docs[0].role);
  }
  void release(KRTstatus&) {}
};

/// The objects of argument 1 of a standard operation, which must hold one or more: an empty one is
/// refused with the operation's own message before anything is read.
template <Record C>
using StandardObjects = ObjectsArg<C, 1, docs::kObjects>;
template <Record C, const std::string_view& EmptyMessage, auto Body, class... Readers>
void gateway_standard(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, kNeeded<StandardObjects<C>, Readers...>, status)) return;
  if (argument_count(a.arg(1)) == 0) return add_error(status, EmptyMessage);
  Arguments<StandardObjects<C>, Readers...> in;
  if (in.read(a, status)) in.apply([&](auto&... v) { Body(a, v..., status); });
  in.release(status);
}
template <Record C, OperationName Name, const std::string_view& EmptyMessage, auto Body, class... Readers>
constexpr GatewayRow standard_row() {
  return row<C, Name, gateway_standard<C, EmptyMessage, Body, Readers...>,
             kArgumentDocs<StandardObjects<C>::docs, Readers::docs...>>();
}

namespace standard {
inline constexpr std::string_view kDisplayEmpty = "0 size array (KRBdisplay)";
inline constexpr std::string_view kCheckEmpty = "0 size array (KRBcheck)";
inline constexpr std::string_view kCreateEmpty = "0 size array (KRBcreate)";
inline constexpr std::string_view kReadEmpty = "0 size array (KRBread)";
inline constexpr std::string_view kWriteEmpty = "0 size array (KRBwrite)";

/// display(objects): shows the first five objects.
template <Record C>
void display(const GatewayArgs&, std::vector<C>& objects, KRTstatus& status) {
  KRFdisplay_array<C>(objects, status);
}

/// check(objects): runs the class's check; the flag (1 when the status holds an error) goes back.
template <Record C>
void check(const GatewayArgs& a, std::vector<C>& objects, KRTstatus& status) {
  KRFcheck_array<C>(objects, status);
  const std::int32_t flag = KRFstatus_at_least(status, kError) ? 1 : 0;
  if (a.nlhs > 0) KRBsendToBinding_i0(a.plhs[0], " ", 1, 0, flag, status);
}

/// create(objects, values): the values read into the objects, the objects created and sent back.
template <Record C>
void create(const GatewayArgs& a, std::vector<C>& objects, const MxArray*& values, KRTstatus& status) {
  KRBgetArrayFromBinding<C>(values, objects, status);  // no values change nothing
  if (failed(status)) return;
  KRFcreate_array<C>(objects, status);
  send_results<C>(a, objects, status);
}

/// read(objects, file, entry) and write(objects, file, entry): object 1 from or to the open file.
template <Record C, bool Write>
void file(const GatewayArgs& a, std::vector<C>& objects, KRTfileio& file, Text256& entry, KRTstatus& status) {
  if (Write)
    KRFfile_write(objects[0], file, entry, status);
  else
    KRFfile_read(objects[0], file, entry, status);
  send_results<C>(a, objects, status);
}
}  // namespace standard

namespace lifecycle {
inline constexpr std::string_view kCreates =
    "Takes the values into the objects, then checks each object and marks it valid. Gives the created objects.";
inline constexpr std::string_view kCreatesUnmarked =
    "Takes the values into the objects, then checks each object; no valid flag is set. Gives the created objects.";
inline constexpr std::string_view kDisplays =
    "Prints the first five objects field by field, each under its class name (more than five: a line says that "
    "only five are shown): a number, text or flag with its value (val =  1.50); an array field, a list of texts "
    "too, with its name and extents alone (signal[3], dimensions[3,2]), its value only when it holds one element; "
    "an array the object does not hold as <undefined>; a nested object, or an array of them, by its class alone "
    "(base = KRTbase), not its fields. Gives nothing.";
inline constexpr std::string_view kChecks =
    "Runs the class's check on every object: gives 0 when every object passes, otherwise the call fails and says "
    "why.";

/// Only a class with a base part has a valid flag for create to set.
template <Record C>
constexpr std::string_view creates() {
  return HasBase<C> ? kCreates : kCreatesUnmarked;
}
}  // namespace lifecycle

template <Record C>
struct Lifecycle {
  static constexpr std::array rows{
      standard_row<C, "create", standard::kCreateEmpty, standard::create<C>, FieldValuesArg<C>>().doing(
          lifecycle::creates<C>()),
      standard_row<C, "display", standard::kDisplayEmpty, standard::display<C>>().doing(lifecycle::kDisplays),
      standard_row<C, "check", standard::kCheckEmpty, standard::check<C>>().doing(lifecycle::kChecks)};
};

namespace stored {
inline constexpr std::string_view kReadsOne =
    "Reads object 1 from the group of the open file that the entry name names; gives the objects, object 1 as read "
    "and the others as they came (an object stored not valid comes back as the default object). An entry whose "
    "last write did not end is not read, and the call fails with \"entry <name> of <file>";
inline constexpr std::string_view kReadsOtherClass =
    "\"; of an entry of another class the first line names the class it holds (\"entry mod of run.nxs holds a "
    "KRTuser, not a KRTmoderator\"), before those of the groups and items that are not read.";
inline constexpr std::string_view kReads = kJoined<kReadsOne, kUnendedRead, kReadsOtherClass>;
inline constexpr std::string_view kWritesOver =
    "Writes object 1 into the open file as a group named by the entry name, an object not valid too; nothing of the "
    "other objects. Gives the objects back. Over an entry that the file holds (mode 2 or 3) the entry is replaced: "
    "it reads back as the object written into a new file, whatever stood there: an item that cannot take the new "
    "data (a longer text, a larger array, another type or rank, a group in its place), and an item or a group of "
    "another class where an object's group belongs, are made anew. Each group of the object "
    "that is there already prints one line, \"Error in KRBfileMakeGroup of <group> type <class>\" (98 for a new "
    "run file, 8 more for each dataset of its data), and the write goes on: the call succeeds. Until the whole "
    "object is in the file the entry is marked (its group carries the attribute write_not_ended): a write cut "
    "short (out of room, a session killed) leaves the mark, and the entry is not read until a later write of it "
    "ends. In a NeXus file of HDF4 an entry that the file holds is not written over: \"entry <name> of <file>";
inline constexpr std::string_view kWritesEnd = "\".";
inline constexpr std::string_view kWrites = kJoined<kWritesOver, kNotWrittenOver, kWritesEnd>;
inline constexpr std::string_view kNotStored = "Objects of this class are not stored in object files: ";
inline constexpr std::string_view kReadsNothing = "touches no file, reads nothing and prints the line \"";
inline constexpr std::string_view kStoresNothing = "touches no file, stores nothing and prints the line \"";
inline constexpr std::string_view kSucceeds = "\"; the call succeeds and gives the objects back as they came.";
inline constexpr std::string_view kFailsWith = "touches no file and fails with \"";
inline constexpr std::string_view kFails = "\".";

/// What read (or write) of the class does, from the texts it gives.
template <Record C, bool Write>
constexpr std::string_view does() {
  if constexpr (!Unstored<C>)
    return Write ? kWrites : kReads;
  else if constexpr (unstored_fails<C>())
    return Write ? kJoined<kNotStored, kFailsWith, C::unstored_write, kFails>
                 : kJoined<kNotStored, kFailsWith, C::unstored_read, kFails>;
  else
    return Write ? kJoined<kNotStored, kStoresNothing, C::unstored_write, kSucceeds>
                 : kJoined<kNotStored, kReadsNothing, C::unstored_read, kSucceeds>;
}
}  // namespace stored

template <Record C>
struct Stored {
  static constexpr std::array rows{
      standard_row<C, "read", standard::kReadEmpty, standard::file<C, false>, OpenFileArg<2, "file">,
                   EntryArg<3, "entry">>()
          .doing(stored::does<C, false>()),
      standard_row<C, "write", standard::kWriteEmpty, standard::file<C, true>, OpenFileArg<2, "file">,
                   EntryArg<3, "entry">>()
          .doing(stored::does<C, true>())};
};

}  // namespace vx
