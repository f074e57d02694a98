#include "files/nexus_item.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "files/nexus_names.hpp"

namespace vx::nexus {

namespace {

// The layer's compression setting: no compression, set at load and changed by nothing. An item
// would be made compressed only with another type and more elements than the threshold.
struct Compression {
  int type = NX_COMP_NONE;
  std::int64_t threshold = 1000;
};
constexpr Compression kCompression;

bool is_float(int t) { return t == NX_FLOAT32 || t == NX_FLOAT64; }
bool is_integer(int t) { return t >= NX_INT8 && t <= NX_UINT64; }
bool is_byte(int t) { return t == NX_INT8 || t == NX_UINT8; }

/// Stored types readable as the expected one: the same kind of number, converted on reading.
/// (Integers and reals are told apart, and text from numbers, which the type codes alone do not.)
bool readable_as(int stored, int expected) {
  switch (expected) {
    case NX_FLOAT64: return is_float(stored);
    case NX_INT32: return is_integer(stored);
    case NX_INT8: return is_byte(stored);
    case NX_CHAR: return stored == NX_CHAR;
    default: return false;
  }
}

template <class From, class To>
bool convert_as(const void* src, void* dst, std::int64_t n) {
  const auto* s = static_cast<const From*>(src);
  auto* d = static_cast<To*>(dst);
  if constexpr (std::is_integral_v<From> && std::is_integral_v<To>) {
    for (std::int64_t i = 0; i < n; ++i)
      if (!std::in_range<To>(s[i])) return false;
  }
  for (std::int64_t i = 0; i < n; ++i) d[i] = static_cast<To>(s[i]);
  return true;
}

template <class To>
bool convert_to(const void* src, int stored, void* dst, std::int64_t n) {
  switch (stored) {
    case NX_FLOAT32: return convert_as<float, To>(src, dst, n);
    case NX_FLOAT64: return convert_as<double, To>(src, dst, n);
    case NX_INT8: return convert_as<std::int8_t, To>(src, dst, n);
    case NX_UINT8: return convert_as<std::uint8_t, To>(src, dst, n);
    case NX_INT16: return convert_as<std::int16_t, To>(src, dst, n);
    case NX_UINT16: return convert_as<std::uint16_t, To>(src, dst, n);
    case NX_INT32: return convert_as<std::int32_t, To>(src, dst, n);
    case NX_UINT32: return convert_as<std::uint32_t, To>(src, dst, n);
    case NX_INT64: return convert_as<std::int64_t, To>(src, dst, n);
    case NX_UINT64: return convert_as<std::uint64_t, To>(src, dst, n);
    default: return false;
  }
}

/// n elements of the stored type into the expected type (bytes and text are copied as they are).
bool convert(const void* src, int stored, void* dst, int expected, std::int64_t n) {
  if (stored == expected || (is_byte(stored) && is_byte(expected))) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * static_cast<std::size_t>(element_size(expected)));
    return true;
  }
  if (expected == NX_FLOAT64) return is_float(stored) && convert_to<double>(src, stored, dst, n);
  if (expected == NX_INT32) return is_integer(stored) && convert_to<std::int32_t>(src, stored, dst, n);
  return false;
}

/// The value the unused part of a larger stored item is overwritten with.
void fill(void* dst, int type, std::int64_t n) {
  if (type == NX_FLOAT64) {
    std::fill_n(static_cast<double*>(dst), n, fill_nan());
  } else if (type == NX_INT32) {
    std::fill_n(static_cast<std::int32_t*>(dst), n, 0);
  } else {
    std::memset(dst, ' ', static_cast<std::size_t>(n));  // texts and lists of texts: blanks
  }
}

