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

// What each operation of the dataset's own and of its operations along one axis does, for the help.
// signal(i, j) is x bin i of y value j: a column is the spectrum of one y value.
constexpr std::string_view kTheDataset = "The dataset";
// The subject of the help sentence changes with the row: a vector works on one dataset, while the
// KRTdataset_1d forms run over pairs of array elements.
constexpr std::string_view kEachDataset = "Each dataset";
// For a signal of 3 by 2, the vector has 3 values, and value 2 acts on signal(2, 1) and signal(2,
// 2).
constexpr std::string_view kAlongX =
    "the vector of nx values, value i with x bin i (row i) of every spectrum, without errors. Gives the new "
    "dataset.";
// For the same signal of 3 by 2, the vector has 2 values, and value 2 acts on signal(1, 2),
// signal(2, 2) and signal(3, 2).
constexpr std::string_view kAlongY =
    "the vector of ny values, value j with the spectrum of y value j (column j), without errors. Gives the new "
    "dataset.";
// As only lengths are compared, a KRTdataset_1d with other x values but the right number of signal
// values is accepted; matching the axes is left to the caller.
constexpr std::string_view kWithDataset1dX =
    "the KRTdataset_1d at its place, pair by pair, its nx signal values with every spectrum (column), errors in "
    "quadrature; only the lengths are compared. Gives one new dataset per pair.";
constexpr std::string_view kWithDataset1dY =
    "the KRTdataset_1d at its place, pair by pair, its ny signal values, value j with the spectrum of y value j "
    "(column j), errors in quadrature; only the lengths are compared. Gives one new dataset per pair.";
// With ny = 4, point data along y take 4 elements and histogram data take 5, the fifth without
// effect. This count follows the length of y, not the number of columns.
constexpr std::string_view kWithArray1d =
    "right, spectrum by spectrum, one of them the dataset, the other an array of KRTdataset_1d of nx signal values "
    "each, element j with the spectrum of y value j (column j): one KRTdataset_1d for each y value of point data "
    "along y, ny + 1 for histogram data along y (the last is not used); errors in quadrature. Gives the dataset "
    "with its new signal and error, all else as it was.";

/// The X forms and the Y forms of an operation along one axis.
template <const std::string_view& Before, const std::string_view& AlongX, const std::string_view& AlongY,
          arithmetic::Operands O>
consteval std::string_view along_axis(std::string_view name) {
  // Only the X forms are looked for: "array_X_plus" holds "_X_" and gets the x text, and a name
  // without it gets the y text. A new row along x must therefore carry "_X_" in its name, or its
  // help describes the wrong axis.
  return holds_text(name, "_X_") ? arithmetic::by_operation<Before, AlongX, O>(name)
                                 : arithmetic::by_operation<Before, AlongY, O>(name);
}

// The text ends in an opening quotation mark because kNoDataAlongX follows it directly; the next
// piece begins with the closing mark.
constexpr std::string_view kCreatesXyzeHead =
    "A new dataset of the four arrays: signal and error nx by ny (one row per x bin, one column per y value), x "
    "of nx points or nx + 1 bin boundaries, y of ny or ny + 1; titled \"title\", with blank axes of code \"$\" "
    "and both distribution flags false; the template gives only the class. Gives the dataset, or fails when the "
    "arrays do not fit: a signal laid the other way, ny by nx, is refused with \"";
constexpr std::string_view kCreatesXyzeMiddle =
    "\" when x has neither as many values as its rows nor one more, and \"";
constexpr std::string_view kCreatesXyzeTail = "\" when y has neither as many as its columns nor one more.";
// The two refusal messages are inserted as the named constants and not typed again, so a change of
// their wording shows up in this help as well. The order of the pieces must keep the quotation
// marks paired, x message first.
constexpr std::string_view kCreatesXyze =
    kJoined<kCreatesXyzeHead, kNoDataAlongX, kCreatesXyzeMiddle, kNoDataAlongY, kCreatesXyzeTail>;
constexpr std::string_view kMakesLabel =
    "The plot labels of the dataset's axes: the x and y captions with their units in parentheses, the signal "
    "caption with its units (per x or y unit for a distribution along it). Gives the x label and, as further "
    "outputs, the y and the signal label, each a character matrix of one row per line.";
