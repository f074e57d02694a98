#include "files/hdf5_layout.hpp"

#include "files/hdf5_owned.hpp"
#include "files/hdf5_quiet.hpp"

#include <hdf5.h>
#include <napi.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <type_traits>

namespace vx::hdf5 {

static_assert(std::is_same_v<hid_t, Id>, "an id is HDF5's hid_t");

namespace {

/// Keeps the errno of the call that failed past the clean-up after it.
class KeptErrno {
 public:
  void keep() { kept_ = errno; }
  ~KeptErrno() { errno = kept_; }
  KeptErrno() = default;
  KeptErrno(const KeptErrno&) = delete;
  KeptErrno& operator=(const KeptErrno&) = delete;

 private:
  int kept_ = 0;
};

/// The NeXus type that the library's HDF5 driver gives a datatype.
int nx_type_of(hid_t type) {
  const H5T_class_t c = H5Tget_class(type);
  const std::size_t size = H5Tget_size(type);
  if (c == H5T_STRING) return NX_CHAR;
  if (c == H5T_INTEGER) {
    const bool sign = H5Tget_sign(type) == H5T_SGN_2;
    switch (size) {
      case 1: return sign ? NX_INT8 : NX_UINT8;
      case 2: return sign ? NX_INT16 : NX_UINT16;
      case 4: return sign ? NX_INT32 : NX_UINT32;
      case 8: return sign ? NX_INT64 : NX_UINT64;
      default: return -1;
    }
  }
  if (c == H5T_FLOAT) {
    if (size == 4) return NX_FLOAT32;
    if (size == 8) return NX_FLOAT64;
  }
  return -1;
}

bool describe(hid_t type, hid_t space, Form& form) {
  form = Form{};
  if (type < 0 || space < 0) return false;
  form.nx_type = nx_type_of(type);
  form.variable_string = H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) > 0;
  form.element_size = H5Tget_size(type);
  switch (H5Sget_simple_extent_type(space)) {
    case H5S_SCALAR: form.rank = 0; break;
    case H5S_SIMPLE: {
      const int rank = H5Sget_simple_extent_ndims(space);
      if (rank < 0 || rank > H5S_MAX_RANK) return false;
      hsize_t dims[H5S_MAX_RANK] = {};
      if (H5Sget_simple_extent_dims(space, dims, nullptr) != rank) return false;
      form.rank = rank;
      form.dims.assign(dims, dims + rank);
      break;
    }
    case H5S_NULL: form.rank = -1; break;
    default: return false;
  }
  return true;
}

/// The NX_class of a group, when it is a single string the library reads safely (a scalar of fixed
/// length, or of variable length and not null); "" otherwise. Cut as the library cuts it.
std::string group_class(hid_t group) {
  constexpr std::size_t kLibraryRoom = 127;  // the library reads the class into 128 bytes
  constexpr std::size_t kLargest = 4096;     // no class is longer; a longer string is not read
  if (H5Aexists(group, "NX_class") <= 0) return {};
  const Owned attr(H5Aopen(group, "NX_class", H5P_DEFAULT), H5Aclose);
  if (!attr.ok()) return {};
  const Owned type(H5Aget_type(attr.get()), H5Tclose);
  const Owned space(H5Aget_space(attr.get()), H5Sclose);
  Form form;
  if (!describe(type.get(), space.get(), form) || form.nx_type != NX_CHAR || form.rank != 0) return {};
  std::string text;
  if (form.variable_string) {
    const Owned mem(H5Tcopy(H5T_C_S1), H5Tclose);
    char* value = nullptr;
    if (!mem.ok() || H5Tset_size(mem.get(), H5T_VARIABLE) < 0 || H5Aread(attr.get(), mem.get(), &value) < 0 ||
        value == nullptr)
      return {};
    text = value;
    H5free_memory(value);
  } else {
    if (form.element_size == 0 || form.element_size > kLargest) return {};
    std::string buf(form.element_size, '\0');
    if (H5Aread(attr.get(), type.get(), buf.data()) < 0) return {};
    text.assign(buf.c_str());
  }
  if (text.size() > kLibraryRoom) text.resize(kLibraryRoom);
  return text;
}

/// The descriptor through which HDF5's default driver reads and writes the file; -1 for another driver.
int descriptor_of(Id file) {
  const QuietErrors quiet;
  const Owned access(H5Fget_access_plist(file), H5Pclose);
  void* handle = nullptr;
  if (!access.ok() || H5Pget_driver(access.get()) != H5FD_SEC2 ||
      H5Fget_vfd_handle(file, access.get(), &handle) < 0 || handle == nullptr)
    return -1;
  return *static_cast<const int*>(handle);
}

}  // namespace

