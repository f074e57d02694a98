#include "datasets/dataset_2d_deriv.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include "binding/class_template.hpp"
#include "kernels/arith_formulas.hpp"
#include "kernels/boundaries.hpp"
#include "kernels/he3.hpp"
#include "kernels/shift_deriv.hpp"

namespace vx {

namespace {

using DerivativeKernel = void (*)(Vec<const double>, Vec<const double>, Vec<const double>, Vec<double>, Vec<double>,
                                  KRTstatus&);

/// Every line along one axis through the kernel: the rows along x, the x indices (strided across
/// the rows) along y. The result is finished only when every line succeeded.
void derivative(KRTdataset_2d& result, const KRTdataset_2d& d, Axis along, DerivativeKernel kernel,
                std::string_view routine, KRTstatus& status) {
  KRFreset(result, status);
  if (!KRFrows_readable_dataset_2d(d, routine, status)) return;
  setup_unary_op_dataset_2d(result, d, status);
  if (failed(status)) return;

  const bool x = along == Axis::X;
  std::vector<double> centres;
  const Vec<const double> c = bin_abscissae((x ? d.x : d.y).vec(), x ? d.nx() : d.ny(), centres);
  const auto line = [x](const PtrArray<double, 2>& a, Index k) { return x ? a.column(k) : a.row(k); };
  const Index lines = x ? d.ny() : d.nx();
  for (Index k = 0; k < lines; ++k) {
    kernel(c, line(d.signal, k), line(d.error, k), line(result.signal, k), line(result.error, k), status);
    if (failed(status)) return;
  }
  finish_op_dataset_2d(result, d, status);
  KRFcheck(result, status);
}

}  // namespace

void KRFderiv1x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  derivative(result, d, Axis::X, KRFderiv_1_1d, "KRFderiv1x_dataset_2d", status);
}

void KRFderiv2x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  derivative(result, d, Axis::X, KRFderiv_2_1d, "KRFderiv2x_dataset_2d", status);
}

void KRFderiv1y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  derivative(result, d, Axis::Y, KRFderiv_1_1d, "KRFderiv1y_dataset_2d", status);
}

void KRFderiv2y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  derivative(result, d, Axis::Y, KRFderiv_2_1d, "KRFderiv2y_dataset_2d", status);
}

void KRFcorr_dataset2d(KRTdataset_2d& d, double factor, double ei, std::int32_t emode, KRTstatus& status) {
  if (emode != 1) {
    KRFstatus_add(status, kFacClass, kFatal, 2,
                  "efficiency calculation currently only possible with emode=1(KRFcorr_dataset2d)");
    return;
  }
  if (failed(status)) return;
  // The correction replaces signal and error as a set would, and a set refuses an object that is
  // not valid.
  if (!d.base.valid) {
    add_error(status, "Set can only be called on an initialised object (KRFset_dataset_2d)");
    return;
  }
  if (!KRFrows_readable_dataset_2d(d, "KRFcorr_dataset2d", status)) return;

  // One divisor per x index: efficiency at the final energy times kf/ki.
  const Index nx = d.nx();
  std::vector<double> a(static_cast<std::size_t>(nx)), centres;
  const Vec<const double> c = bin_abscissae(d.x.vec(), nx, centres);
  for (Index i = 0; i < nx; ++i) {
    const double ef = ei - c[i];
    a[static_cast<std::size_t>(i)] = KRFhe3_tube_efficiency(ef, factor) * std::sqrt(ef / ei);
  }
  // In place, with the formulas of the division of every row by a plain vector.
  using Divide = arith::Kernel<ArithOp::divide>;
  for (Index j = 0; j < d.ny(); ++j) {
    const Vec<double> s = d.signal.column(j), e = d.error.column(j);
    for (Index i = 0; i < nx; ++i) {
      const double b = a[static_cast<std::size_t>(i)];
      const double w = Divide::value(s[i], b);
      e[i] = Divide::error_left(w, s[i], e[i], b);
      s[i] = w;
    }
  }
  KRFcheck(d, status);
}

}  // namespace vx
