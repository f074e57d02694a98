#include "runfile/data_arith.hpp"

#include <array>
#include <span>

#include "binding/class_template.hpp"

namespace vx {

namespace {

using D = KRTdataset_2d;

/// How the datasets of two data objects pair.
enum class Form {
  positional,     // dataset i with dataset i, the plain form
  single_row,     // one dataset each, one of them a single row applied to every row of the other
  one_with_many,  // row j of the first's one dataset with dataset j of the second
  many_with_one,  // dataset j of the first with row j of the second's one dataset
  none,
};

/// What pairing cases look at: the dataset counts and, for one dataset each, whether each is a
/// single row (one y value and one row of signal: a malformed dataset is not taken for one).
struct Counts {
  Index n1 = 0, n2 = 0;
  Index y1 = 0, y2 = 0;
  bool row1 = false, row2 = false;
};

struct Pairing {
  bool (*applies)(const Counts&);
  Form form;
  std::int32_t structure;  // the operand lending workspace and bridge: 1 first, 2 second; also the code
  bool single_row_case;    // left out of the simple variant
};

// The first row that applies is taken; the last applies to everything left.
constexpr std::array kPairings{
    Pairing{[](const Counts& c) { return c.n1 == 1 && c.n2 == 1 && c.row1 && c.y2 >= 2; }, Form::single_row, 2, true},
    Pairing{[](const Counts& c) { return c.n1 == 1 && c.n2 == 1 && c.row2 && c.y1 >= 2; }, Form::single_row, 1, true},
    Pairing{[](const Counts& c) { return c.n1 == 1 && c.n2 == 1; }, Form::positional, 1, false},
    Pairing{[](const Counts& c) { return c.n1 == c.n2 && c.n1 >= 2; }, Form::positional, 1, false},
    Pairing{[](const Counts& c) { return c.n1 == 1 && c.n2 >= 2; }, Form::one_with_many, 1, false},
    Pairing{[](const Counts& c) { return c.n1 >= 2 && c.n2 == 1; }, Form::many_with_one, 2, false},
    Pairing{[](const Counts&) { return true; }, Form::none, 0, false},
};

bool single_row(const D& d) { return KRFsize_y_dataset_2d(d) == 1 && d.ny() == 1; }

const Pairing& pairing_of(const KRTdata& first, const KRTdata& second, bool with_single_rows) {
  Counts c{KRFcount_datasets_data(first), KRFcount_datasets_data(second)};
  if (c.n1 == 1 && c.n2 == 1) {
    const D& a = first.datasets.flat()[0];
    const D& b = second.datasets.flat()[0];
    c = {c.n1, c.n2, KRFsize_y_dataset_2d(a), KRFsize_y_dataset_2d(b), single_row(a), single_row(b)};
  }
  for (const Pairing& p : kPairings)
    if ((with_single_rows || !p.single_row_case) && p.applies(c)) return p;
  return kPairings.back();
}

/// Valid, then given the workspace and bridge of the operand that lends its structure.
void finish(KRTdata& result, const KRTdata& structure, KRTstatus& status) {
  KRFmark_valid_data(result);
  KRFset_data(result, status,
              Given<KRTdata>().with(&KRTdata::workspace, &structure.workspace).with(&KRTdata::bridge, &structure.bridge));
}

/// The result allocated with n datasets, then `each(result dataset i, i)` for every one, stopping
/// at the first error; false when the result was not finished.
template <class Each>
bool fill(KRTdata& result, Index n, const KRTdata& structure, const Each& each, KRTstatus& status) {
  KRFalloc(result.datasets, static_cast<std::int32_t>(n), status);
  if (failed(status)) return false;
  const std::span<D> r = result.datasets.flat();
  for (std::size_t i = 0; i < r.size(); ++i) {
    each(r[i], i);
    if (failed(status)) return false;
  }
  finish(result, structure, status);
  return !failed(status);
}

/// Every dataset of the operand through `op(result dataset, operand dataset)`; an operand without
/// datasets leaves the default result.
template <class Op>
void each_dataset(KRTdata& result, const KRTdata& d, const Op& op, KRTstatus& status) {
  KRFreset(result, status);
  const Index n = KRFcount_datasets_data(d);
  if (n <= 0) return;
  const std::span<const D> in = d.datasets.flat();
  fill(result, n, d, [&](D& r, std::size_t i) { op(r, in[i]); }, status);
}

template <ArithOp op>
std::int32_t pairwise(KRTdata& result, const KRTdata& first, const KRTdata& second, bool with_single_rows,
                      KRTstatus& status) {
  using A = Arith2d<op>;
  KRFreset(result, status);
  const Pairing& p = pairing_of(first, second, with_single_rows);
  if (p.form == Form::none) return 0;
  const std::span<const D> a = first.datasets.flat();
  const std::span<const D> b = second.datasets.flat();
  const KRTdata& structure = p.structure == 1 ? first : second;
  const auto apply = [&](D& r, std::size_t i) {
    switch (p.form) {
      case Form::positional: {
        // Dataset i of the first is used once: a consumable first lends it on.
        const Consumable lent(KRFmemory_is_consumable(&first) ? &a[i] : nullptr);
        A::dataset(r, a[i], b[i], status);
        break;
      }
      case Form::single_row: Along2d<op, Axis::X>::onerow(r, a[0], b[0], status); break;
      case Form::one_with_many: A::dataset_rows_2d(r, a[0], b, status); break;
      case Form::many_with_one: A::rows_2d_dataset(r, a, b[0], status); break;
      case Form::none: break;
    }
  };
  const Index n = p.form == Form::positional ? a.size() : 1;
  return fill(result, n, structure, apply, status) ? p.structure : 0;
}

}  // namespace

template <ArithOp op>
  requires(is_binary(op))
void DataArith<op>::data(KRTdata& result, const KRTdata& first, const KRTdata& second, std::int32_t& code,
                         KRTstatus& status) {
  code = pairwise<op>(result, first, second, true, status);
}

template <ArithOp op>
  requires(is_binary(op))
void DataArith<op>::data_simple(KRTdata& result, const KRTdata& first, const KRTdata& second, KRTstatus& status) {
  pairwise<op>(result, first, second, false, status);
}

template <ArithOp op>
  requires(is_binary(op))
void DataArith<op>::data_number(KRTdata& result, const KRTdata& d, double number, KRTstatus& status) {
  each_dataset(result, d, [&](D& r, const D& in) { Arith2d<op>::dataset_number(r, in, number, status); }, status);
}

template <ArithOp op>
  requires(is_binary(op))
void DataArith<op>::number_data(KRTdata& result, double number, const KRTdata& d, KRTstatus& status) {
  each_dataset(result, d, [&](D& r, const D& in) { Arith2d<op>::number_dataset(r, number, in, status); }, status);
}

void KRFfunction_data(KRTdata& result, const KRTdata& d, DatasetFunction function, KRTstatus& status) {
  each_dataset(result, d, [&](D& r, const D& in) { function(r, in, status); }, status);
}

template struct DataArith<ArithOp::plus>;
template struct DataArith<ArithOp::minus>;
template struct DataArith<ArithOp::times>;
template struct DataArith<ArithOp::divide>;
template struct DataArith<ArithOp::power>;

}  // namespace vx