std::vector<Id> open_files() {
  const QuietErrors quiet;
  const ssize_t n = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
  if (n <= 0) return {};
  std::vector<Id> ids(static_cast<std::size_t>(n));
  const ssize_t got = H5Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_FILE, ids.size(), ids.data());
  ids.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return ids;
}

Id file_opened_since(const std::vector<Id>& before) {
  Id found = kNoFile;
  for (const Id id : open_files()) {
    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
    if (found != kNoFile) return kNoFile;
    found = id;
  }
  return found;
}

bool is_hdf5_file(const std::string& name) {
  const QuietErrors quiet;
  return H5Fis_hdf5(name.c_str()) > 0;
}

bool divert_to_null(Id file) {
  const QuietErrors quiet;
  const int fd = descriptor_of(file);
  if (fd < 0) return false;
  // Opened for reading too, as HDF5 opened the file: a read then finds an empty file, not a fault.
  const int sink = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (sink < 0) return false;
  const bool diverted = ::dup3(sink, fd, O_CLOEXEC) == fd;
  ::close(sink);
  return diverted;
}

bool flush_in_room(Id file) {
  const int fd = descriptor_of(file);
  haddr_t eoa = 0;
  struct stat st {};
  // Room is taken in a file on the disc alone: a file given up writes to the null device, which
  // takes every flush (see divert_to_null).
  if (fd < 0 || H5Fget_eoa(file, &eoa) < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return flush_file(file);
  KeptErrno kept;
  const QuietErrors quiet;
  const auto end = static_cast<off_t>(eoa);
  if (end > st.st_size) {
    if (const int error = ::posix_fallocate(fd, st.st_size, end - st.st_size); error != 0) {
      errno = error;
      kept.keep();
      return false;
    }
  }
  const bool flushed = H5Fflush(file, H5F_SCOPE_LOCAL) >= 0;
  kept.keep();
  return flushed;
}

bool still_open(Id file) {
  const QuietErrors quiet;
  // Only the table of ids is looked at: the file behind an id whose close failed may be freed.
  return H5Iis_valid(file) > 0;
}


bool flush_dataset(Id file, const std::string& path) {
  KeptErrno kept;
  const QuietErrors quiet;
  // A second id of an open dataset shares what the first holds back, so its flush writes that. The
  // open may write too (what the cache makes room by): errno is kept from whichever failed.
  const Owned dataset(H5Dopen2(file, path.c_str(), H5P_DEFAULT), H5Dclose);
  const bool flushed = dataset.ok() && H5Dflush(dataset.get()) >= 0;
  kept.keep();
  return flushed;
}

bool flush_file(Id file) {
  const QuietErrors quiet;
  return H5Fflush(file, H5F_SCOPE_LOCAL) >= 0;
}

Node node(Id file, const std::string& path) {
  const QuietErrors quiet;
  Node n;
  const htri_t exists = H5Lexists(file, path.c_str(), H5P_DEFAULT);
  if (exists == 0) return n;
  n.kind = Kind::failure;
  if (exists < 0) return n;
  const Owned object(H5Oopen(file, path.c_str(), H5P_DEFAULT), H5Oclose);
  if (!object.ok()) return n;
  n.external = H5Aexists(object.get(), "napimount") != 0;
  switch (H5Iget_type(object.get())) {
    case H5I_GROUP:
      n.kind = Kind::group;
      n.nx_class = group_class(object.get());
      break;
    case H5I_DATASET: {
      const Owned type(H5Dget_type(object.get()), H5Tclose);
      const Owned space(H5Dget_space(object.get()), H5Sclose);
      if (describe(type.get(), space.get(), n.form)) n.kind = Kind::dataset;
      break;
    }
    default: n.kind = Kind::other; break;
  }
  return n;
}

bool entry_names(Id file, const std::string& path, std::vector<std::string>& names) {
  const QuietErrors quiet;
  names.clear();
  const auto add = [](hid_t, const char* name, const H5L_info_t*, void* data) -> herr_t {
    static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return 0;
  };
  return H5Literate_by_name(file, path.c_str(), H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, add, &names, H5P_DEFAULT) >= 0;
}

namespace {
/// After a removal: what it frees would be cut off the file at the next flush, and HDF5 cuts it even
/// when that flush failed to write the structure that no longer refers to it, leaving a file whose
/// own record names a longer one. The file keeps its length instead.
bool keep_length(Id file) { return H5Fincrement_filesize(file, 0) >= 0; }
}  // namespace

bool remove_entry(Id file, const std::string& path) {
  const QuietErrors quiet;
  return H5Ldelete(file, path.c_str(), H5P_DEFAULT) >= 0 && keep_length(file);
}

bool set_text_attribute(Id file, const std::string& path, const char* name, std::string_view text) {
  KeptErrno kept;
  const QuietErrors quiet;
  const htri_t exists = H5Aexists_by_name(file, path.c_str(), name, H5P_DEFAULT);
  if (exists != 0) return exists > 0;
  // A string of fixed length closed by a null, as C readers and the HDF5 tools take it.
  const std::string value(text);
  const Owned type(H5Tcopy(H5T_C_S1), H5Tclose);
  const Owned space(H5Screate(H5S_SCALAR), H5Sclose);
  bool ok = type.ok() && space.ok() && H5Tset_size(type.get(), value.size() + 1) >= 0 &&
            H5Tset_strpad(type.get(), H5T_STR_NULLTERM) >= 0;
  if (ok) {
    const Owned attr(H5Acreate_by_name(file, path.c_str(), name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT,
                                       H5P_DEFAULT),
                     H5Aclose);
    ok = attr.ok() && H5Awrite(attr.get(), type.get(), value.c_str()) >= 0;
  }
  kept.keep();
  return ok;
}

bool remove_attribute(Id file, const std::string& path, const char* name) {
  KeptErrno kept;
  const QuietErrors quiet;
  const htri_t exists = H5Aexists_by_name(file, path.c_str(), name, H5P_DEFAULT);
  const bool ok = exists == 0 || (exists > 0 && H5Adelete_by_name(file, path.c_str(), name, H5P_DEFAULT) >= 0 &&
                                  keep_length(file));
  kept.keep();
  return ok;
}

bool attribute(Id file, const std::string& path, const char* name, Form& form) {
  const QuietErrors quiet;
  form = Form{};
  const htri_t exists = H5Aexists_by_name(file, path.c_str(), name, H5P_DEFAULT);
  if (exists == 0) return false;
  const Owned attr(exists > 0 ? H5Aopen_by_name(file, path.c_str(), name, H5P_DEFAULT, H5P_DEFAULT) : -1, H5Aclose);
  if (attr.ok()) {
    const Owned type(H5Aget_type(attr.get()), H5Tclose);
    const Owned space(H5Aget_space(attr.get()), H5Sclose);
    if (!describe(type.get(), space.get(), form)) form = Form{};
  }
  return true;
}

bool read_int32_attribute(Id file, const std::string& path, const char* name, std::span<std::int32_t> out) {
  Form form;
  if (!attribute(file, path, name, form)) return false;
  if (form.nx_type != NX_INT32 || form.rank != 1 || form.dims[0] != static_cast<std::int64_t>(out.size())) return false;
  const QuietErrors quiet;
  const Owned attr(H5Aopen_by_name(file, path.c_str(), name, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  return attr.ok() && H5Aread(attr.get(), H5T_NATIVE_INT32, out.data()) >= 0;
}

}  // namespace vx::hdf5
