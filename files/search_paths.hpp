// Search paths: named lists of directories, the one module-level list of them that lives until the
// library is unloaded, and the resolution of file names written "path:::file" against it. Every
// open of a file by a user-given name resolves the name here first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/array.hpp"
#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/fileio.hpp"

namespace vx {

/// The separator between a search-path name and a file name.
inline constexpr std::string_view kPathSeparator = ":::";

/// One named search path. No base part: no entry name, no valid flag.
struct KRTpath {
  static constexpr std::string_view class_name = "KRTpath";

  Text256 name;                      // lower case, left-adjusted
  PlainArray<Text256, 1> directory;  // in search order; unallocated in a new object
  std::int32_t counter = 0;          // number of directories

  static constexpr auto fields = field_list(
      field("name", &KRTpath::name)
          .holds("the name a file name \"name:::file\" gives before its \":::\"; addpath stores it in lower case and "
                 "left-adjusted, and names compare without regard to case or surrounding blanks"),
      field("directory", &KRTpath::directory)
          .holds("the directories searched, in order, for a file named \"name:::file\": for reading the first that "
                 "holds the file, for writing the first in which a new file can be made"),
      field("counter", &KRTpath::counter)
          .holds("the number of directories; the check (and so create) needs a list (not []) and counter equal "
                 "to its number of texts"));

  /// Lists are set and handed out whole: an unallocated list stays unallocated. A create keeps what
  /// the object holds besides the values given.
  static constexpr ClassFlags flags{.whole_lists = true, .create_resets = false};

  /// The list must be allocated and hold exactly `counter` entries.
  void check(KRTstatus& status) const;
  /// A name given is stored lower-cased and left-adjusted; a list given brings its length as the
  /// counter.
  void follow_given(const auto& given) {
    if (given.of(&KRTpath::name)) normalise_name();
    if (given.of(&KRTpath::directory) != nullptr)
      counter = directory.allocated() ? static_cast<std::int32_t>(directory.size()) : 0;
  }
  void normalise_name();
  /// A create needs an allocated list.
  static void refuse_create(const auto& given, KRTstatus& status) {
    const PlainArray<Text256, 1>* list = given.of(&KRTpath::directory);
    if (list == nullptr || !list->allocated()) add_error(status, "directory list unallocated (KRFcreate_path)");
  }
  void after_destroy() {
    name = Text256();
    counter = 0;
  }
  /// Paths are not stored in NeXus files: read and write only print a line and touch no file.
  static constexpr std::string_view unstored_read = " Invalid path: error reading KRTpath from file";
  static constexpr std::string_view unstored_write = " Invalid path : error Writing KRTpath from file";
};

// One path object

/// Removes every entry equal to one of the directories (each side left-adjusted and trimmed, case
/// respected); a directory equal to none warns. A path left with no entry keeps its list.
void KRFdelitem_path(KRTpath& path, std::span<const Text256> directories, KRTstatus& status);
/// The directories, left-adjusted, after (or before) the path's own, in the order given.
void KRFaddtoend_path(KRTpath& path, std::span<const Text256> directories, KRTstatus& status);
void KRFaddtobeg_path(KRTpath& path, std::span<const Text256> directories, KRTstatus& status);
/// Prints the path: its name and ":::", each directory after four blanks, a blank line.
void KRFshow_path(const KRTpath& path, KRTstatus& status);

// The global list. Path names are compared lower-cased, blind to blanks at either end; a name
// longer than 256 characters names no path.

/// The paths of the global list, in the order they were added.
std::span<const KRTpath> KRFglobal_paths();
/// Index (from 1) of the path of that name, 0 when there is none.
std::int32_t KRFfind_path(std::string_view name);
/// A new path at the end of the list; a name that is there already warns and changes nothing.
void KRFaddpath(std::string_view name, std::span<const Text256> directories, KRTstatus& status);
/// The directories after (before) those of the named path.
void KRFaddtoend(std::string_view name, std::span<const Text256> directories, KRTstatus& status);
void KRFaddtobeg(std::string_view name, std::span<const Text256> directories, KRTstatus& status);
/// Removes the named path; the others keep their order.
void KRFdelpath(std::string_view name, KRTstatus& status);
/// Removes directories from the named path, and the path itself once it has none left.
void KRFdeldir(std::string_view name, std::span<const Text256> directories, KRTstatus& status);
/// A copy of the whole list; an empty list warns and gives one blank path with one blank directory.
void KRFcopygpath(PlainArray<KRTpath, 1>& copy, KRTstatus& status);
/// Prints the named path, or every path after a blank line when the name is blank.
void KRFshowpath(std::string_view name, KRTstatus& status);

// Resolution. A name that does not resolve comes back as given, and the caller's open
// then fails on it with the caller's own message. Candidates are directory, "/" and file name;
// one that does not fit 256 characters is no candidate, and a blank directory names none.

/// The first candidate that exists, unless the name as given is that of an existing file.
std::string KRFtranslate_read(std::string_view name);
/// Modes 2 and 4: the candidate of the first directory in which a new file can be made (tested by
/// making and removing a probe "junk.txt" there, never through an existing file or link); every
/// other mode resolves as for reading.
std::string KRFtranslate_write(std::string_view name, std::int32_t mode);

/// The mode of a writer that applies no search path to its file names (spe, slice and cut files).
inline constexpr std::int32_t kNameNotTranslated = -1;

/// The refusal of a file name that is to be written and still holds ":::" once resolved by the rule
/// of `mode` (as `KRFtranslate_write` resolves, or `kNameNotTranslated`): a path that leads nowhere
/// must not give a file of that very name in the current folder. It names the search path and the
/// file, without the routine. Empty when the name holds no ":::".
std::string KRFunresolved_name(std::string_view resolved, std::int32_t mode);
/// The name a file to be written in the mode is opened by (`KRFtranslate_write`), with the
/// refusal of `KRFunresolved_name` in `refusal`: empty when the name may be opened.
std::string KRFtranslate_for_writing(std::string_view name, std::int32_t mode, std::string& refusal);

/// The name a file of the given mode is opened by: the resolved name, left-adjusted and trimmed.
/// False, with the reason, when it does not fit the 256 characters of a name field or, in a mode
/// that writes (2, 3, 4, 8), when it still holds ":::".
bool resolve_file_name(std::string_view name, std::int32_t mode, Text256& resolved, std::string& reason);

}  // namespace vx
