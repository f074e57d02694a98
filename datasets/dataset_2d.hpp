// Spectra by channels: a signal with its errors on a grid of x by y, x and y values (bin boundaries
// or points), an axis for x, y and the signal, a distribution flag per axis and title lines.
// Element (i, j) of the signal is x index i of row j; a row (one column of the storage) is one
// spectrum or workspace. Along each axis the dataset holds histogram data when the axis has one
// value more than the signal's extent, point data when it has as many.
#pragma once

#include <string_view>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "kernels/arith.hpp"
#include "kernels/arith_broadcast.hpp"

namespace vx {

/// The check's lines for an x or a y that fits the signal as neither boundaries nor points.
inline constexpr std::string_view kNoDataAlongX =
    "neither histogram or point data defined along x-axis (KRFcheck_dataset_2d)";
inline constexpr std::string_view kNoDataAlongY =
    "neither histogram or point data defined along y-axis (KRFcheck_dataset_2d)";

struct KRTdataset_2d {
  static constexpr std::string_view class_name = "KRTdataset_2d";

  KRTbase base;
  TextLines title;
  PtrArray<double, 2> signal;  // nx by ny
  PtrArray<double, 2> error;
  KRTaxis s_axis;
  PtrArray<double, 1> x;
  KRTaxis x_axis;
  bool x_distribution = false;
  PtrArray<double, 1> y;
  KRTaxis y_axis;
  bool y_distribution = false;

  static constexpr auto fields = field_list(
      field("base", &KRTdataset_2d::base).evident(),
      field("title", &KRTdataset_2d::title)
          .holds("the title lines; the check needs a title, if only {}: the [] of a new object fails it"),
      field("signal", &KRTdataset_2d::signal)
          .holds("nx by ny, as laid out below; the check needs at least one value"),
      field("error", &KRTdataset_2d::error)
          .holds("the error of each signal value, one standard deviation; the check needs the signal's nx by ny"),
      field("s_axis", &KRTdataset_2d::s_axis)
          .holds("the caption, units and unit code of the signal, which the signal label shows; two datasets "
                 "combine only when their s_axis agree in units and code"),
      field("x", &KRTdataset_2d::x)
          .holds("nx + 1 bin boundaries (histogram data along x) or nx points; the check refuses any other length"),
      field("x_axis", &KRTdataset_2d::x_axis)
          .holds("the caption, units and unit code of x; two datasets combine only when their x_axis agree in units "
                 "and code, and a unit conversion starts from its code"),
      field("x_distribution", &KRTdataset_2d::x_distribution)
          .holds("true when the signal is per unit of x (counts per microsecond): integration along x multiplies it "
                 "by the bin widths, and the signal label's units are divided by the x units; two datasets combine "
                 "only with equal flags"),
      field("y", &KRTdataset_2d::y)
          .holds("ny + 1 bin boundaries (histogram data along y) or ny points, of a run's data the workspace "
                 "numbers; the check refuses any other length"),
      field("y_axis", &KRTdataset_2d::y_axis)
          .holds("the caption, units and unit code of y; two datasets combine only when their y_axis agree in units "
                 "and code"),
      field("y_distribution", &KRTdataset_2d::y_distribution)
          .holds("true when the signal is per unit of y: integration along y multiplies it by the bin widths, and "
                 "the signal label's units are divided by the y units; two datasets combine only with equal "
                 "flags"));

  /// Arrays and title present; then at least one signal value, errors of the signal's shape, and x
  /// and y each as long as the signal's extent along them or one longer.
  void check(KRTstatus& status) const;
  void after_destroy() { x_distribution = y_distribution = false; }
  // A set from a reference takes an absent title or array of it as an empty one; the get hands out
  // the title over the caller's lines; the create starts from the default object, valid even when
  // an axis is refused (the error then stops the set).
  static constexpr ClassFlags flags{
      .reference_absent_as_empty = true,
      .reference_checked_first = true,
      .lists_in_place = true,
      .create_resets = true,
      .create_valid_on_refusal = true,
  };

