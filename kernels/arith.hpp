// Element-wise arithmetic and elementary functions on valued arrays (values with a parallel array of
// errors, the error being the standard deviation), with first-order error propagation, for arrays
// of rank 1 (strided sections used in place), 2 and 3 (contiguous, column-major).
//
// Every operation checks the shapes of its arguments first (one message per failed comparison),
// then computes nothing if the status holds an error, also one left by an earlier routine. Results
// go into arrays the caller allocated with the operands' shape; they must not share storage with an
// input. Nothing is guarded: zero divisors, logarithms of zero and the like store IEEE results.
//
// The operations come from one table (kernels/arith_kernels.hpp); the names below are one-line
// aliases of the generic forms.
#pragma once

#include <optional>
#include <type_traits>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// The operations of the element-wise and broadcast families: five binary, nine elementary functions.
enum class ArithOp { plus, minus, times, divide, power, exp, log, log10, sin, cos, tan, sinh, cosh, tanh };

constexpr bool is_binary(ArithOp op) { return op <= ArithOp::power; }

/// Input and output views of rank R: a strided section at rank 1, a contiguous grid above.
template <int R>
using ArithIn = std::conditional_t<R == 1, Vec<const double>, Grid<const double, R>>;
template <int R>
using ArithOut = std::conditional_t<R == 1, Vec<double>, Grid<double, R>>;

/// Shape check of the element-wise family: output shapes, (w1, e1), w1 against wout, and when w2 is
/// present w2 against w1 and e2 against w2; one message per failed comparison, status not tested.
template <int R>
void array_check(ArithIn<R> wout, ArithIn<R> eout, ArithIn<R> w1, ArithIn<R> e1, std::optional<ArithIn<R>> w2,
                 std::optional<ArithIn<R>> e2, KRTstatus& status);

/// The forms of a binary operation at one rank. Valued operands are (values, errors); a scalar or a
/// plain array has no error.
template <ArithOp op, int R>
struct BinaryForms {
  using In = ArithIn<R>;
  using Out = ArithOut<R>;

  /// (w1, e1) op (w2, e2).
  static void array_array(Out wout, Out eout, In w1, In e1, In w2, In e2, KRTstatus& status);
  /// (w1, e1) op s.
  static void array_scalar(Out wout, Out eout, In w1, In e1, double s, KRTstatus& status);
  /// s op (w2, e2).
  static void scalar_array(Out wout, Out eout, double s, In w2, In e2, KRTstatus& status);
  /// (w1, e1) op p, p of the shape of w1.
  static void array_plain(Out wout, Out eout, In w1, In e1, In p, KRTstatus& status);
  /// p op (w2, e2), p of the shape of w2.
  static void plain_array(Out wout, Out eout, In p, In w2, In e2, KRTstatus& status);
};

/// The form of an elementary function at one rank.
template <ArithOp op, int R>
struct FunctionForms {
  using In = ArithIn<R>;
  using Out = ArithOut<R>;

  /// op(w1, e1).
  static void function(Out wout, Out eout, In w1, In e1, KRTstatus& status);
};

/// The forms of one operation at one rank: the binary ones or the function. Two class templates, so
/// that an explicit instantiation of either holds only the forms its operations have.
template <ArithOp op, int R>
using ElementWise = std::conditional_t<is_binary(op), BinaryForms<op, R>, FunctionForms<op, R>>;

/// Length and shape checks; w2 and e2 may be absent, e2 is looked at only when w2 is present.
inline void KRFarray_check_1d(ArithIn<1> wout, ArithIn<1> eout, ArithIn<1> w1, ArithIn<1> e1,
                              std::optional<ArithIn<1>> w2, std::optional<ArithIn<1>> e2, KRTstatus& status) {
  array_check<1>(wout, eout, w1, e1, w2, e2, status);
}
inline void KRFarray_check_2d(ArithIn<2> wout, ArithIn<2> eout, ArithIn<2> w1, ArithIn<2> e1,
                              std::optional<ArithIn<2>> w2, std::optional<ArithIn<2>> e2, KRTstatus& status) {
  array_check<2>(wout, eout, w1, e1, w2, e2, status);
}
inline void KRFarray_check_3d(ArithIn<3> wout, ArithIn<3> eout, ArithIn<3> w1, ArithIn<3> e1,
                              std::optional<ArithIn<3>> w2, std::optional<ArithIn<3>> e2, KRTstatus& status) {
  array_check<3>(wout, eout, w1, e1, w2, e2, status);
}

