// The operations of KRTdataset_2d: arithmetic with datasets, numbers, plain arrays, vectors and
// one-dimensional datasets, functions and derivatives of every dataset of an array, the dataset
// from plain arrays, its labels, and the operations on one dataset and its parameters
// (integration, splitting and joining, shift, spike removal, rebinning, rebunching, regrouping).
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/dataset_2d_arith.hpp"
#include "datasets/dataset_2d_deriv.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_peaks.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "datasets/datum.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/families.hpp"
#include "gateways/one_object.hpp"

namespace vx {

namespace {

using D = KRTdataset_2d;
using D1 = KRTdataset_1d;
using Dataset = ObjectArg<D, 2, "dataset">;
constexpr std::string_view kDatasetRole = Dataset::docs[0].role;

/// A plain array argument of rank R (rank 1: a row or a column); anything but a double array leaves
/// it empty, which the dataset's check then reports.
template <int R>
void read_plain(const GatewayArgs& a, int k, PtrArray<double, R>& value, KRTstatus& status, std::string_view role) {
  if (!mxIsDouble(a.arg(k))) return;
  if constexpr (R == 1)
    KRBgetVectorArgument(a, k, value, status, role);
  else
    KRBgetFromBindingPtr<double, R>(a.arg(k), " ", 1, 0, value, status);
}

/// createxyze(template, x, y, signal, error).
constexpr std::array kCreatexyzeDocs{kTemplateDoc<D>[0], ArgumentDoc{2, "x", kHoldsRealArray},
                                     ArgumentDoc{3, "y", kHoldsRealArray}, ArgumentDoc{4, "signal", kHoldsRealArray},
                                     ArgumentDoc{5, "error", kHoldsRealArray}};
void createxyze(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 5, status) || !KRBtemplateArgument(a, status)) return;
  D d;
  PtrArray<double, 1> x, y;
  PtrArray<double, 2> signal, error;
  read_plain(a, 2, x, status, kCreatexyzeDocs[1].role);
  read_plain(a, 3, y, status, kCreatexyzeDocs[2].role);
  read_plain(a, 4, signal, status, kCreatexyzeDocs[3].role);
  read_plain(a, 5, error, status, kCreatexyzeDocs[4].role);
  if (!failed(status)) {
    KRFcreatexyze_dataset_2d(d, x.grid(), y.grid(), signal.grid(), error.grid(), status);
    send_result(a, d, status);
  }
  KRFdestroy(d, status);
}

/// make_label(dataset): the x, y and signal labels, as many as outputs are asked for.
constexpr std::array kMakeLabelDocs{ArgumentDoc{1, kDatasetRole, kAnObjectOf<D>}};
void make_label(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  D d;
  if (KRBobjectOperand(a, 1, D::class_name, status, kDatasetRole)) KRBgetObjectFromBinding(a.arg(1), d, status);
  if (!failed(status)) {
    TextLines x_label, y_label, s_label;
    KRFmake_label_dataset_2d(d, x_label, y_label, s_label, status);
    const std::array<const TextLines*, 3> labels{&x_label, &y_label, &s_label};
    send_labels(a, labels, status);
  }
  KRFdestroy(d, status);
}

// Module routines whose arguments stand in another order than the flow's (result, values..., status).

/// The boundaries of one rebinned axis: a double vector is a descriptor, anything else a reference
/// dataset, which must hold at least two boundaries along that axis.
struct Bounds {
  std::optional<Vec<const double>> descriptor;
  const D* reference = nullptr;
};
inline constexpr std::string_view kXBoundaries = "x boundaries";
inline constexpr std::string_view kYBoundaries = "y boundaries";
inline constexpr std::string_view kHoldsBoundaries = kJoined<kHoldsRealArray, kOr, kAnObjectOf<D>>;
template <int K, Axis along>
struct BoundsArg {
  static constexpr int arg = K;
  static constexpr std::string_view role = along == Axis::X ? kXBoundaries : kYBoundaries;
  static constexpr std::array docs{ArgumentDoc{K, role, kHoldsBoundaries}};
  PtrArray<double, 1> descriptor;
  D reference;
  Bounds value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (KRBisClass(a.arg(K), "double") != 0) {
      if (!KRBvectorArgument(a, K, descriptor, status, role)) return false;
      value.descriptor = Vec<const double>(descriptor.vec());
      return true;
    }
    if (!KRBobjectOperand(a, K, D::class_name, status, role)) return false;
    KRBgetObjectFromBinding(a.arg(K), reference, status);
    if (failed(status)) return false;
    const bool x = along == Axis::X;
    const Index bounds = (x ? reference.x : reference.y).size();
    if (bounds < 2)
      return KRBrefuse(a, K, role, std::string("a reference dataset_2d of at least two ") + (x ? "x" : "y") + " boundaries",
                       found_count(bounds), status);
    value.reference = &reference;
    return true;
  }
  void release(KRTstatus& status) { KRFdestroy(reference, status); }
};