  [[nodiscard]] Index nx() const { return signal.extent(0); }
  [[nodiscard]] Index ny() const { return signal.extent(1); }
};

/// x holds one value more than the signal's first extent (no association test).
bool KRFhist_x_dataset_2d(const KRTdataset_2d& d);
/// y holds one value more than the number of rows.
bool KRFhist_y_dataset_2d(const KRTdataset_2d& d);
/// The number of x (y) values, 0 when the array is absent.
Index KRFsize_x_dataset_2d(const KRTdataset_2d& d);
Index KRFsize_y_dataset_2d(const KRTdataset_2d& d);

/// Whether signal, error, x and y can be walked row by row: error of the signal's shape, x and y
/// present with as many values as the signal's extents or one more. Datasets read from MATLAB are
/// not checked on their way in, so the routines that address rows through the signal's extents ask
/// this first; a refusal names the routine.
bool KRFrows_readable_dataset_2d(const KRTdataset_2d& d, std::string_view routine, KRTstatus& status);
/// x and y alone, for routines whose kernels compare the shapes of signal and error themselves.
bool KRFaxes_fit_dataset_2d(const KRTdataset_2d& d);
/// The refusal of `KRFrows_readable_dataset_2d`, naming the routine.
void KRFrefuse_sizes_dataset_2d(std::string_view routine, KRTstatus& status);

/// The default image with arrays of zeros for lx x values and ly y values (one signal value fewer
/// along an axis of histogram data), marked valid; the title stays absent, so the caller sets one.
void KRFmake_dataset_2d(KRTdataset_2d& d, std::int32_t lx, std::int32_t ly, bool x_distribution, bool x_histogram,
                        bool y_distribution, bool y_histogram, KRTstatus& status);
/// A dataset from its four arrays: title "title", axes of one blank caption line, blank units and
/// code "$", count data along both axes.
void KRFcreatexyze_dataset_2d(KRTdataset_2d& d, Grid<const double, 1> x, Grid<const double, 1> y,
                              Grid<const double, 2> signal, Grid<const double, 2> error, KRTstatus& status);
/// The x, y and signal labels of the dataset's axes and distribution flags.
void KRFmake_label_dataset_2d(const KRTdataset_2d& d, TextLines& x_label, TextLines& y_label, TextLines& s_label,
                              KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// Results made from one dataset. Every algorithm resets its result first, so the result must be
// another object than its inputs; it is marked valid only once its kernels have succeeded.

/// The result reset, with x, y, signal and error of the source's shapes (contents not set).
/// With `take_source_storage` (the source is a consumable working copy of an element-wise
/// operation), the result's signal and error are the source's own where the memory module lets
/// them be taken.
void setup_unary_op_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KRTstatus& status,
                               bool take_source_storage = false);
/// The source's x and y values, axes, flags, title and base part; the result marked valid.
void finish_op_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KRTstatus& status);

/// Which axis array a result takes over unchanged from its source.
enum class KeptAxis { none, x, y };
/// The labels of a result whose bins changed: title lines, axes and distribution flags of the
/// source, and a copy of the axis array that the routine leaves as it was.
void label_result_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& source, KeptAxis kept, KRTstatus& status);
/// Marked valid, then checked: an inconsistent result is reported and stays valid.
void complete_result_dataset_2d(KRTdataset_2d& result, KRTstatus& status);

/// An elementary function of every value, errors to first order.
template <ArithOp op>
void KRFfunction_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  setup_unary_op_dataset_2d(result, d, status);
  // x and y must fit the signal; the kernel compares the shapes of signal and error itself.
  if (!KRFaxes_fit_dataset_2d(d)) return KRFrefuse_sizes_dataset_2d("KRFfunction_dataset_2d", status);
  if (failed(status)) return;
  ElementWise<op, 2>::function(result.signal.grid(), result.error.grid(), d.signal.grid(), d.error.grid(), status);
  if (failed(status)) return;
  finish_op_dataset_2d(result, d, status);
}

// clang-format off
inline constexpr auto& KRFexp_dataset_2d = KRFfunction_dataset_2d<ArithOp::exp>;
inline constexpr auto& KRFlog_dataset_2d = KRFfunction_dataset_2d<ArithOp::log>;
inline constexpr auto& KRFlog10_dataset_2d = KRFfunction_dataset_2d<ArithOp::log10>;
inline constexpr auto& KRFsin_dataset_2d = KRFfunction_dataset_2d<ArithOp::sin>;
inline constexpr auto& KRFcos_dataset_2d = KRFfunction_dataset_2d<ArithOp::cos>;
inline constexpr auto& KRFtan_dataset_2d = KRFfunction_dataset_2d<ArithOp::tan>;
inline constexpr auto& KRFsinh_dataset_2d = KRFfunction_dataset_2d<ArithOp::sinh>;
inline constexpr auto& KRFcosh_dataset_2d = KRFfunction_dataset_2d<ArithOp::cosh>;
inline constexpr auto& KRFtanh_dataset_2d = KRFfunction_dataset_2d<ArithOp::tanh>;
// clang-format on

}  // namespace vx