// The integrations: each axis by the rule of its kind of data.
constexpr std::string_view kOverX = "Every spectrum (column) integrated over x from x min to x max, with its error (";
// Starts with a semicolon because it continues the bracket that kOverX opened, after the integral
// rules, and it closes that bracket itself. The three pieces only make sense in this order.
constexpr std::string_view kOverXRest =
    "; a single x point gives 0; a limit beyond the data is moved to its end with a warning). Gives a KRTdataset_1d "
    "over the dataset's y: one integral per y value.";
constexpr std::string_view kOverY = "Every x bin (row) integrated over y from y min to y max, with its error (";
// Ends at the closing bracket, without saying what is given, so that the note on workspaces can
// come between this text and kGivesAlongX.
constexpr std::string_view kOverYRest =
    "; a single y point gives 0; a limit beyond the data is moved to its end with a warning).";
constexpr std::string_view kGivesAlongX = " Gives a KRTdataset_1d over the dataset's x: one integral per x bin.";
// Four workspaces numbered 1 to 4 with a value of 10 each give 5 + 10 + 10 + 5 = 30, not 40: an
// inner one counts (3 - 1) / 2 = 1, an end one 0.5.
constexpr std::string_view kOverWorkspaces =
    " Over the workspaces of a run, the y of its datasets (points, the workspace numbers), the integral over all of "
    "them is not their sum: each workspace counts with half the distance between its neighbours' numbers, so of "
    "workspaces 1 to n the first and the last count half.";
// Ends in an unfinished sentence that the integral rules complete, which is why kFullStop follows
// them in kIntegratesXy.
constexpr std::string_view kOverXY =
    "The integral over x from x min to x max and over y from y min to y max, with its error: every spectrum "
    "integrated over x as integrate_x does, then those integrals over y as integrate_y does, but a single y value "
    "of point data is refused. Along each axis ";
// A constant of its own because kJoined takes references to named objects, so a literal "." cannot
// be given to it.
constexpr std::string_view kFullStop = ".";
constexpr std::string_view kGivesDatum = " Gives a KRTdatum.";
constexpr std::string_view kIntegratesX = kJoined<kOverX, means::kIntegralRules, kOverXRest>;
// The result is over x because y has been integrated away; integrate_x likewise leaves a dataset
// over y.
constexpr std::string_view kIntegratesY =
    kJoined<kOverY, means::kIntegralRules, kOverYRest, kOverWorkspaces, kGivesAlongX>;
constexpr std::string_view kIntegratesXy =
    kJoined<kOverXY, means::kIntegralRules, kFullStop, kOverWorkspaces, kGivesDatum>;
constexpr std::string_view kExpands1d =
    "The dataset split into one KRTdataset_1d per y value, each with that column's signal and error over the "
    "dataset's x, with its x axis, signal axis and title. Gives the array, in the order of y.";
// For y boundaries 0, 2, 6 the two pieces have the y values 1 and 4. The bin widths are not kept
// in the pieces.
constexpr std::string_view kExpands2d =
    "The dataset split into one KRTdataset_2d per y value, each of that one column, with its y value (the bin "
    "centre for histogram data along y) and the dataset's x, axes and title. Gives the array, in the order of y.";
// For a dataset of 3 columns the indices 3, 1, 1 give three results, from columns 3, 1 and 1. Four
// indices would be too many, even with repeats.
constexpr std::string_view kExpandsList1d =
    "As expand_arrayd1d for the y values (columns) the indices name: from 1, in any order, one more than once, "
    "no more indices than columns. Gives the array, in the order of the indices.";
constexpr std::string_view kExpandsList2d =
    "As expand_arrayd2d for the y values (columns) the indices name: from 1, in any order, one more than once, "
    "no more indices than columns. Gives the array, in the order of the indices.";
// Pieces from expand_arrayd2d meet the rule on y, as each holds a single y value. Joining them
// again gives point data along y, also where the split dataset had bins: boundaries 0, 2, 6 come
// back as points 1 and 4.
constexpr std::string_view kContracts =
    "The datasets joined into one, their columns (y values) one after the other in array order; x, axes, flags "
    "and title are the first's. Each must hold point data along y, and as many x values and x bins as the first. "
    "Gives the joined dataset.";
