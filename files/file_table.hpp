// The table of open NeXus files. A `KRTfileio` crosses MATLAB as plain integers, so it carries a
// key (slot and generation, with a check word) into this table rather than the library's handle:
// a new, closed, stale or altered record names no file and can never reach a freed handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vx {

struct KRTfileio;

/// One open file.
struct OpenFile {
  void* handle = nullptr;           // the NeXus library's handle
  std::int32_t generation = 0;      // distinguishes this opening from earlier ones of the slot
  std::int32_t missing_levels = 0;  // groups entered that could not be opened (see nexus_groups)
  std::int32_t open_levels = 0;     // groups opened by the group routines and not closed yet
  /// Dimensions in use written to items during this opening, by item path (see nexus_item).
  std::map<std::string, std::vector<std::int64_t>> marks_written;
  /// The HDF5 file that the NeXus library opened for this handle, through which entries are looked
  /// at before the library touches them (see hdf5_layout); -1 for a file of another format.
  std::int64_t hdf5_file = -1;
  /// An HDF5 file whose HDF5 id was not found: nothing in it can be looked at, so nothing is read.
  bool hdf5_unseen = false;
  /// The file's name as opened, for the messages that name it.
  std::string name;
  /// Why the file takes no more reads or writes (the system's text of the error a write met); empty
  /// while it does. Set once, when a write fails for want of room (see nexus::give_up).
  std::string lost;

  /// Whether the file was given up (see `lost`).
  [[nodiscard]] bool given_up() const { return !lost.empty(); }
};

/// Enters an open handle into the table and writes its key into the record's handle block.
OpenFile& file_table_insert(KRTfileio& file, void* handle);
/// The open file that the record's key names, or null for a new, closed, stale or altered key.
OpenFile* file_table_find(const KRTfileio& file);
/// Takes the named file out of the table and returns its handle (null when the key names none).
/// The record's handle block is zeroed in every case.
void* file_table_remove(KRTfileio& file);
/// Takes every file out of the table and returns their handles; no key names a file afterwards.
std::vector<void*> file_table_take_all();
/// Number of files open through the table.
std::size_t file_table_open_count();

}  // namespace vx
