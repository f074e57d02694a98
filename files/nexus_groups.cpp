#include "files/nexus_groups.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "files/nexus_item.hpp"

namespace vx {

namespace {

/// Group failures go to the console through a status object of their own.
void console_error(const std::string& text) {
  KRTstatus own;
  KRFstatus_add(own, kFacFiles, kError, 2, text);
}

/// "Error in <routine> of <name> <word> <class>", the class as passed or NXentry for a blank one.
std::string group_message(std::string_view routine, std::string_view name, std::string_view word,
                          std::string_view class_name) {
  std::string text = "Error in ";
  text += routine;
  text += " of ";
  text += trim_right(name);
  text += ' ';
  text += word;
  text += ' ';
  text += trim_right(class_name).empty() ? std::string_view("NXentry") : trim_right(class_name);
  return text;
}

/// The open file of a group routine, or null after showing why on the console.
OpenFile* group_file(const KRTfileio& file, std::string_view routine) {
  OpenFile* f = file_table_find(file);
  if (f == nullptr) console_error("no open file in KRTfileio (" + std::string(routine) + ")");
  return f;
}

/// A file given up has said why once: its group routines do nothing more, and the items inside fail.
bool given_up(const OpenFile* f) { return f != nullptr && f->given_up(); }

/// Writes one rank-1 item of n elements.
void write_single(const KRTfileio& file, std::string_view routine, std::string_view name, int type,
                  const void* data, std::int64_t n, KRTstatus& status) {
  OpenFile* f = nexus::item_file(file, routine, status);
  nexus::Shape shape;
  shape.rank = 1;
  shape.dims[0] = n;
  if (f == nullptr || !nexus::write_item(*f, trim_right(name), type, shape, data))
    nexus::item_error(file, routine, name, false, status);
}

/// Reads a one-element integer or real item into `value` (of the expected type).
template <class T>
void read_single(const KRTfileio& file, std::string_view routine, std::string_view name, T& value,
                 KRTstatus& status) {
  OpenFile* f = nexus::item_file(file, routine, status);
  nexus::ItemInfo info;
  T v{};
  constexpr int type = nexus::item_type<T>();
  bool ok = f != nullptr && nexus::confirm_item(*f, trim_right(name), type, 1, info) == nexus::Confirm::ok;
  if (ok) {
    if (info.used.count() == 1) {
      ok = nexus::read_item(*f, info, type, &v);
    } else {
      NXclosedata(f->handle);
      ok = false;
    }
  }
  if (ok)
    value = v;
  else
    nexus::item_error(file, routine, name, false, status);
}

/// Element groups are numbered with this many digits, zero-filled.
constexpr int kElementDigits = 5;
static_assert(kMaxStoredElements == 99999, "the largest number of kElementDigits digits");

/// The routine whose line a failed removal gives.
constexpr std::string_view kRemoveRoutine = "KRBfileRemoveEntry";

/// The element number of an element group name of the field (field, "_", the digits), or -1.
std::int32_t element_number(std::string_view entry, std::string_view field) {
  if (entry.size() != field.size() + 1 + kElementDigits || !entry.starts_with(field) || entry[field.size()] != '_')
    return -1;
  std::int32_t n = 0;
  for (const char c : entry.substr(field.size() + 1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

/// The element groups of the field in the current group numbered past the count: all of them where
/// HDF5 can list the group; else those found one after another from count + 1, as a read counts.
std::vector<std::string> entries_past(OpenFile& f, std::string_view field, std::int32_t count) {
  std::vector<std::string> names;
  if (f.hdf5_file != hdf5::kNoFile && hdf5::entry_names(f.hdf5_file, nexus::item_path(f.handle, ""), names)) {
    std::erase_if(names, [&](const std::string& n) { return element_number(n, field) <= count; });
    return names;
  }
  names.clear();
  for (std::int32_t k = count + 1; k <= kMaxStoredElements; ++k) {
    std::string name = KRBelementGroupName(field, k);
    if (nexus::find_entry(f, name).kind == nexus::EntryKind::absent) break;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

std::string KRBnexusClass(std::string_view class_name) {
  const std::string_view c = trim_right(class_name);
  return c.empty() ? std::string("NXentry") : "NX" + std::string(c);
}

std::string KRBentryGroupName(std::string_view entry_name, std::string_view class_name) {
  const std::string_view e = trim_right(entry_name);
  return std::string(e.empty() ? short_class_name(trim_right(class_name)) : e);
}

std::string KRBelementGroupName(std::string_view field_name, std::int32_t element) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", kElementDigits, element);
  return std::string(trim_right(field_name)) + "_" + digits;
}

bool KRBnexusNameFits(std::string_view name) {
  const std::string_view n = trim_right(name);
  return n.size() <= kNexusNameLength && KRBnexusPathName(n) == nullptr;
}

bool KRBcheckNexusName(std::string_view what, std::string_view name, std::string_view routine, KRTstatus& status) {
  const std::string_view n = trim_right(name);
  std::string refusal(what);
  if (n.size() > kNexusNameLength) {
    refusal += " of " + std::to_string(n.size()) + " characters, more than the " + std::to_string(kNexusNameLength) +
               " of a NeXus name";
  } else if (const NexusPathName* p = KRBnexusPathName(n)) {
    refusal.append(" '").append(n).append("' ").append(p->why);
  } else {
    return true;
  }
  add_error(status, named(refusal, routine), kFacFiles);
  return false;
}

void KRBfileMakeGroup(const KRTfileio& file, std::string_view group_name, std::string_view class_name) {
  constexpr std::string_view routine = "KRBfileMakeGroup";
  OpenFile* f = group_file(file, routine);
  if (given_up(f)) return;
  bool ok = f != nullptr && f->missing_levels == 0;
  if (ok) {
    // An existing entry is refused here: the library's own make would fail on it all the same.
    const std::string name(trim_right(group_name));
    ok = KRBnexusNameFits(name) && nexus::find_entry(*f, name).kind == nexus::EntryKind::absent &&
         nexus::nexus_written(*f, [&] { return NXmakegroup(f->handle, name.c_str(), KRBnexusClass(class_name).c_str()); });
  }
  if (!ok) console_error(group_message(routine, group_name, "type", class_name));
}

void KRBfileOpenGroup(const KRTfileio& file, std::string_view group_name, std::string_view class_name) {
  constexpr std::string_view routine = "KRBfileOpenGroup";
  OpenFile* f = group_file(file, routine);
  if (given_up(f)) return;
  if (f == nullptr) {
    console_error(group_message(routine, group_name, "class", class_name));
    return;
  }
  bool ok = f->missing_levels == 0;
  if (ok) {
    // The class is compared before the library's open, which leaves the file at a wrong level when
    // it finds another class.
    const std::string name(trim_right(group_name));
    const nexus::Entry e = KRBnexusNameFits(name) ? nexus::find_entry(*f, name) : nexus::Entry{};
    ok = e.kind == nexus::EntryKind::group && e.nx_class == KRBnexusClass(class_name) &&
         NXopengroup(f->handle, name.c_str(), e.nx_class.c_str()) == NX_OK;
    if (ok) ++f->open_levels;
  }
  if (!ok) {
    ++f->missing_levels;
    console_error(group_message(routine, group_name, "class", class_name));
  }
}

void KRBfileCloseGroup(const KRTfileio& file, std::string_view group_name) {
  constexpr std::string_view routine = "KRBfileCloseGroup";
  OpenFile* f = group_file(file, routine);
  if (given_up(f)) return;
  bool ok = f != nullptr;
  if (ok && f->missing_levels > 0) {
    --f->missing_levels;  // leaving a group that was never opened; its open already told
    return;
  }
  // The library takes a close with no group open as done: a walk that closes more groups than it
  // opened would go on unseen.
  ok = ok && f->open_levels > 0 && NXclosegroup(f->handle) == NX_OK;
  if (ok) --f->open_levels;
  if (!ok) console_error("Error in KRBfileCloseGroup of " + std::string(trim_right(group_name)));
}

void KRBfileRemoveEntry(const KRTfileio& file, std::string_view name, KRTstatus& status) {
  OpenFile* f = nexus::item_file(file, kRemoveRoutine, status);
  const std::string n(trim_right(name));
  if (f == nullptr || nexus::find_entry(*f, n).kind == nexus::EntryKind::absent) return;
  if (!nexus::remove_entry(*f, n)) nexus::item_error(file, kRemoveRoutine, n, false, status);
}

void KRBfileMakeWay(const KRTfileio& file, std::string_view group_name, std::string_view class_name, KRTstatus& status) {
  OpenFile* f = file_table_find(file);
  const std::string n(trim_right(group_name));
  // Where the group's own routines fail, they say so: nothing is in the way of a group not made.
  if (f == nullptr || f->missing_levels > 0 || f->given_up() || !KRBnexusNameFits(n)) return;
  const nexus::Entry e = nexus::find_entry(*f, n);
  if (e.kind == nexus::EntryKind::absent || e.kind == nexus::EntryKind::failure ||
      (e.kind == nexus::EntryKind::group && e.nx_class == KRBnexusClass(class_name)))
    return;
  if (!nexus::remove_entry(*f, n)) nexus::item_error(file, kRemoveRoutine, n, false, status);
}

void KRBfileRemoveElements(const KRTfileio& file, std::string_view field_name, std::int32_t count, KRTstatus& status) {
  OpenFile* f = nexus::item_file(file, kRemoveRoutine, status);
  if (f == nullptr) return;
  for (const std::string& name : entries_past(*f, trim_right(field_name), std::max(count, 0)))
    if (!nexus::remove_entry(*f, name)) nexus::item_error(file, kRemoveRoutine, name, false, status);
}

void KRBfileWriteChar(const KRTfileio& file, std::string_view name, std::string_view text, KRTstatus& status) {
  std::string_view t = trim_right(text);
  if (t.empty()) t = " ";
  write_single(file, "KRBfileWriteChar", name, NX_CHAR, t.data(), static_cast<std::int64_t>(t.size()), status);
}

void detail::read_char_item(const KRTfileio& file, std::string_view name, char* text, std::size_t n, KRTstatus& status) {
  constexpr std::string_view routine = "KRBfileReadChar";
  OpenFile* f = nexus::item_file(file, routine, status);
  nexus::ItemInfo info;
  bool ok = f != nullptr && nexus::confirm_item(*f, trim_right(name), NX_CHAR, 1, info) == nexus::Confirm::ok;
  if (ok) {
    const auto k = static_cast<std::size_t>(info.used.dims[0]);
    if (k <= n) {
      std::string buf(k, ' ');
      ok = nexus::read_item(*f, info, NX_CHAR, buf.data());
      if (ok) {
        std::fill_n(text, n, ' ');
        std::copy_n(buf.data(), k, text);
      }
    } else {
      NXclosedata(f->handle);
      ok = false;
    }
  }
  if (!ok) nexus::item_error(file, routine, name, false, status);
}

void KRBfileWriteInteger(const KRTfileio& file, std::string_view name, std::int32_t value, KRTstatus& status) {
  write_single(file, "KRBfileWriteInteger", name, NX_INT32, &value, 1, status);
}

void KRBfileReadInteger(const KRTfileio& file, std::string_view name, std::int32_t& value, KRTstatus& status) {
  read_single(file, "KRBfileReadInteger", name, value, status);
}

void KRBfileWriteReal(const KRTfileio& file, std::string_view name, double value, KRTstatus& status) {
  write_single(file, "KRBfileWriteReal", name, NX_FLOAT64, &value, 1, status);
}

void KRBfileReadReal(const KRTfileio& file, std::string_view name, double& value, KRTstatus& status) {
  read_single(file, "KRBfileReadReal", name, value, status);
}

void KRBfileWriteLogical(const KRTfileio& file, std::string_view name, bool value, KRTstatus& status) {
  const std::int32_t v = value ? 1 : 0;
  write_single(file, "KRBfileWriteLogical", name, NX_INT32, &v, 1, status);
}

void KRBfileReadLogical(const KRTfileio& file, std::string_view name, bool& value, KRTstatus& status) {
  std::int32_t v = value ? 1 : 0;
  read_single(file, "KRBfileReadLogical", name, v, status);
  value = v != 0;
}

void KRBfindGroup(const KRTfileio& file, std::string_view group_name, Text256& class_name, bool& found,
                  KRTstatus& status) {
  found = false;
  OpenFile* f = nexus::open_file(file, "KRBfindGroup", status);
  if (f != nullptr && f->missing_levels > 0) return;  // nothing lies inside a group that is missing
  if (given_up(f)) return;
  nexus::Entry e;
  if (f == nullptr)
    e.kind = nexus::EntryKind::failure;
  else
    e = nexus::find_entry(*f, trim_right(group_name));
  if (e.kind == nexus::EntryKind::absent) return;
  if (e.kind == nexus::EntryKind::group && e.nx_class.starts_with("NX")) {
    found = true;
    class_name = e.nx_class;
    return;
  }
  const std::string_view shown = e.kind == nexus::EntryKind::failure ? class_name.trimmed() : std::string_view(e.nx_class);
  KRBfileStatus(0, "KRBfindGroup of " + std::string(trim_right(group_name)) + " class " + std::string(shown), status);
}

}  // namespace vx
