// Broadcasts between a two-dimensional valued array (values and errors, x along the first
// dimension, one spectrum per column) and a vector repeated over one dimension: along X the vector
// has one element per x position and meets every column, along Y one element per column. The vector
// carries errors or is plain; the two-dimensional operand stands left or right.
//
// The status comes first. Along X each column runs as the rank-1 operation (the vector forms) or
// after the rank-1 length check (the plain forms); along Y the routines make their own checks.
// Extents that those checks leave open (the number of columns of Wout, Eout and the errors along
// X, the shape of Eout along Y) are compared as well, so that a call can never reach outside its
// arrays. Results go into arrays of the operand's shape that share no storage with an input.
#pragma once

#include "core/array.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"

namespace vx {

enum class Axis { X, Y };

/// The four kinds of one binary operation along one axis.
template <ArithOp op, Axis axis>
  requires(is_binary(op))
struct Broadcast {
  /// (W1, E1) op (v, ev).
  static void array_vector(KRTstatus& status, Mat<double> wout, Mat<double> eout, Mat<const double> w1,
                           Mat<const double> e1, Vec<const double> v, Vec<const double> ev);
  /// (v, ev) op (W2, E2).
  static void vector_array(KRTstatus& status, Mat<double> wout, Mat<double> eout, Vec<const double> v,
                           Vec<const double> ev, Mat<const double> w2, Mat<const double> e2);
  /// (W1, E1) op p.
  static void array_plain(KRTstatus& status, Mat<double> wout, Mat<double> eout, Mat<const double> w1,
                          Mat<const double> e1, Vec<const double> p);
  /// p op (W2, E2).
  static void plain_array(KRTstatus& status, Mat<double> wout, Mat<double> eout, Vec<const double> p,
                          Mat<const double> w2, Mat<const double> e2);
};

/// For callers that walk the rows of (W, E) themselves: as many columns of errors as of values,
/// else "lengths of 2D input arrays incompatible for array operation"; true when they agree.
bool KRFrows_agree_2d(Mat<const double> w, Mat<const double> e, KRTstatus& status);

// Along X.
inline constexpr auto& KRFarray_plus_vector_X = Broadcast<ArithOp::plus, Axis::X>::array_vector;
inline constexpr auto& KRFarray_minus_vector_X = Broadcast<ArithOp::minus, Axis::X>::array_vector;
inline constexpr auto& KRFarray_times_vector_X = Broadcast<ArithOp::times, Axis::X>::array_vector;
inline constexpr auto& KRFarray_divide_vector_X = Broadcast<ArithOp::divide, Axis::X>::array_vector;
inline constexpr auto& KRFarray_power_vector_X = Broadcast<ArithOp::power, Axis::X>::array_vector;
inline constexpr auto& KRFvector_plus_array_X = Broadcast<ArithOp::plus, Axis::X>::vector_array;
inline constexpr auto& KRFvector_minus_array_X = Broadcast<ArithOp::minus, Axis::X>::vector_array;
inline constexpr auto& KRFvector_times_array_X = Broadcast<ArithOp::times, Axis::X>::vector_array;
inline constexpr auto& KRFvector_divide_array_X = Broadcast<ArithOp::divide, Axis::X>::vector_array;
inline constexpr auto& KRFvector_power_array_X = Broadcast<ArithOp::power, Axis::X>::vector_array;
inline constexpr auto& KRFarray_plus_plain_X = Broadcast<ArithOp::plus, Axis::X>::array_plain;
inline constexpr auto& KRFarray_minus_plain_X = Broadcast<ArithOp::minus, Axis::X>::array_plain;
inline constexpr auto& KRFarray_times_plain_X = Broadcast<ArithOp::times, Axis::X>::array_plain;
inline constexpr auto& KRFarray_divide_plain_X = Broadcast<ArithOp::divide, Axis::X>::array_plain;
inline constexpr auto& KRFarray_power_plain_X = Broadcast<ArithOp::power, Axis::X>::array_plain;
inline constexpr auto& KRFplain_plus_array_X = Broadcast<ArithOp::plus, Axis::X>::plain_array;
inline constexpr auto& KRFplain_minus_array_X = Broadcast<ArithOp::minus, Axis::X>::plain_array;
inline constexpr auto& KRFplain_times_array_X = Broadcast<ArithOp::times, Axis::X>::plain_array;
inline constexpr auto& KRFplain_divide_array_X = Broadcast<ArithOp::divide, Axis::X>::plain_array;
inline constexpr auto& KRFplain_power_array_X = Broadcast<ArithOp::power, Axis::X>::plain_array;
// Along Y.
inline constexpr auto& KRFarray_plus_vector_Y = Broadcast<ArithOp::plus, Axis::Y>::array_vector;
inline constexpr auto& KRFarray_minus_vector_Y = Broadcast<ArithOp::minus, Axis::Y>::array_vector;
inline constexpr auto& KRFarray_times_vector_Y = Broadcast<ArithOp::times, Axis::Y>::array_vector;
inline constexpr auto& KRFarray_divide_vector_Y = Broadcast<ArithOp::divide, Axis::Y>::array_vector;
inline constexpr auto& KRFarray_power_vector_Y = Broadcast<ArithOp::power, Axis::Y>::array_vector;
inline constexpr auto& KRFvector_plus_array_Y = Broadcast<ArithOp::plus, Axis::Y>::vector_array;
inline constexpr auto& KRFvector_minus_array_Y = Broadcast<ArithOp::minus, Axis::Y>::vector_array;
inline constexpr auto& KRFvector_times_array_Y = Broadcast<ArithOp::times, Axis::Y>::vector_array;
inline constexpr auto& KRFvector_divide_array_Y = Broadcast<ArithOp::divide, Axis::Y>::vector_array;
inline constexpr auto& KRFvector_power_array_Y = Broadcast<ArithOp::power, Axis::Y>::vector_array;
inline constexpr auto& KRFarray_plus_plain_Y = Broadcast<ArithOp::plus, Axis::Y>::array_plain;
inline constexpr auto& KRFarray_minus_plain_Y = Broadcast<ArithOp::minus, Axis::Y>::array_plain;
inline constexpr auto& KRFarray_times_plain_Y = Broadcast<ArithOp::times, Axis::Y>::array_plain;
inline constexpr auto& KRFarray_divide_plain_Y = Broadcast<ArithOp::divide, Axis::Y>::array_plain;
inline constexpr auto& KRFarray_power_plain_Y = Broadcast<ArithOp::power, Axis::Y>::array_plain;
inline constexpr auto& KRFplain_plus_array_Y = Broadcast<ArithOp::plus, Axis::Y>::plain_array;
inline constexpr auto& KRFplain_minus_array_Y = Broadcast<ArithOp::minus, Axis::Y>::plain_array;
inline constexpr auto& KRFplain_times_array_Y = Broadcast<ArithOp::times, Axis::Y>::plain_array;
inline constexpr auto& KRFplain_divide_array_Y = Broadcast<ArithOp::divide, Axis::Y>::plain_array;
inline constexpr auto& KRFplain_power_array_Y = Broadcast<ArithOp::power, Axis::Y>::plain_array;

}  // namespace vx
