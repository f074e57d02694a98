#include "files/entry_mark.hpp"

#include <string>

#include "core/record.hpp"
#include "files/file_table.hpp"
#include "files/hdf5_layout.hpp"
#include "files/nexus_groups.hpp"
#include "files/nexus_item.hpp"

namespace vx {

namespace {

/// The open file of a write that can change the disc, in HDF5, with no failure told already; null
/// otherwise (the walk's own lines say what went wrong).
OpenFile* markable(const KRTfileio& file) {
  OpenFile* f = file_table_find(file);
  if (f == nullptr || file.mode == kFileRead || f->given_up() || f->missing_levels > 0 ||
      f->hdf5_file == hdf5::kNoFile)
    return nullptr;
  return f;
}

/// A mark or its removal, written out at once, in room taken first on the disc for all it adds to
/// the file's structure; the routine's error when that fails.
template <class Change>
bool marked(OpenFile& f, const KRTfileio& file, std::string_view entry_name, std::string_view routine,
            KRTstatus& status, Change change) {
  const bool ok = nexus::written(f, [&] { return change() && hdf5::flush_in_room(f.hdf5_file); });
  if (!ok) nexus::item_error(file, routine, entry_name, false, status);
  return ok;
}

void refuse(KRTstatus& status, const std::string& text, std::string_view routine) {
  KRFstatus_add(status, kFacFiles, kError, 2, named(text, routine));
}

std::string entry_of(std::string_view entry_name, const OpenFile& f) {
  return "entry " + std::string(trim_right(entry_name)) + " of " + f.name;
}

}  // namespace

bool KRFfile_entry_writable(const KRTfileio& file, std::string_view entry_name, std::string_view routine,
                            KRTstatus& status) {
  OpenFile* f = file_table_find(file);
  if (f == nullptr || file.mode == kFileRead || f->hdf5_file != hdf5::kNoFile ||
      nexus::find_entry(*f, trim_right(entry_name)).kind == nexus::EntryKind::absent)
    return true;
  refuse(status, entry_of(entry_name, *f) + std::string(kNotWrittenOver), routine);
  return false;
}

bool KRFfile_mark_entry(const KRTfileio& file, std::string_view entry_name, std::string_view routine,
                        KRTstatus& status) {
  OpenFile* f = markable(file);
  if (f == nullptr) return true;
  const std::string path = nexus::group_path(f->handle);
  // An entry of a file stored before has no room for the mark in its group: the part of the group
  // that the mark adds lies past the file's end, which must take it if the rest is rewritten.
  return marked(*f, file, entry_name, routine, status,
                [&] { return hdf5::set_text_attribute(f->hdf5_file, path, kUnendedWrite, kUnendedWriteText); });
}

void KRFfile_unmark_entry(const KRTfileio& file, std::string_view entry_name, std::string_view routine,
                          KRTstatus& status) {
  OpenFile* f = markable(file);
  if (f == nullptr) return;
  const std::string path = nexus::item_path(f->handle, trim_right(entry_name));
  marked(*f, file, entry_name, routine, status,
         [&] { return hdf5::remove_attribute(f->hdf5_file, path, kUnendedWrite); });
}

bool KRFfile_entry_readable(const KRTfileio& file, std::string_view entry_name, std::string_view class_name,
                            std::string_view routine, KRTstatus& status) {
  OpenFile* f = file_table_find(file);
  if (f == nullptr || f->given_up() || f->missing_levels > 0) return true;
  const std::string name(trim_right(entry_name));
  const nexus::Entry e = nexus::find_entry(*f, name);
  if (e.kind != nexus::EntryKind::group) return true;
  hdf5::Form form;
  if (f->hdf5_file != hdf5::kNoFile &&
      hdf5::attribute(f->hdf5_file, nexus::item_path(f->handle, name), kUnendedWrite, form)) {
    refuse(status, entry_of(name, *f) + std::string(kUnendedRead), routine);
    return false;
  }
  if (e.nx_class != KRBnexusClass(class_name)) {
    const std::string held = e.nx_class.starts_with("NXKRT") ? "a " + e.nx_class.substr(2)
                                                             : "a group of class " + e.nx_class;
    refuse(status, entry_of(name, *f) + " holds " + held + ", not a " + std::string(trim_right(class_name)), routine);
  }
  return true;
}

}  // namespace vx
