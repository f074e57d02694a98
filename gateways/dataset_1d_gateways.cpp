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
using Dataset = ObjectArg<D, 2, "dataset">;

/// createxye(template, x, signal, error): the dataset rebuilt from the three vectors.
void createxye(const GatewayArgs& a, const MxArray*, Vec<const double> x, Vec<const double> signal,
               Vec<const double> error, KRTstatus& status) {
  // The dataset is held in this local until send_result has taken what it needs. Nothing returns
  // early in between, so KRFdestroy also runs after a failed creation, when the status is already
  // bad.
  D d;
  KRFcreatexye_dataset_1d(d, grid_of(x), grid_of(signal), grid_of(error), status);
  send_result(a, d, status);
  KRFdestroy(d, status);
}

/// rebin(template, dataset, descriptor or reference dataset).
void rebin(D& result, const D& d, const RebinTo<D>& to, KRTstatus& status) {
  // The descriptor and the reference dataset are handed on side by side, so the choice between
  // them is not made here. Status stands second in this routine, before the dataset.
  KRFrebin_dataset_1d(result, status, d, to.descriptor, to.reference);
}

/// make_label(dataset): the x label, and the signal label when two outputs are asked for.
void make_label(const GatewayArgs& a, const D& d, KRTstatus& status) {
  // Both labels are made on every call, whatever number of outputs is asked for. The array below
  // fixes the output order, x label first.
  TextLines x_label, s_label;
  KRFmake_label_dataset_1d(d, x_label, s_label, status);
  const std::array<const TextLines*, 2> labels{&x_label, &s_label};
  send_labels(a, labels, status);
}

/// unspike(template, dataset, ymin, ymax, fac, sfac): a parameter not given is absent.
void unspike(D& result, const D& d, std::optional<double> ymin, std::optional<double> ymax, std::optional<double> fac,
             std::optional<double> sfac, KRTstatus& status) {
  // The optionals go on unchanged, so a bound that was left out stays distinct from a bound of 0.
  KRFunspike_dataset_1d(result, d, ymin, ymax, fac, sfac, status);
}

// Module routines whose arguments stand in another order than the flow's (result, values..., status).
void shift(D& r, const D& d, double by, KRTstatus& s) { KRFshift_dataset_1d(r, d, s, by); }
/// The parameters are read before the dataset.
void regroup(D& r, std::span<const double> params, const D& d, KRTstatus& s) { KRFregroup_dataset_1d(r, d, params, s); }

// What each operation of the dataset's own does, for the help.
constexpr std::string_view kIntegralOf = "The integral of the signal from x min to x max, with its error: ";
// The pieces of a joined text carry their own spaces and punctuation, so the leading space here
// keeps the bracket apart from the rule text before it.
constexpr std::string_view kIntegralRest =
    " (a single point is refused); a limit beyond the data is moved to its end with a warning. Gives a KRTdatum.";
// std::string_view cannot be a template argument by value, so the pieces are named constants
// passed by reference. A string literal could not stand in their place.
constexpr std::string_view kIntegrates = kJoined<kIntegralOf, means::kIntegralRules, kIntegralRest>;
// With 10 bins and n = 4 the new bins hold 4, 4 and 2 old ones.
constexpr std::string_view kRebunches =
    "Joins every n neighbouring bins or points into one, the last taking what remains: counts are added with "
    "their errors in quadrature, distributions and points averaged. Gives the new dataset.";
// A signal of 5 values takes an x of 5 values as points and an x of 6 values as bin boundaries;
// the error must be as long as the signal.
constexpr std::string_view kCreatesXye =
    "A new dataset of the three vectors, x as long as the signal (points) or one longer (bin boundaries), titled "
    "\"title\", with blank axes of code \"$\" and x_distribution false; the template gives only the class. Gives "
    "the dataset, or fails when the vectors do not fit.";
constexpr std::string_view kShifts = "Adds the shift to every x value; signal and error stay. Gives the new dataset.";
constexpr std::string_view kRebins =
    "Puts histogram data onto the new bin boundaries, each old bin shared among the new bins it overlaps, errors "
    "in quadrature; point data are refused. Gives the new dataset.";
