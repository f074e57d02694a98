// The one table of the arithmetic families: for every operation its value formula and its error
// formulas, and the element loop that every rank and every broadcast runs. Internal to kernels/.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"

namespace vx::arith {

// Messages of the element-wise kernels and the broadcasts (facility 2, severity E, code 3).
inline constexpr std::string_view kMsgOutput = "lengths of output arrays passed incompatible for array operation";
inline constexpr std::string_view kMsgInputW1 = "lengths of input arrays (w1) passed incompatible for array operation";
inline constexpr std::string_view kMsgInputOutput = "lengths of input/output arrays incompatible for array operation";
inline constexpr std::string_view kMsgInputW1W2 =
    "lengths of input arrays (w1,w2) passed incompatible for array operation";
inline constexpr std::string_view kMsgInputW2 = "lengths of input arrays (w2) incompatible for array operation";
inline constexpr std::string_view kMsgPlain = "lengths of input arrays passed incompatible for array operation";
inline constexpr std::string_view kMsg2dInput = "lengths of 2D input arrays incompatible for array operation";
// Two blanks before "passed": the text as the system has always printed it.
inline constexpr std::string_view kMsgVectorY = "lengths of input arrays  passed incompatible for array operation";
inline constexpr std::string_view kMsgVectorErrors =
    "lengths of 1D input vector arrays passed incompatible for array operation";

inline void report(KRTstatus& status, std::string_view text) { KRFstatus_add(status, kFacClass, kError, 3, text); }

template <std::size_t R>
using Shape = std::array<Index, R>;

template <class T>
Shape<1> shape(const Vec<T>& v) {
  return {v.size()};
}
template <class T, int R>
Shape<R> shape(const Grid<T, R>& g) {
  return g.extents();
}

/// The five comparisons, in their order; w2 and e2 may be absent, e2 counts only with w2.
template <std::size_t R>
void check_shapes(const Shape<R>& wout, const Shape<R>& eout, const Shape<R>& w1, const Shape<R>& e1,
                  const Shape<R>* w2, const Shape<R>* e2, KRTstatus& status) {
  if (eout != wout) report(status, kMsgOutput);
  if (e1 != w1) report(status, kMsgInputW1);
  if (w1 != wout) report(status, kMsgInputOutput);
  if (w2 != nullptr) {
    if (*w2 != w1) report(status, kMsgInputW1W2);
    if (e2 != nullptr && *e2 != *w2) report(status, kMsgInputW2);
  }
}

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
// 0/0 or x/0, so the equal product-rule form keeps zero-count bins finite.
template <>
struct Kernel<ArithOp::times> {
  static double value(double a, double b) { return a * b; }
  static double error(double w, double a, double ea, double b, double eb) {
    if (a == 0.0 || b == 0.0) return std::sqrt(sq(b * ea) + sq(a * eb));
    return w * std::sqrt(sq(ea / a) + sq(eb / b));
  }
  static double error_left(double, double, double ea, double b) { return b * ea; }
  static double error_right(double, double a, double, double eb) { return a * eb; }
};

template <>
struct Kernel<ArithOp::divide> {
  static double value(double a, double b) { return a / b; }
  static double error(double w, double a, double ea, double b, double eb) {
    if (a == 0.0 || b == 0.0) return std::sqrt(sq(ea / b) + sq(a * eb / (b * b)));
    return w * std::sqrt(sq(ea / a) + sq(eb / b));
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

// Element sources for the loop: contiguous, strided, or one number repeated (a scalar, or a vector
// element broadcast over a column).
struct Dense {
  const double* p;
  double operator[](Index i) const { return p[i]; }
};
struct Strided {
  const double* p;
  Index s;
  double operator[](Index i) const { return p[i * s]; }
};
struct Constant {
  double c;
  double operator[](Index) const { return c; }
};
struct DenseOut {
  double* p;
  double& operator[](Index i) const { return p[i]; }
};
struct StridedOut {
  double* p;
  Index s;
  double& operator[](Index i) const { return p[i * s]; }
};

struct Result {
  double w, e;
};

// The element formulas of the four forms, over any sources.
template <ArithOp op, class A, class EA, class B, class EB>
auto valued_valued(A w1, EA e1, B w2, EB e2) {
  return [=](Index i) {
    const double a = w1[i], b = w2[i], w = Kernel<op>::value(a, b);
    return Result{w, Kernel<op>::error(w, a, e1[i], b, e2[i])};
  };
}
template <ArithOp op, class A, class EA, class B>
auto valued_exact(A w1, EA e1, B x2) {
  return [=](Index i) {
    const double a = w1[i], b = x2[i], w = Kernel<op>::value(a, b);
    return Result{w, Kernel<op>::error_left(w, a, e1[i], b)};
  };
}
template <ArithOp op, class A, class B, class EB>
auto exact_valued(A x1, B w2, EB e2) {
  return [=](Index i) {
    const double a = x1[i], b = w2[i], w = Kernel<op>::value(a, b);
    return Result{w, Kernel<op>::error_right(w, a, b, e2[i])};
  };
}
template <ArithOp op, class A, class EA>
auto function_of(A w1, EA e1) {
  return [=](Index i) {
    const double a = w1[i], w = Kernel<op>::value(a);
    return Result{w, Kernel<op>::error(w, a, e1[i])};
  };
}

/// The one loop: n elements, value and error of each element written together (the results share
/// no storage with the inputs, so this equals a value pass followed by an error pass).
template <class WO, class EO, class Elem>
void transform(Index n, WO wout, EO eout, const Elem& elem) {
  for (Index i = 0; i < n; ++i) {
    const Result r = elem(i);
    wout[i] = r.w;
    eout[i] = r.e;
  }
}

// Sources from views and numbers.
inline Dense dense(Vec<const double> v) { return {v.data()}; }
inline DenseOut dense(Vec<double> v) { return {v.data()}; }
inline Constant dense(double c) { return {c}; }
inline Strided strided(Vec<const double> v) { return {v.data(), v.stride()}; }
inline StridedOut strided(Vec<double> v) { return {v.data(), v.stride()}; }
inline Constant strided(double c) { return {c}; }

inline bool unit_stride(Vec<const double> v) { return v.stride() == 1; }
inline bool unit_stride(Vec<double> v) { return v.stride() == 1; }
inline bool unit_stride(double) { return true; }

/// Calls f with element sources for the arguments (views or numbers): plain pointers when every
/// view is contiguous, so the loop stays tight, strided sources otherwise.
template <class F, class... Args>
void with_sources(F&& f, Args... args) {
  if ((unit_stride(args) && ...))
    f(dense(args)...);
  else
    f(strided(args)...);
}

}  // namespace vx::arith
