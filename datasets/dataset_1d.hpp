// A spectrum: a signal with its errors over one abscissa, a signal axis and an x axis, and title lines.
// Histogram data hold one x value more than signal values (bin boundaries), point data as many.
#pragma once

#include <string_view>

#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "kernels/arith.hpp"

namespace vx {

struct KRTdataset_1d {
  static constexpr std::string_view class_name = "KRTdataset_1d";

  KRTbase base;
  TextLines title;
  PtrArray<double, 1> signal;
  PtrArray<double, 1> error;
  KRTaxis s_axis;
  PtrArray<double, 1> x;
  KRTaxis x_axis;
  bool x_distribution = false;

  static constexpr auto fields = field_list(
      field("base", &KRTdataset_1d::base).evident(),
      field("title", &KRTdataset_1d::title)
          .holds("the title lines; the check needs a title, if only {}: the [] of a new object fails it"),
      field("signal", &KRTdataset_1d::signal)
          .holds("the n signal values, one per x bin (or x point); the check needs at least one"),
      field("error", &KRTdataset_1d::error)
          .holds("the error of each signal value, one standard deviation; the check needs n of them"),
      field("s_axis", &KRTdataset_1d::s_axis)
          .holds("the caption, units and unit code of the signal, which the signal label shows; two datasets "
                 "combine only when their s_axis agree in units and code"),
      field("x", &KRTdataset_1d::x)
          .holds("n + 1 bin boundaries (histogram data) or n points (point data); the check refuses any other "
                 "length"),
      field("x_axis", &KRTdataset_1d::x_axis)
          .holds("the caption, units and unit code of x; two datasets combine only when their x_axis agree in units "
                 "and code, and a unit conversion starts from its code"),
      field("x_distribution", &KRTdataset_1d::x_distribution)
          .holds("true when the signal is per unit of x (counts per microsecond): integration multiplies it by the "
                 "bin widths, and the signal label's units are divided by the x units; two datasets combine only "
                 "with equal flags"));

  /// Arrays and title present; then at least one value, errors of the signal's length, x as long
  /// as the signal or one longer.
  void check(KRTstatus& status) const;
  void after_destroy() { x_distribution = false; }
  // The get hands out the arrays first, nothing more when one fails, and the title over the
  // caller's lines; the create starts from the default object.
  static constexpr ClassFlags flags{
      .reference_checked_first = true,
      .lists_in_place = true,
      .get_stops_at_array_error = true,
      .create_resets = true,
  };
};

/// x holds one value more than the signal.
bool KRFhist_x_dataset_1d(const KRTdataset_1d& d);

/// Arrays for nx x values (one signal value fewer for histogram data), marked valid; nothing else
/// changes and no check runs: the caller fills the arrays in place, then sets title and axes.
void KRFmake_dataset_1d(KRTdataset_1d& d, std::int32_t nx, bool x_distribution, bool histogram, KRTstatus& status);
/// A dataset from three arrays: title "title", axes of one blank caption line, blank units, code "$".
void KRFcreatexye_dataset_1d(KRTdataset_1d& d, Grid<const double, 1> x, Grid<const double, 1> signal,
                             Grid<const double, 1> error, KRTstatus& status);
// Arithmetic and elementary functions on the rank-1 kernels. The result is reset first and must be
// neither operand; everything but its signal and error (x, axes, flag, title and the whole base part,
// valid flag included) comes from its dataset operand, the left one of two.

/// Two datasets combine when their axes agree in code and units, both are histogram or point data
/// with the same distribution flag, and their x values are exactly equal.
void setup_binary_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, const KRTdataset_1d& b,
                                KRTstatus& status);
/// The result reset, with arrays of the operand's lengths.
void setup_unary_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, KRTstatus& status);
/// The source's x values, axes, flag, title and base part, then the check.
void finish_op_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& source, KRTstatus& status);

template <ArithOp op>
void KRFarith_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, const KRTdataset_1d& b, KRTstatus& status) {
  setup_binary_op_dataset_1d(result, a, b, status);
  if (failed(status)) return;
  ElementWise<op, 1>::array_array(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(),
                                  b.signal.vec(), b.error.vec(), status);
  if (failed(status)) return;
  finish_op_dataset_1d(result, a, status);
}

template <ArithOp op>
void KRFarith_dataset_1d_number(KRTdataset_1d& result, const KRTdataset_1d& a, double s, KRTstatus& status) {
  setup_unary_op_dataset_1d(result, a, status);
  if (failed(status)) return;
  ElementWise<op, 1>::array_scalar(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(), s,
                                   status);
  if (failed(status)) return;
  finish_op_dataset_1d(result, a, status);
}

template <ArithOp op>
void KRFarith_number_dataset_1d(KRTdataset_1d& result, double s, const KRTdataset_1d& b, KRTstatus& status) {
  setup_unary_op_dataset_1d(result, b, status);
  if (failed(status)) return;
  ElementWise<op, 1>::scalar_array(result.signal.vec(), result.error.vec(), s, b.signal.vec(), b.error.vec(),
                                   status);
  if (failed(status)) return;
  finish_op_dataset_1d(result, b, status);
}

template <ArithOp op>
void KRFfunction_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& a, KRTstatus& status) {
  setup_unary_op_dataset_1d(result, a, status);
  if (failed(status)) return;
  ElementWise<op, 1>::function(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(), status);
  finish_op_dataset_1d(result, a, status);
}