void rebin_x(D& r, const D& d, Bounds x, KRTstatus& s) { KRFrebin_x_dataset_2d(r, s, d, x.descriptor, x.reference); }
void rebin_y(D& r, const D& d, Bounds y, KRTstatus& s) { KRFrebin_y_dataset_2d(r, s, d, y.descriptor, y.reference); }
void rebin_xy(D& r, const D& d, Bounds x, Bounds y, KRTstatus& s) {
  KRFrebin_xy_dataset_2d(r, s, d, x.descriptor, x.reference, y.descriptor, y.reference);
}

/// The shifts: argument 3 alone is the x shift; with four arguments argument 4 is the y shift and
/// argument 3 the x shift only when it is a double array.
struct Shifts {
  std::optional<double> dx, dy;
};
inline constexpr std::string_view kXShift = "x shift";
inline constexpr std::string_view kYShift = "y shift";
inline constexpr std::string_view kHoldsXShift = "a real number; with a y shift, a value of another class for none";
struct ShiftArg {
  static constexpr int arg = 3;
  static constexpr std::array docs{ArgumentDoc{3, kXShift, kHoldsXShift},
                                   ArgumentDoc{4, kYShift, kJoined<kHoldsReal, kOptional>}};
  Shifts value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    double v = 0;
    if (a.nrhs < 4) {
      if (!KRBrealArgument(a, 3, v, status, kXShift)) return false;
      value.dx = v;
      return true;
    }
    if (!KRBrealArgument(a, 4, v, status, kYShift)) return false;
    value.dy = v;
    if (KRBisClass(a.arg(3), "double") == 0) return true;
    if (!KRBrealArgument(a, 3, v, status, kXShift)) return false;
    value.dx = v;
    return true;
  }
  void release(KRTstatus&) {}
};
void shift(D& r, const D& d, Shifts by, KRTstatus& s) { KRFshift_dataset_2d(r, d, s, by.dx, by.dy); }

void unspike(D& r, const D& d, double ymin, double ymax, double fac, double sfac, KRTstatus& s) {
  KRFunspike_dataset_2d(r, d, ymin, ymax, fac, sfac, s);
}

void expand_1d(PlainArray<D1, 1>& r, const D& d, KRTstatus& s) { KRFexpand_arrayd1d_dataset_2d(d, s, r); }
void expand_2d(PlainArray<D, 1>& r, const D& d, KRTstatus& s) { KRFexpand_arrayd2d_dataset_2d(d, s, r); }
void expand_list_1d(PlainArray<D1, 1>& r, const D& d, std::optional<Vec<const std::int32_t>> index, KRTstatus& s) {
  KRFexpand_arrayd1d_dataset_2d(d, s, r, index);
}
void expand_list_2d(PlainArray<D, 1>& r, const D& d, std::optional<Vec<const std::int32_t>> index, KRTstatus& s) {
  KRFexpand_arrayd2d_dataset_2d(d, s, r, index);
}
void contract(D& r, std::span<const D> pieces, KRTstatus& s) { KRFcontract_arrayd2d_dataset_2d(pieces, r, s); }

/// The vector is read before the dataset.
template <void (*Routine)(D&, const D&, Vec<const double>, KRTstatus&)>
void vector_first(D& r, std::span<const double> v, const D& d, KRTstatus& s) {
  Routine(r, d, v, s);
}
template <OperationName Name, void (*Routine)(D&, const D&, Vec<const double>, KRTstatus&)>
constexpr GatewayRow along() {
  return one_object<D, Name, D, vector_first<Routine>, VectorArg<3, true, "vector">, Dataset>();
}

}  // namespace