/// Copies a block of `inner` shape into the leading corner of a block of `outer` shape.
void embed(const char* src, const Shape& inner, char* dst, const Shape& outer, std::size_t elsize) {
  if (inner.count() == 0) return;
  const int r = inner.rank;
  const auto run = static_cast<std::size_t>(inner.dims[static_cast<std::size_t>(r - 1)]) * elsize;
  std::array<std::int64_t, kMaxRank> idx{};  // odometer over all dimensions but the fastest
  for (;;) {
    std::int64_t off = 0;
    for (int d = 0; d < r - 1; ++d) off = (off + idx[static_cast<std::size_t>(d)]) * outer.dims[static_cast<std::size_t>(d + 1)];
    std::memcpy(dst + static_cast<std::size_t>(off) * elsize, src, run);
    src += run;
    int d = r - 2;
    for (; d >= 0; --d) {
      auto& i = idx[static_cast<std::size_t>(d)];
      if (++i < inner.dims[static_cast<std::size_t>(d)]) break;
      i = 0;
    }
    if (d < 0) return;
  }
}

/// The number of attributes of the open item (0 when the library cannot tell).
int attribute_count(NXhandle h) {
  int n = 0;
  return NXgetattrinfo(h, &n) == NX_OK ? n : 0;
}

/// The dimensions in use of the open item: the stored ones unless it is marked. False for a mark
/// that does not fit the item.
//
// The library keeps every attribute it has read open until the file closes, and a later read of a
// rewritten attribute then gives the old value; so an item without attributes is never asked for
// one, and a mark written during this opening is taken from the file's own record of it.
bool used_extents(OpenFile& f, const std::string& path, const Shape& stored, Shape& used) {
  used = stored;
  std::array<std::int64_t, kMaxRank> values{};
  if (auto it = f.marks_written.find(path); it != f.marks_written.end()) {
    if (static_cast<int>(it->second.size()) != stored.rank) return false;
    std::copy(it->second.begin(), it->second.end(), values.begin());
  } else if (f.hdf5_file != hdf5::kNoFile) {
    hdf5::Form form;
    if (!hdf5::attribute(f.hdf5_file, path, kUsedExtents, form)) return true;
    std::int32_t v[kMaxRank] = {};
    if (!hdf5::read_int32_attribute(f.hdf5_file, path, kUsedExtents, std::span<std::int32_t>(v, static_cast<std::size_t>(stored.rank))))
      return false;
    std::copy_n(v, stored.rank, values.begin());
  } else {
    NXhandle h = f.handle;
    if (attribute_count(h) == 0) return true;
    int type = 0, length = 0;
    if (!find_attribute(f, path, kUsedExtents, type, length)) return true;
    if (length != stored.rank || type != NX_INT32) return false;
    std::int32_t v[kMaxRank] = {};
    if (NXgetattra(h, kUsedExtents, v) != NX_OK) return false;
    std::copy_n(v, stored.rank, values.begin());
  }
  for (std::size_t d = 0; d < static_cast<std::size_t>(stored.rank); ++d) {
    if (values[d] < 0 || values[d] > stored.dims[d]) return false;
    used.dims[d] = values[d];
  }
  return true;
}

/// Whether an item seen through HDF5 holds its data as the layer writes it for this type and rank: a
/// text as one string of fixed length (never of variable length, which the library reads into
/// memory of its own), numbers in a dataspace of exactly that rank (the library shows a scalar as
/// rank 1), and no mark that sends the library to another file. `exact`: the type itself, as a
/// rewrite needs; otherwise any type that reads as it.
bool as_written(const hdf5::Node& n, int type, int rank, bool exact) {
  if (n.kind != hdf5::Kind::dataset || n.external) return false;
  const hdf5::Form& form = n.form;
  if (type == NX_CHAR)
    return rank == 1 && form.nx_type == NX_CHAR && !form.variable_string && form.element_size >= 1 &&
           form.rank == 1 && form.dims[0] == 1;
  return form.nx_type != NX_CHAR && (exact ? form.nx_type == type : readable_as(form.nx_type, type)) &&
         form.rank == rank;
}

/// A name that the library's listing could hold: one entry, not a path.
bool entry_name(std::string_view name) {
  return !name.empty() && KRBnexusPathName(name) == nullptr;
}

bool make_item(OpenFile& f, const std::string& name, int type, const Shape& shape) {
  std::int64_t dims[kMaxRank];
  std::copy_n(shape.dims.begin(), shape.rank, dims);
  NXhandle h = f.handle;
  if (kCompression.type != NX_COMP_NONE && shape.count() > kCompression.threshold)
    return nexus_written(f, [&] { return NXcompmakedata64(h, name.c_str(), type, shape.rank, dims, kCompression.type, dims); });
  return nexus_written(f, [&] { return NXmakedata64(h, name.c_str(), type, shape.rank, dims); });
}