constexpr std::string_view kShifts =
    "Adds the x shift to every x value and the y shift to every y value; signal and error stay. Gives the new "
    "dataset.";
constexpr std::string_view kInEveryRow = "In every spectrum (column), ";
// A caller who wants to leave out a bound or a factor passes NaN in its place, since this row has
// no optional arguments.
constexpr std::string_view kUnspiked =
    ". Gives the new dataset; all four numbers are needed: a NaN bound tests nothing, a NaN factor acts as 1.";
constexpr std::string_view kUnspikes = kJoined<kInEveryRow, means::kSpikes, kUnspiked>;
constexpr std::string_view kRebinsX =
    "The x bins put onto the new boundaries, each old bin shared among the new bins it overlaps, errors in "
    "quadrature; point data along x are refused. Gives the new dataset.";
constexpr std::string_view kRebinsY =
    "The y bins put onto the new boundaries, each old bin shared among the new bins it overlaps, errors in "
    "quadrature; point data along y are refused. Gives the new dataset.";
// Both axes must be histogram data here, while rebin_x and rebin_y each ask it of their own axis
// only.
constexpr std::string_view kRebinsXy =
    "The dataset put onto new x and new y bin boundaries, each old bin shared among the new bins it overlaps, "
    "errors in quadrature; histogram data along both are needed. Gives the new dataset.";
constexpr std::string_view kRebunchesX =
    "Joins every n neighbouring x bins or points (rows) into one, the last taking what remains: counts added with "
    "their errors in quadrature, distributions and points averaged. Gives the new dataset.";
// With 5 y values and n = 2 the new columns hold 2, 2 and 1 old ones.
constexpr std::string_view kRebunchesY =
    "Joins every n neighbouring y values (columns) into one, the last taking what remains: counts added with "
    "their errors in quadrature, distributions and points averaged. Gives the new dataset.";
// The x step comes first and the y step works on its outcome, so a 6 by 4 signal with nx = 3 and
// ny = 2 becomes 2 by 4 and then 2 by 2.
constexpr std::string_view kRebunchesXy =
    "Joins every nx neighbouring x bins or points and then every ny neighbouring y values into one, as "
    "rebunch_x and rebunch_y do. Gives the new dataset.";
constexpr std::string_view kRegroupsX =
    "Joins whole neighbouring x bins into wider bins, no bin split; point data along x are refused. Gives the new "
    "dataset.";
constexpr std::string_view kRegroupsY =
    "Joins whole neighbouring y bins into wider bins, no bin split; point data along y are refused. Gives the new "
    "dataset.";
// New boundaries can only be old ones: along either axis 0, 1, 2, 3 may become 0, 2, 3, but not 0,
// 1.5, 3.
constexpr std::string_view kRegroupsXy =
    "Joins whole neighbouring bins along x and along y into wider bins, no bin split; histogram data along both "
    "are needed. Gives the new dataset.";

/// createxyze(template, x, y, signal, error).
void createxyze(const GatewayArgs& a, const MxArray*, Vec<const double> x, Vec<const double> y,
                PtrArray<double, 2>& signal, PtrArray<double, 2>& error, KRTstatus& status) {
  // The local result is destroyed on every path, as no line returns before KRFdestroy. Signal and
  // error are passed through their own grid(), the two vectors through grid_of; the argument order
  // is x, y, signal, error throughout.
  D d;
  KRFcreatexyze_dataset_2d(d, grid_of(x), grid_of(y), signal.grid(), error.grid(), status);
  send_result(a, d, status);
  KRFdestroy(d, status);
}

/// make_label(dataset): the x, y and signal labels, as many as outputs are asked for.
void make_label(const GatewayArgs& a, const D& d, KRTstatus& status) {
  // All three labels are made even when one output is asked for. Their order in the array is the
  // output order, so a caller with two outputs gets x and y.
  TextLines x_label, y_label, s_label;
  KRFmake_label_dataset_2d(d, x_label, y_label, s_label, status);
  const std::array<const TextLines*, 3> labels{&x_label, &y_label, &s_label};
  send_labels(a, labels, status);
}

