// An HDF5 id closed when it goes out of scope, with the close routine of its
// kind (H5Dclose, H5Tclose, ...). For sources that include HDF5's own headers.
#pragma once

#include <hdf5.h>

namespace vx::hdf5 {

class Owned {
public:
  Owned(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Owned() {
    if (id_ >= 0)
      close_(id_);
  }
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  [[nodiscard]] hid_t get() const { return id_; }
  [[nodiscard]] bool ok() const { return id_ >= 0; }

private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

} // namespace vx::hdf5
