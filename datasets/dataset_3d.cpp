#include "datasets/dataset_3d.hpp"

#include <algorithm>
#include <cstdlib>

#include "binding/class_template.hpp"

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

bool KRFcheck_dataset_3d(const KRTdataset_3d& d, KRTstatus& status) {
  d.check(status);
  return failed(status);
}

void KRFdestroy_dataset_3d(KRTdataset_3d& d, KRTstatus& status) { KRFdestroy(d, status); }

void KRFset_dataset_3d(KRTdataset_3d& d, KRTstatus& status, const Dataset3dFields& f, const KRTdataset_3d* reference) {
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (KRFset_dataset_3d)");
    if (failed(status)) return;
    KRFmark_valid(d.base);
    // Copies first: the reference may be the dataset itself. What it does not hold goes in empty.
    const KRTdataset_3d ref = *reference;
    TextLines title = ref.title;
    if (!title.allocated()) title.allocate({0});
    const Grid<const double, 3> s(ref.signal.grid()), e(ref.error.grid());
    const Grid<const double, 1> x(ref.x.grid()), y(ref.y.grid()), z(ref.z.grid());
    KRFset_dataset_3d(d, status,
                      {.title = &title, .signal = &s, .error = &e, .s_axis = &ref.s_axis, .x = &x,
                       .x_axis = &ref.x_axis, .x_distribution = ref.x_distribution, .y = &y, .y_axis = &ref.y_axis,
                       .y_distribution = ref.y_distribution, .z = &z, .z_axis = &ref.z_axis,
                       .z_distribution = ref.z_distribution});
  } else {
    if (!d.base.valid) add_error(status, "Set can only be called on an initialised object (KRFset_dataset_3d)");
    if (failed(status)) return;
  }
  if (f.title != nullptr) KRFset_lines(d.title, *f.title, status);
  if (f.x_distribution) d.x_distribution = *f.x_distribution;
  if (f.y_distribution) d.y_distribution = *f.y_distribution;
  if (f.z_distribution) d.z_distribution = *f.z_distribution;
  if (f.s_axis != nullptr) KRFcopy(*f.s_axis, d.s_axis, status);
  if (f.x_axis != nullptr) KRFcopy(*f.x_axis, d.x_axis, status);
  if (f.y_axis != nullptr) KRFcopy(*f.y_axis, d.y_axis, status);
  if (f.z_axis != nullptr) KRFcopy(*f.z_axis, d.z_axis, status);
  KRFset_real(d.x, f.x, status);
  KRFset_real(d.y, f.y, status);
  KRFset_real(d.z, f.z, status);
  KRFset_real(d.signal, f.signal, status);
  KRFset_real(d.error, f.error, status);
  KRFcheck_dataset_3d(d, status);
}

void KRFcreate_dataset_3d(KRTdataset_3d& d, const TextLines& title, Grid<const double, 3> signal,
                          Grid<const double, 3> error, const KRTaxis& s_axis, Grid<const double, 1> x,
                          const KRTaxis& x_axis, bool x_distribution, Grid<const double, 1> y, const KRTaxis& y_axis,
                          bool y_distribution, Grid<const double, 1> z, const KRTaxis& z_axis, bool z_distribution,
                          KRTstatus& status) {
  KRFreset(d, status);
  for (const KRTaxis* axis : {&s_axis, &x_axis, &y_axis, &z_axis})
    if (!KRFvalid(*axis))
      add_error(status, "KRTaxis failure, all nested objects MUST be initialised (KRFcreate_dataset_3d)");
  KRFmark_valid(d.base);
  KRFset_dataset_3d(d, status,
                    {.title = &title, .signal = &signal, .error = &error, .s_axis = &s_axis, .x = &x,
                     .x_axis = &x_axis, .x_distribution = x_distribution, .y = &y, .y_axis = &y_axis,
                     .y_distribution = y_distribution, .z = &z, .z_axis = &z_axis, .z_distribution = z_distribution});
}

}  // namespace vx
