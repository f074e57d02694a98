/*
 * Checks, builds and labels two-dimensional datasets and supplies the common steps from which
 * operations on them make their results. The shape rule behind it all is that x and y each have as
 * many values as the signal's extent along them, or one more for bin boundaries. Operations that
 * keep the grid call the setup step, run a kernel and then call the finish step, which copies x, y
 * and the descriptive fields. Those that change the bins label the result from the source and then
 * complete it, which marks it valid and checks it.
 */
#include "datasets/dataset_2d.hpp"

#include <algorithm>

#include "binding/field_args.hpp"

namespace vx {

namespace {

std::int32_t length_of(const PtrArray<double, 1>& a) { return static_cast<std::int32_t>(a.size()); }

// Never allocates: the destination must already have its size, and where the lengths differ only
// the common part is copied.
void copy_values(const PtrArray<double, 1>& from, const PtrArray<double, 1>& to) {
  std::copy_n(from.data(), std::min(from.size(), to.size()), to.data());
}

}  // namespace

// Missing parts are all reported first, and any of them ends the check, since the later tests read
// the extents of arrays that must exist. The size tests then run independently, so one call can
// report several mismatches. A signal of 4 by 3 needs an error of 4 by 3, an x of 4 or 5 values
// and a y of 3 or 4.
void KRTdataset_2d::check(KRTstatus& status) const {
  if (!y.associated()) add_error(status, "dataset_2d%y must be associated with an array (KRFcheck_dataset_2d)");
  if (!x.associated()) add_error(status, "dataset_2d%x must be associated with an array (KRFcheck_dataset_2d)");
  if (!signal.associated())
    add_error(status, "dataset_2d%signal must be associated with an array (KRFcheck_dataset_2d)");
  if (!error.associated()) add_error(status, "dataset_2d%error must be associated with an array (KRFcheck_dataset_2d)");
  if (!title.allocated()) add_error(status, "dataset_2d%title array must be allocated (KRFcheck_dataset_2d)");
  // A status that had already failed on entry stops the check here too, leaving the sizes
  // unexamined.
  if (failed(status)) return;
  if (nx() * ny() <= 0) add_error(status, "must have at least one element in signal array  (KRFcheck_dataset_2d)");
  if (error.extent(0) != nx() || error.extent(1) != ny())
    add_error(status, "signal and error data incompatible  (KRFcheck_dataset_2d)");
  if (!fits_axis(x, nx())) add_error(status, kNoDataAlongX);
  if (!fits_axis(y, ny())) add_error(status, kNoDataAlongY);
}

bool KRFhist_x_dataset_2d(const KRTdataset_2d& d) { return d.x.size() == d.nx() + 1; }
bool KRFhist_y_dataset_2d(const KRTdataset_2d& d) { return d.y.size() == d.ny() + 1; }
Index KRFsize_x_dataset_2d(const KRTdataset_2d& d) { return d.x.size(); }
Index KRFsize_y_dataset_2d(const KRTdataset_2d& d) { return d.y.size(); }

// Association is tested separately because an absent array counts as size 0, which would otherwise
// agree with a signal of extent 0.
bool KRFaxes_fit_dataset_2d(const KRTdataset_2d& d) {
  return d.x.associated() && fits_axis(d.x, d.nx()) && d.y.associated() && fits_axis(d.y, d.ny());
}

void KRFrefuse_sizes_dataset_2d(std::string_view routine, KRTstatus& status) {
  add_error(status, "signal, error, x and y arrays of dataset_2d do not agree in size (" + std::string(routine) + ")",
            kFacClass, 3);
}

bool KRFrows_readable_dataset_2d(const KRTdataset_2d& d, std::string_view routine, KRTstatus& status) {
  // One message covers every cause, so the caller learns which routine refused the dataset but not
  // which array was at fault.
  const bool ok = d.signal.associated() && d.error.associated() && d.error.extents() == d.signal.extents() &&
                  KRFaxes_fit_dataset_2d(d);
  if (!ok) KRFrefuse_sizes_dataset_2d(routine, status);
  return ok;
}

void KRFmake_dataset_2d(KRTdataset_2d& d, std::int32_t lx, std::int32_t ly, bool x_distribution, bool x_histogram,
                        bool y_distribution, bool y_histogram, KRTstatus& status) {
  KRFreset(d, status);
  // lx and ly count axis values, not signal values: lx = 101 gives nx = 100 for histogram data and
  // nx = 101 for points. The histogram choice is not stored anywhere; later code recovers it from
  // the array lengths alone.
  const std::int32_t nx = x_histogram ? lx - 1 : lx;
  const std::int32_t ny = y_histogram ? ly - 1 : ly;
  KRFreallocDims_ext_d1(d.x, lx, false, status);
  KRFreallocDims_ext_d1(d.y, ly, false, status);
  KRFreallocDims(d.signal, {nx, ny}, false, status);
  KRFreallocDims(d.error, {nx, ny}, false, status);
  d.x_distribution = x_distribution;
  d.y_distribution = y_distribution;
  KRFmark_valid(d.base);
}

void KRFcreatexyze_dataset_2d(KRTdataset_2d& d, Grid<const double, 1> x, Grid<const double, 1> y,
                              Grid<const double, 2> signal, Grid<const double, 2> error, KRTstatus& status) {
  TextLines title;
  title.allocate({1});
  title.flat()[0] = "title";
  KRTaxis s_axis, x_axis, y_axis;  // one blank caption line, blank units, code "$"
  for (KRTaxis* axis : {&s_axis, &x_axis, &y_axis}) KRFcreate_code_axis(*axis, "$", status);
  // Gives a value for every field except the base part. With both distribution flags false, the
  // signal is not taken as per unit of x or y.
  KRFcreate_fields(d,
                   Given<KRTdataset_2d>()
                       .with(&KRTdataset_2d::title, title.flat())
                       .with(&KRTdataset_2d::signal, signal)
                       .with(&KRTdataset_2d::error, error)
                       .with(&KRTdataset_2d::s_axis, s_axis)
                       .with(&KRTdataset_2d::x, x.flat())
                       .with(&KRTdataset_2d::x_axis, x_axis)
                       .with(&KRTdataset_2d::x_distribution, false)
                       .with(&KRTdataset_2d::y, y.flat())
                       .with(&KRTdataset_2d::y_axis, y_axis)
                       .with(&KRTdataset_2d::y_distribution, false),
                   status);
}

void KRFmake_label_dataset_2d(const KRTdataset_2d& d, TextLines& x_label, TextLines& y_label, TextLines& s_label,
                              KRTstatus& status) {
  KRFmake_label_2d_axis(d.x_axis, d.y_axis, d.s_axis, d.x_distribution, d.y_distribution, x_label, y_label, s_label,
                        status);
}

void setup_unary_op_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KRTstatus& status,
                               bool take_source_storage) {
  KRFreset(result, status);
  // x and y always get arrays of their own, even when the signal's storage is taken over, because
  // the finish step copies the source's values into them.
  KRFreallocDims_ext_d1(result.x, length_of(source.x), false, status);
  KRFreallocDims_ext_d1(result.y, length_of(source.y), false, status);
  const auto extents = [](const PtrArray<double, 2>& a) {
    return std::array<std::int32_t, 2>{static_cast<std::int32_t>(a.extent(0)), static_cast<std::int32_t>(a.extent(1))};
  };
  // The take is attempted only on request, and a refusal falls back to a new allocation. Signal
  // and error are decided separately, so one may be taken while the other is allocated.
  if (!take_source_storage || !KRFmemory_take_storage(result.signal, source.signal))
    KRFreallocDims_d2(result.signal, extents(source.signal), false, status);
  if (!take_source_storage || !KRFmemory_take_storage(result.error, source.error))
    KRFreallocDims_d2(result.error, extents(source.error), false, status);
}

