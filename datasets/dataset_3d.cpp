#include "datasets/dataset_3d.hpp"

#include <algorithm>
#include <cstdlib>

#include "binding/field_args.hpp"

namespace vx {

void KRTdataset_3d::check(KRTstatus& status) const {
  if (!y.associated()) add_error(status, "dataset_3d%y must be associated with an array (KRFcheck_dataset_3d)");
  if (!x.associated()) add_error(status, "dataset_3d%x must be associated with an array (KRFcheck_dataset_3d)");
  if (!z.associated()) add_error(status, "dataset_3d%z must be associated with an array (KRFcheck_dataset_3d)");
  if (!signal.associated())
    add_error(status, "dataset_3d%signal must be associated with an array (KRFcheck_dataset_3d)");
  if (!error.associated()) add_error(status, "dataset_3d%error must be associated with an array (KRFcheck_dataset_3d)");
  if (!title.allocated()) add_error(status, "dataset_3d%title array must be allocated (KRFcheck_dataset_3d)");
  if (failed(status)) return;
  const Index nx = signal.extent(0), ny = signal.extent(1), nz = signal.extent(2);
  if (nx * ny * nz <= 0) add_error(status, "must have at least one element in signal array  (KRFcheck_dataset_3d)");
  Index diff = 0;
  for (int k = 0; k < 3; ++k) diff += std::abs(signal.extent(k) - error.extent(k));
  if (diff != 0) add_error(status, "signal and error data incompatible  (KRFcheck_dataset_3d) ");
  if (!fits_axis(x, nx)) add_error(status, "neither histogram or point data defined along x-axis (KRFcheck_dataset_3d)");
  if (!fits_axis(y, ny)) add_error(status, "neither histogram or point data defined along y-axis (KRFcheck_dataset_3d)");
  if (!fits_axis(z, nz)) add_error(status, "neither histogram or point data defined along z-axis (KRFcheck_dataset_3d)");
}

}  // namespace vx