/// A dataset with a plain array of one value per signal value, on either side.
template <ArithOp op>
void KRFarith_dataset_1d_array(KRTdataset_1d& result, const KRTdataset_1d& a, Vec<const double> p,
                               KRTstatus& status) {
  setup_unary_op_dataset_1d(result, a, status);
  ElementWise<op, 1>::array_plain(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(), p, status);
  if (failed(status)) return;
  finish_op_dataset_1d(result, a, status);
}

template <ArithOp op>
void KRFarith_array_dataset_1d(KRTdataset_1d& result, Vec<const double> p, const KRTdataset_1d& b,
                               KRTstatus& status) {
  setup_unary_op_dataset_1d(result, b, status);
  ElementWise<op, 1>::plain_array(result.signal.vec(), result.error.vec(), p, b.signal.vec(), b.error.vec(), status);
  if (failed(status)) return;
  finish_op_dataset_1d(result, b, status);
}

// clang-format off
inline constexpr auto& KRFplus_dataset_1d = KRFarith_dataset_1d<ArithOp::plus>;
inline constexpr auto& KRFminus_dataset_1d = KRFarith_dataset_1d<ArithOp::minus>;
inline constexpr auto& KRFtimes_dataset_1d = KRFarith_dataset_1d<ArithOp::times>;
inline constexpr auto& KRFdivide_dataset_1d = KRFarith_dataset_1d<ArithOp::divide>;
inline constexpr auto& KRFpower_dataset_1d = KRFarith_dataset_1d<ArithOp::power>;
inline constexpr auto& KRFplus_dataset_1d_number = KRFarith_dataset_1d_number<ArithOp::plus>;
inline constexpr auto& KRFminus_dataset_1d_number = KRFarith_dataset_1d_number<ArithOp::minus>;
inline constexpr auto& KRFtimes_dataset_1d_number = KRFarith_dataset_1d_number<ArithOp::times>;
inline constexpr auto& KRFdivide_dataset_1d_number = KRFarith_dataset_1d_number<ArithOp::divide>;
inline constexpr auto& KRFpower_dataset_1d_number = KRFarith_dataset_1d_number<ArithOp::power>;
inline constexpr auto& KRFplus_number_dataset_1d = KRFarith_number_dataset_1d<ArithOp::plus>;
inline constexpr auto& KRFminus_number_dataset_1d = KRFarith_number_dataset_1d<ArithOp::minus>;
inline constexpr auto& KRFtimes_number_dataset_1d = KRFarith_number_dataset_1d<ArithOp::times>;
inline constexpr auto& KRFdivide_number_dataset_1d = KRFarith_number_dataset_1d<ArithOp::divide>;
inline constexpr auto& KRFpower_number_dataset_1d = KRFarith_number_dataset_1d<ArithOp::power>;
inline constexpr auto& KRFexp_dataset_1d = KRFfunction_dataset_1d<ArithOp::exp>;
inline constexpr auto& KRFlog_dataset_1d = KRFfunction_dataset_1d<ArithOp::log>;
inline constexpr auto& KRFlog10_dataset_1d = KRFfunction_dataset_1d<ArithOp::log10>;
inline constexpr auto& KRFsin_dataset_1d = KRFfunction_dataset_1d<ArithOp::sin>;
inline constexpr auto& KRFcos_dataset_1d = KRFfunction_dataset_1d<ArithOp::cos>;
inline constexpr auto& KRFtan_dataset_1d = KRFfunction_dataset_1d<ArithOp::tan>;
inline constexpr auto& KRFsinh_dataset_1d = KRFfunction_dataset_1d<ArithOp::sinh>;
inline constexpr auto& KRFcosh_dataset_1d = KRFfunction_dataset_1d<ArithOp::cosh>;
inline constexpr auto& KRFtanh_dataset_1d = KRFfunction_dataset_1d<ArithOp::tanh>;
inline constexpr auto& KRFplus_dataset_1d_array = KRFarith_dataset_1d_array<ArithOp::plus>;
inline constexpr auto& KRFminus_dataset_1d_array = KRFarith_dataset_1d_array<ArithOp::minus>;
inline constexpr auto& KRFtimes_dataset_1d_array = KRFarith_dataset_1d_array<ArithOp::times>;
inline constexpr auto& KRFdivide_dataset_1d_array = KRFarith_dataset_1d_array<ArithOp::divide>;
inline constexpr auto& KRFpower_dataset_1d_array = KRFarith_dataset_1d_array<ArithOp::power>;
inline constexpr auto& KRFplus_array_dataset_1d = KRFarith_array_dataset_1d<ArithOp::plus>;
inline constexpr auto& KRFminus_array_dataset_1d = KRFarith_array_dataset_1d<ArithOp::minus>;
inline constexpr auto& KRFtimes_array_dataset_1d = KRFarith_array_dataset_1d<ArithOp::times>;
inline constexpr auto& KRFdivide_array_dataset_1d = KRFarith_array_dataset_1d<ArithOp::divide>;
inline constexpr auto& KRFpower_array_dataset_1d = KRFarith_array_dataset_1d<ArithOp::power>;
// clang-format on

}  // namespace vx
