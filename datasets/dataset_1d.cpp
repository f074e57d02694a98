/*
 * Checks, builds and combines one-dimensional datasets, leaving the arithmetic itself to the
 * templates in the header. An operation on datasets runs in three steps: a setup function resets
 * the result and sizes its arrays, an element-wise kernel fills signal and error, and the finish
 * function copies the rest from one operand and runs the check. Errors collect in the shared
 * status object, which callers test between steps.
 */
#include "datasets/dataset_1d.hpp"

#include <algorithm>
#include <cmath>

#include "binding/field_args.hpp"

namespace vx {

void KRTdataset_1d::check(KRTstatus& status) const {
  if (!x.associated()) add_error(status, "dataset_1d%x must be associated with an array (KRFcheck_dataset_1d)");
  if (!signal.associated())
    add_error(status, "dataset_1d%signal must be associated with an array (KRFcheck_dataset_1d)");
  if (!error.associated()) add_error(status, "dataset_1d%error must be associated with an array (KRFcheck_dataset_1d)");
  if (!title.allocated()) add_error(status, "dataset_1d%title array must be allocated (KRFcheck_dataset_1d)");
  // The tests below read array lengths, so they run only once the arrays are known to be there. A
  // status that already failed on entry also ends the check here.
  if (failed(status)) return;
  if (signal.size() == 0) add_error(status, "must have at least one element in signal array (KRFcheck_dataset_1d)");
  if (error.size() != signal.size()) add_error(status, "signal and error data incompatible  (KRFcheck_dataset_1d)");
  // With 5 signal values, x may hold 5 points or 6 boundaries.
  if (!fits_axis(x, signal.size()))
    add_error(status, "neither histogram or point data defined (KRFcheck_dataset_1d)");
}

// False means point data only for a dataset that passes the check, since any other length gives
// false too.
bool KRFhist_x_dataset_1d(const KRTdataset_1d& d) { return d.x.size() == d.signal.size() + 1; }

void KRFmake_dataset_1d(KRTdataset_1d& d, std::int32_t nx, bool x_distribution, bool histogram, KRTstatus& status) {
  // Six bin boundaries enclose five bins: nx = 6 gives n = 5 for histogram data and n = 6 for
  // point data.
  const std::int32_t n = histogram ? nx - 1 : nx;
  KRFreallocDims_ext_d1(d.x, nx, false, status);
  KRFreallocDims_ext_d1(d.signal, n, false, status);
  KRFreallocDims_ext_d1(d.error, n, false, status);
  d.x_distribution = x_distribution;
  KRFmark_valid(d.base);
}

void KRFcreatexye_dataset_1d(KRTdataset_1d& d, Grid<const double, 1> x, Grid<const double, 1> signal,
                             Grid<const double, 1> error, KRTstatus& status) {
  TextLines title;
  title.allocate({1});
  title.flat()[0] = "title";
  KRTaxis s_axis, x_axis;  // one blank caption line, blank units, code "$"
  KRFcreate_code_axis(s_axis, "$", status);
  KRFcreate_code_axis(x_axis, "$", status);
  KRFcreate_fields(d,
                   Given<KRTdataset_1d>()
                       .with(&KRTdataset_1d::title, title.flat())
                       .with(&KRTdataset_1d::signal, signal.flat())
                       .with(&KRTdataset_1d::error, error.flat())
                       .with(&KRTdataset_1d::s_axis, s_axis)
                       .with(&KRTdataset_1d::x, x.flat())
                       .with(&KRTdataset_1d::x_axis, x_axis)
                       .with(&KRTdataset_1d::x_distribution, false),
                   status);
}

void setup_binary_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, const KRTdataset_1d& b,
                                KRTstatus& status) {
  KRFreset(result, status);
  // These five tests run without a return between them, so one call reports every mismatch among
  // them.
  if (!KRFcompare_units_axis(a.x_axis, b.x_axis)) add_error(status, "x_axis incompatible for desired operation", kFacClass, 3);
  if (!KRFcompare_units_axis(a.s_axis, b.s_axis)) add_error(status, "s_label incompatible for desired operation", kFacClass, 3);
  if (KRFhist_x_dataset_1d(a) != KRFhist_x_dataset_1d(b)) add_error(status, "histogram flags incompatible", kFacClass, 3);
  if (a.x_distribution != b.x_distribution) add_error(status, "distribution flags incompatible", kFacClass, 3);
  if (a.x.size() != b.x.size()) add_error(status, "no. of array elements incompatible", kFacClass, 3);
  // The value comparison expects arrays of one length, so a length mismatch must end the setup
  // first.
  if (failed(status)) return;
  if (!same_values(a.x, b.x)) add_error(status, "x array elements incompatible", kFacClass, 3);
  if (failed(status)) return;
  // Reached only by compatible operands; after a refusal the result stays as the reset left it.
  KRFreallocDims_ext_d1(result.x, static_cast<std::int32_t>(a.x.size()), false, status);
  KRFreallocDims_ext_d1(result.signal, static_cast<std::int32_t>(a.signal.size()), false, status);
  KRFreallocDims_ext_d1(result.error, static_cast<std::int32_t>(a.error.size()), false, status);
}

void setup_unary_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, KRTstatus& status) {
  KRFreset(result, status);
  KRFreallocDims_ext_d1(result.x, static_cast<std::int32_t>(a.x.size()), false, status);
  KRFreallocDims_ext_d1(result.signal, static_cast<std::int32_t>(a.signal.size()), false, status);
  KRFreallocDims_ext_d1(result.error, static_cast<std::int32_t>(a.error.size()), false, status);
}

void finish_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& source, KRTstatus& status) {
  // The shorter length bounds the copy, so it can't run past either array. After a setup from the
  // same source both lengths agree.
  const Index n = std::min(result.x.size(), source.x.size());
  std::copy_n(source.x.data(), n, result.x.data());
  KRFcopy(source.s_axis, result.s_axis, status);
  KRFcopy(source.x_axis, result.x_axis, status);
  result.x_distribution = source.x_distribution;
  result.title = source.title;  // none when the source has none
  result.base = source.base;
  // Runs last because it needs the title and x copied above. A source without an allocated title
  // therefore ends in an error here, even when the arithmetic succeeded.
  KRFcheck(result, status);
}

}  // namespace vx