// Module routines whose arguments stand in another order than the flow's (result, values..., status).

/// The boundaries of one rebinned axis: a double vector is a descriptor, anything else a reference
/// dataset, which must hold at least two boundaries along that axis.
template <Axis along>
bool two_boundaries(const GatewayArgs& a, int k, std::string_view role, const D& reference, KRTstatus& status) {
  // The axis is a template parameter, so this is a compile-time constant and each BoundsArg has a
  // check of its own for x or for y.
  const bool x = along == Axis::X;
  // The size counts boundaries, not bins: two boundaries make one bin, while one or none encloses
  // nothing to rebin onto.
  const Index bounds = (x ? reference.x : reference.y).size();
  if (bounds >= 2) return true;
  // The refusal names argument k and its role, what was expected and the count that was found.
  // What KRBrefuse returns becomes the outcome of the check.
  return KRBrefuse(a, k, role, std::string("a reference dataset_2d of at least two ") + (x ? "x" : "y") + " boundaries",
                   found_count(bounds), status);
}
// K is the place of the argument in the call: 3 for either axis alone, 4 for y in rebin_xy. The
// role shown to the user and the boundary check both follow from the axis, so they cannot
// disagree.
template <int K, Axis along>
using BoundsArg = Meaning<RebinTargetArg<D, K, along == Axis::X ? OperationName("new x bins") : OperationName("new y bins"),
                                         two_boundaries<along>>,
                          means::kRebinTarget>;
using Bounds = RebinTo<D>;

// These adapters take the flow's order and turn it into the routine's, where status comes second.
// Descriptor and reference are passed on together from the one target.
void rebin_x(D& r, const D& d, const Bounds& x, KRTstatus& s) { KRFrebin_x_dataset_2d(r, s, d, x.descriptor, x.reference); }
void rebin_y(D& r, const D& d, const Bounds& y, KRTstatus& s) { KRFrebin_y_dataset_2d(r, s, d, y.descriptor, y.reference); }
// Each axis has its own target, so one may be given by a descriptor and the other by a reference
// dataset. The x pair must precede the y pair, since both have the same types and a swap would
// compile.
void rebin_xy(D& r, const D& d, const Bounds& x, const Bounds& y, KRTstatus& s) {
  KRFrebin_xy_dataset_2d(r, s, d, x.descriptor, x.reference, y.descriptor, y.reference);
}

/// The shifts: argument 3 alone is the x shift; with four arguments argument 4 is the y shift and
/// argument 3 the x shift only when it is a double array.
struct Shifts {
  // An empty optional means that no shift was given for that axis, which differs from a shift of 0
  // being passed on.
  std::optional<double> dx, dy;
};
// Replaces the usual text for argument 3, because a value of another class is allowed there once
// argument 4 is present.
inline constexpr std::string_view kHoldsXShift = "a real number; with a y shift, a value of another class for none";
// One reader covers two arguments because the meaning of argument 3 depends on whether argument 4
// is there; two separate readers could not see that.
struct ShiftArg {
  using X = RealArg<3, "x shift">;
  using Y = RealArg<4, "y shift">;
  static constexpr int arg = 3;
  // The roles are taken from X and Y, so the help and the readers share the same names. Only the
  // descriptions of the allowed values are changed.
  static constexpr std::array docs{ArgumentDoc{3, X::docs[0].role, kHoldsXShift},
                                   ArgumentDoc{4, Y::docs[0].role, kJoined<Y::holds, kOptional>}};
  Shifts value;
  // Fills value and returns true, or returns false as soon as one of the readers refuses. With
  // (template, dataset, 2) dx is 2 and dy stays empty; with (template, dataset, 2, 5) dx is 2 and
  // dy is 5; with (template, dataset, 'none', 5) only dy is set.
  bool read(const GatewayArgs& a, KRTstatus& status) {
    X x;
    Y y;
    // With no argument 4, argument 3 must be a real number: here another class is not taken as "no
    // shift" but goes to the reader, which judges it.
    if (a.nrhs < 4) {
      if (!x.read(a, status)) return false;
      value.dx = x.value;
      return true;
    }
    // The y shift is read first, so when both arguments are bad the complaint is about argument 4.
    if (!y.read(a, status)) return false;
    value.dy = y.value;
    // Only the class decides here. An empty double array is still of class double, so it is passed
    // to the x reader and does not count as a shift left out.
    if (!mxIsDouble(a.arg(3))) return true;
    if (!x.read(a, status)) return false;
    value.dx = x.value;
    return true;
  }
  // The two optional numbers own nothing, so there is nothing to give back.
  void release(KRTstatus&) {}
};
void shift(D& r, const D& d, Shifts by, KRTstatus& s) { KRFshift_dataset_2d(r, d, s, by.dx, by.dy); }