constexpr std::string_view kMakesLabel =
    "The plot labels of the dataset's axes: the x caption with its units in parentheses, the signal caption with "
    "its units (per x unit for a distribution). Gives the x label and, as a second output, the signal label, each "
    "a character matrix of one row per line.";
constexpr std::string_view kInTheSignal = "In the signal, ";
// This ending differs from the two-dimensional one because the four numbers are optional here,
// while the KRTdataset_2d row requires them.
constexpr std::string_view kUnspiked = ". Gives the new dataset; with no bound or factor, nothing is replaced.";
constexpr std::string_view kUnspikes = kJoined<kInTheSignal, means::kSpikes, kUnspiked>;
// Old boundaries 0, 1, 2, 3 can become 0, 2, 3, but a boundary at 1.5 would split a bin, which is
// the work of rebin.
constexpr std::string_view kRegroups =
    "Joins whole neighbouring bins of histogram data into wider bins, no bin split; point data are refused. Gives "
    "the new dataset.";

}  // namespace

// The specialisations from here on must stand before the instantiation of class_rows at the end of
// the file; specialising a template after its implicit instantiation is ill-formed.
template <>
struct Functions<D> {
  // One pointer for each ArithOp, formed at compile time, so the operation is part of the
  // routine's type arguments and not a value passed at run time.
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_dataset_1d<op>;
  // The element type and length of the array are deduced from its rows, so a further derivative
  // needs only another entry of the same row type.
  static constexpr std::array derivatives{unary<"deriv1", D, KRFderiv1_dataset_1d>(),
                                          unary<"deriv2", D, KRFderiv2_dataset_1d>()};
};

template <>
struct Binary<D> {
  // Each row names three routines in a fixed order: dataset with dataset, dataset with number,
  // number with dataset. The order matters for minus, divide and power, where d - 5 and 5 - d
  // differ; swapped routines of unlike signatures would not fit their places.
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
  // Two routines for each operation, the dataset on the left first and then the array on the left,
  // so that both operand orders reach the right routine.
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
  // Rows built by one_object name a result type and a routine that fills it; rows built by reading
  // name a function that sends its own outputs. The argument types must follow the order of the
  // function's parameters, not the order of the call: regroup lists argument 3 before the dataset,
  // argument 2. make_label takes no template, so its dataset is argument 1.
  static constexpr std::array rows{
      one_object<D, "integrate", KRTdatum, KRFintegrate_dataset_1d, Dataset, Meaning<RealArg<3, "x min">, means::kLimit>,
                 Meaning<RealArg<4, "x max">, means::kLimit>>()
          .doing(kIntegrates),
      one_object<D, "rebunch", D, KRFrebunch_dataset_1d, Dataset, Meaning<IntegerArg<3, "n">, means::kBunch>>().doing(kRebunches),
      reading<D, "createxye", createxye, TemplateArg<D>, VectorArg<2, "x">, VectorArg<3, "signal">,
              VectorArg<4, "error">>()
          .doing(kCreatesXye),
      one_object<D, "shift", D, shift, Dataset, RealArg<3, "shift">>().doing(kShifts),
      one_object<D, "rebin", D, rebin, Dataset, Meaning<RebinTargetArg<D, 3, "new bins">, means::kRebinTarget>>().doing(kRebins),
      reading<D, "make_label", make_label, ObjectArg<D, 1, "dataset">>().doing(kMakesLabel),
      one_object<D, "unspike", D, unspike, Dataset, Optional<RealArg<3, "lower signal bound">>,
                 Optional<RealArg<4, "upper signal bound">>, Optional<RealArg<5, "first test factor">>,
                 Optional<RealArg<6, "second test factor">>>()
          .doing(kUnspikes),
      one_object<D, "regroup", D, regroup, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>, Dataset>().doing(kRegroups),
  };
};

// This explicit instantiation emits the function for KRTdataset_1d in this translation unit, after
// all the specialisations it draws on have been declared.
template std::span<const GatewayRow> class_rows<D>();

}  // namespace vx