/// Failures of a write after which HDF5 can no longer bring the file to the disc.
bool lost_on(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO; }

}  // namespace

int element_size(int type) {
  switch (type) {
    case NX_CHAR:
    case NX_INT8:
    case NX_UINT8: return 1;
    case NX_INT16:
    case NX_UINT16: return 2;
    case NX_FLOAT32:
    case NX_INT32:
    case NX_UINT32: return 4;
    case NX_FLOAT64:
    case NX_INT64:
    case NX_UINT64: return 8;
    default: return 0;
  }
}

std::string group_path(NXhandle h) {
  char group[NX_MAXPATHLEN] = {};
  NXgetpath(h, group, NX_MAXPATHLEN);
  return group;
}

std::string item_path(NXhandle h, std::string_view name) { return group_path(h) + "/" + std::string(name); }

Entry find_entry(OpenFile& f, std::string_view name) {
  Entry e;
  NXhandle h = f.handle;
  if (f.hdf5_unseen) {
    e.kind = EntryKind::failure;
    return e;
  }
  if (f.hdf5_file != hdf5::kNoFile) {
    if (!entry_name(name)) return e;
    e.seen = hdf5::node(f.hdf5_file, item_path(h, name));
    switch (e.seen.kind) {
      case hdf5::Kind::absent: break;
      case hdf5::Kind::dataset:
        e.kind = EntryKind::item;
        e.nx_class = "SDS";
        e.type = e.seen.form.nx_type;
        break;
      case hdf5::Kind::group:
        e.kind = e.seen.external ? EntryKind::failure : EntryKind::group;
        e.nx_class = e.seen.nx_class;
        break;
      default: e.kind = EntryKind::failure; break;
    }
    return e;
  }
  if (NXinitgroupdir(h) != NX_OK) {
    e.kind = EntryKind::failure;
    return e;
  }
  NXname entry_name, entry_class;
  int type = 0;
  int r;
  while ((r = NXgetnextentry(h, entry_name, entry_class, &type)) == NX_OK) {
    if (std::string_view(entry_name) != name) continue;
    e.nx_class = entry_class;
    e.type = type;
    e.kind = e.nx_class == "SDS" ? EntryKind::item : EntryKind::group;
    return e;
  }
  if (r != NX_EOD) e.kind = EntryKind::failure;
  return e;
}

Confirm confirm_item(OpenFile& f, std::string_view name, int expected_type, int rank, ItemInfo& info) {
  NXhandle h = f.handle;
  const Entry e = find_entry(f, name);
  if (e.kind == EntryKind::absent) return Confirm::absent;
  if (e.kind != EntryKind::item) return Confirm::mismatch;
  if (f.hdf5_file != hdf5::kNoFile && !as_written(e.seen, expected_type, rank, false)) return Confirm::mismatch;
  const std::string path = item_path(h, name);
  const std::string n(name);
  if (NXopendata(h, n.c_str()) != NX_OK) return Confirm::mismatch;
  int stored_rank = 0, type = 0;
  std::int64_t dims[NX_MAXRANK];
  const bool ok = NXgetinfo64(h, &stored_rank, dims, &type) == NX_OK && stored_rank == rank &&
                  readable_as(type, expected_type) && element_size(type) > 0;
  if (ok) {
    info.stored_type = type;
    info.stored.rank = rank;
    std::copy_n(dims, rank, info.stored.dims.begin());
    if (used_extents(f, path, info.stored, info.used)) return Confirm::ok;
  }
  NXclosedata(h);
  return Confirm::mismatch;
}