// Rank 1.
inline constexpr auto& KRFarray_plus_d1 = ElementWise<ArithOp::plus, 1>::array_array;
inline constexpr auto& KRFarray_minus_d1 = ElementWise<ArithOp::minus, 1>::array_array;
inline constexpr auto& KRFarray_times_d1 = ElementWise<ArithOp::times, 1>::array_array;
inline constexpr auto& KRFarray_divide_d1 = ElementWise<ArithOp::divide, 1>::array_array;
inline constexpr auto& KRFarray_power_d1 = ElementWise<ArithOp::power, 1>::array_array;
inline constexpr auto& KRFarray_plus_scalar_d1 = ElementWise<ArithOp::plus, 1>::array_scalar;
inline constexpr auto& KRFarray_minus_scalar_d1 = ElementWise<ArithOp::minus, 1>::array_scalar;
inline constexpr auto& KRFarray_times_scalar_d1 = ElementWise<ArithOp::times, 1>::array_scalar;
inline constexpr auto& KRFarray_divide_scalar_d1 = ElementWise<ArithOp::divide, 1>::array_scalar;
inline constexpr auto& KRFarray_power_scalar_d1 = ElementWise<ArithOp::power, 1>::array_scalar;
inline constexpr auto& KRFscalar_plus_array_d1 = ElementWise<ArithOp::plus, 1>::scalar_array;
inline constexpr auto& KRFscalar_minus_array_d1 = ElementWise<ArithOp::minus, 1>::scalar_array;
inline constexpr auto& KRFscalar_times_array_d1 = ElementWise<ArithOp::times, 1>::scalar_array;
inline constexpr auto& KRFscalar_divide_array_d1 = ElementWise<ArithOp::divide, 1>::scalar_array;
inline constexpr auto& KRFscalar_power_array_d1 = ElementWise<ArithOp::power, 1>::scalar_array;
inline constexpr auto& KRFarray_exp_d1 = ElementWise<ArithOp::exp, 1>::function;
inline constexpr auto& KRFarray_log_d1 = ElementWise<ArithOp::log, 1>::function;
inline constexpr auto& KRFarray_log10_d1 = ElementWise<ArithOp::log10, 1>::function;
inline constexpr auto& KRFarray_sin_d1 = ElementWise<ArithOp::sin, 1>::function;
inline constexpr auto& KRFarray_cos_d1 = ElementWise<ArithOp::cos, 1>::function;
inline constexpr auto& KRFarray_tan_d1 = ElementWise<ArithOp::tan, 1>::function;
inline constexpr auto& KRFarray_sinh_d1 = ElementWise<ArithOp::sinh, 1>::function;
inline constexpr auto& KRFarray_cosh_d1 = ElementWise<ArithOp::cosh, 1>::function;
inline constexpr auto& KRFarray_tanh_d1 = ElementWise<ArithOp::tanh, 1>::function;
inline constexpr auto& KRFarray_plus_plain_d1 = ElementWise<ArithOp::plus, 1>::array_plain;
inline constexpr auto& KRFarray_minus_plain_d1 = ElementWise<ArithOp::minus, 1>::array_plain;
inline constexpr auto& KRFarray_times_plain_d1 = ElementWise<ArithOp::times, 1>::array_plain;
inline constexpr auto& KRFarray_divide_plain_d1 = ElementWise<ArithOp::divide, 1>::array_plain;
inline constexpr auto& KRFarray_power_plain_d1 = ElementWise<ArithOp::power, 1>::array_plain;
inline constexpr auto& KRFplain_plus_array_d1 = ElementWise<ArithOp::plus, 1>::plain_array;
inline constexpr auto& KRFplain_minus_array_d1 = ElementWise<ArithOp::minus, 1>::plain_array;
inline constexpr auto& KRFplain_times_array_d1 = ElementWise<ArithOp::times, 1>::plain_array;
inline constexpr auto& KRFplain_divide_array_d1 = ElementWise<ArithOp::divide, 1>::plain_array;
inline constexpr auto& KRFplain_power_array_d1 = ElementWise<ArithOp::power, 1>::plain_array;