// The four numbers have the same type, so the compiler cannot notice a changed order: lower bound,
// upper bound, first factor, second factor, as in the row.
void unspike(D& r, const D& d, double ymin, double ymax, double fac, double sfac, KRTstatus& s) {
  KRFunspike_dataset_2d(r, d, ymin, ymax, fac, sfac, s);
}

// The routine fills its result last, after status, while the flow passes it first; these small
// functions only reorder. Called without an index list, the routine splits off every column.
void expand_1d(PlainArray<D1, 1>& r, const D& d, KRTstatus& s) { KRFexpand_arrayd1d_dataset_2d(d, s, r); }
void expand_2d(PlainArray<D, 1>& r, const D& d, KRTstatus& s) { KRFexpand_arrayd2d_dataset_2d(d, s, r); }
// Same routine as above with the index list as a fourth argument. Its optional is passed on as it
// is, so no list and an empty list remain distinguishable to the routine.
void expand_list_1d(PlainArray<D1, 1>& r, const D& d, std::optional<Vec<const std::int32_t>> index, KRTstatus& s) {
  KRFexpand_arrayd1d_dataset_2d(d, s, r, index);
}
void expand_list_2d(PlainArray<D, 1>& r, const D& d, std::optional<Vec<const std::int32_t>> index, KRTstatus& s) {
  KRFexpand_arrayd2d_dataset_2d(d, s, r, index);
}
// The pieces come as one span in array order, and this order becomes the order of the columns in
// the result.
void contract(D& r, std::span<const D> pieces, KRTstatus& s) { KRFcontract_arrayd2d_dataset_2d(pieces, r, s); }

/// The vector is read before the dataset.
template <void (*Routine)(D&, const D&, Vec<const double>, KRTstatus&)>
void vector_first(D& r, Vec<const double> v, const D& d, KRTstatus& s) {
  // Swaps the two operands back into the routine's order. Since Routine is a template argument,
  // each row gets its own function and no pointer has to be stored beside it.
  Routine(r, d, v, s);
}
template <OperationName Name, void (*Routine)(D&, const D&, Vec<const double>, KRTstatus&)>
constexpr GatewayRow along() {
  // The argument types stand in the order of vector_first's parameters: argument 3, the vector,
  // before argument 2, the dataset. Operands::exact selects the wording for an operand without
  // errors.
  return one_object<D, Name, D, vector_first<Routine>, VectorArg<3, "vector", true>, Dataset>().doing(
      along_axis<kTheDataset, kAlongX, kAlongY, arithmetic::Operands::exact>(Name.view()));
}

/// The rows with one-dimensional datasets: one each, paired in order, or an array of them.
template <OperationName Name, void (*Routine)(D&, const D&, const D1&, KRTstatus&)>
constexpr GatewayRow with_dataset_1d() {
  // The routine fits the flow's order already and needs no adapter. Both operands carry errors,
  // hence with_errors in place of exact.
  return paired<Name, D, D1, Routine>().doing(
      along_axis<kEachDataset, kWithDataset1dX, kWithDataset1dY, arithmetic::Operands::with_errors>(
          Name.view()));
}
template <OperationName Name, auto DatasetFirst, auto ArrayFirst>
constexpr GatewayRow with_array_1d() {
  // No choice of axis is needed, because an array of KRTdataset_1d is matched with the columns
  // only. Two routines are given, as the dataset may be the left or the right operand.
  return object_array<Name, D, D1, DatasetFirst, ArrayFirst>().doing(
      arithmetic::by_operation<arithmetic::kLeft, kWithArray1d, arithmetic::Operands::with_errors>(Name.view()));
}

}  // namespace

