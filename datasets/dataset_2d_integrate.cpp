/*
 * Integrates a two-dimensional dataset over ranges of x, y or both, and shifts its axes by
 * constants. The range integrations pass signal, error and axes to one kernel, integrate_2d_hist,
 * and choose the operation by which limits and outputs they leave absent; only the variant with
 * limits per row calls the one-dimensional kernels row by row. Routines that build a dataset reset
 * it, check the source, allocate, compute, and add title and labels last, returning early once the
 * status holds an error. Those that yield a single value start it at zero and leave the checks to
 * the kernel.
 */
#include "datasets/dataset_2d_integrate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "kernels/integrate.hpp"
#include "kernels/shift_deriv.hpp"

namespace vx {

namespace {

std::int32_t length_of(const PtrArray<double, 1>& a) { return static_cast<std::int32_t>(a.size()); }

Axis other(Axis a) { return a == Axis::X ? Axis::Y : Axis::X; }

/// One axis of a dataset with what the integration needs of it.
struct AxisView {
  // Both references point into the dataset, so a view must not outlive the dataset it was made
  // from.
  const PtrArray<double, 1>& values;
  const KRTaxis& labels;
  bool distribution;
  Index bins;  // the signal's extent along the axis
  bool histogram;
  char name;
};

// The bin count comes from the signal's extent, not from the axis array, so the two can be
// compared: histogram data with 4 bins has 5 values here but bins = 4.
AxisView axis_of(const KRTdataset_2d& d, Axis a) {
  if (a == Axis::X) return {d.x, d.x_axis, d.x_distribution, d.nx(), KRFhist_x_dataset_2d(d), 'x'};
  return {d.y, d.y_axis, d.y_distribution, d.ny(), KRFhist_y_dataset_2d(d), 'y'};
}

/// The limit and flag arguments of `integrate_2d_hist` for one axis; the other axis's stay absent.
struct Limits {
  std::optional<double> xmin, xmax, ymin, ymax;
  std::optional<bool> x_distribution, y_distribution;
};

// With lo = 1 and hi = 5 along X, only xmin, xmax and x_distribution are filled. These optionals
// are what tells the kernel which axis to integrate, because integrate_to_1d writes the rest of
// the call identically for both.
Limits limits_along(const KRTdataset_2d& d, Axis a, double lo, double hi) {
  if (a == Axis::X) return {.xmin = lo, .xmax = hi, .x_distribution = d.x_distribution};
  return {.ymin = lo, .ymax = hi, .y_distribution = d.y_distribution};
}

/// The kernel checks the integrated axis, but of the axis that it carries into the result it only
/// refuses one too short: a longer or absent one must not reach it.
bool carried_axis_fits(const KRTdataset_2d& d, Axis integrated, std::string_view routine, KRTstatus& status) {
  const AxisView kept = axis_of(d, other(integrated));
  // Association is tested first, so fits_axis is not reached for an absent array.
  if (kept.values.associated() && fits_axis(kept.values, kept.bins))
    return true;
  add_error(status, std::string("Sizes of ") + kept.name + " and signal arrays do not correspond (" +
                        std::string(routine) + ")");
  return false;
}

/// Every line along one axis into a dataset along the other, whose x is that other axis.
void integrate_to_1d(KRTdataset_1d& result, const KRTdataset_2d& d, Axis integrated, double lo, double hi,
                     std::string_view routine, KRTstatus& status) {
  KRFreset(result, status);
  if (!carried_axis_fits(d, integrated, routine, status)) return;
  const AxisView kept = axis_of(d, other(integrated));
  // The length is that of the axis values, boundaries included: 10 histogram bins along the kept
  // axis give 11. A failure here stays on the status and is caught by the test after the kernel.
  KRFmake_dataset_1d(result, length_of(kept.values), false, kept.histogram, status);
  const Limits l = limits_along(d, integrated, lo, hi);
  // The null pointers stand in the slots for a single value and its error, and the last two absent
  // arguments in those for a row range. The kernel fills result.x from the kept axis as well as
  // signal and error.
  integrate_2d_hist(d.signal.grid(), d.error.grid(), status, d.x.vec(), l.x_distribution, KRFhist_x_dataset_2d(d),
                    l.xmin, l.xmax, nullptr, nullptr, l.ymin, l.ymax, d.y.vec(), l.y_distribution,
                    KRFhist_y_dataset_2d(d), result.signal.vec(), result.error.vec(), result.x.vec(), std::nullopt,
                    std::nullopt);
  // The make marked the result valid before there was anything in it.
  if (failed(status)) {
    KRFclear_valid(result.base);
    return;
  }
  KRFset_fields(result, status,
                Given<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, d.title.flat())
                    .with(&KRTdataset_1d::s_axis, d.s_axis)
                    .with(&KRTdataset_1d::x_axis, kept.labels)
                    .with(&KRTdataset_1d::x_distribution, false));
}

}  // namespace

