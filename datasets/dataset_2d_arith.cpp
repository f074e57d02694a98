// The arithmetic of two-dimensional datasets: the compatibility set-ups and every form of the five
// binary operations, each written once over the operation.
#include "datasets/dataset_2d_arith.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "binding/class_template.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

using D = KRTdataset_2d;
using D1 = KRTdataset_1d;

constexpr Refusals refuse{};

/// One axis array compared by a set-up, with that set-up's two messages.
struct AxisTest {
  PtrArray<double, 1> D::*values;
  std::string_view count;
  std::string_view elements;
};

constexpr AxisTest kOpY{&D::y, "no. of y array elements incompatible(setup_binary_op_dataset_2d)",
                        "y array elements incompatible(setup_binary_op_dataset_2d)"};
constexpr AxisTest kOpX{&D::x, "no. of x array elements incompatible(setup_binary_op_dataset_2d)",
                        "x array elements incompatible(setup_binary_op_dataset_2d)"};
// The blanks before the parentheses are the texts as they have always been printed.
constexpr AxisTest kSpecialX{&D::x, "no. of x array elements incompatible(setup_binary_X_special_dataset_2d)",
                             "x array elements incompatible (setup_binary_X_special_dataset_2d)"};
constexpr AxisTest kSpecialY{&D::y, "no. of y array elements incompatible (setup_binary_Y_special_dataset_2d)",
                             "y array elements incompatible (setup_binary_Y_special_dataset_2d)"};

void setup_binary(D& result, const D& d1, const D& d2, std::initializer_list<AxisTest> tests, KRTstatus& status,
                  bool take_first_storage = false) {
  KRFreset(result, status);
  setup_binary_common_dataset_2d(d1, d2, status);
  if (failed(status)) return;
  for (const AxisTest& t : tests) {
    const PtrArray<double, 1>& a = d1.*t.values;
    const PtrArray<double, 1>& b = d2.*t.values;
    if (a.size() != b.size()) return refuse(status, t.count);
    if (!same_values(a, b)) return refuse(status, t.elements);
  }
  setup_unary_op_dataset_2d(result, d1, status, take_first_storage);
}

constexpr std::array<std::string_view, 5> kOpNames{"plus", "minus", "times", "divide", "power"};

/// x and y of d fit its signal, else a refusal naming the routine ("KRF" + operation + form).
bool axes_fit(const D& d, ArithOp op, std::string_view form, KRTstatus& status) {
  if (KRFaxes_fit_dataset_2d(d)) return true;
  KRFrefuse_sizes_dataset_2d("KRF" + std::string(kOpNames[static_cast<std::size_t>(op)]) + std::string(form), status);
  return false;
}

/// A routine that walks d's rows itself needs as many rows of errors as of values.
bool rows_agree(const D& d, KRTstatus& status) { return KRFrows_agree_2d(d.signal.grid(), d.error.grid(), status); }

/// The single row of a one-row dataset's signal or error (checked to exist by the caller).
Vec<const double> single_row(const PtrArray<double, 2>& a) { return a.column(0); }

std::int32_t i32(Index n) { return static_cast<std::int32_t>(n); }

/// The in-place row-wise forms with an array of one-dimensional datasets.
template <ArithOp op, bool dataset_first>
void rows_with_1d(D& d, std::span<const D1> a, KRTstatus& status) {
  const std::string_view form = dataset_first ? "_dataset_2d_arraydataset_1d" : "_arraydataset_1d_dataset_2d";
  if (static_cast<Index>(a.size()) != d.y.size())
    return refuse(status, "length ofdataset_1d array must be size of dataset_2d%y");
  // With y fitting the signal the array holds an element for every row.
  if (!axes_fit(d, op, form, status) || !rows_agree(d, status)) return;
  // The new signal and error, allocated once for the call and released on every return.
  PtrArray<double, 2> ws, we;
  const std::array<std::int32_t, 2> extents{i32(d.nx()), i32(d.ny())};
  KRFallocDims_d2(ws, extents, status);
  KRFallocDims_d2(we, extents, status);
  for (Index j = 0; j < d.ny() && !failed(status); ++j) {
    const D1& e = a[static_cast<std::size_t>(j)];
    if constexpr (dataset_first)
      ElementWise<op, 1>::array_array(ws.column(j), we.column(j), d.signal.column(j), d.error.column(j),
                                      e.signal.vec(), e.error.vec(), status);
    else
      ElementWise<op, 1>::array_array(ws.column(j), we.column(j), e.signal.vec(), e.error.vec(), d.signal.column(j),
                                      d.error.column(j), status);
  }
  if (!failed(status)) {
    // The dataset takes the work arrays over rather than a copy of them: its own storage may be
    // shared with the MATLAB value it was read from, which must not change. The set refuses a
    // dataset that is not valid and checks it; the new arrays have the shapes of the old.
    KRFset_fields(d, status);
    if (!failed(status)) {
      d.signal = ws;
      d.error = we;
      ws.nullify();
      we.nullify();
    }
  }
  KRFdeallocDims_d2(ws, status);
  KRFdeallocDims_d2(we, status);
}