template <>
struct Functions<D> {
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_dataset_2d<op>;
  // Each derivative exists once along x and once along y, as separate rows, so the axis is chosen
  // by the operation's name and not by an argument.
  static constexpr std::array derivatives{
      unary<"deriv1x", D, KRFderiv1x_dataset_2d>(), unary<"deriv2x", D, KRFderiv2x_dataset_2d>(),
      unary<"deriv1y", D, KRFderiv1y_dataset_2d>(), unary<"deriv2y", D, KRFderiv2y_dataset_2d>()};
};

template <>
struct Binary<D> {
  // The order in a row is dataset with dataset, dataset with number, number with dataset. For
  // power the last two are d to the 2 and 2 to the d, so the place of each routine decides the
  // result.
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
  // The routine with the dataset on the left comes first, the one with the array on the left
  // second; for minus, divide and power they give different results.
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
  // The vector and KRTdataset_1d rows name one routine each, with the two-dimensional dataset as
  // its first operand; the array rows name two, one for each operand order. The name and the
  // routine of a row must agree on X or Y, because the help text is chosen from the name alone.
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
      with_dataset_1d<"dataset_1d_X_plus", KRFplus_dataset_2d_dataset_1d_X>(),
      with_dataset_1d<"dataset_1d_X_minus", KRFminus_dataset_2d_dataset_1d_X>(),
      with_dataset_1d<"dataset_1d_X_times", KRFtimes_dataset_2d_dataset_1d_X>(),
      with_dataset_1d<"dataset_1d_X_divide", KRFdivide_dataset_2d_dataset_1d_X>(),
      with_dataset_1d<"dataset_1d_X_power", KRFpower_dataset_2d_dataset_1d_X>(),
      with_dataset_1d<"dataset_1d_Y_plus", KRFplus_dataset_2d_dataset_1d_Y>(),
      with_dataset_1d<"dataset_1d_Y_minus", KRFminus_dataset_2d_dataset_1d_Y>(),
      with_dataset_1d<"dataset_1d_Y_times", KRFtimes_dataset_2d_dataset_1d_Y>(),
      with_dataset_1d<"dataset_1d_Y_divide", KRFdivide_dataset_2d_dataset_1d_Y>(),
      with_dataset_1d<"dataset_1d_Y_power", KRFpower_dataset_2d_dataset_1d_Y>(),
      with_array_1d<"arraydataset_1d_plus", KRFplus_dataset_2d_arraydataset_1d, KRFplus_arraydataset_1d_dataset_2d>(),
      with_array_1d<"arraydataset_1d_minus", KRFminus_dataset_2d_arraydataset_1d, KRFminus_arraydataset_1d_dataset_2d>(),
      with_array_1d<"arraydataset_1d_times", KRFtimes_dataset_2d_arraydataset_1d, KRFtimes_arraydataset_1d_dataset_2d>(),
      with_array_1d<"arraydataset_1d_divide", KRFdivide_dataset_2d_arraydataset_1d, KRFdivide_arraydataset_1d_dataset_2d>(),
      with_array_1d<"arraydataset_1d_power", KRFpower_dataset_2d_arraydataset_1d, KRFpower_arraydataset_1d_dataset_2d>(),
  };
};