bool read_item(OpenFile& f, const ItemInfo& info, int expected_type, void* dest) {
  NXhandle h = f.handle;
  const std::int64_t n = info.used.count();
  bool ok = true;
  if (n > 0) {
    const bool whole = info.used == info.stored;
    // Texts go through a buffer with room for a terminator, whatever the library appends.
    if (whole && info.stored_type == expected_type && expected_type != NX_CHAR) {
      ok = NXgetdata(h, dest) == NX_OK;
    } else {
      // Rank 1 (and text, which the library cannot cut into slabs): the part in use is a prefix.
      const bool prefix = whole || info.used.rank == 1;
      const std::int64_t m = prefix ? info.stored.count() : n;
      std::vector<char> buf(static_cast<std::size_t>(m) * static_cast<std::size_t>(element_size(info.stored_type)) + 1);
      if (prefix) {
        ok = NXgetdata(h, buf.data()) == NX_OK;
      } else {
        std::int64_t start[kMaxRank] = {};
        std::int64_t size[kMaxRank];
        std::copy_n(info.used.dims.begin(), info.used.rank, size);
        ok = NXgetslab64(h, buf.data(), start, size) == NX_OK;
      }
      ok = ok && convert(buf.data(), info.stored_type, dest, expected_type, n);
    }
  }
  NXclosedata(h);
  return ok;
}

bool prepare_item(OpenFile& f, std::string_view name, int type, const Shape& shape, Prepared& prepared) {
  NXhandle h = f.handle;
  const Entry e = find_entry(f, name);
  if (e.kind == EntryKind::failure) return false;
  const std::string n(name);
  prepared = Prepared{item_path(h, name), shape, false};
  Shape& stored = prepared.stored;
  // An item of exactly this type and rank, in the form the layer writes and at least as large along
  // every dimension, is rewritten in place; anything else of that name is made anew.
  bool fits = e.kind == EntryKind::item &&
              (f.hdf5_file == hdf5::kNoFile || as_written(e.seen, type, shape.rank, true)) &&
              NXopendata(h, n.c_str()) == NX_OK;
  if (fits) {
    int stored_rank = 0, stored_type = 0;
    std::int64_t dims[NX_MAXRANK];
    fits = NXgetinfo64(h, &stored_rank, dims, &stored_type) == NX_OK && stored_type == type &&
           stored_rank == shape.rank;
    for (int d = 0; fits && d < shape.rank; ++d) {
      stored.dims[static_cast<std::size_t>(d)] = dims[d];
      fits = dims[d] >= shape.dims[static_cast<std::size_t>(d)];
    }
    if (fits) {
      // Any attribute may be a mark; it is rewritten rather than read (see used_extents).
      prepared.marked = f.marks_written.count(prepared.path) != 0 || attribute_count(h) > 0;
      return true;
    }
    NXclosedata(h);
    stored = shape;
  }
  if (e.kind != EntryKind::absent && !remove_entry(f, n)) return false;
  // The library cannot make an item with an extent of 0: such arrays get extent 1 and a mark.
  for (int d = 0; d < stored.rank; ++d) {
    auto& extent = stored.dims[static_cast<std::size_t>(d)];
    extent = std::max<std::int64_t>(1, extent);
  }
  return make_item(f, n, type, stored) && NXopendata(h, n.c_str()) == NX_OK;
}

bool remove_entry(OpenFile& f, const std::string& name) {
  const std::string path = item_path(f.handle, name);
  if (f.hdf5_file == hdf5::kNoFile || !written(f, [&] { return hdf5::remove_entry(f.hdf5_file, path); }))
    return false;
  std::erase_if(f.marks_written, [&](const auto& mark) {
    return mark.first == path || (mark.first.starts_with(path) && mark.first[path.size()] == '/');
  });
  return true;
}

bool put_item(OpenFile& f, const Prepared& prepared, int type, const Shape& shape, const void* data) {
  NXhandle h = f.handle;
  const Shape& stored = prepared.stored;
  bool ok = true;
  if (stored == shape) {
    ok = shape.count() == 0 || nexus_written(f, [&] { return NXputdata(h, data); });
  } else {
    const auto elsize = static_cast<std::size_t>(element_size(type));
    std::vector<char> buf(static_cast<std::size_t>(stored.count()) * elsize);
    fill(buf.data(), type, stored.count());
    embed(static_cast<const char*>(data), shape, buf.data(), stored, elsize);
    ok = nexus_written(f, [&] { return NXputdata(h, buf.data()); });
  }
  if (ok && (prepared.marked || !(stored == shape))) {
    std::int32_t used[kMaxRank] = {};
    for (int d = 0; d < shape.rank; ++d) used[d] = static_cast<std::int32_t>(shape.dims[static_cast<std::size_t>(d)]);
    const int len[1] = {shape.rank};
    ok = nexus_written(f, [&] { return NXputattra(h, kUsedExtents, used, 1, len, NX_INT32); });
    if (ok) f.marks_written[prepared.path].assign(shape.dims.begin(), shape.dims.begin() + shape.rank);
  }
  return end_item(f, prepared.path) && ok;
}

