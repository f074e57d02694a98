// The NeXus calls under the object-file layer (internal to files/): directory look-ups, the confirm
// step before a read, the prepare step before a write and the whole-item transfers.
//
// An item rewritten with data smaller than what it holds keeps its stored dimensions (NeXus can
// neither shrink nor delete an item): the rest of it is overwritten with a fill and the attribute
// "used_extents" records the dimensions in use, which every read honours. An array with an extent
// of 0 is stored the same way in an item of extent 1. Items written whole carry no attribute.
#pragma once

#include <napi.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/array.hpp"
#include "core/status.hpp"
#include "files/file_table.hpp"
#include "files/fileio.hpp"
#include "files/hdf5_layout.hpp"

namespace vx::nexus {

inline constexpr int kMaxRank = 4;
inline constexpr const char* kUsedExtents = "used_extents";

/// Dimensions of an item, listed slowest-varying first as NeXus records them.
struct Shape {
  int rank = 0;
  std::array<std::int64_t, kMaxRank> dims{};

  [[nodiscard]] std::int64_t count() const {
    std::int64_t n = 1;
    for (int d = 0; d < rank; ++d) n *= dims[static_cast<std::size_t>(d)];
    return n;
  }
  friend bool operator==(const Shape&, const Shape&) = default;
};

/// The item shape of an array with these extents (first index fastest): the extents reversed.
template <std::size_t R>
Shape shape_of(const std::array<Index, R>& extents) {
  Shape s;
  s.rank = static_cast<int>(R);
  for (std::size_t d = 0; d < R; ++d) s.dims[R - 1 - d] = extents[d];
  return s;
}

/// The extents, in the array's index order, of an item shape of rank R.
template <std::size_t R>
std::array<Index, R> extents_of(const Shape& s) {
  std::array<Index, R> e{};
  for (std::size_t d = 0; d < R; ++d) e[d] = static_cast<Index>(s.dims[R - 1 - d]);
  return e;
}

/// The element type of an array as an item type.
template <class T>
constexpr int item_type() {
  if constexpr (std::is_same_v<T, double>)
    return NX_FLOAT64;
  else
    return NX_INT32;
}

enum class EntryKind { absent, item, group, failure };

/// An entry of the current group: a data item (with its type) or a group (with its class).
struct Entry {
  EntryKind kind = EntryKind::absent;
  std::string nx_class;
  int type = 0;
  hdf5::Node seen;  // what HDF5 shows of it, in an HDF5 file
};

/// After a NeXus write that failed with this error (errno): when the error is one of room on the disc
/// (full disc, size limit, quota) or of the device, the file is given up and true is returned. A
/// given-up file takes no more reads or writes, its writes go to the null device (so that what HDF5
/// still holds for it, and its close, cannot fail: see hdf5::divert_to_null), the console says so
/// once, and its close fails. The disc keeps what had reached it.
bool give_up(OpenFile& f, int error);

/// Whether a failed step that may write is made once more after the file was given up.
enum class Again { yes, no };

/// Runs a step that may write to the file (a NeXus call, or an HDF5 flush), which says whether it
/// succeeded; true when it did. A step whose failure gives the file up is made once more, into the
/// null device, so that no part of the file that HDF5 has handed out stays unwritten: the close
/// would otherwise extend the file over it, which the null device cannot do. A step that cannot
/// be made twice (a close, which lets its object go whatever it met) is not made again.
template <class Step>
bool written(OpenFile& f, Step&& step, Again again = Again::yes) {
  errno = 0;
  if (step()) return true;
  if (give_up(f, errno) && again == Again::yes) step();
  return false;
}
/// The same for a NeXus call.
template <class Call>
bool nexus_written(OpenFile& f, Call&& call, Again again = Again::yes) {
  return written(f, [&] { return call() == NX_OK; }, again);
}

/// Looks the name up among the entries of the current group (case-sensitive, whole name). In an HDF5
/// file the look-up is HDF5's: the library's own listing reads every entry it passes, in forms it
/// cannot always take. A group that would send the library to another file is a failure.
Entry find_entry(OpenFile& f, std::string_view name);
/// The absolute path of the current group (with no item open).
std::string group_path(NXhandle h);
/// The absolute path of an entry of the current group (with no item open).
std::string item_path(NXhandle h, std::string_view name);

/// What the confirm step found of an item.
struct ItemInfo {
  int stored_type = 0;
  Shape stored;
  Shape used;  // the dimensions in use: the stored ones unless marked smaller
};

enum class Confirm { ok, absent, mismatch };

/// Opens the named item of the current group and checks its rank and that its type can be read
/// as the expected type. In an HDF5 file the item is first checked, before the library opens it,
/// to be in the form the layer writes: a text one string of fixed length, numbers of that rank.
/// On ok the item stays open for `read_item`; otherwise it is closed.
Confirm confirm_item(OpenFile& f, std::string_view name, int expected_type, int rank, ItemInfo& info);
/// Reads the part in use of the item that `confirm_item` opened into `dest` (elements of the
/// expected type, slowest dimension first), converting types of the same kind; closes the item.
/// False when a value does not fit the expected type.
bool read_item(OpenFile& f, const ItemInfo& info, int expected_type, void* dest);

/// What the prepare step found or made.
struct Prepared {
  std::string path;     // of the item in the file
  Shape stored;         // its dimensions
  bool marked = false;  // it may carry "used_extents"
};
/// The prepare step: reuses an item of exactly this type, this rank and at least these dimensions,
/// in the form the layer writes; otherwise makes the item, after removing whatever stood at the name
/// (an item that cannot take the data, a group). The item stays open on success.
bool prepare_item(OpenFile& f, std::string_view name, int type, const Shape& shape, Prepared& prepared);
/// Stores the data (slowest dimension first) in the item that `prepare_item` opened, the rest of a
/// larger item overwritten with a fill; closes the item.
bool put_item(OpenFile& f, const Prepared& prepared, int type, const Shape& shape, const void* data);
/// Closes the item that `prepare_item` opened, once everything written to it is in the file; false
/// when that fails (see `written`).
bool end_item(OpenFile& f, const std::string& path);
/// Removes the entry of that name (there, and with no item open) from the current group, with
/// everything below it; false when it cannot be removed (only an HDF5 file's entries can, and a
/// failure for want of room gives the file up). What was marked of the items removed is forgotten
/// with them.
bool remove_entry(OpenFile& f, const std::string& name);
/// Both steps.
bool write_item(OpenFile& f, std::string_view name, int type, const Shape& shape, const void* data);
/// Whether the item at that path (open or not) has an attribute of that name, with its type and
/// length. An attribute in a form the layer does not write has type -1.
bool find_attribute(OpenFile& f, const std::string& path, const char* name, int& type, int& length);

/// The open file of a record, or null after adding "no open file in KRTfileio (routine)".
OpenFile* open_file(const KRTfileio& file, std::string_view routine, KRTstatus& status);
/// The open file for an item routine; null for no open file (with the reason added), inside a
/// group that could not be opened, where every item fails, and for a file given up.
OpenFile* item_file(const KRTfileio& file, std::string_view routine, KRTstatus& status);
/// Adds "Error in <routine> of <name>", the name between single quotes when asked; nothing for a
/// file given up once the call has failed, as every later item of it would.
void item_error(const KRTfileio& file, std::string_view routine, std::string_view name, bool quoted, KRTstatus& status);

/// Size in bytes of one element of an item type (0 for a type the layer cannot read).
int element_size(int type);

}  // namespace vx::nexus