template <>
struct Own<D> {
  using X = BoundsArg<3, Axis::X>;
  // The argument types of each row are matched with the parameters of its routine in order. Where
  // the module routine already has the flow's order, as for integrate, rebunch and regroup, it is
  // named directly; the others go through the functions above. createxyze and make_label use
  // reading because they send their own outputs.
  static constexpr std::array rows{
      reading<D, "createxyze", createxyze, TemplateArg<D>, VectorArg<2, "x", true>, VectorArg<3, "y", true>,
              MatrixArg<4, "signal", true>, MatrixArg<5, "error", true>>()
          .doing(kCreatesXyze),
      reading<D, "make_label", make_label, ObjectArg<D, 1, "dataset">>().doing(kMakesLabel),
      one_object<D, "integrate_x", D1, KRFintegrate_x_dataset_2d, Dataset, Meaning<RealArg<3, "x min">, means::kLimit>,
                 Meaning<RealArg<4, "x max">, means::kLimit>>()
          .doing(kIntegratesX),
      one_object<D, "integrate_y", D1, KRFintegrate_y_dataset_2d, Dataset, Meaning<RealArg<3, "y min">, means::kLimit>,
                 Meaning<RealArg<4, "y max">, means::kLimit>>()
          .doing(kIntegratesY),
      one_object<D, "integrate_xy", KRTdatum, KRFintegrate_xy_dataset_2d, Dataset, Meaning<RealArg<3, "x min">, means::kLimit>,
                 Meaning<RealArg<4, "x max">, means::kLimit>, Meaning<RealArg<5, "y min">, means::kLimit>, Meaning<RealArg<6, "y max">, means::kLimit>>()
          .doing(kIntegratesXy),
      one_object<D, "expand_arrayd1d", PlainArray<D1, 1>, expand_1d, Dataset>().doing(kExpands1d),
      one_object<D, "expand_arrayd2d", PlainArray<D, 1>, expand_2d, Dataset>().doing(kExpands2d),
      one_object<D, "expand_listd1d", PlainArray<D1, 1>, expand_list_1d, Dataset, IntegerListArg<3, "indices">>()
          .doing(kExpandsList1d),
      one_object<D, "expand_listd2d", PlainArray<D, 1>, expand_list_2d, Dataset, IntegerListArg<3, "indices">>()
          .doing(kExpandsList2d),
      one_object<D, "contract_arrayd2d", D, contract, ObjectsArg<D, 2, "datasets">>().doing(kContracts),
      one_object<D, "shift", D, shift, Dataset, ShiftArg>().doing(kShifts),
      one_object<D, "unspike", D, unspike, Dataset, RealArg<3, "lower signal bound">, RealArg<4, "upper signal bound">,
                 RealArg<5, "first test factor">, RealArg<6, "second test factor">>()
          .doing(kUnspikes),
      one_object<D, "rebin_x", D, rebin_x, Dataset, X>().doing(kRebinsX),
      one_object<D, "rebin_y", D, rebin_y, Dataset, BoundsArg<3, Axis::Y>>().doing(kRebinsY),
      one_object<D, "rebin_xy", D, rebin_xy, Dataset, X, BoundsArg<4, Axis::Y>>().doing(kRebinsXy),
      one_object<D, "rebunch_x", D, KRFrebunch_x_dataset_2d, Dataset, Meaning<IntegerArg<3, "n">, means::kBunch>>()
          .doing(kRebunchesX),
      one_object<D, "rebunch_y", D, KRFrebunch_y_dataset_2d, Dataset, Meaning<IntegerArg<3, "n">, means::kBunch>>()
          .doing(kRebunchesY),
      one_object<D, "rebunch_xy", D, KRFrebunch_xy_dataset_2d, Dataset, Meaning<IntegerArg<3, "nx">, means::kBunch>,
                 Meaning<IntegerArg<4, "ny">, means::kBunch>>()
          .doing(kRebunchesXy),
      one_object<D, "regroup_x", D, KRFregroup_x_dataset_2d, Dataset, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>()
          .doing(kRegroupsX),
      one_object<D, "regroup_y", D, KRFregroup_y_dataset_2d, Dataset, Meaning<RegroupArg<3, "regroup parameters">, means::kRegroup>>()
          .doing(kRegroupsY),
      one_object<D, "regroup_xy", D, KRFregroup_xy_dataset_2d, Dataset,
                 Meaning<RegroupArg<3, "x regroup parameters">, means::kRegroup>, Meaning<RegroupArg<4, "y regroup parameters">, means::kRegroup>>()
          .doing(kRegroupsXy),
  };
};

// Stands last because it draws on the specialisations above, which must be declared before
// anything instantiates their templates for KRTdataset_2d.
template std::span<const GatewayRow> class_rows<D>();

}  // namespace vx
