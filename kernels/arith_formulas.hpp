// The element formulas of the arithmetic with errors: for every operation its value and its error,
// in each form of operands. The one home of each formula: the array kernels of every rank, the
// broadcasts and the arithmetic of single values with errors all evaluate these.
#pragma once

#include <cmath>
#include <numbers>

#include "kernels/arith.hpp"

namespace vx::arith {

inline double sq(double x) { return x * x; }

// The table. Binary operations a op b, with w the new value:
//   value(a, b);
//   error(w, a, ea, b, eb)   both operands carry errors;
//   error_left(w, a, ea, b)  the right operand is exact (a scalar or a plain array);
//   error_right(w, a, b, eb) the left operand is exact.
// Elementary functions: value(a) and error(w, a, ea). Errors keep the sign of their formula, and
// each product is evaluated left to right as written, so that every rank gives the same bits.
template <ArithOp op>
struct Kernel;

/// Whether the formulas of an operation are arithmetic and square roots alone, which vectorise;
/// the others call the mathematical library.
constexpr bool arithmetic_alone(ArithOp op) { return op <= ArithOp::divide; }

template <>
struct Kernel<ArithOp::plus> {
  static double value(double a, double b) { return a + b; }
  static double error(double, double, double ea, double, double eb) { return std::sqrt(sq(ea) + sq(eb)); }
  static double error_left(double, double, double ea, double) { return ea; }
  static double error_right(double, double, double, double eb) { return eb; }
};

template <>
struct Kernel<ArithOp::minus> {
  static double value(double a, double b) { return a - b; }
  static double error(double, double, double ea, double, double eb) { return std::sqrt(sq(ea) + sq(eb)); }
  static double error_left(double, double, double ea, double) { return ea; }
  static double error_right(double, double, double, double eb) { return eb; }
};

// Times and divide combine relative errors; where an operand value is zero the relative error is
// 0/0 or x/0, so the equal product-rule form keeps zero-count bins finite. error_regular is the
// relative form alone, the error wherever regular(a, b).
inline bool regular(double a, double b) { return a != 0.0 && b != 0.0; }
/// Regular for certain: false wherever regular(a, b) is false, and also where the product
/// underflows or is not a number. One comparison, for a loop that looks for irregular elements.
inline bool surely_regular(double a, double b) { return std::fabs(a * b) > 0.0; }

template <>
struct Kernel<ArithOp::times> {
  static double value(double a, double b) { return a * b; }
  static double error_regular(double w, double a, double ea, double b, double eb) {
    return w * std::sqrt(sq(ea / a) + sq(eb / b));
  }
  static double error(double w, double a, double ea, double b, double eb) {
    if (!regular(a, b)) return std::sqrt(sq(b * ea) + sq(a * eb));
    return error_regular(w, a, ea, b, eb);
  }
  static double error_left(double, double, double ea, double b) { return b * ea; }
  static double error_right(double, double a, double, double eb) { return a * eb; }
};

template <>
struct Kernel<ArithOp::divide> {
  static double value(double a, double b) { return a / b; }
  static double error_regular(double w, double a, double ea, double b, double eb) {
    return Kernel<ArithOp::times>::error_regular(w, a, ea, b, eb);
  }
  static double error(double w, double a, double ea, double b, double eb) {
    if (!regular(a, b)) return std::sqrt(sq(ea / b) + sq(a * eb / (b * b)));
    return error_regular(w, a, ea, b, eb);
  }
  static double error_left(double, double, double ea, double b) { return ea / b; }
  static double error_right(double w, double, double b, double eb) { return w * eb / b; }
};

// The real power function for every exponent, whole numbers included.
template <>
struct Kernel<ArithOp::power> {
  static double value(double a, double b) { return std::pow(a, b); }
  static double error(double w, double a, double ea, double b, double eb) {
    return std::sqrt(sq(b * std::pow(a, b - 1.0) * ea) + sq(std::log(a) * w * eb));
  }
  static double error_left(double, double a, double ea, double b) { return b * std::pow(a, b - 1.0) * ea; }
  static double error_right(double w, double a, double, double eb) { return std::log(a) * w * eb; }
};

template <>
struct Kernel<ArithOp::exp> {
  static double value(double a) { return std::exp(a); }
  static double error(double w, double, double ea) { return w * ea; }
};

template <>
struct Kernel<ArithOp::log> {
  static double value(double a) { return std::log(a); }
  static double error(double, double a, double ea) { return ea / a; }
};

template <>
struct Kernel<ArithOp::log10> {
  static double value(double a) { return std::log10(a); }
  static double error(double, double a, double ea) { return ea / (a * std::numbers::ln10); }
};

template <>
struct Kernel<ArithOp::sin> {
  static double value(double a) { return std::sin(a); }
  static double error(double, double a, double ea) { return std::cos(a) * ea; }
};

// The sine itself, without the minus sign of the derivative: errors keep the sign of their formula.
template <>
struct Kernel<ArithOp::cos> {
  static double value(double a) { return std::cos(a); }
  static double error(double, double a, double ea) { return std::sin(a) * ea; }
};

template <>
struct Kernel<ArithOp::tan> {
  static double value(double a) { return std::tan(a); }
  static double error(double, double a, double ea) { return ea / sq(std::cos(a)); }
};

template <>
struct Kernel<ArithOp::sinh> {
  static double value(double a) { return std::sinh(a); }
  static double error(double, double a, double ea) { return std::cosh(a) * ea; }
};

template <>
struct Kernel<ArithOp::cosh> {
  static double value(double a) { return std::cosh(a); }
  static double error(double, double a, double ea) { return std::sinh(a) * ea; }
};

template <>
struct Kernel<ArithOp::tanh> {
  static double value(double a) { return std::tanh(a); }
  static double error(double, double a, double ea) { return ea / sq(std::cosh(a)); }
};

}  // namespace vx::arith