/// The row-wise forms with an array of single-row datasets.
template <ArithOp op, bool dataset_first>
void rows_with_2d(D& result, const D& d, std::span<const D> a, KRTstatus& status) {
  const std::string_view form = dataset_first ? "_dataset_2d_arraydataset_2d" : "_arraydataset_2d_dataset_2d";
  KRFreset(result, status);
  if (static_cast<Index>(a.size()) != d.y.size())
    return refuse(status, "length of dataset_2d array must be size of dataset_2d%y");
  if (!a.empty()) {
    if (dataset_first)
      setup_binary_common_dataset_2d(d, a.front(), status);
    else
      setup_binary_common_dataset_2d(a.front(), d, status);
  }
  const std::array<std::int32_t, 2> extents{i32(d.nx()), i32(d.ny())};
  KRFallocDims_d2(result.signal, extents, status);
  KRFallocDims_d2(result.error, extents, status);
  KRFreallocDims_ext_d1(result.x, i32(d.x.size()), false, status);
  KRFreallocDims_ext_d1(result.y, i32(d.y.size()), false, status);
  if (failed(status) || !axes_fit(d, op, form, status) || !rows_agree(d, status)) return;
  const std::string_view count = dataset_first
                                     ? "no. of x array elements incompatible(KRF_arraydataset_OPERATION_dataset_2d)"
                                     : "no. of x array elements incompatible(KRF_arraydataset_2d_OPERATION_dataset_2d)";
  for (Index m = 0; m < d.ny(); ++m) {
    const D& e = a[static_cast<std::size_t>(m)];
    if (e.x.size() != d.x.size()) return refuse(status, count);
    if (!same_values(d.x, e.x))
      return refuse(status, "x array elements incompatible(KRF_arraydataset_2d_OPERATION_dataset_2d)");
    if (e.signal.extent(1) < 1 || e.error.extent(1) < 1)
      return refuse(status,
                    "no row in the signal and error of a dataset_2d array element "
                    "(KRF_arraydataset_2d_OPERATION_dataset_2d)");
    // No status test between rows: a failed row leaves its message and the later ones compute
    // nothing, while their x arrays are still compared.
    if constexpr (dataset_first)
      ElementWise<op, 1>::array_array(result.signal.column(m), result.error.column(m), d.signal.column(m),
                                      d.error.column(m), single_row(e.signal), single_row(e.error), status);
    else
      ElementWise<op, 1>::array_array(result.signal.column(m), result.error.column(m), single_row(e.signal),
                                      single_row(e.error), d.signal.column(m), d.error.column(m), status);
  }
  // Valid only when every row was computed.
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

}  // namespace

void setup_binary_common_dataset_2d(const D& d1, const D& d2, KRTstatus& status) {
  const std::string_view failing = [&]() -> std::string_view {
    if (!KRFcompare_units_axis(d1.x_axis, d2.x_axis))
      return "x_axis incompatible for desired operation(setup_binary_common_dataset_2d)";
    if (!KRFcompare_units_axis(d1.y_axis, d2.y_axis))
      return "y_axis incompatible for desired operation(setup_binary_common_dataset_2d)";
    if (!KRFcompare_units_axis(d1.s_axis, d2.s_axis))
      return "s_axis incompatible for desired operation(setup_binary_common_dataset_2d)";
    if (KRFhist_x_dataset_2d(d1) != KRFhist_x_dataset_2d(d2))
      return "x histogram flags incompatible(setup_binary_common_dataset_2d)";
    if (d1.x_distribution != d2.x_distribution)
      return "x distribution flags incompatible(setup_binary_common_dataset_2d)";
    if (KRFhist_y_dataset_2d(d1) != KRFhist_y_dataset_2d(d2))
      return "y histogram flags incompatible(setup_binary_common_dataset_2d)";
    if (d1.y_distribution != d2.y_distribution)
      return "y distribution flags incompatible(setup_binary_common_dataset_2d)";
    return {};
  }();
  if (!failing.empty()) refuse(status, failing);
}

