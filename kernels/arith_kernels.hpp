// The one table of the arithmetic families: for every operation its value formula and its error
// formulas, and the element loop that every rank and every broadcast runs. Internal to kernels/.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"
#include "kernels/arith_formulas.hpp"
#include "kernels/paths.hpp"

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
struct ValuedValued {
  A w1;
  EA e1;
  B w2;
  EB e2;
  Result operator()(Index i) const {
    const double a = w1[i], b = w2[i], w = Kernel<op>::value(a, b);
    return Result{w, Kernel<op>::error(w, a, e1[i], b, e2[i])};
  }
  /// The element as if it were regular, and whether it is, for the operations with a zero case.
  Result as_regular(Index i) const
    requires requires(double x) { Kernel<op>::error_regular(x, x, x, x, x); }
  {
    const double a = w1[i], b = w2[i], w = Kernel<op>::value(a, b);
    return Result{w, Kernel<op>::error_regular(w, a, e1[i], b, e2[i])};
  }
  bool is_regular(Index i) const { return regular(w1[i], w2[i]); }
  bool surely_regular(Index i) const { return arith::surely_regular(w1[i], w2[i]); }
  static constexpr bool kArithmeticAlone = arithmetic_alone(op);
};
template <ArithOp op, class A, class EA, class B, class EB>
auto valued_valued(A w1, EA e1, B w2, EB e2) {
  return ValuedValued<op, A, EA, B, EB>{w1, e1, w2, e2};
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

/// The loop of the operations whose error has a zero case: a stretch of elements is first computed
/// as if none were in it, a loop without branches that vectorises, and the few that are in it are
/// computed again. A stretch is stored only when it is complete, so the results may take the
/// storage of an operand: the second pass still finds the operand's elements.
template <class WO, class EO, class Elem>
[[gnu::always_inline]] inline void transform_regular_first(Index n, WO wout, EO eout, const Elem& elem) {
  constexpr Index kStretch = 512;  // its inputs stay in the first-level cache for the second pass
  double w[kStretch], e[kStretch];
  for (Index first = 0; first < n; first += kStretch) {
    const Index m = std::min(n - first, kStretch);
    // A mark as wide as the elements, set by one comparison each: GCC and Clang both vectorise
    // that, not a bool nor a test of two comparisons.
    Index irregular = 0;
    for (Index i = 0; i < m; ++i) {
      const Result r = elem.as_regular(first + i);
      w[i] = r.w;
      e[i] = r.e;
      irregular = elem.surely_regular(first + i) ? irregular : 1;
    }
    if (irregular != 0)
      for (Index i = 0; i < m; ++i)
        if (!elem.is_regular(first + i)) e[i] = elem(first + i).e;
    for (Index i = 0; i < m; ++i) {
      wout[first + i] = w[i];
      eout[first + i] = e[i];
    }
  }
}
// Its time goes into divisions and square roots: a second build for AVX-512 does eight of them at
// the cost of two.
template <class WO, class EO, class Elem>
VX_AVX512 void transform_regular_first_avx512(Index n, WO wout, EO eout, const Elem& elem) {
  transform_regular_first(n, wout, eout, elem);
}

/// The one loop: n elements, value and error of each element written together, after its inputs
/// are read (so this equals a value pass followed by an error pass, and the results may take the
/// storage of an operand).
template <class WO, class EO, class Elem>
void transform(Index n, WO wout, EO eout, const Elem& elem) {
  if constexpr (requires { elem.as_regular(Index{}); }) {
    if (kernels::avx512_in_force())
      transform_regular_first_avx512(n, wout, eout, elem);
    else
      transform_regular_first(n, wout, eout, elem);
  } else {
    const auto one = [&](Index i) {
      const Result r = elem(i);
      wout[i] = r.w;
      eout[i] = r.e;
    };
    if constexpr (requires { requires Elem::kArithmeticAlone; }) {
      // Element i is read and written alone, so that a result in the storage of its operand is no
      // dependence between elements. Said to the compiler: Clang does not check six arrays for
      // overlap at run time, and without it leaves the loop of two valued operands unvectorised.
#pragma omp simd
      for (Index i = 0; i < n; ++i) one(i);
    } else {
      for (Index i = 0; i < n; ++i) one(i);
    }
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