bool end_item(OpenFile& f, const std::string& path) {
  // What HDF5 holds back of the item is written before the close: a close that fails to write it
  // lets the item go with its storage unwritten, which no later step can mend.
  const bool flushed =
      f.hdf5_file == hdf5::kNoFile || written(f, [&] { return hdf5::flush_dataset(f.hdf5_file, path); });
  return nexus_written(f, [&] { return NXclosedata(f.handle); }, Again::no) && flushed;
}

bool write_item(OpenFile& f, std::string_view name, int type, const Shape& shape, const void* data) {
  Prepared p;
  return prepare_item(f, name, type, shape, p) && put_item(f, p, type, shape, data);
}

bool find_attribute(OpenFile& f, const std::string& path, const char* name, int& type, int& length) {
  if (f.hdf5_file != hdf5::kNoFile) {
    // The library's attribute listing reads strings of variable length to tell their length.
    hdf5::Form form;
    if (!hdf5::attribute(f.hdf5_file, path, name, form)) return false;
    type = form.nx_type;
    length = form.rank == 0 ? 1 : form.rank == 1 ? static_cast<int>(form.dims[0]) : -1;
    if (form.nx_type == NX_CHAR) length = static_cast<int>(form.element_size);
    // Texts as the library writes them (one fixed-length string of a sane length), numbers in one row.
    constexpr std::size_t kLongestText = 1 << 16;
    const bool usable = form.nx_type == NX_CHAR
                            ? !form.variable_string && form.rank == 0 && form.element_size <= kLongestText
                            : length >= 0;
    if (!usable) type = -1;
    return true;
  }
  NXhandle h = f.handle;
  if (NXinitattrdir(h) != NX_OK) return false;
  NXname attr;
  int rank = 0;
  int dims[NX_MAXRANK];
  while (NXgetnextattra(h, attr, &rank, dims, &type) == NX_OK) {
    if (std::strcmp(attr, name) != 0) continue;
    length = rank == 0 ? 1 : dims[0];
    return true;
  }
  return false;
}

OpenFile* open_file(const KRTfileio& file, std::string_view routine, KRTstatus& status) {
  OpenFile* f = file_table_find(file);
  if (f == nullptr) {
    std::string text = "no open file in KRTfileio (";
    text += routine;
    text += ')';
    KRFstatus_add(status, kFacFiles, kError, 2, text);
  }
  return f;
}

OpenFile* item_file(const KRTfileio& file, std::string_view routine, KRTstatus& status) {
  OpenFile* f = open_file(file, routine, status);
  return f == nullptr || f->missing_levels > 0 || f->given_up() ? nullptr : f;
}

bool give_up(OpenFile& f, int error) {
  if (!lost_on(error) || f.given_up()) return false;
  f.lost = std::strerror(error);
  // Without the descriptor nothing can be diverted; the file is refused all the same.
  if (f.hdf5_file != hdf5::kNoFile) hdf5::divert_to_null(f.hdf5_file);
  KRTstatus own;  // said once, as it happens; the routine's own error follows
  KRFstatus_add(own, kFacFiles, kError, 2,
                "cannot write to " + f.name + " (" + f.lost + "): the file takes no more reads or writes; close it");
  return true;
}

void item_error(const KRTfileio& file, std::string_view routine, std::string_view name, bool quoted, KRTstatus& status) {
  const OpenFile* f = file_table_find(file);
  if (f != nullptr && f->given_up() && failed(status)) return;
  std::string text = "Error in ";
  text += routine;
  text += quoted ? " of '" : " of ";
  text += trim_right(name);
  if (quoted) text += '\'';
  KRBfileStatus(NX_ERROR, text, status);
}

}  // namespace vx::nexus
