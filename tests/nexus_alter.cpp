/*
 * Changes an HDF5 file in place, one alteration per call, and reads back enough to see the result.
 * A change written as text goes through apply, which picks the operation by prefix and has
 * parse_replacement turn a form into a Replacement; make_type, make_space and fill then turn that
 * into a stored type, a shape and the elements. Each altering operation except truncate_file opens
 * the file by name for itself and closes it before returning, so calls share no handle. What they
 * do share is HDF5's error printing setting, which opening a file here switches off.
 */
#include "nexus_alter.hpp"

#include <hdf5.h>

#include "files/hdf5_owned.hpp"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <utility>

namespace vx::test::alter {

namespace {

using hdf5::Owned;

/// The file opened for writing, HDF5's error printing off while it is open.
class Writable {
 public:
  explicit Writable(const std::string& name) {
    // This setting belongs to the library's default error stack, not to the file, so it stays off
    // after this object is gone, until print_hdf5_reports or the host sets it again.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    id_ = H5Fopen(name.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  }
  ~Writable() {
    if (id_ >= 0) H5Fclose(id_);
  }
  // Copying is barred because two owners of one id would both close it.
  Writable(const Writable&) = delete;
  Writable& operator=(const Writable&) = delete;
  operator hid_t() const { return id_; }  // NOLINT
  [[nodiscard]] bool ok() const { return id_ >= 0; }

 private:
  hid_t id_ = -1;
};

// Memory layout of one compound element. make_type describes it by sizeof and HOFFSET, padding
// included, so the same type serves for the file and for the buffer fill writes.
struct Record {
  std::int32_t a;
  double b;
};

// Returns a new type id that the caller must close, or -1 for a value outside the enumeration.
// Even the plain number types are copied, since H5Tclose refuses HDF5's predefined ones and
// callers close every result alike.
hid_t make_type(const Replacement& r) {
  switch (r.stored) {
    case Stored::vlen_text: {
      const hid_t t = H5Tcopy(H5T_C_S1);
      H5Tset_size(t, H5T_VARIABLE);
      return t;
    }
    case Stored::fixed_text: {
      const hid_t t = H5Tcopy(H5T_C_S1);
      H5Tset_size(t, r.text_length);
      return t;
    }
    case Stored::int8: return H5Tcopy(H5T_STD_I8LE);
    case Stored::int16: return H5Tcopy(H5T_STD_I16LE);
    case Stored::int32: return H5Tcopy(H5T_STD_I32LE);
    case Stored::int64: return H5Tcopy(H5T_STD_I64LE);
    case Stored::uint32: return H5Tcopy(H5T_STD_U32LE);
    case Stored::int32_big_endian: return H5Tcopy(H5T_STD_I32BE);
    case Stored::float32: return H5Tcopy(H5T_IEEE_F32LE);
    case Stored::float64: return H5Tcopy(H5T_IEEE_F64LE);
    case Stored::compound: {
      const hid_t t = H5Tcreate(H5T_COMPOUND, sizeof(Record));
      H5Tinsert(t, "a", HOFFSET(Record, a), H5T_NATIVE_INT32);
      H5Tinsert(t, "b", HOFFSET(Record, b), H5T_NATIVE_DOUBLE);
      return t;
    }
  }
  return -1;
}

// A null space wins over any dims, and empty dims mean a scalar, which holds one element. A
// dimension of 0 goes through H5Screate_simple and gives a space with a rank but no elements. The
// caller closes the id.
hid_t make_space(const Replacement& r) {
  if (r.null_space) return H5Screate(H5S_NULL);
  if (r.dims.empty()) return H5Screate(H5S_SCALAR);
  std::vector<hsize_t> dims(r.dims.begin(), r.dims.end());
  return H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
}

// Starting the product at 1 makes a scalar count as one element: {2,3} gives 6, {} gives 1, {4,0}
// gives 0.
std::size_t element_count(const Replacement& r) {
  if (r.null_space) return 0;
  return std::accumulate(r.dims.begin(), r.dims.end(), std::size_t{1},
                         [](std::size_t n, std::uint64_t d) { return n * static_cast<std::size_t>(d); });
}

/// Writes n elements of the replacement's kind through `write(memory type, buffer)`.
template <class Write>
bool fill(const Replacement& r, hid_t file_type, Write write) {
  const std::size_t n = element_count(r);
  // With a null space or a zero dimension there is nothing to store, so the empty dataset or
  // attribute already counts as success.
  if (n == 0) return true;
  switch (r.stored) {
    case Stored::vlen_text: {
      const std::string text = r.text.empty() ? "abc" : r.text;
      // All n pointers refer to the one string above, which therefore has to outlive the write.
      std::vector<const char*> values(n, text.c_str());
      return write(file_type, values.data());
    }
    case Stored::fixed_text: {
      // Fixed strings lie end to end without terminators. With no text given the alphabet runs on
      // across elements, so length 3 and two elements give "abc" and "def". A given text restarts
      // in each element, padded with spaces or cut: "ab" in length 4 becomes "ab" and two spaces.
      std::string bytes(n * r.text_length, ' ');
      for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = r.text.empty() ? static_cast<char>('a' + i % 26)
                                  : (i % r.text_length < r.text.size() ? r.text[i % r.text_length] : ' ');
      return write(file_type, bytes.data());
    }
    case Stored::float32:
    case Stored::float64: {
      std::vector<double> values(n);
      std::iota(values.begin(), values.end(), 1.0);
      // Given numbers replace the 1, 2, 3 sequence in turn: with -1 and 3 for three elements, the
      // result is -1, 3, -1.
      for (std::size_t i = 0; i < n && !r.numbers.empty(); ++i) values[i] = r.numbers[i % r.numbers.size()];
      return write(H5T_NATIVE_DOUBLE, values.data());
    }
    case Stored::compound: {
      std::vector<Record> values(n, Record{1, 2.5});
      return write(file_type, values.data());
    }
    default: {
      // One buffer type serves all integer forms, because HDF5 converts from the memory type to
      // the stored one during the write. A value outside the stored range is clipped: 300 written
      // as int8 is stored as 127.
      std::vector<long long> values(n);
      std::iota(values.begin(), values.end(), 1LL);
      for (std::size_t i = 0; i < n && !r.numbers.empty(); ++i)
        values[i] = static_cast<long long>(r.numbers[i % r.numbers.size()]);
      return write(H5T_NATIVE_LLONG, values.data());
    }
  }
}

/// Numbers separated by commas, none missing; integers only unless `reals`.
bool numbers_of(std::string_view text, bool reals, std::vector<double>& out) {
  for (;;) {
    const std::string_view item = text.substr(0, text.find(','));
    const char* first = item.data();
    const char* last = first + item.size();
    std::from_chars_result got{};
    if (reals) {
      double v = 0;
      got = std::from_chars(first, last, v);
      out.push_back(v);
    } else {
      long long v = 0;
      got = std::from_chars(first, last, v);
      out.push_back(static_cast<double>(v));
    }
    if (item.empty() || got.ec != std::errc() || got.ptr != last) return false;
    if (item.size() == text.size()) return true;
    text.remove_prefix(item.size() + 1);
  }
}

// True when the path is free afterwards, including when nothing was there. A failed lookup, such
// as a missing parent group, also passes here; creating the new entry then fails, since the
// default properties add no parent groups.
bool take_out(hid_t file, const std::string& path) {
  return H5Lexists(file, path.c_str(), H5P_DEFAULT) <= 0 || H5Ldelete(file, path.c_str(), H5P_DEFAULT) >= 0;
}

// Callback for H5Lvisit, with `out` pointing at the vector in entries. Returning 0 keeps the visit
// going, so a link that can't be opened, such as a dangling soft link, is passed over. Names
// arrive relative to the root without a leading slash, hence the one added.
herr_t collect(hid_t group, const char* name, const H5L_info_t*, void* out) {
  const Owned object(H5Oopen(group, name, H5P_DEFAULT), H5Oclose);
  if (!object.ok()) return 0;
  const H5I_type_t t = H5Iget_type(object.get());
  if (t == H5I_GROUP || t == H5I_DATASET)
    static_cast<std::vector<Entry>*>(out)->push_back(Entry{std::string("/") + name, t == H5I_GROUP});
  return 0;
}

}  // namespace

std::optional<Replacement> parse_replacement(std::string_view word) {
  Replacement r;
  std::optional<std::string_view> held;
  // The parentheses are cut off first, so brackets inside a text are not taken for dimensions.
  // "int32[2](-1,3)" leaves "int32[2]" and holds "-1,3". The first "(" pairs with the last
  // character, so a text may itself contain parentheses.
  if (const std::size_t open = word.find('('); open != std::string_view::npos) {
    if (!word.ends_with(")")) return std::nullopt;
    held = word.substr(open + 1, word.size() - open - 2);
    word = word.substr(0, open);
  }
  std::string_view kind = word.substr(0, word.find('['));
  static const std::pair<std::string_view, Stored> kKinds[] = {
      {"vlen", Stored::vlen_text},   {"int8", Stored::int8},       {"int16", Stored::int16},
      {"int32", Stored::int32},      {"int64", Stored::int64},     {"uint32", Stored::uint32},
      {"int32be", Stored::int32_big_endian}, {"float32", Stored::float32}, {"float64", Stored::float64},
      {"compound", Stored::compound},
  };
  bool known = false;
  for (const auto& [name, stored] : kKinds) {
    if (kind == name) {
      r.stored = stored;
      known = true;
    }
  }
  if (!known && kind.starts_with("text")) {
    const std::string_view digits = kind.substr(4);
    std::size_t length = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // Digits must fill the rest of the kind and be above zero: "text5" gives length 5, while
    // "text", "text0" and "text5x" are refused.
    if (ec != std::errc() || end != digits.data() + digits.size() || length == 0) return std::nullopt;
    r.stored = Stored::fixed_text;
    r.text_length = length;
    known = true;
  }
  if (!known) return std::nullopt;
  if (held) {
    if (r.stored == Stored::vlen_text || r.stored == Stored::fixed_text) {
      r.text = std::string(*held);
    } else if (r.stored == Stored::compound ||
               !numbers_of(*held, r.stored == Stored::float32 || r.stored == Stored::float64, r.numbers)) {
      return std::nullopt;
    }
  }
  // Without a bracket the default dims of {1} stay, an array of one element; "[]" instead clears
  // them to make a scalar.
  if (kind.size() == word.size()) return r;
  std::string_view dims = word.substr(kind.size());
  if (dims.size() < 2 || dims.back() != ']') return std::nullopt;
  dims = dims.substr(1, dims.size() - 2);
  r.dims.clear();
  if (dims == "null") {
    r.null_space = true;
    return r;
  }
  while (!dims.empty()) {
    const std::size_t comma = dims.find(',');
    const std::string_view d = dims.substr(0, comma);
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    if (ec != std::errc() || end != d.data() + d.size()) return std::nullopt;
    r.dims.push_back(v);
    dims = comma == std::string_view::npos ? std::string_view() : dims.substr(comma + 1);
  }
  return r;
}

// The old entry goes before the new one is made, so a false result can leave the path empty. The
// file handle is declared first and thus closed last, after the dataset, space and type.
bool replace_item(const std::string& file, const std::string& path, const Replacement& r) {
  const Writable f(file);
  if (!f.ok() || !take_out(f, path)) return false;
  const Owned type(make_type(r), H5Tclose);
  const Owned space(make_space(r), H5Sclose);
  if (!type.ok() || !space.ok()) return false;
  const Owned data(H5Dcreate2(f, path.c_str(), type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                   H5Dclose);
  return data.ok() && fill(r, type.get(), [&](hid_t mem, const void* buf) {
           return H5Dwrite(data.get(), mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf) >= 0;
         });
}

bool replace_with_group(const std::string& file, const std::string& path, const std::string& nx_class) {
  const Writable f(file);
  if (!f.ok() || !take_out(f, path)) return false;
  const Owned group(H5Gcreate2(f, path.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
  if (!group.ok()) return false;
  // The type is exactly as long as the class name, with no terminator: "NXdata" takes 6 bytes.
  Replacement text{Stored::fixed_text, {}, nx_class.size()};
  const Owned type(make_type(text), H5Tclose);
  const Owned space(H5Screate(H5S_SCALAR), H5Sclose);
  const Owned attr(H5Acreate2(group.get(), "NX_class", type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  return attr.ok() && H5Awrite(attr.get(), type.get(), nx_class.data()) >= 0;
}

bool remove_entry(const std::string& file, const std::string& path) {
  const Writable f(file);
  return f.ok() && H5Ldelete(f, path.c_str(), H5P_DEFAULT) >= 0;
}

// Three link moves through a spare name in the root, because a move doesn't overwrite an existing
// name. The paths must differ and the spare name must be free. A failing step stops the chain and
// earlier moves stand.
bool swap_entries(const std::string& file, const std::string& a, const std::string& b) {
  const Writable f(file);
  constexpr const char* kAside = "/vx_swap_aside";
  return f.ok() && H5Lmove(f, a.c_str(), f, kAside, H5P_DEFAULT, H5P_DEFAULT) >= 0 &&
         H5Lmove(f, b.c_str(), f, a.c_str(), H5P_DEFAULT, H5P_DEFAULT) >= 0 &&
         H5Lmove(f, kAside, f, b.c_str(), H5P_DEFAULT, H5P_DEFAULT) >= 0;
}

bool set_attribute(const std::string& file, const std::string& path, const std::string& name, const Replacement& r) {
  const Writable f(file);
  if (!f.ok()) return false;
  const Owned object(H5Oopen(f, path.c_str(), H5P_DEFAULT), H5Oclose);
  if (!object.ok()) return false;
  // HDF5 won't create an attribute under a name already in use, so the old one is deleted first.
  if (H5Aexists(object.get(), name.c_str()) > 0 && H5Adelete(object.get(), name.c_str()) < 0) return false;
  const Owned type(make_type(r), H5Tclose);
  const Owned space(make_space(r), H5Sclose);
  if (!type.ok() || !space.ok()) return false;
  const Owned attr(H5Acreate2(object.get(), name.c_str(), type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  return attr.ok() &&
         fill(r, type.get(), [&](hid_t mem, const void* buf) { return H5Awrite(attr.get(), mem, buf) >= 0; });
}

// The file should be closed in HDF5 before this, as the size changes behind the library's back. A
// size above the present one extends the file with zero bytes.
bool truncate_file(const std::string& file, std::uintmax_t bytes) {
  std::error_code ec;
  std::filesystem::resize_file(file, bytes, ec);
  return !ec;
}

bool close_hdf5_library() { return H5close() >= 0; }

// HDF5's own default is H5Eprint2 on stderr, cast so.
void print_hdf5_reports() { H5Eset_auto2(H5E_DEFAULT, reinterpret_cast<H5E_auto2_t>(&H5Eprint2), stderr); }

// Both the function and its stream must match, so a host's own handler, or H5Eprint2 aimed at
// another stream, gives false.
bool hdf5_reports_printed() {
  H5E_auto2_t report = nullptr;
  void* data = nullptr;
  return H5Eget_auto2(H5E_DEFAULT, &report, &data) >= 0 && report == reinterpret_cast<H5E_auto2_t>(&H5Eprint2) &&
         data == stderr;
}

// Fixed words and prefixes are tried first, and whatever is left is read as a form. In
// "@units=vlen[](mm)" the first "=" parts the name "units" from the form, so the text may contain
// further ones. A form that doesn't parse returns false before the file is opened.
bool apply(const std::string& file, const std::string& path, std::string_view change) {
  if (change == "remove") return remove_entry(file, path);
  if (change.starts_with("group:")) return replace_with_group(file, path, std::string(change.substr(6)));
  if (change.starts_with("swap:")) return swap_entries(file, path, std::string(change.substr(5)));
  if (change.starts_with("@")) {
    const std::size_t eq = change.find('=');
    if (eq == std::string_view::npos) return false;
    const auto r = parse_replacement(change.substr(eq + 1));
    return r && set_attribute(file, path, std::string(change.substr(1, eq - 1)), *r);
  }
  const auto r = parse_replacement(change);
  return r && replace_item(file, path, *r);
}

// A file that can't be opened gives an empty list, the same as one with an empty root.
std::vector<Entry> entries(const std::string& file) {
  std::vector<Entry> out;
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const Owned f(H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
  if (f.ok()) H5Lvisit(f.get(), H5_INDEX_NAME, H5_ITER_INC, collect, &out);
  return out;
}

std::optional<std::string> text_attribute(const std::string& file, const std::string& path, const std::string& name) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const Owned f(H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
  if (!f.ok()) return std::nullopt;
  const Owned a(H5Aopen_by_name(f.get(), path.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  if (!a.ok()) return std::nullopt;
  const Owned type(H5Aget_type(a.get()), H5Tclose);
  // Strings of variable length count as none: reading them would put pointers, not characters,
  // into the buffer.
  if (!type.ok() || H5Tget_class(type.get()) != H5T_STRING || H5Tis_variable_str(type.get()) != 0) return std::nullopt;
  std::string text(H5Tget_size(type.get()), '\0');
  if (H5Aread(a.get(), type.get(), text.data()) < 0) return std::nullopt;
  // Cuts at the first zero byte, so "NXroot" stored in 10 zero-padded bytes comes back with 6
  // characters; padding with spaces is kept.
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace vx::test::alter