void KRFintegrate_x_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, double xmin, double xmax,
                               KRTstatus& status) {
  integrate_to_1d(result, d, Axis::X, xmin, xmax, "KRFintegrate_x_dataset_2d", status);
}

void KRFintegrate_y_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, double ymin, double ymax,
                               KRTstatus& status) {
  integrate_to_1d(result, d, Axis::Y, ymin, ymax, "KRFintegrate_y_dataset_2d", status);
}

void KRFintegrate_x_d2d_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, double xmin, double xmax,
                                   KRTstatus& status) {
  KRFreset(result, status);
  // The result takes the dataset's y as it is.
  if (!carried_axis_fits(d, Axis::X, "KRFintegrate_x_d2d_dataset_2d", status)) return;
  // x is the first extent, so row(0) spans the whole result, one value per dataset row. The x
  // array gets two elements, the ends of its single bin.
  const std::array<std::int32_t, 2> extents{1, static_cast<std::int32_t>(d.ny())};
  KRFallocDims_d2(result.signal, extents, status);
  KRFallocDims_d2(result.error, extents, status);
  KRFallocDims_ext_d1(result.x, 2, status);
  if (failed(status)) return;

  // An empty x has no ends to read: the kernel refuses it.
  const Vec<const double> x = d.x.vec();
  const bool ends = !x.empty();
  // NaN limits are replaced by the axis ends only for the bin: with x running from 0 to 10, xmin
  // NaN and xmax 4, the bin is {0, 4}. The kernel still receives the limits as the caller gave
  // them.
  const std::array<double, 2> bin{std::isnan(xmin) && ends ? x[0] : xmin,
                                  std::isnan(xmax) && ends ? x[x.size() - 1] : xmax};
  // The bin's two ends are the axis that the kernel carries into result.x.
  integrate_2d_hist(d.signal.grid(), d.error.grid(), status, x, d.x_distribution, KRFhist_x_dataset_2d(d), xmin,
                    xmax, nullptr, nullptr, std::nullopt, std::nullopt, Vec<const double>(bin), std::nullopt, false,
                    result.signal.row(0), result.error.row(0), result.x.vec(), std::nullopt, std::nullopt);
  if (failed(status)) return;

  // The mark must precede the set, which refuses an object that is not valid, and must follow the
  // kernel, so that no early return marks an unfinished result.
  KRFmark_valid(result.base);
  const Grid<const double, 1> y(d.y.grid());
  KRFset_fields(result, status,
                Given<KRTdataset_2d>()
                    .with(&KRTdataset_2d::title, d.title.flat())
                    .with(&KRTdataset_2d::s_axis, d.s_axis)
                    .with(&KRTdataset_2d::x_axis, d.x_axis)
                    .with(&KRTdataset_2d::x_distribution, false)
                    .with(&KRTdataset_2d::y, y.flat())
                    .with(&KRTdataset_2d::y_axis, d.y_axis)
                    .with(&KRTdataset_2d::y_distribution, false));
}

