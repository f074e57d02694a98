// Element-wise arithmetic of ranks 1 to 3: the shape checks, then one loop over the elements.
#include "kernels/arith.hpp"

#include "kernels/arith_kernels.hpp"

namespace vx {

using namespace arith;

namespace {

// Rank 1 runs over strided sections; ranks 2 and 3 over their contiguous storage as one run, in
// storage order, which makes every element the same computation as at rank 1.
template <class T>
Vec<T> flat(Vec<T> v) {
  return v;
}
// Flattening keeps element positions aligned only between grids of equal shape: in column-major
// order, element (1, 2) of a 2 by 3 grid is number 1 + 2*2 = 5 of the run. The shape checks
// therefore have to come before run.
template <class T, int R>
Vec<T> flat(Grid<T, R> g) {
  return g.vec();
}

/// Runs the loop of the form that make builds from element sources, over n elements.
template <int R, class Make, class... Views>
void run(Index n, const Make& make, Views... views) {
  // The first two views are the outputs; the rest reach make in the order given, so each caller's
  // view list must match the parameters of its lambda.
  const auto loop = [&](auto wout, auto eout, auto... sources) { transform(n, wout, eout, make(sources...)); };
  if constexpr (R == 1)
    with_sources(loop, flat(views)...);
  else
    loop(dense(flat(views))...);
}

}  // namespace

template <int R>
void array_check(ArithIn<R> wout, ArithIn<R> eout, ArithIn<R> w1, ArithIn<R> e1, std::optional<ArithIn<R>> w2,
                 std::optional<ArithIn<R>> e2, KRTstatus& status) {
  // The empty shape only fills the variable when the operand is absent; check_shapes then gets a
  // null pointer instead and never sees it.
  const Shape<R> s2 = w2 ? shape(*w2) : Shape<R>{};
  const Shape<R> t2 = e2 ? shape(*e2) : Shape<R>{};
  check_shapes<R>(shape(wout), shape(eout), shape(w1), shape(e1), w2 ? &s2 : nullptr, e2 ? &t2 : nullptr,
                  status);
}

template <ArithOp op, int R>
void BinaryForms<op, R>::array_array(Out wout, Out eout, In w1, In e1, In w2, In e2, KRTstatus& status) {
  const Shape<R> s2 = shape(w2), t2 = shape(e2);
  check_shapes<R>(shape(wout), shape(eout), shape(w1), shape(e1), &s2, &t2, status);
  // The loop takes its length from wout alone, so this return is what keeps it from running past a
  // shorter operand.
  if (failed(status)) return;
  run<R>(
      wout.size(), [](auto a, auto ea, auto b, auto eb) { return valued_valued<op>(a, ea, b, eb); }, wout, eout,
      w1, e1, w2, e2);
}

// Constant lets the scalar stand where a plain array's element source would, so this form and
// array_plain share the valued_exact formula.
template <ArithOp op, int R>
void BinaryForms<op, R>::array_scalar(Out wout, Out eout, In w1, In e1, double s, KRTstatus& status) {
  check_shapes<R>(shape(wout), shape(eout), shape(w1), shape(e1), nullptr, nullptr, status);
  if (failed(status)) return;
  run<R>(
      wout.size(), [s](auto a, auto ea) { return valued_exact<op>(a, ea, Constant{s}); }, wout, eout, w1, e1);
}

// Operand order matters for minus, divide and power: with s = 10 and an element 4, minus stores 6
// here, while array_scalar stores -6.
template <ArithOp op, int R>
void BinaryForms<op, R>::scalar_array(Out wout, Out eout, double s, In w2, In e2, KRTstatus& status) {
  // The valued operand takes the places of w1 and e1 in the check.
  check_shapes<R>(shape(wout), shape(eout), shape(w2), shape(e2), nullptr, nullptr, status);
  if (failed(status)) return;
  run<R>(
      wout.size(), [s](auto b, auto eb) { return exact_valued<op>(Constant{s}, b, eb); }, wout, eout, w2, e2);
}

template <ArithOp op, int R>
void BinaryForms<op, R>::array_plain(Out wout, Out eout, In w1, In e1, In p, KRTstatus& status) {
  check_shapes<R>(shape(wout), shape(eout), shape(w1), shape(e1), nullptr, nullptr, status);
  // Compared before the status test, so one call can report both faults: lengths 5 for w1, 4 for
  // e1 and 3 for p give the message for the errors and this one.
  if (shape(p) != shape(w1)) report(status, kMsgPlain);
  if (failed(status)) return;
  run<R>(
      wout.size(), [](auto a, auto ea, auto x) { return valued_exact<op>(a, ea, x); }, wout, eout, w1, e1, p);
}

template <ArithOp op, int R>
void BinaryForms<op, R>::plain_array(Out wout, Out eout, In p, In w2, In e2, KRTstatus& status) {
  check_shapes<R>(shape(wout), shape(eout), shape(w2), shape(e2), nullptr, nullptr, status);
  // The plain operand is measured against w2, the valued operand here, which the check above has
  // already compared with the outputs.
  if (shape(p) != shape(w2)) report(status, kMsgPlain);
  if (failed(status)) return;
  run<R>(
      wout.size(), [](auto x, auto b, auto eb) { return exact_valued<op>(x, b, eb); }, wout, eout, p, w2, e2);
}

template <ArithOp op, int R>
void FunctionForms<op, R>::function(Out wout, Out eout, In w1, In e1, KRTstatus& status) {
  check_shapes<R>(shape(wout), shape(eout), shape(w1), shape(e1), nullptr, nullptr, status);
  if (failed(status)) return;
  run<R>(
      wout.size(), [](auto a, auto ea) { return function_of<op>(a, ea); }, wout, eout, w1, e1);
}

// The template bodies live in this source file, so other files can link only against the ranks
// instantiated here.
template void array_check<1>(ArithIn<1>, ArithIn<1>, ArithIn<1>, ArithIn<1>, std::optional<ArithIn<1>>,
                             std::optional<ArithIn<1>>, KRTstatus&);
template void array_check<2>(ArithIn<2>, ArithIn<2>, ArithIn<2>, ArithIn<2>, std::optional<ArithIn<2>>,
                             std::optional<ArithIn<2>>, KRTstatus&);
template void array_check<3>(ArithIn<3>, ArithIn<3>, ArithIn<3>, ArithIn<3>, std::optional<ArithIn<3>>,
                             std::optional<ArithIn<3>>, KRTstatus&);

// Every operation at every rank.
#define VX_ARITH_RANKS(forms, op)      \
  template struct forms<ArithOp::op, 1>; \
  template struct forms<ArithOp::op, 2>; \
  template struct forms<ArithOp::op, 3>;
// Instantiating the struct emits all its static forms, which the aliases in the header refer to.
// An operation must be listed under the template that ElementWise selects through is_binary: those
// up to power under BinaryForms, the later ones under FunctionForms. A new enumerator needs a line
// here as well, or its aliases will not link.
VX_ARITH_RANKS(BinaryForms, plus)
VX_ARITH_RANKS(BinaryForms, minus)
VX_ARITH_RANKS(BinaryForms, times)
VX_ARITH_RANKS(BinaryForms, divide)
VX_ARITH_RANKS(BinaryForms, power)
VX_ARITH_RANKS(FunctionForms, exp)
VX_ARITH_RANKS(FunctionForms, log)
VX_ARITH_RANKS(FunctionForms, log10)
VX_ARITH_RANKS(FunctionForms, sin)
VX_ARITH_RANKS(FunctionForms, cos)
VX_ARITH_RANKS(FunctionForms, tan)
VX_ARITH_RANKS(FunctionForms, sinh)
VX_ARITH_RANKS(FunctionForms, cosh)
VX_ARITH_RANKS(FunctionForms, tanh)
#undef VX_ARITH_RANKS

}  // namespace vx