template <>
struct Functions<D> {
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_dataset_2d<op>;
  static constexpr std::array derivatives{
      unary<"deriv1x", D, KRFderiv1x_dataset_2d>(), unary<"deriv2x", D, KRFderiv2x_dataset_2d>(),
      unary<"deriv1y", D, KRFderiv1y_dataset_2d>(), unary<"deriv2y", D, KRFderiv2y_dataset_2d>()};
};

template <>
struct Binary<D> {
  static constexpr std::array rows{
      binary<"plus", D, KRFplus_dataset_2d, KRFplus_dataset_2d_number, KRFplus_number_dataset_2d>(),
      binary<"minus", D, KRFminus_dataset_2d, KRFminus_dataset_2d_number, KRFminus_number_dataset_2d>(),
      binary<"times", D, KRFtimes_dataset_2d, KRFtimes_dataset_2d_number, KRFtimes_number_dataset_2d>(),
      binary<"divide", D, KRFdivide_dataset_2d, KRFdivide_dataset_2d_number, KRFdivide_number_dataset_2d>(),
      binary<"power", D, KRFpower_dataset_2d, KRFpower_dataset_2d_number, KRFpower_number_dataset_2d>(),
  };
};

template <>
struct Plain<D> {
  static constexpr std::array rows{
      plain<"array_plus", D, KRFplus_dataset_2d_array, KRFplus_array_dataset_2d>(),
      plain<"array_minus", D, KRFminus_dataset_2d_array, KRFminus_array_dataset_2d>(),
      plain<"array_times", D, KRFtimes_dataset_2d_array, KRFtimes_array_dataset_2d>(),
      plain<"array_divide", D, KRFdivide_dataset_2d_array, KRFdivide_array_dataset_2d>(),
      plain<"array_power", D, KRFpower_dataset_2d_array, KRFpower_array_dataset_2d>(),
  };
};

/// Every row with a vector or a one-dimensional dataset along x or y, and with an array of
/// one-dimensional datasets, one per y value.
template <>
struct Along<D> {
  static constexpr std::array rows{
      along<"array_X_plus", KRFplus_dataset_2d_array_X>(),
      along<"array_X_minus", KRFminus_dataset_2d_array_X>(),
      along<"array_X_times", KRFtimes_dataset_2d_array_X>(),
      along<"array_X_divide", KRFdivide_dataset_2d_array_X>(),
      along<"array_X_power", KRFpower_dataset_2d_array_X>(),
      along<"array_Y_plus", KRFplus_dataset_2d_array_Y>(),
      along<"array_Y_minus", KRFminus_dataset_2d_array_Y>(),
      along<"array_Y_times", KRFtimes_dataset_2d_array_Y>(),
      along<"array_Y_divide", KRFdivide_dataset_2d_array_Y>(),
      along<"array_Y_power", KRFpower_dataset_2d_array_Y>(),
      paired<"dataset_1d_X_plus", D, D1, KRFplus_dataset_2d_dataset_1d_X>(),
      paired<"dataset_1d_X_minus", D, D1, KRFminus_dataset_2d_dataset_1d_X>(),
      paired<"dataset_1d_X_times", D, D1, KRFtimes_dataset_2d_dataset_1d_X>(),
      paired<"dataset_1d_X_divide", D, D1, KRFdivide_dataset_2d_dataset_1d_X>(),
      paired<"dataset_1d_X_power", D, D1, KRFpower_dataset_2d_dataset_1d_X>(),
      paired<"dataset_1d_Y_plus", D, D1, KRFplus_dataset_2d_dataset_1d_Y>(),
      paired<"dataset_1d_Y_minus", D, D1, KRFminus_dataset_2d_dataset_1d_Y>(),
      paired<"dataset_1d_Y_times", D, D1, KRFtimes_dataset_2d_dataset_1d_Y>(),
      paired<"dataset_1d_Y_divide", D, D1, KRFdivide_dataset_2d_dataset_1d_Y>(),
      paired<"dataset_1d_Y_power", D, D1, KRFpower_dataset_2d_dataset_1d_Y>(),
      object_array<"arraydataset_1d_plus", D, D1, KRFplus_dataset_2d_arraydataset_1d, KRFplus_arraydataset_1d_dataset_2d>(),
      object_array<"arraydataset_1d_minus", D, D1, KRFminus_dataset_2d_arraydataset_1d, KRFminus_arraydataset_1d_dataset_2d>(),
      object_array<"arraydataset_1d_times", D, D1, KRFtimes_dataset_2d_arraydataset_1d, KRFtimes_arraydataset_1d_dataset_2d>(),
      object_array<"arraydataset_1d_divide", D, D1, KRFdivide_dataset_2d_arraydataset_1d, KRFdivide_arraydataset_1d_dataset_2d>(),
      object_array<"arraydataset_1d_power", D, D1, KRFpower_dataset_2d_arraydataset_1d, KRFpower_arraydataset_1d_dataset_2d>(),
  };
};

