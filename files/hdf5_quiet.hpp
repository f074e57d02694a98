// HDF5 prints its own report of every failure on the process's error output unless told not to,
// past the host's window and evalc. The library's HDF5 calls, its own and those the NeXus library
// makes for it, run with that printing off: what fails is said in the library's own lines, or is
// an answer. The host may use HDF5 itself, as Octave does, so the setting found is put back after.
#pragma once

#include <cstdint>

namespace vx::hdf5 {

/// For as long as it lives, HDF5 prints no report of its own; nested guards are harmless.
class QuietErrors {
 public:
  QuietErrors();
  ~QuietErrors();
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  using Report = int (*)(std::int64_t, void*);  // HDF5's H5E_auto2_t
  Report report_ = nullptr;
  void* data_ = nullptr;
  bool saved_ = false;
};

}  // namespace vx::hdf5
