// The operations of KRTdataset_1d: arithmetic with datasets, numbers and plain vectors, functions
// and derivatives, and the operations on one spectrum.
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_1d_algorithms.hpp"
#include "datasets/datum.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/families.hpp"
#include "gateways/one_object.hpp"

namespace vx {

namespace {

using D = KRTdataset_1d;
constexpr std::string_view kClass = D::class_name;
using Dataset = ObjectArg<D, 2, "dataset">;
constexpr std::string_view kDatasetRole = Dataset::docs[0].role;

/// Reads the dataset of argument k (an object array with at least one element; element 1 is used).
bool read_dataset(const GatewayArgs& a, int k, D& d, KRTstatus& status, std::string_view role = kDatasetRole) {
  if (!KRBobjectOperand(a, k, kClass, status, role)) return false;
  KRBgetObjectFromBinding(a.arg(k), d, status);
  return true;
}

/// createxye(template, x, signal, error): the dataset rebuilt from the three vectors.
using XyeX = VectorArg<2, false, "x">;
using XyeSignal = VectorArg<3, false, "signal">;
using XyeError = VectorArg<4, false, "error">;
constexpr auto kCreatexyeDocs = kArgumentDocs<kTemplateDoc<D>, XyeX::docs, XyeSignal::docs, XyeError::docs>;
void createxye(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 4, status) || !KRBtemplateArgument(a, status)) return;
  D d;
  XyeX x;
  XyeSignal signal;
  XyeError error;
  x.read(a, status);
  signal.read(a, status);
  error.read(a, status);
  if (!failed(status)) {
    KRFcreatexye_dataset_1d(d, x.values.grid(), signal.values.grid(), error.values.grid(), status);
    send_result(a, d, status);
  }
  KRFdestroy(d, status);
}

/// rebin(template, dataset, descriptor or reference dataset).
constexpr std::string_view kBoundariesRole = "boundaries";
constexpr std::string_view kHoldsBoundaries = kJoined<kHoldsRealArray, kOr, kAnObjectOf<D>>;
constexpr std::array kRebinDocs{kTemplateDoc<D>[0], ArgumentDoc{2, kDatasetRole, kAnObjectOf<D>},
                                ArgumentDoc{3, kBoundariesRole, kHoldsBoundaries}};
void rebin(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  D d, reference, result;
  PtrArray<double, 1> descriptor;
  const bool by_descriptor = KRBisClass(a.arg(3), "double") != 0;
  if (by_descriptor) {
    KRBvectorArgument(a, 3, descriptor, status, kBoundariesRole);
    read_dataset(a, 2, d, status);
  } else {
    read_dataset(a, 2, d, status);
    read_dataset(a, 3, reference, status, kBoundariesRole);
  }
  if (!failed(status)) {
    if (by_descriptor)
      KRFrebin_dataset_1d(result, status, d, descriptor.vec());
    else
      KRFrebin_dataset_1d(result, status, d, std::nullopt, &reference);
    send_result(a, result, status);
  }
  KRFdestroy(d, status);
  KRFdestroy(reference, status);
  KRFdestroy(result, status);
}

/// make_label(dataset): the x label, and the signal label when two outputs are asked for.
constexpr std::array kMakeLabelDocs{ArgumentDoc{1, kDatasetRole, kAnObjectOf<D>}};
void make_label(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  D d;
  read_dataset(a, 1, d, status);
  if (!failed(status)) {
    TextLines x_label, s_label;
    KRFmake_label_dataset_1d(d, x_label, s_label, status);
    const std::array<const TextLines*, 2> labels{&x_label, &s_label};
    send_labels(a, labels, status);
  }
  KRFdestroy(d, status);
}

/// unspike(template, dataset, ymin, ymax, fac, sfac): a parameter not given is absent.
constexpr std::string_view kHoldsOptionalReal = kJoined<kHoldsReal, kOptional>;
constexpr std::array kUnspikeDocs{kTemplateDoc<D>[0],
                                  ArgumentDoc{2, kDatasetRole, kAnObjectOf<D>},
                                  ArgumentDoc{3, "lower signal bound", kHoldsOptionalReal},
                                  ArgumentDoc{4, "upper signal bound", kHoldsOptionalReal},
                                  ArgumentDoc{5, "first test factor", kHoldsOptionalReal},
                                  ArgumentDoc{6, "second test factor", kHoldsOptionalReal}};