template <>
struct Own<D> {
  using X = BoundsArg<3, Axis::X>;
  static constexpr std::array rows{
      row<D, "createxyze", createxyze, kCreatexyzeDocs>(),
      row<D, "make_label", make_label, kMakeLabelDocs>(),
      one_object<D, "integrate_x", D1, KRFintegrate_x_dataset_2d, Dataset, RealArg<3, "x min">,
                 RealArg<4, "x max">>(),
      one_object<D, "integrate_y", D1, KRFintegrate_y_dataset_2d, Dataset, RealArg<3, "y min">,
                 RealArg<4, "y max">>(),
      one_object<D, "integrate_xy", KRTdatum, KRFintegrate_xy_dataset_2d, Dataset, RealArg<3, "x min">,
                 RealArg<4, "x max">, RealArg<5, "y min">, RealArg<6, "y max">>(),
      one_object<D, "expand_arrayd1d", PlainArray<D1, 1>, expand_1d, Dataset>(),
      one_object<D, "expand_arrayd2d", PlainArray<D, 1>, expand_2d, Dataset>(),
      one_object<D, "expand_listd1d", PlainArray<D1, 1>, expand_list_1d, Dataset, IndexListArg<3, "indices">>(),
      one_object<D, "expand_listd2d", PlainArray<D, 1>, expand_list_2d, Dataset, IndexListArg<3, "indices">>(),
      one_object<D, "contract_arrayd2d", D, contract, ObjectArrayArg<D, 2, "datasets">>(),
      one_object<D, "shift", D, shift, Dataset, ShiftArg>(),
      one_object<D, "unspike", D, unspike, Dataset, RealArg<3, "lower signal bound">, RealArg<4, "upper signal bound">,
                 RealArg<5, "first test factor">, RealArg<6, "second test factor">>(),
      one_object<D, "rebin_x", D, rebin_x, Dataset, X>(),
      one_object<D, "rebin_y", D, rebin_y, Dataset, BoundsArg<3, Axis::Y>>(),
      one_object<D, "rebin_xy", D, rebin_xy, Dataset, X, BoundsArg<4, Axis::Y>>(),
      one_object<D, "rebunch_x", D, KRFrebunch_x_dataset_2d, Dataset, IntegerArg<3, "n">>(),
      one_object<D, "rebunch_y", D, KRFrebunch_y_dataset_2d, Dataset, IntegerArg<3, "n">>(),
      one_object<D, "rebunch_xy", D, KRFrebunch_xy_dataset_2d, Dataset, IntegerArg<3, "nx">,
                 IntegerArg<4, "ny">>(),
      one_object<D, "regroup_x", D, KRFregroup_x_dataset_2d, Dataset, RegroupArg<3, "regroup parameters">>(),
      one_object<D, "regroup_y", D, KRFregroup_y_dataset_2d, Dataset, RegroupArg<3, "regroup parameters">>(),
      one_object<D, "regroup_xy", D, KRFregroup_xy_dataset_2d, Dataset,
                 RegroupArg<3, "x regroup parameters">, RegroupArg<4, "y regroup parameters">>(),
  };
};

template std::span<const GatewayRow> class_rows<D>();

}  // namespace vx