// Relies on the setup step having sized x and y, as the copies below do not allocate.
void finish_op_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KRTstatus& status) {
  copy_values(source.x, result.x);
  KRFcopy(source.x_axis, result.x_axis, status);
  copy_values(source.y, result.y);
  KRFcopy(source.y_axis, result.y_axis, status);
  KRFcopy(source.s_axis, result.s_axis, status);
  result.x_distribution = source.x_distribution;
  result.y_distribution = source.y_distribution;
  result.title = source.title;  // none when the source has none
  // Copying the base part replaces the result's own, so the valid mark has to come after it.
  result.base = source.base;
  KRFmark_valid(result.base);
}

// Neither copies the base part nor marks the result valid; the completing step does the marking.
// Only the kept axis array is allocated here, so the routine that changed the bins must provide
// the other one, or both for KeptAxis::none.
void label_result_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KeptAxis kept, KRTstatus& status) {
  result.title = source.title;  // none when the source has none
  KRFcopy(source.s_axis, result.s_axis, status);
  result.x_distribution = source.x_distribution;
  KRFcopy(source.x_axis, result.x_axis, status);
  result.y_distribution = source.y_distribution;
  KRFcopy(source.y_axis, result.y_axis, status);
  if (kept == KeptAxis::none) return;
  // Anything other than x selects y, which is right only because none has already returned.
  const PtrArray<double, 1>& from = kept == KeptAxis::x ? source.x : source.y;
  // A reference to the result's member, so that the allocation below lands in the result itself.
  PtrArray<double, 1>& to = kept == KeptAxis::x ? result.x : result.y;
  KRFallocDims_ext_d1(to, length_of(from), status);
  copy_values(from, to);
}

void complete_result_dataset_2d(KRTdataset_2d& result, KRTstatus& status) {
  KRFmark_valid(result.base);
  KRFcheck(result, status);
}

}  // namespace vx
