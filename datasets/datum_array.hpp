// A list of values with their errors: the per-peak and per-spectrum results of the run-file pipeline.
// Both arrays are MATLAB-backed, so that results reach MATLAB without a copy.
#pragma once

#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"

namespace vx {

struct KRTdatum_array {
  static constexpr std::string_view class_name = "KRTdatum_array";

  KRTbase base;
  PtrArray<double, 1> signal;
  PtrArray<double, 1> error;

  static constexpr auto fields = field_list(
      field("base", &KRTdatum_array::base).evident(),
      field("signal", &KRTdatum_array::signal)
          .holds("the values, one per peak or spectrum in the results of a run (KRTmoments, KRTpeaks)"),
      field("error", &KRTdatum_array::error)
          .holds("the error of each value, one standard deviation; the check needs as many errors as values (an "
                 "absent array counts as none)"));

  /// Signal and error of the same length (an absent array counts as none).
  void check(KRTstatus& status) const;
};

/// Number of values.
inline Index KRFsize_datum_array(const KRTdatum_array& d) { return d.signal.size(); }

// Arithmetic and elementary functions on the rank-1 kernels. The result is reset first and must be
// neither operand; it takes the base part, valid flag included, of its datum-array operand (the
// left one of two), so a result is valid exactly when that operand was.

/// The result's arrays for two operands: the signals must have the same length.
void setup_binary_op_datum_array(KRTdatum_array& result, const KRTdatum_array& a, const KRTdatum_array& b,
                                 KRTstatus& status);
/// The result's arrays of the operand's lengths.
void setup_unary_op_datum_array(KRTdatum_array& result, const KRTdatum_array& a, KRTstatus& status);
/// The source's base part, then the check.
void finish_op_datum_array(KRTdatum_array& result, const KRTdatum_array& source, KRTstatus& status);

template <ArithOp op>
void KRFarith_datum_array(KRTdatum_array& result, const KRTdatum_array& a, const KRTdatum_array& b,
                          KRTstatus& status) {
  result = KRTdatum_array{};
  setup_binary_op_datum_array(result, a, b, status);
  if (failed(status)) return;
  ElementWise<op, 1>::array_array(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(),
                                  b.signal.vec(), b.error.vec(), status);
  if (failed(status)) return;
  finish_op_datum_array(result, a, status);
}

template <ArithOp op>
void KRFarith_datum_array_number(KRTdatum_array& result, const KRTdatum_array& a, double s, KRTstatus& status) {
  result = KRTdatum_array{};
  setup_unary_op_datum_array(result, a, status);
  if (failed(status)) return;
  ElementWise<op, 1>::array_scalar(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(), s,
                                   status);
  if (failed(status)) return;
  finish_op_datum_array(result, a, status);
}

template <ArithOp op>
void KRFarith_number_datum_array(KRTdatum_array& result, double s, const KRTdatum_array& b, KRTstatus& status) {
  result = KRTdatum_array{};
  setup_unary_op_datum_array(result, b, status);
  if (failed(status)) return;
  ElementWise<op, 1>::scalar_array(result.signal.vec(), result.error.vec(), s, b.signal.vec(), b.error.vec(),
                                   status);
  if (failed(status)) return;
  finish_op_datum_array(result, b, status);
}

template <ArithOp op>
void KRFfunction_datum_array(KRTdatum_array& result, const KRTdatum_array& a, KRTstatus& status) {
  result = KRTdatum_array{};
  setup_unary_op_datum_array(result, a, status);
  if (failed(status)) return;
  ElementWise<op, 1>::function(result.signal.vec(), result.error.vec(), a.signal.vec(), a.error.vec(), status);
  finish_op_datum_array(result, a, status);
}

// clang-format off
inline constexpr auto& KRFplus_datum_array = KRFarith_datum_array<ArithOp::plus>;
inline constexpr auto& KRFminus_datum_array = KRFarith_datum_array<ArithOp::minus>;
inline constexpr auto& KRFtimes_datum_array = KRFarith_datum_array<ArithOp::times>;
inline constexpr auto& KRFdivide_datum_array = KRFarith_datum_array<ArithOp::divide>;
inline constexpr auto& KRFpower_datum_array = KRFarith_datum_array<ArithOp::power>;
inline constexpr auto& KRFplus_datum_array_number = KRFarith_datum_array_number<ArithOp::plus>;
inline constexpr auto& KRFminus_datum_array_number = KRFarith_datum_array_number<ArithOp::minus>;
inline constexpr auto& KRFtimes_datum_array_number = KRFarith_datum_array_number<ArithOp::times>;
inline constexpr auto& KRFdivide_datum_array_number = KRFarith_datum_array_number<ArithOp::divide>;
inline constexpr auto& KRFpower_datum_array_number = KRFarith_datum_array_number<ArithOp::power>;
inline constexpr auto& KRFplus_number_datum_array = KRFarith_number_datum_array<ArithOp::plus>;
inline constexpr auto& KRFminus_number_datum_array = KRFarith_number_datum_array<ArithOp::minus>;
inline constexpr auto& KRFtimes_number_datum_array = KRFarith_number_datum_array<ArithOp::times>;
inline constexpr auto& KRFdivide_number_datum_array = KRFarith_number_datum_array<ArithOp::divide>;
inline constexpr auto& KRFpower_number_datum_array = KRFarith_number_datum_array<ArithOp::power>;
inline constexpr auto& KRFexp_datum_array = KRFfunction_datum_array<ArithOp::exp>;
inline constexpr auto& KRFlog_datum_array = KRFfunction_datum_array<ArithOp::log>;
inline constexpr auto& KRFsin_datum_array = KRFfunction_datum_array<ArithOp::sin>;
inline constexpr auto& KRFcos_datum_array = KRFfunction_datum_array<ArithOp::cos>;
inline constexpr auto& KRFtan_datum_array = KRFfunction_datum_array<ArithOp::tan>;
inline constexpr auto& KRFsinh_datum_array = KRFfunction_datum_array<ArithOp::sinh>;
inline constexpr auto& KRFcosh_datum_array = KRFfunction_datum_array<ArithOp::cosh>;
inline constexpr auto& KRFtanh_datum_array = KRFfunction_datum_array<ArithOp::tanh>;
// clang-format on

}  // namespace vx
