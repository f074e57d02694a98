/*
 * Keeps one process-wide list of named directory lists and turns a name such as "data:::run.nxs"
 * into a real file name by trying the directories of "data" in turn. Routines that take a path
 * name look up its position with KRFfind_path and then work on the stored object, rebuilding its
 * directory array when entries come or go. KRTpath::check then compares that array with the
 * counter kept beside it. Resolution runs from resolve_file_name through KRFtranslate_write, which
 * either probes directories itself or hands over to KRFtranslate_read. An unresolved name comes
 * back unchanged, and KRFunresolved_name relies on that to recognise a leftover separator.
 */
#include "files/search_paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "files/file_identity.hpp"

namespace vx {

namespace {

// ---------------------------------------------------------------------------------------------
// The global list: unallocated while it holds no path, its length always the number of paths.

PlainArray<KRTpath, 1>& global_list() {
  static PlainArray<KRTpath, 1> list;
  return list;
}

bool no_paths() { return global_list().size() == 0; }

// Positions count from 1, so index 1 is element 0. There is no range check: pass only a result of
// KRFfind_path that is not 0, or a position known to be in the list. The reference points into the
// current array and must not be used after KRFaddpath or KRFdelpath replaces it.
KRTpath& path_at(std::int32_t index) { return global_list().flat()[static_cast<std::size_t>(index - 1)]; }

void warn(KRTstatus& status, const std::string& text) { KRFstatus_add(status, kFacClass, kWarning, 3, text); }

/// "path name '<name>" followed by the routine's closing text (which closes the quote).
void warn_name(KRTstatus& status, std::string_view name, std::string_view closing) {
  warn(status, "path name '" + std::string(trim(name)) + std::string(closing));
}

/// The stored form of a name: lower case, left-adjusted. False for a name that does not fit.
bool normal_name(std::string_view given, Text256& name) {
  // The length is tested before the assignment, because a fixed 256-character text cannot hold
  // more and a shortened name could match a different path. On false, `name` is left untouched.
  if (trimmed_length(given) > Text256::length) return false;
  name = given;
  KRFlocase(name);
  KRFleft_justify(name);
  return true;
}

/// The directories as stored by the additions: each left-adjusted.
std::vector<Text256> left_adjusted(std::span<const Text256> directories) {
  std::vector<Text256> out(directories.begin(), directories.end());
  for (Text256& d : out) KRFleft_justify(d);
  return out;
}

/// The entries of the path in use (never more than the list holds).
std::span<const Text256> entries_in_use(const KRTpath& path) {
  // The counter is a plain field that can disagree with the list, so it is clamped at both ends:
  // -1 gives no entries, and 5 with a list of 3 gives 3.
  const std::span<const Text256> all = path.directory.flat();
  const std::size_t n = path.counter < 0 ? 0 : static_cast<std::size_t>(path.counter);
  return all.first(std::min(n, all.size()));
}

/// Replaces the path's list by the given entries.
void set_entries(KRTpath& path, std::span<const Text256> entries, KRTstatus& status) {
  // The old contents are not kept, so `entries` must not view this path's own list. Callers that
  // start from the present entries build a separate vector first.
  realloc_plain_array(path.directory, {static_cast<std::int32_t>(entries.size())}, false, status);
  if (failed(status) && !path.directory.allocated()) return;
  std::copy(entries.begin(), entries.end(), path.directory.flat().begin());
  path.counter = static_cast<std::int32_t>(entries.size());
}

/// The path's entries with the new ones before or after them; the check runs.
void add_entries(KRTpath& path, std::span<const Text256> directories, bool at_end, KRTstatus& status) {
  if (no_paths()) return;  // like the list routines they serve
  const std::vector<Text256> added = left_adjusted(directories);
  const std::span<const Text256> old = path.directory.flat();
  std::vector<Text256> all;
  all.reserve(old.size() + added.size());
  if (at_end) all.insert(all.end(), old.begin(), old.end());
  all.insert(all.end(), added.begin(), added.end());
  if (!at_end) all.insert(all.end(), old.begin(), old.end());
  // Worked out before set_entries, which overwrites the counter with the true length. A list of 2
  // with a counter of 3 that gains one directory ends with 3 texts and a counter of 4, which the
  // check then reports.
  const std::int32_t counter = path.counter + static_cast<std::int32_t>(added.size());
  set_entries(path, all, status);
  path.counter = counter;  // a path whose counter was already wrong stays so, and the check says it
  path.check(status);
}

// ---------------------------------------------------------------------------------------------
// The host file system. Names are used as they are: no shell, no expansion of any kind.

bool file_exists(std::string_view name) {
  if (name.empty()) return false;
  // With an error code the test does not throw; a name whose state cannot be determined, for
  // instance in an unreadable folder, counts as not existing.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::string(name)), ec) && !ec;
}

/// Whether a new file can be made in the directory: a probe "junk.txt" is made exclusively (an
/// existing file or link of that name makes it fail, and no link is followed) and removed again,
/// only when it is still the file this call made.
bool can_create_in(std::string_view directory) {
  const std::string probe = std::string(directory) + "/junk.txt";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The identity is read from the open descriptor, so it belongs to the file just made, whatever
  // the name may refer to later. It has to be taken before the close. Without an identity nothing
  // is removed, and the directory still counts as usable.
  const std::optional<FileIdentity> made = FileIdentity::of_descriptor(fd);
  ::close(fd);
  if (made) remove_if_still(probe, *made);
  return true;
}

/// The path and the file name of a name "path:::file"; false when it has no separator or names no
/// path of the list.
bool split_name(std::string_view given, std::int32_t& index, std::string_view& file) {
  // The position counts from 1, with 0 for no separator. For "data:::run.nxs" it is 5: the path
  // name is the first 4 characters, and the file name starts at offset 4 + 3 = 7. The first
  // separator decides, so a later ":::" stays in the file name.
  const std::int32_t p = KRFfind_substring(given, 1, kPathSeparator);
  if (p == 0) return false;
  index = KRFfind_path(given.substr(0, static_cast<std::size_t>(p - 1)));
  if (index == 0) return false;
  file = trim(given.substr(static_cast<std::size_t>(p - 1) + kPathSeparator.size()));
  return true;
}

/// The candidate of one directory entry, or nothing: a blank entry names no directory, and a name
/// that does not fit 256 characters would be opened as another file.
std::optional<std::string> candidate(const Text256& entry, std::string_view file) {
  // The entry is trimmed before joining, since it is padded to a fixed width and the blanks would
  // otherwise end up in the middle of the file name.
  const std::string_view directory = trim(entry.view());
  if (directory.empty()) return std::nullopt;
  std::string name = std::string(directory) + "/" + std::string(file);
  if (name.size() > Text256::length) return std::nullopt;
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One path object

void KRTpath::check(KRTstatus& status) const {
  // Allocation is tested first, so a new object is reported as having no list even though its
  // counter is 0.
  if (!directory.allocated())
    KRFstatus_add(status, kFacClass, kError, 2, "directory list unallocated (KRFcheck_path)");
  else if (directory.size() != counter)
    KRFstatus_add(status, kFacClass, kError, 3, "length of directory incommensurate with its counter (KRFcheck_path)");
}

void KRTpath::normalise_name() {
  KRFlocase(name);
  KRFleft_justify(name);
}

void KRFdelitem_path(KRTpath& path, std::span<const Text256> directories, KRTstatus& status) {
  if (no_paths()) return;
  const std::span<const Text256> entries = path.directory.flat();
  // Entries are only marked here and removed in one pass later, so positions stay valid while
  // several directories are matched. The inner loop does not stop at the first match: deleting
  // "/a" from "/a", "/b", "/a" leaves just "/b".
  std::vector<bool> kept(entries.size(), true);
  for (const Text256& d : directories) {
    bool found = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (trim(entries[i].view()) != trim(d.view())) continue;
      kept[i] = false;
      found = true;
    }
    if (!found)
      warn(status, "'" + std::string(trim(d.view())) + "' path not found in '" + std::string(trim(path.name.view())) +
                       "' searchpath entry in global path(KRFdelitem_path)");
  }
  // The survivors are copied out because `entries` views the list that set_entries is about to
  // reallocate.
  std::vector<Text256> left;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (kept[i]) left.push_back(entries[i]);
  const auto count = static_cast<std::int32_t>(left.size());
  // When the counter agrees with the list, an equal count means that nothing matched, so the list
  // is neither rebuilt nor checked.
  if (count == path.counter) return;
  // Stored before the test for zero, because KRFdeldir reads a counter of 0 as the sign that the
  // path must go.
  path.counter = count;
  // An emptied path keeps its list: the caller removes the path.
  if (count == 0) return;
  set_entries(path, left, status);
  path.check(status);
}

void KRFaddtoend_path(KRTpath& path, std::span<const Text256> directories, KRTstatus& status) {
  add_entries(path, directories, true, status);
}

void KRFaddtobeg_path(KRTpath& path, std::span<const Text256> directories, KRTstatus& status) {
  add_entries(path, directories, false, status);
}

void KRFshow_path(const KRTpath& path, KRTstatus& status) {
  // The test concerns the global list, not the argument: a path object held by a caller prints
  // nothing either while no global path exists.
  if (no_paths()) return;
  KRFwrite_line(std::string(trim(path.name.view())) + std::string(kPathSeparator), status);
  for (const Text256& d : entries_in_use(path)) KRFwrite_line_indented(trim(d.view()), 4, " ", status);
  KRFwrite_line(" ", status);
}

// ---------------------------------------------------------------------------------------------
// The global list

std::span<const KRTpath> KRFglobal_paths() { return global_list().flat(); }

// The wanted name is normalised once and compared with names that were normalised when stored. The
// result is 0 for an empty list, an overlong name or no match, so callers need a single test.
std::int32_t KRFfind_path(std::string_view name) {
  Text256 wanted;
  if (no_paths() || !normal_name(name, wanted)) return 0;
  const std::span<const KRTpath> paths = global_list().flat();
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (trim(paths[i].name.view()) == trim(wanted.view())) return static_cast<std::int32_t>(i + 1);
  return 0;
}

void KRFaddpath(std::string_view name, std::span<const Text256> directories, KRTstatus& status) {
  Text256 stored;
  if (!normal_name(name, stored)) {
    KRFstatus_add(status, kFacClass, kError, 2, "path name longer than 256 characters (KRFaddpath)");
    return;
  }
  if (KRFfind_path(name) != 0) {
    warn_name(status, name, "' already exists in global path, use KRFaddtoend/KRFaddtobeg instead(KRFaddpath)");
    return;
  }
  PlainArray<KRTpath, 1>& list = global_list();
  const auto n = static_cast<std::int32_t>(list.size());
  PlainArray<KRTpath, 1> grown;
  alloc_plain_array(grown, {n + 1}, status);
  if (!grown.allocated()) return;  // the list stays as it was
  // Elements are moved only after the new array is known to exist, since moving empties the old
  // ones. With 2 paths the new array has 3 places and the last stays blank for the addition.
  std::move(list.flat().begin(), list.flat().end(), grown.flat().begin());
  list = std::move(grown);
  // Must follow the assignment above: path_at looks in the global list, which has no position n +
  // 1 until the grown array is in place.
  KRTpath& added = path_at(n + 1);
  added.name = Text256(name);
  added.normalise_name();
  set_entries(added, directories, status);
  added.check(status);
}

void KRFaddtoend(std::string_view name, std::span<const Text256> directories, KRTstatus& status) {
  // An empty list makes this return silently; the warning about an unknown name appears only when
  // at least one other path exists.
  if (no_paths()) return;
  const std::int32_t k = KRFfind_path(name);
  if (k == 0)
    warn_name(status, name, "' not found in global path(KRFaddtoend)");
  else
    KRFaddtoend_path(path_at(k), directories, status);
}

void KRFaddtobeg(std::string_view name, std::span<const Text256> directories, KRTstatus& status) {
  if (no_paths()) return;
  const std::int32_t k = KRFfind_path(name);
  if (k == 0)
    warn_name(status, name, "' not found in global path(KRFaddtobeg)");
  else
    KRFaddtobeg_path(path_at(k), directories, status);
}

void KRFdelpath(std::string_view name, KRTstatus& status) {
  if (no_paths()) return;
  const std::int32_t k = KRFfind_path(name);
  if (k == 0) {
    warn_name(status, name, "' not found in global path(KRFdelpath)");
    return;
  }
  PlainArray<KRTpath, 1>& list = global_list();
  const auto n = static_cast<std::int32_t>(list.size());
  // Removing the last path releases the array instead of leaving one of length zero, which keeps
  // the rule that a list without paths is unallocated.
  if (n == 1) {
    list.release();
    return;
  }
  PlainArray<KRTpath, 1> rest;
  alloc_plain_array(rest, {n - 1}, status);
  if (!rest.allocated()) return;
  // The write position advances only for paths that are kept, which closes the gap: with n = 3 and
  // k = 2, paths 1 and 3 land in places 1 and 2.
  auto out = rest.flat().begin();
  for (std::int32_t i = 1; i <= n; ++i)
    if (i != k) *out++ = std::move(path_at(i));
  list = std::move(rest);
}

void KRFdeldir(std::string_view name, std::span<const Text256> directories, KRTstatus& status) {
  if (no_paths()) return;
  const std::int32_t k = KRFfind_path(name);
  if (k == 0) {
    warn_name(status, name, "' not found in global path(KRFdeldir)");
    return;
  }
  KRTpath& path = path_at(k);
  KRFdelitem_path(path, directories, status);
  if (path.counter != 0) return;
  KRFwrite_line("path name '" + std::string(trim(name)) + "' is now empty and will be removed", status);
  // A copy is taken because KRFdelpath replaces the array that holds `path`; a view of path.name
  // would refer to storage given up during the call.
  const Text256 stored = path.name;
  KRFdelpath(stored.view(), status);
}

void KRFcopygpath(PlainArray<KRTpath, 1>& copy, KRTstatus& status) {
  free_plain_array(copy, status);
  if (no_paths()) {
    warn(status, "global path object empty, returning empty path(KRFcopygpath)");
    alloc_plain_array(copy, {1}, status);
    if (!copy.allocated()) return;
    KRTpath& blank = copy.flat()[0];
    alloc_plain_array(blank.directory, {1}, status);
    // The counter follows the outcome of the allocation, so it agrees with the list whether or not
    // the blank directory could be made.
    blank.counter = blank.directory.allocated() ? 1 : 0;
    return;
  }
  copy = global_list();
}

void KRFshowpath(std::string_view name, KRTstatus& status) {
  if (no_paths()) return;
  if (trim(name).empty()) {
    KRFwrite_line(" ", status);
    for (const KRTpath& path : KRFglobal_paths()) KRFshow_path(path, status);
    return;
  }
  const std::int32_t k = KRFfind_path(name);
  if (k == 0)
    warn_name(status, name, "' not found in global path(KRFshowpath)");
  else
    KRFshow_path(path_at(k), status);
}

// ---------------------------------------------------------------------------------------------
// Resolution

std::string KRFtranslate_read(std::string_view name) {
  const std::string given(name);
  // The name as given is tried first, so an existing file whose own name contains ":::" wins over
  // the search path.
  if (no_paths() || file_exists(trim(name))) return given;
  std::int32_t k = 0;
  std::string_view file;
  if (!split_name(name, k, file)) return given;
  for (const Text256& entry : entries_in_use(path_at(k))) {
    const std::optional<std::string> found = candidate(entry, file);
    if (found && file_exists(*found)) return *found;
  }
  return given;
}

std::string KRFtranslate_write(std::string_view name, std::int32_t mode) {
  const std::string given(name);
  if (no_paths()) return given;
  // Only these two modes probe for a place to make a file. The others, including the remaining
  // writing modes, need a file that is found as for reading.
  if (mode != kFileReadWrite && mode != kFileCreate) return KRFtranslate_read(name);
  std::int32_t k = 0;
  std::string_view file;
  if (!split_name(name, k, file)) return given;
  for (const Text256& entry : entries_in_use(path_at(k))) {
    const std::optional<std::string> found = candidate(entry, file);
    // The probe asks whether the directory accepts new files; whether the candidate itself already
    // exists is not looked at. The first directory that passes ends the search.
    if (found && can_create_in(trim(entry.view()))) return *found;
  }
  return given;
}

std::string KRFunresolved_name(std::string_view resolved, std::int32_t mode) {
  const std::int32_t p = KRFfind_substring(resolved, 1, kPathSeparator);
  if (p == 0) return {};
  const auto at = static_cast<std::size_t>(p - 1);
  const std::string path = "search path '" + std::string(trim(resolved.substr(0, at))) + "'";
  const std::string file = "file '" + std::string(trim(resolved.substr(at + kPathSeparator.size()))) + "'";
  // Tested before the lookup, since for such a writer the answer is the same whether or not the
  // path exists. The later tests go from an unknown path to a known one whose directories all
  // failed.
  if (mode == kNameNotTranslated)
    return "search paths are not applied to this file, so " + path + " gives no folder for " + file;
  if (KRFfind_path(resolved.substr(0, at)) == 0) return "no " + path + " for " + file;
  if (mode == kFileReadWrite || mode == kFileCreate) return path + " has no folder in which " + file + " can be made";
  return path + " has no folder holding " + file;
}

std::string KRFtranslate_for_writing(std::string_view name, std::int32_t mode, std::string& refusal) {
  std::string translated = KRFtranslate_write(name, mode);
  // The check is made on the translated name, not the given one: a successful translation has
  // replaced the "path:::" part, so a separator still present normally means that no directory
  // served.
  refusal = KRFunresolved_name(trim(translated), mode);
  return translated;
}

bool resolve_file_name(std::string_view name, std::int32_t mode, Text256& resolved, std::string& reason) {
  // Wider than the modes that KRFtranslate_write probes for: kFileReadWriteOld and kFileCreateXml
  // resolve as for reading but are still refused when ":::" remains. In other modes an unresolved
  // name passes through, and the caller's open has to deal with it.
  const bool writes =
      mode == kFileReadWrite || mode == kFileReadWriteOld || mode == kFileCreate || mode == kFileCreateXml;
  std::string refusal;
  const std::string translated =
      writes ? KRFtranslate_for_writing(name, mode, refusal) : KRFtranslate_write(name, mode);
  const std::string_view n = trim(translated);
  // Comes before the assignment to the fixed-width `resolved`, which could not hold the whole
  // name. An overlong name gets this reason even when a refusal is also waiting, and on false
  // `resolved` keeps its earlier value.
  if (n.size() > Text256::length) {
    reason = "file name longer than 256 characters";
    return false;
  }
  if (!refusal.empty()) {
    reason = refusal;
    return false;
  }
  resolved = n;
  return true;
}

}  // namespace vx
