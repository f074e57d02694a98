#include "files/hdf5_quiet.hpp"

#include <hdf5.h>

#include <type_traits>

namespace vx::hdf5 {

static_assert(std::is_same_v<H5E_auto2_t, int (*)(std::int64_t, void*)>, "a report is HDF5's H5E_auto2_t");

QuietErrors::QuietErrors() {
  // A setting that cannot be read could not be put back: it is left as it is.
  saved_ = H5Eget_auto2(H5E_DEFAULT, &report_, &data_) >= 0;
  if (saved_) H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

QuietErrors::~QuietErrors() {
  if (saved_) H5Eset_auto2(H5E_DEFAULT, report_, data_);
}

}  // namespace vx::hdf5
