// Broadcasts between two-dimensional valued arrays and vectors, along X and along Y.
#include "kernels/arith_broadcast.hpp"

#include "kernels/arith_kernels.hpp"

namespace vx {

using namespace arith;

namespace {

using CMat = Mat<const double>;
using DVec = Vec<const double>;

/// Along X the rank-1 checks see one column at a time; the number of columns of the results and of
/// the operand's errors is compared here, before any column is formed.
bool columns_agree(KRTstatus& status, Mat<double> wout, Mat<double> eout, CMat w, CMat e,
                   std::string_view errors_message) {
  bool ok = true;
  const auto fail = [&](std::string_view text) {
    report(status, text);
    ok = false;
  };
  if (eout.extent(1) != wout.extent(1)) fail(kMsgOutput);
  if (e.extent(1) != w.extent(1)) fail(errors_message);
  if (w.extent(1) != wout.extent(1)) fail(kMsgInputOutput);
  return ok;
}

/// The comparisons along Y, each reported once, then the status test. The shape of Eout is
/// compared last, and only when the others passed: a caller sizes Eout like E, so a mismatch there
/// is the same fault told twice (only its first extent where a row-wise rank-1 check covers the
/// second).
bool y_shapes_agree(KRTstatus& status, Mat<double> wout, Mat<double> eout, CMat w, CMat e, Index vector_length,
                    bool rows_checked) {
  bool ok = true;
  const auto fail = [&](std::string_view text) {
    report(status, text);
    ok = false;
  };
  if (shape(w) != shape(e)) fail(kMsg2dInput);
  if (shape(wout) != shape(w)) fail(kMsgInputOutput);
  if (w.extent(1) != vector_length) fail(kMsgVectorY);
  if (ok && (rows_checked ? eout.extent(0) != wout.extent(0) : shape(eout) != shape(wout))) report(status, kMsgOutput);
  return !failed(status);
}

bool vector_errors_agree(KRTstatus& status, DVec v, DVec ev) {
  if (ev.size() != v.size()) report(status, kMsgVectorErrors);
  return !failed(status);
}

Dense column(CMat m, Index i) { return {m.column(i).data()}; }
DenseOut column(Mat<double> m, Index i) { return {m.column(i).data()}; }

/// One loop per column of the operand: make(i, values, errors) gives the element formula of column i.
template <class Make>
void by_columns(Mat<double> wout, Mat<double> eout, CMat w, CMat e, const Make& make) {
  const Index nx = w.extent(0), ny = w.extent(1);
  for (Index i = 0; i < ny; ++i) transform(nx, column(wout, i), column(eout, i), make(i, column(w, i), column(e, i)));
}

}  // namespace

bool KRFrows_agree_2d(Mat<const double> w, Mat<const double> e, KRTstatus& status) {
  if (e.extent(1) == w.extent(1)) return true;
  report(status, kMsg2dInput);
  return false;
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Broadcast<op, axis>::array_vector(KRTstatus& status, Mat<double> wout, Mat<double> eout, CMat w1, CMat e1,
                                       DVec v, DVec ev) {
  if constexpr (axis == Axis::X) {
    if (!columns_agree(status, wout, eout, w1, e1, kMsgInputW1)) return;
    // The status is not tested between columns: each rank-1 call checks and tests for itself.
    for (Index i = 0; i < w1.extent(1); ++i)
      ElementWise<op, 1>::array_array(wout.column(i), eout.column(i), w1.column(i), e1.column(i), v, ev, status);
  } else {
    constexpr bool rows = op == ArithOp::power;
    if (!y_shapes_agree(status, wout, eout, w1, e1, v.size(), rows)) return;
    if (!vector_errors_agree(status, v, ev)) return;
    // Power runs the rank-1 power row by row; its checks are those of every row, and the values
    // are the same whether the elements are visited by rows or by columns.
    if constexpr (rows) {
      for (Index j = 0; j < w1.extent(0); ++j)
        KRFarray_check_1d(wout.row(j), eout.row(j), w1.row(j), e1.row(j), v, ev, status);
      if (failed(status)) return;
    }
    by_columns(wout, eout, w1, e1, [&](Index i, Dense a, Dense ea) {
      return valued_valued<op>(a, ea, Constant{v[i]}, Constant{ev[i]});
    });
  }
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Broadcast<op, axis>::vector_array(KRTstatus& status, Mat<double> wout, Mat<double> eout, DVec v, DVec ev,
                                       CMat w2, CMat e2) {
  if constexpr (axis == Axis::X) {
    if (!columns_agree(status, wout, eout, w2, e2, kMsgInputW2)) return;
    for (Index i = 0; i < w2.extent(1); ++i)
      ElementWise<op, 1>::array_array(wout.column(i), eout.column(i), v, ev, w2.column(i), e2.column(i), status);
  } else {
    constexpr bool rows = op == ArithOp::power;
    if (!y_shapes_agree(status, wout, eout, w2, e2, v.size(), rows)) return;
    if (!vector_errors_agree(status, v, ev)) return;
    if constexpr (rows) {
      for (Index j = 0; j < w2.extent(0); ++j)
        KRFarray_check_1d(wout.row(j), eout.row(j), v, ev, w2.row(j), e2.row(j), status);
      if (failed(status)) return;
    }
    by_columns(wout, eout, w2, e2, [&](Index i, Dense b, Dense eb) {
      return valued_valued<op>(Constant{v[i]}, Constant{ev[i]}, b, eb);
    });
  }
}

namespace {

/// Plain forms along X: the rank-1 check of each column with p in the place of w2, a stop at the
/// first failure, then the column; make(values, errors, p) gives the element formula.
template <class Make>
void plain_columns_x(KRTstatus& status, Mat<double> wout, Mat<double> eout, CMat w, CMat e, DVec p,
                     const Make& make) {
  if (!columns_agree(status, wout, eout, w, e, kMsgInputW1)) return;
  with_sources(
      [&](auto px) {
        for (Index i = 0; i < w.extent(1); ++i) {
          KRFarray_check_1d(wout.column(i), eout.column(i), w.column(i), e.column(i), p, std::nullopt, status);
          if (failed(status)) return;
          transform(w.extent(0), column(wout, i), column(eout, i), make(column(w, i), column(e, i), px));
        }
      },
      p);
}

}  // namespace

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Broadcast<op, axis>::array_plain(KRTstatus& status, Mat<double> wout, Mat<double> eout, CMat w1, CMat e1,
                                      DVec p) {
  if constexpr (axis == Axis::X) {
    plain_columns_x(status, wout, eout, w1, e1, p,
                    [](Dense a, Dense ea, auto x) { return valued_exact<op>(a, ea, x); });
  } else {
    if (!y_shapes_agree(status, wout, eout, w1, e1, p.size(), false)) return;
    by_columns(wout, eout, w1, e1, [&](Index i, Dense a, Dense ea) { return valued_exact<op>(a, ea, Constant{p[i]}); });
  }
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Broadcast<op, axis>::plain_array(KRTstatus& status, Mat<double> wout, Mat<double> eout, DVec p, CMat w2,
                                      CMat e2) {
  if constexpr (axis == Axis::X) {
    plain_columns_x(status, wout, eout, w2, e2, p,
                    [](Dense b, Dense eb, auto x) { return exact_valued<op>(x, b, eb); });
  } else {
    if (!y_shapes_agree(status, wout, eout, w2, e2, p.size(), false)) return;
    by_columns(wout, eout, w2, e2, [&](Index i, Dense b, Dense eb) { return exact_valued<op>(Constant{p[i]}, b, eb); });
  }
}

#define VX_BROADCAST_AXES(op)                        \
  template struct Broadcast<ArithOp::op, Axis::X>; \
  template struct Broadcast<ArithOp::op, Axis::Y>;
VX_BROADCAST_AXES(plus)
VX_BROADCAST_AXES(minus)
VX_BROADCAST_AXES(times)
VX_BROADCAST_AXES(divide)
VX_BROADCAST_AXES(power)
#undef VX_BROADCAST_AXES

}  // namespace vx