// Rank 2.
inline constexpr auto& KRFarray_plus_d2 = ElementWise<ArithOp::plus, 2>::array_array;
inline constexpr auto& KRFarray_minus_d2 = ElementWise<ArithOp::minus, 2>::array_array;
inline constexpr auto& KRFarray_times_d2 = ElementWise<ArithOp::times, 2>::array_array;
inline constexpr auto& KRFarray_divide_d2 = ElementWise<ArithOp::divide, 2>::array_array;
inline constexpr auto& KRFarray_power_d2 = ElementWise<ArithOp::power, 2>::array_array;
inline constexpr auto& KRFarray_plus_scalar_d2 = ElementWise<ArithOp::plus, 2>::array_scalar;
inline constexpr auto& KRFarray_minus_scalar_d2 = ElementWise<ArithOp::minus, 2>::array_scalar;
inline constexpr auto& KRFarray_times_scalar_d2 = ElementWise<ArithOp::times, 2>::array_scalar;
inline constexpr auto& KRFarray_divide_scalar_d2 = ElementWise<ArithOp::divide, 2>::array_scalar;
inline constexpr auto& KRFarray_power_scalar_d2 = ElementWise<ArithOp::power, 2>::array_scalar;
inline constexpr auto& KRFscalar_plus_array_d2 = ElementWise<ArithOp::plus, 2>::scalar_array;
inline constexpr auto& KRFscalar_minus_array_d2 = ElementWise<ArithOp::minus, 2>::scalar_array;
inline constexpr auto& KRFscalar_times_array_d2 = ElementWise<ArithOp::times, 2>::scalar_array;
inline constexpr auto& KRFscalar_divide_array_d2 = ElementWise<ArithOp::divide, 2>::scalar_array;
inline constexpr auto& KRFscalar_power_array_d2 = ElementWise<ArithOp::power, 2>::scalar_array;
inline constexpr auto& KRFarray_exp_d2 = ElementWise<ArithOp::exp, 2>::function;
inline constexpr auto& KRFarray_log_d2 = ElementWise<ArithOp::log, 2>::function;
inline constexpr auto& KRFarray_log10_d2 = ElementWise<ArithOp::log10, 2>::function;
inline constexpr auto& KRFarray_sin_d2 = ElementWise<ArithOp::sin, 2>::function;
inline constexpr auto& KRFarray_cos_d2 = ElementWise<ArithOp::cos, 2>::function;
inline constexpr auto& KRFarray_tan_d2 = ElementWise<ArithOp::tan, 2>::function;
inline constexpr auto& KRFarray_sinh_d2 = ElementWise<ArithOp::sinh, 2>::function;
inline constexpr auto& KRFarray_cosh_d2 = ElementWise<ArithOp::cosh, 2>::function;
inline constexpr auto& KRFarray_tanh_d2 = ElementWise<ArithOp::tanh, 2>::function;
inline constexpr auto& KRFarray_plus_plain_d2 = ElementWise<ArithOp::plus, 2>::array_plain;
inline constexpr auto& KRFarray_minus_plain_d2 = ElementWise<ArithOp::minus, 2>::array_plain;
inline constexpr auto& KRFarray_times_plain_d2 = ElementWise<ArithOp::times, 2>::array_plain;
inline constexpr auto& KRFarray_divide_plain_d2 = ElementWise<ArithOp::divide, 2>::array_plain;
inline constexpr auto& KRFarray_power_plain_d2 = ElementWise<ArithOp::power, 2>::array_plain;
inline constexpr auto& KRFplain_plus_array_d2 = ElementWise<ArithOp::plus, 2>::plain_array;
inline constexpr auto& KRFplain_minus_array_d2 = ElementWise<ArithOp::minus, 2>::plain_array;
inline constexpr auto& KRFplain_times_array_d2 = ElementWise<ArithOp::times, 2>::plain_array;
inline constexpr auto& KRFplain_divide_array_d2 = ElementWise<ArithOp::divide, 2>::plain_array;
inline constexpr auto& KRFplain_power_array_d2 = ElementWise<ArithOp::power, 2>::plain_array;