void unspike(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status) || !KRBtemplateArgument(a, status)) return;
  D d, result;
  std::array<std::optional<double>, 4> bounds;
  read_dataset(a, 2, d, status);
  for (int k = 3; k <= 6 && k <= a.nrhs; ++k) {
    double v = 0;
    if (KRBrealArgument(a, k, v, status, kUnspikeDocs[static_cast<std::size_t>(k - 1)].role))
      bounds[static_cast<std::size_t>(k - 3)] = v;
  }
  if (!failed(status)) {
    KRFunspike_dataset_1d(result, d, bounds[0], bounds[1], bounds[2], bounds[3], status);
    send_result(a, result, status);
  }
  KRFdestroy(d, status);
  KRFdestroy(result, status);
}

// Module routines whose arguments stand in another order than the flow's (result, values..., status).
void shift(D& r, const D& d, double by, KRTstatus& s) { KRFshift_dataset_1d(r, d, s, by); }
/// The parameters are read before the dataset.
void regroup(D& r, std::span<const double> params, const D& d, KRTstatus& s) { KRFregroup_dataset_1d(r, d, params, s); }

}  // namespace

template <>
struct Functions<D> {
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_dataset_1d<op>;
  static constexpr std::array derivatives{unary<"deriv1", D, KRFderiv1_dataset_1d>(),
                                          unary<"deriv2", D, KRFderiv2_dataset_1d>()};
};

template <>
struct Binary<D> {
  static constexpr std::array rows{
      binary<"plus", D, KRFplus_dataset_1d, KRFplus_dataset_1d_number, KRFplus_number_dataset_1d>(),
      binary<"minus", D, KRFminus_dataset_1d, KRFminus_dataset_1d_number, KRFminus_number_dataset_1d>(),
      binary<"times", D, KRFtimes_dataset_1d, KRFtimes_dataset_1d_number, KRFtimes_number_dataset_1d>(),
      binary<"divide", D, KRFdivide_dataset_1d, KRFdivide_dataset_1d_number, KRFdivide_number_dataset_1d>(),
      binary<"power", D, KRFpower_dataset_1d, KRFpower_dataset_1d_number, KRFpower_number_dataset_1d>(),
  };
};

template <>
struct Plain<D> {
  static constexpr std::array rows{
      plain<"array_plus", D, KRFplus_dataset_1d_array, KRFplus_array_dataset_1d>(),
      plain<"array_minus", D, KRFminus_dataset_1d_array, KRFminus_array_dataset_1d>(),
      plain<"array_times", D, KRFtimes_dataset_1d_array, KRFtimes_array_dataset_1d>(),
      plain<"array_divide", D, KRFdivide_dataset_1d_array, KRFdivide_array_dataset_1d>(),
      plain<"array_power", D, KRFpower_dataset_1d_array, KRFpower_array_dataset_1d>(),
  };
};

template <>
struct Own<D> {
  static constexpr std::array rows{
      one_object<D, "integrate", KRTdatum, KRFintegrate_dataset_1d, Dataset, RealArg<3, "x min">,
                 RealArg<4, "x max">>(),
      one_object<D, "rebunch", D, KRFrebunch_dataset_1d, Dataset, IntegerArg<3, "n">>(),
      row<D, "createxye", createxye, kCreatexyeDocs>(),
      one_object<D, "shift", D, shift, Dataset, RealArg<3, "shift">>(),
      row<D, "rebin", rebin, kRebinDocs>(),
      row<D, "make_label", make_label, kMakeLabelDocs>(),
      row<D, "unspike", unspike, kUnspikeDocs>(),
      one_object<D, "regroup", D, regroup, VectorArg<3, false, "regroup parameters">, Dataset>(),
  };
};

template std::span<const GatewayRow> class_rows<D>();

}  // namespace vx