void integrate_x_arr_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, Vec<const double> x1,
                                Vec<const double> x2, KRTstatus& status) {
  KRFreset(result, status);
  // Both length tests run before the return, so one call can report both: with 3 rows, 4 values in
  // x1 and 3 in x2 fail each of them. Passing both guarantees a pair of limits for every row.
  if (x1.size() != x2.size())
    add_error(status, "limits arrays (x1,x2) are different lengths (integrate_x_arr_dataset_2d)");
  if (x1.size() != d.ny())
    add_error(status, "limits arrays (x1,x2) are incompatible with dataset_2d (integrate_x_arr_dataset_2d)");
  if (failed(status)) return;
  // Rows are addressed through the signal's extents.
  if (!KRFrows_readable_dataset_2d(d, "integrate_x_arr_dataset_2d", status)) return;

  KRFmake_dataset_1d(result, length_of(d.y), false, KRFhist_y_dataset_2d(d), status);
  if (failed(status)) {
    KRFclear_valid(result.base);
    return;
  }
  // The one-dimensional kernels handle one row and know nothing of y, so the result's axis is
  // copied here.
  std::copy_n(d.y.data(), d.y.size(), result.x.data());
  const bool histogram = KRFhist_x_dataset_2d(d);
  // Every row is integrated, also after one has failed: each reports its own limits.
  for (Index j = 0; j < d.ny(); ++j) {
    // The kernels write straight into the result through these references.
    double& val = result.signal(j);
    double& err = result.error(j);
    if (histogram)
      integrate_1d_hist(val, err, d.x.vec(), d.signal.column(j), d.error.column(j), d.x_distribution, x1[j], x2[j],
                        status);
    else
      integrate_1d_points(val, err, d.x.vec(), d.signal.column(j), d.error.column(j), x1[j], x2[j], status);
  }
  // One failed row invalidates the whole result, even if the other rows were integrated.
  if (failed(status)) {
    KRFclear_valid(result.base);
    return;
  }
  KRFset_fields(result, status,
                Given<KRTdataset_1d>()
                    .with(&KRTdataset_1d::title, d.title.flat())
                    .with(&KRTdataset_1d::s_axis, d.s_axis)
                    .with(&KRTdataset_1d::x_axis, d.y_axis));
}

void KRFintegrate_xy_dataset_2d(KRTdatum& result, const KRTdataset_2d& d, double xmin, double xmax, double ymin,
                                double ymax, KRTstatus& status) {
  // Clears the caller's old numbers, so they cannot pass for a result if the kernel refuses before
  // writing.
  result.val = 0;
  result.err = 0;
  integrate_2d_hist(d.signal.grid(), d.error.grid(), status, d.x.vec(), d.x_distribution, KRFhist_x_dataset_2d(d),
                    xmin, xmax, &result.val, &result.err, ymin, ymax, d.y.vec(), d.y_distribution,
                    KRFhist_y_dataset_2d(d), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

void KRFintegrate_x_spectra_dataset_2d(KRTdatum& result, const KRTdataset_2d& d, double xmin, double xmax,
                                       std::int32_t i1, std::int32_t i2, KRTstatus& status) {
  result.val = 0;
  result.err = 0;
  // The y axis is withheld, with an empty view and no limits, so rows are picked by the numbers i1
  // to i2 alone and y values have no influence.
  integrate_2d_hist(d.signal.grid(), d.error.grid(), status, d.x.vec(), d.x_distribution, KRFhist_x_dataset_2d(d),
                    xmin, xmax, &result.val, &result.err, std::nullopt, std::nullopt, Vec<const double>(),
                    std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, i1, i2);
}

void KRFshift_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status,
                         std::optional<double> dx, std::optional<double> dy) {
  KRFreset(result, status);
  if (!dx && !dy) add_error(status, "an x shift, a y shift or both must be given (KRFshift_dataset_2d)");
  if (failed(status)) return;
  if (!KRFrows_readable_dataset_2d(d, "KRFshift_dataset_2d", status)) return;

  // The target array takes the source's length, and nothing is written into it unless the status
  // is still clear after the allocation.
  const auto shifted = [&](const PtrArray<double, 1>& from, PtrArray<double, 1>& to, double c) {
    KRFallocDims_ext_d1(to, length_of(from), status);
    if (!failed(status)) KRFshift_array(from.vec(), to.vec(), c);
  };
  // Presence is tested, not value: a shift of 0 still builds a new axis here, and that axis then
  // does not count as the kept one.
  if (dx) shifted(d.x, result.x, *dx);
  if (dy) shifted(d.y, result.y, *dy);
  const std::array<std::int32_t, 2> extents{static_cast<std::int32_t>(d.nx()), static_cast<std::int32_t>(d.ny())};
  KRFallocDims_d2(result.signal, extents, status);
  KRFallocDims_d2(result.error, extents, status);
  if (failed(status)) return;
  // The new arrays have the dataset's extents, so a flat copy leaves each element at its own x and
  // y index.
  std::copy_n(d.signal.data(), d.signal.size(), result.signal.data());
  std::copy_n(d.error.data(), d.error.size(), result.error.data());

  // The axis that is not shifted is taken over as it is.
  label_result_dataset_2d(result, d, !dx ? KeptAxis::x : !dy ? KeptAxis::y : KeptAxis::none, status);
  // Comes last, once the arrays, the kept axis and the labels have been put into the result.
  complete_result_dataset_2d(result, status);
}

}  // namespace vx
