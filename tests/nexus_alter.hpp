// Alterations of a closed NeXus object file through HDF5 alone, as another tool would leave it: an
// item replaced by one of another form (a string of variable length, a string of another length,
// numbers of another type or rank), by a group, or taken out; two entries swapped; an attribute
// added; the file cut short. For the object-file tests, the fuzz driver and the Octave tests. Also
// HDF5's own clean-up, as a host that uses HDF5 itself runs it at its exit, and its printing of its
// reports, as such a host has it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test::alter {

/// How a replacement stores its elements.
enum class Stored {
  vlen_text,   // strings of variable length (what h5py writes for a Python str)
  fixed_text,  // strings of `text_length` bytes
  int8, int16, int32, int64, uint32, int32_big_endian, float32, float64,
  compound,    // a record of an integer and a real
};

/// A data item or attribute to put in place of the one at a path.
struct Replacement {
  Stored stored = Stored::int32;
  std::vector<std::uint64_t> dims = {1};  // slowest first; empty for a scalar
  std::size_t text_length = 3;
  bool null_space = false;  // a dataspace with no elements at all
  std::string text;         // what every string holds; empty: "abc" or the alphabet
  std::vector<double> numbers;  // what the numbers hold in turn, repeated; empty: 1, 2, 3, ...
};

/// Parses "vlen", "text5", "int64", "float32", "int32be", "compound", ... optionally followed by
/// dimensions: "[3]", "[2,2]", "[]" (a scalar) or "[null]" (without them: one element), and by what
/// the elements hold in parentheses: for strings the text of each, "vlen[](NXKRTbase)"; for numbers
/// values separated by commas, taken in turn, "int32[2](-1,3)" (integers for the integer forms).
std::optional<Replacement> parse_replacement(std::string_view word);

/// The item at the path replaced by one of that form, holding what it says, else "abc..." or 1, 2, 3, ...
bool replace_item(const std::string& file, const std::string& path, const Replacement& r);
/// The entry at the path replaced by an empty group of that NeXus class.
bool replace_with_group(const std::string& file, const std::string& path, const std::string& nx_class);
/// The entry at the path taken out.
bool remove_entry(const std::string& file, const std::string& path);
/// The two entries exchange their places.
bool swap_entries(const std::string& file, const std::string& a, const std::string& b);
/// An attribute of that name and form on the object at the path (an existing one replaced).
bool set_attribute(const std::string& file, const std::string& path, const std::string& name, const Replacement& r);
/// The file cut to that many bytes.
bool truncate_file(const std::string& file, std::uintmax_t bytes);

/// One change, written as the tests write it, to the entry at the path:
///   FORM            the item replaced by one of that form (see parse_replacement)
///   group:CLASS     an empty group of that NeXus class in its place
///   remove          taken out
///   swap:PATH       exchanged with the entry at PATH
///   @NAME=FORM      an attribute of that name and form set on it
bool apply(const std::string& file, const std::string& path, std::string_view change);

struct Entry {
  std::string path;
  bool group = false;
};
/// Every group and item below the root, each group before what it holds.
std::vector<Entry> entries(const std::string& file);

/// The text of a string attribute of the object at the path ("/" for the file's root); none when it
/// is absent or not a string.
std::optional<std::string> text_attribute(const std::string& file, const std::string& path, const std::string& name);

/// HDF5's clean-up at a host's exit (H5close): every file still open is closed. False when HDF5
/// reports a failure; a file whose earlier close failed makes it read freed memory.
bool close_hdf5_library();

/// HDF5 prints its report of every failure on the error output, as it does unless told otherwise.
void print_hdf5_reports();
/// Whether HDF5 prints them so still.
bool hdf5_reports_printed();

}  // namespace vx::test::alter
