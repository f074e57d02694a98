// What an HDF5 file under an open NeXus file holds, looked at with HDF5 itself (internal to files/).
//
// The NeXus library describes every string as NX_CHAR, fixed or variable-length, and reads some forms
// it never writes into buffers of the wrong size; it also reads the data of a variable-length string
// only to tell its length. So entries, items and attributes are looked at here first, through the
// HDF5 file that the NeXus library opened, and only forms the layer writes reach the library's
// reads. HDF5's own headers stay in the source: an id is HDF5's 64-bit hid_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::hdf5 {

using Id = std::int64_t;
inline constexpr Id kNoFile = -1;

/// The HDF5 files open in the process.
std::vector<Id> open_files();
/// The one file open now that `before` did not hold, or kNoFile when there is none or more than one.
Id file_opened_since(const std::vector<Id>& before);
/// Whether the named file is an HDF5 file.
bool is_hdf5_file(const std::string& name);

/// Sends every later write and read of the open file to the null device, so that what HDF5 still
/// holds for it, and its close, can no longer fail on the disc: HDF5 1.10 frees a file whose close
/// fails yet keeps its id, and its own clean-up at the process's exit then reads freed memory. What
/// the file holds on the disc stays as it is. False when the file's descriptor cannot be had (a
/// driver other than HDF5's default one).
bool divert_to_null(Id file);
/// Whether the id still names an open file (after a close: whether the close failed).
bool still_open(Id file);

/// Writes out what HDF5 holds back of the open dataset at that path (its data, in a small one, and
/// its header), so that closing it writes nothing more: a dataset whose close fails to write is
/// freed with its storage still unwritten. False when that fails; errno then tells why.
bool flush_dataset(Id file, const std::string& path);
/// Writes out everything HDF5 holds back of the file, its cache of the file's own structure
/// included: until then an object written may be nowhere but in memory. False when that fails;
/// errno then tells why.
bool flush_file(Id file);

/// The element type and dataspace of a data item or attribute.
struct Form {
  int nx_type = -1;               // the NeXus type the library gives it (-1: one it does not know)
  bool variable_string = false;   // a string of variable length
  std::size_t element_size = 0;   // bytes of one element; a fixed string's length
  int rank = -1;                  // 0 for a scalar, -1 for an empty (null) dataspace
  std::vector<std::int64_t> dims;  // slowest first
};

enum class Kind { absent, dataset, group, other, failure };

/// An entry of a group, as far as the layer needs it.
struct Node {
  Kind kind = Kind::absent;
  Form form;              // of a dataset
  std::string nx_class;   // of a group: its NX_class, "" when it has none in a form the library reads
  bool external = false;  // it carries "napimount", on which the library would open another file
};

/// The entry at that absolute path (a group's path and a name without "/").
Node node(Id file, const std::string& path);

/// The names of the entries of the group at that absolute path; false when it cannot be listed.
bool entry_names(Id file, const std::string& path, std::vector<std::string>& names);
/// Removes the entry at that absolute path, with everything below it; the file keeps its length.
/// False when that fails; errno then tells why.
bool remove_entry(Id file, const std::string& path);

/// As flush_file, with the part of the file that HDF5 has handed out but not yet written taken on the
/// disc first: HDF5 puts there the structures it adds, and a flush that could rewrite a structure in
/// place but not write what it comes to refer to would leave a structure that refers to nothing.
/// False when the disc or a limit has no room for it, before anything is written, or when the flush
/// fails; errno then tells why. A file whose descriptor cannot be had (a driver other than HDF5's
/// default one), or that is no longer a file on the disc (given up, see divert_to_null), is flushed
/// as it is.
bool flush_in_room(Id file);
/// Puts a text attribute (one string of fixed length) of that name on the object at that path,
/// unless it has one of that name already. False when that fails; errno then tells why.
bool set_text_attribute(Id file, const std::string& path, const char* name, std::string_view text);
/// Removes the named attribute of the object at that path, when it has one; the file keeps its
/// length. False when that fails; errno then tells why.
bool remove_attribute(Id file, const std::string& path, const char* name);

/// The named attribute of the object at that path; false when it is absent. One that is there but
/// cannot be looked at has the form of no type (-1).
bool attribute(Id file, const std::string& path, const char* name, Form& form);
/// Reads a 32-bit integer attribute of exactly out.size() elements.
bool read_int32_attribute(Id file, const std::string& path, const char* name, std::span<std::int32_t> out);

}  // namespace vx::hdf5