void setup_binary_op_dataset_2d(D& result, const D& d1, const D& d2, KRTstatus& status, bool take_first_storage) {
  setup_binary(result, d1, d2, {kOpY, kOpX}, status, take_first_storage);
}
void setup_binary_op_dataset_2d(D& result, const D& d1, const D& d2, KRTstatus& status) {
  setup_binary_op_dataset_2d(result, d1, d2, status, false);
}
void setup_binary_X_special_dataset_2d(D& result, const D& d1, const D& d2, KRTstatus& status) {
  setup_binary(result, d1, d2, {kSpecialX}, status);
}
void setup_binary_Y_special_dataset_2d(D& result, const D& d1, const D& d2, KRTstatus& status) {
  setup_binary(result, d1, d2, {kSpecialY}, status);
}

template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::dataset(D& result, const D& d1, const D& d2, KRTstatus& status) {
  // A first operand that nothing reads afterwards lends its storage: the result is computed into it.
  setup_binary_op_dataset_2d(result, d1, d2, status, KRFmemory_is_consumable(&d1));
  if (failed(status) || !axes_fit(d1, op, "_dataset_2d", status)) return;
  ElementWise<op, 2>::array_array(result.signal.grid(), result.error.grid(), d1.signal.grid(), d1.error.grid(),
                                  d2.signal.grid(), d2.error.grid(), status);
  if (!failed(status)) finish_op_dataset_2d(result, d1, status);
}