// Rank 3.
inline constexpr auto& KRFarray_plus_d3 = ElementWise<ArithOp::plus, 3>::array_array;
inline constexpr auto& KRFarray_minus_d3 = ElementWise<ArithOp::minus, 3>::array_array;
inline constexpr auto& KRFarray_times_d3 = ElementWise<ArithOp::times, 3>::array_array;
inline constexpr auto& KRFarray_divide_d3 = ElementWise<ArithOp::divide, 3>::array_array;
inline constexpr auto& KRFarray_power_d3 = ElementWise<ArithOp::power, 3>::array_array;
inline constexpr auto& KRFarray_plus_scalar_d3 = ElementWise<ArithOp::plus, 3>::array_scalar;
inline constexpr auto& KRFarray_minus_scalar_d3 = ElementWise<ArithOp::minus, 3>::array_scalar;
inline constexpr auto& KRFarray_times_scalar_d3 = ElementWise<ArithOp::times, 3>::array_scalar;
inline constexpr auto& KRFarray_divide_scalar_d3 = ElementWise<ArithOp::divide, 3>::array_scalar;
inline constexpr auto& KRFarray_power_scalar_d3 = ElementWise<ArithOp::power, 3>::array_scalar;
inline constexpr auto& KRFscalar_plus_array_d3 = ElementWise<ArithOp::plus, 3>::scalar_array;
inline constexpr auto& KRFscalar_minus_array_d3 = ElementWise<ArithOp::minus, 3>::scalar_array;
inline constexpr auto& KRFscalar_times_array_d3 = ElementWise<ArithOp::times, 3>::scalar_array;
inline constexpr auto& KRFscalar_divide_array_d3 = ElementWise<ArithOp::divide, 3>::scalar_array;
inline constexpr auto& KRFscalar_power_array_d3 = ElementWise<ArithOp::power, 3>::scalar_array;
inline constexpr auto& KRFarray_exp_d3 = ElementWise<ArithOp::exp, 3>::function;
inline constexpr auto& KRFarray_log_d3 = ElementWise<ArithOp::log, 3>::function;
inline constexpr auto& KRFarray_log10_d3 = ElementWise<ArithOp::log10, 3>::function;
inline constexpr auto& KRFarray_sin_d3 = ElementWise<ArithOp::sin, 3>::function;
inline constexpr auto& KRFarray_cos_d3 = ElementWise<ArithOp::cos, 3>::function;
inline constexpr auto& KRFarray_tan_d3 = ElementWise<ArithOp::tan, 3>::function;
inline constexpr auto& KRFarray_sinh_d3 = ElementWise<ArithOp::sinh, 3>::function;
inline constexpr auto& KRFarray_cosh_d3 = ElementWise<ArithOp::cosh, 3>::function;
inline constexpr auto& KRFarray_tanh_d3 = ElementWise<ArithOp::tanh, 3>::function;
inline constexpr auto& KRFarray_plus_plain_d3 = ElementWise<ArithOp::plus, 3>::array_plain;
inline constexpr auto& KRFarray_minus_plain_d3 = ElementWise<ArithOp::minus, 3>::array_plain;
inline constexpr auto& KRFarray_times_plain_d3 = ElementWise<ArithOp::times, 3>::array_plain;
inline constexpr auto& KRFarray_divide_plain_d3 = ElementWise<ArithOp::divide, 3>::array_plain;
inline constexpr auto& KRFarray_power_plain_d3 = ElementWise<ArithOp::power, 3>::array_plain;
inline constexpr auto& KRFplain_plus_array_d3 = ElementWise<ArithOp::plus, 3>::plain_array;
inline constexpr auto& KRFplain_minus_array_d3 = ElementWise<ArithOp::minus, 3>::plain_array;
inline constexpr auto& KRFplain_times_array_d3 = ElementWise<ArithOp::times, 3>::plain_array;
inline constexpr auto& KRFplain_divide_array_d3 = ElementWise<ArithOp::divide, 3>::plain_array;
inline constexpr auto& KRFplain_power_array_d3 = ElementWise<ArithOp::power, 3>::plain_array;

}  // namespace vx