template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::dataset_number(D& result, const D& d, double s, KRTstatus& status) {
  setup_unary_op_dataset_2d(result, d, status);
  if (failed(status) || !axes_fit(d, op, "_dataset_2d_number", status)) return;
  ElementWise<op, 2>::array_scalar(result.signal.grid(), result.error.grid(), d.signal.grid(), d.error.grid(), s,
                                   status);
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::number_dataset(D& result, double s, const D& d, KRTstatus& status) {
  setup_unary_op_dataset_2d(result, d, status);
  if (failed(status) || !axes_fit(d, op, "_number_dataset_2d", status)) return;
  ElementWise<op, 2>::scalar_array(result.signal.grid(), result.error.grid(), s, d.signal.grid(), d.error.grid(),
                                   status);
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

// The plain forms test no status before their kernel: its shape tests all run, then it computes
// nothing when the status holds an error.
template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::dataset_plain(D& result, const D& d, Grid<const double, 2> p, KRTstatus& status) {
  setup_unary_op_dataset_2d(result, d, status);
  if (!axes_fit(d, op, "_dataset_2d_array", status)) return;
  ElementWise<op, 2>::array_plain(result.signal.grid(), result.error.grid(), d.signal.grid(), d.error.grid(), p,
                                  status);
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::plain_dataset(D& result, Grid<const double, 2> p, const D& d, KRTstatus& status) {
  setup_unary_op_dataset_2d(result, d, status);
  if (!axes_fit(d, op, "_array_dataset_2d", status)) return;
  ElementWise<op, 2>::plain_array(result.signal.grid(), result.error.grid(), p, d.signal.grid(), d.error.grid(),
                                  status);
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::dataset_rows_1d(D& d, std::span<const D1> a, KRTstatus& status) {
  rows_with_1d<op, true>(d, a, status);
}
template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::rows_1d_dataset(std::span<const D1> a, D& d, KRTstatus& status) {
  rows_with_1d<op, false>(d, a, status);
}
template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::dataset_rows_2d(D& result, const D& d, std::span<const D> a, KRTstatus& status) {
  rows_with_2d<op, true>(result, d, a, status);
}
template <ArithOp op>
  requires(is_binary(op))
void Arith2d<op>::rows_2d_dataset(D& result, std::span<const D> a, const D& d, KRTstatus& status) {
  rows_with_2d<op, false>(result, d, a, status);
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Along2d<op, axis>::dataset_vector(D& result, const D& d, Vec<const double> a, KRTstatus& status) {
  constexpr bool x = axis == Axis::X;
  setup_unary_op_dataset_2d(result, d, status);
  if (!axes_fit(d, op, x ? "_dataset_2d_array_X" : "_dataset_2d_array_Y", status)) return;
  // Along Y the kernel compares the whole shapes first; along X it walks the rows.
  if (x && !rows_agree(d, status)) return;
  Broadcast<op, axis>::array_plain(status, result.signal.grid(), result.error.grid(), d.signal.grid(),
                                   d.error.grid(), a);
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Along2d<op, axis>::dataset_dataset_1d(D& result, const D& d, const D1& d1, KRTstatus& status) {
  constexpr bool x = axis == Axis::X;
  setup_unary_op_dataset_2d(result, d, status);
  if (!axes_fit(d, op, x ? "_dataset_2d_dataset_1d_X" : "_dataset_2d_dataset_1d_Y", status)) return;
  if (x && !rows_agree(d, status)) return;
  Broadcast<op, axis>::array_vector(status, result.signal.grid(), result.error.grid(), d.signal.grid(),
                                    d.error.grid(), d1.signal.vec(), d1.error.vec());
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Along2d<op, axis>::dataset_1d_dataset(D& result, const D1& d1, const D& d, KRTstatus& status) {
  constexpr bool x = axis == Axis::X;
  setup_unary_op_dataset_2d(result, d, status);
  if (!axes_fit(d, op, x ? "_dataset_1d_dataset_2d_X" : "_dataset_1d_dataset_2d_Y", status)) return;
  if (x && !rows_agree(d, status)) return;
  Broadcast<op, axis>::vector_array(status, result.signal.grid(), result.error.grid(), d1.signal.vec(),
                                    d1.error.vec(), d.signal.grid(), d.error.grid());
  if (!failed(status)) finish_op_dataset_2d(result, d, status);
}

template <ArithOp op, Axis axis>
  requires(is_binary(op))
void Along2d<op, axis>::onerow(D& result, const D& first, const D& second, KRTstatus& status) {
  constexpr bool x = axis == Axis::X;
  const auto setup = x ? setup_binary_X_special_dataset_2d : setup_binary_Y_special_dataset_2d;
  const std::string_view form = x ? "_dataset_2d_onerow" : "_dataset_2d_onerow_Y";
  KRFreset(result, status);
  const Index ny1 = first.ny();
  const Index ny2 = second.ny();
  // Both operands' rows are checked before a single row is taken as the vector.
  const auto ready = [&](const D& labels) {
    return !failed(status) && axes_fit(labels, op, form, status) && rows_agree(first, status) &&
           rows_agree(second, status);
  };
  if (ny2 == 1) {
    setup(result, first, second, status);
    if (!ready(first)) return;
    Broadcast<op, axis>::array_vector(status, result.signal.grid(), result.error.grid(), first.signal.grid(),
                                      first.error.grid(), single_row(second.signal), single_row(second.error));
    if (failed(status)) return;
    finish_op_dataset_2d(result, first, status);
  }
  if (ny1 == 1) {
    setup(result, second, first, status);
    if (!ready(second)) return;
    Broadcast<op, axis>::vector_array(status, result.signal.grid(), result.error.grid(), single_row(first.signal),
                                      single_row(first.error), second.signal.grid(), second.error.grid());
    if (failed(status)) return;
    finish_op_dataset_2d(result, second, status);
  }
}

#define VX_ARITH_2D(op)                          \
  template struct Arith2d<ArithOp::op>;          \
  template struct Along2d<ArithOp::op, Axis::X>; \
  template struct Along2d<ArithOp::op, Axis::Y>;
VX_ARITH_2D(plus)
VX_ARITH_2D(minus)
VX_ARITH_2D(times)
VX_ARITH_2D(divide)
VX_ARITH_2D(power)
#undef VX_ARITH_2D

}  // namespace vx
