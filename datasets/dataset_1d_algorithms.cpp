/*
 * Applies numerical kernels to one-dimensional spectra and wraps their output in a finished
 * dataset or datum. Most routines reset the result, size its arrays, hand the kernel plain views
 * of them, and then add title, axes and distribution flag before the result is marked valid.
 * Whether x holds bin boundaries or points decides which kernel runs, or whether the request is
 * refused. Errors travel in the status argument, so a failed test has to follow any step whose
 * output the next one relies on. The units change differs: it builds the new arrays in local
 * vectors and stores them in its own input at the end.
 */
#include "datasets/dataset_1d_algorithms.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "kernels/boundaries.hpp"
#include "kernels/integrate.hpp"
#include "kernels/rebin.hpp"
#include "kernels/rebunch.hpp"
#include "kernels/regroup.hpp"
#include "kernels/shift_deriv.hpp"
#include "kernels/units.hpp"
#include "kernels/unspike.hpp"

namespace vx {

namespace {

std::int32_t length_of(const PtrArray<double, 1>& a) { return static_cast<std::int32_t>(a.size()); }

/// Arrays of the given lengths, MATLAB-backed so that the gateway returns them without a copy.
void allocate_arrays(KRTdataset_1d& d, std::int32_t nx, std::int32_t n, KRTstatus& status) {
  KRFallocDims_ext_d1(d.x, nx, status);
  KRFallocDims_ext_d1(d.signal, n, status);
  KRFallocDims_ext_d1(d.error, n, status);
}

// Copies only as many values as both sides hold. A shorter destination is not overrun, and the
// tail of a longer one keeps what it had.
void copy_values(Vec<const double> from, const PtrArray<double, 1>& to) {
  const Index n = std::min(from.size(), to.size());
  for (Index i = 0; i < n; ++i) to.data()[i] = from[i];
}

/// Title, signal axis, distribution flag and x axis, in this order.
void copy_descriptive(const KRTdataset_1d& from, KRTdataset_1d& to, KRTstatus& status) {
  to.title = from.title;  // none when the source has none
  KRFcopy(from.s_axis, to.s_axis, status);
  to.x_distribution = from.x_distribution;
  KRFcopy(from.x_axis, to.x_axis, status);
}

/// Marked valid, then checked: an inconsistent result is reported but stays valid.
void end_result(KRTdataset_1d& result, KRTstatus& status) {
  KRFmark_valid(result.base);
  KRFcheck(result, status);
}

/// The abscissae the point kernels take: the bin centres of histogram data (into the work array),
/// the x values themselves of point data.
Vec<const double> abscissae(const KRTdataset_1d& d, std::vector<double>& centres) {
  // The returned view may point into the work array, so the caller's vector must outlive every use
  // of the view and must not be resized meanwhile.
  return bin_abscissae(d.x.vec(), d.signal.size(), centres);
}

using DerivativeKernel = void (*)(Vec<const double>, Vec<const double>, Vec<const double>, Vec<double>, Vec<double>,
                                  KRTstatus&);

// Shared body of both derivatives, which differ only in the kernel passed in. The result takes the
// input's lengths, not those of the abscissae: with 5 boundaries and 4 signal values the kernel
// works on 4 centres and fills 4 derivatives, while the result's x still has room for all 5
// boundaries.
void derivative(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status, DerivativeKernel kernel) {
  KRFreset(result, status);
  allocate_arrays(result, length_of(d.x), length_of(d.signal), status);
  if (failed(status)) return;
  // Declared outside the call because the kernel reads the centres through a view into this
  // vector.
  std::vector<double> centres;
  kernel(abscissae(d, centres), d.signal.vec(), d.error.vec(), result.signal.vec(), result.error.vec(), status);
  // The kernel's verdict is in the status; the result is finished whatever it was.
  finish_op_dataset_1d(result, d, status);
  end_result(result, status);
}

}  // namespace

void KRFintegrate_dataset_1d(KRTdatum& result, const KRTdataset_1d& d, double xmin, double xmax, KRTstatus& status) {
  // Cleared before the kernel runs, so that a number from an earlier call cannot be mistaken for
  // this integral if the kernel stops early.
  result.val = 0;
  result.err = 0;
  // Only the histogram rule takes the distribution flag; for point data the flag has no influence
  // on the integral.
  if (KRFhist_x_dataset_1d(d))
    integrate_1d_hist(result.val, result.err, d.x.vec(), d.signal.vec(), d.error.vec(), d.x_distribution, xmin, xmax,
                      status);
  else
    integrate_1d_points(result.val, result.err, d.x.vec(), d.signal.vec(), d.error.vec(), xmin, xmax, status);
}

// The kernels receive the result's array objects and not views, because they allocate them
// themselves; that is why no sizing step comes first. Ten bins with nbunch 4 are joined as 4, 4
// and 2, giving three signal values.
void KRFrebunch_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, std::int32_t nbunch, KRTstatus& status) {
  KRFreset(result, status);
  // The kernel refuses a bunching factor below 1 and inconsistent sizes before it allocates; the
  // descriptive fields follow only a successful kernel so that a refusal leaves the default object.
  if (KRFhist_x_dataset_1d(d))
    KRFrebunch_1d_hist(d.x.vec(), d.signal.vec(), d.error.vec(), result.x, result.signal, result.error,
                       d.x_distribution, nbunch, status);
  else
    KRFrebunch_1d_points(d.x.vec(), d.signal.vec(), d.error.vec(), result.x, result.signal, result.error, nbunch,
                         status);
  if (failed(status)) return;
  copy_descriptive(d, result, status);
  end_result(result, status);
}

void KRFrebin_dataset_1d(KRTdataset_1d& result, KRTstatus& status, const KRTdataset_1d& d,
                         std::optional<Vec<const double>> xbounds, const KRTdataset_1d* reference) {
  KRFreset(result, status);
  // Both argument errors are collected before the test below, so a caller who makes both mistakes
  // sees both messages.
  if (!KRFhist_x_dataset_1d(d)) add_error(status, "rebinning of data only permitted on histogram data ", kFacClass, 3);
  if (xbounds && reference != nullptr) add_error(status, "a reference and descriptor variable passed for X dimension", kFacClass, 3);
  if (failed(status)) return;

  // Captures by reference and takes the views of the result only when called, so it must run after
  // the arrays are allocated and the new boundaries are in result.x, which the kernel reads as its
  // target grid.
  const auto rebin = [&] {
    KRFrebin_1d_hist(d.x.vec(), d.signal.vec(), d.error.vec(), result.x.vec(), result.signal.vec(), result.error.vec(),
                     d.x_distribution, status);
  };
  if (xbounds) {
    std::int32_t m = 0;
    // First of two passes: without an output array the call only counts the boundaries that the
    // descriptor expands to. The second pass, given the allocated x, writes them.
    rebin_1d_hist_get_xarr(*xbounds, d.x.vec(), &m, std::nullopt, status);
    if (failed(status)) return;
    // m boundaries enclose m - 1 bins, so m = 6 gives 5 signal and 5 error values.
    allocate_arrays(result, m, m - 1, status);
    if (failed(status)) return;
    rebin_1d_hist_get_xarr(*xbounds, d.x.vec(), &m, result.x.vec(), status);
    rebin();
  } else if (reference != nullptr) {
    // Only the reference's x is read: it need be neither valid nor histogram data.
    if (reference->x.size() < 2) {
      add_error(status, "reference x array must hold at least two bin boundaries (KRFrebin_dataset_1d)", kFacClass, 3);
      return;
    }
    const std::int32_t m = length_of(reference->x);
    allocate_arrays(result, m, m - 1, status);
    if (failed(status)) return;
    // The boundaries are copied into the result's own array, so the reference dataset is not tied
    // to the result.
    copy_values(reference->x.vec(), result.x);
    rebin();
  }
  if (failed(status)) return;

  copy_descriptive(d, result, status);
  // The x axis as it stands, also when it is not valid (a copy would then take its base part only).
  result.x_axis = d.x_axis;
  end_result(result, status);
}

void KRFregroup_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, std::span<const double> params,
                           KRTstatus& status) {
  KRFreset(result, status);
  if (!KRFhist_x_dataset_1d(d)) add_error(status, "regrouping of data only permitted on histogram data ", kFacClass, 3);
  // Fewer than three parameters never reach the kernels.
  double xmin = 0, dx = 0, xmax = 0;
  if (!regroup_params(params, xmin, dx, xmax, status)) return;

  std::int32_t nout = 0;
  // Counting pass: with every array absent the kernel only reports nout. Unlike the count in the
  // rebin routine, nout is a number of bins, so the x array needs nout + 1 values. The filling
  // pass below must get the same xmin, dx, xmax and input x, or the sizes would no longer match.
  KRFregroup_1d_hist(xmin, dx, xmax, d.x_distribution, d.x.vec(), std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, &nout, status);
  if (failed(status)) return;
  allocate_arrays(result, nout + 1, nout, status);
  if (failed(status)) return;
  KRFregroup_1d_hist(xmin, dx, xmax, d.x_distribution, d.x.vec(), d.signal.vec(), d.error.vec(), result.x.vec(),
                     result.signal.vec(), result.error.vec(), &nout, status);
  if (failed(status)) return;

  copy_descriptive(d, result, status);
  end_result(result, status);
}

// The finishing helper used by the derivatives is avoided here because it gives the result the
// input's x, which would undo the shift. Signal, error and descriptive fields are therefore copied
// one by one.
void KRFshift_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status, double shift) {
  setup_unary_op_dataset_1d(result, d, status);
  KRFshift_array(d.x.vec(), result.x.vec(), shift);
  copy_values(d.signal.vec(), result.signal);
  copy_values(d.error.vec(), result.error);
  copy_descriptive(d, result, status);
  end_result(result, status);
}

void KRFmake_label_dataset_1d(const KRTdataset_1d& d, TextLines& x_label, TextLines& s_label, KRTstatus& status) {
  KRFmake_label_1d_axis(d.x_axis, d.s_axis, d.x_distribution, x_label, s_label, status);
}

void KRFderiv1_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status) {
  derivative(result, d, status, KRFderiv_1_1d);
}

void KRFderiv2_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status) {
  derivative(result, d, status, KRFderiv_2_1d);
}

void KRFunspike_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, std::optional<double> ymin,
                           std::optional<double> ymax, std::optional<double> fac, std::optional<double> sfac,
                           KRTstatus& status) {
  setup_unary_op_dataset_1d(result, d, status);
  std::vector<double> centres;
  KRFunspike(status, abscissae(d, centres), d.signal.vec(), d.error.vec(), result.signal.vec(), result.error.vec(),
             ymin, ymax, fac, sfac);
  // Runs without testing the status first, so the result receives its descriptive fields even when
  // the kernel has reported an error; callers must look at the status.
  finish_op_dataset_1d(result, d, status);
}

void KRFcat_dataset_1d(std::span<const KRTdataset_1d> datasets, KRTdataset_1d& result, KRTstatus& status) {
  KRFreset(result, status);
  if (datasets.empty()) {
    add_error(status, "at least one dataset_1d is needed for catenation (KRFcat_dataset_1d)", kFacClass, 3);
    return;
  }
  Index total = 0;
  // All elements are examined before anything is allocated, and the first unsuitable one ends the
  // routine with the result still in its reset state. A signal or error array longer than x is
  // accepted, but only its first x.size() values are used later.
  for (std::size_t i = 0; i < datasets.size(); ++i) {
    const KRTdataset_1d& e = datasets[i];
    if (KRFhist_x_dataset_1d(e))
      add_error(status, "catenation of dataset_1d arrays only possible with point data", kFacClass, 3);
    else if (e.signal.size() < e.x.size() || e.error.size() < e.x.size())
      add_error(status, "signal or error array of element " + std::to_string(i + 1) +
                         " shorter than its x array (KRFcat_dataset_1d)", kFacClass, 3);
    if (failed(status)) return;
    total += e.x.size();
  }
  // The sum is held as an Index and compared before the narrowing cast, because array lengths are
  // passed on as 32-bit integers.
  if (total > std::numeric_limits<std::int32_t>::max()) {
    add_error(status, "too many points for one dataset_1d (KRFcat_dataset_1d)", kFacClass, 3);
    return;
  }
  const auto n = static_cast<std::int32_t>(total);
  allocate_arrays(result, n, n, status);
  if (failed(status)) return;

  // Offset of the next free point. Datasets of 3 and 2 points are written at 0 and 3 and fill a
  // total of 5. Points keep the order of the input: x is not sorted, and equal x values are not
  // merged.
  Index at = 0;
  for (const KRTdataset_1d& e : datasets) {
    const Index len = e.x.size();
    std::copy_n(e.x.data(), len, result.x.data() + at);
    std::copy_n(e.signal.data(), len, result.signal.data() + at);
    std::copy_n(e.error.data(), len, result.error.data() + at);
    at += len;
  }
  const KRTdataset_1d& first = datasets.front();
  KRFcopy(first.s_axis, result.s_axis, status);
  KRFcopy(first.x_axis, result.x_axis, status);
  result.title = first.title;
  result.x_distribution = first.x_distribution;
  end_result(result, status);
}

void KRFunits_dataset_1d(KRTdataset_1d& d, KRTstatus& status, std::int32_t emode, double efix, double x1, double x2,
                         double twotheta, double delta, const KRTaxis& target) {
  if (!KRFhist_x_dataset_1d(d)) add_error(status, "units change only permitted on histogram data ", kFacClass, 3);
  // With matching units the data are left as they are and no conversion is attempted.
  if (KRFcompare_units_axis(target, d.x_axis)) return;

  const UnitCode code_out = target.code, code_in = d.x_axis.code;
  UnitsConversion conversion;
  // Works out the size of the converted data and records it in the conversion object, which the
  // converting call then takes together with the same emode, twotheta and efix.
  KRFunits_get_len_arr(code_in.view(), d.x.vec(), code_out.view(), emode, delta, x1, x2, twotheta, efix, conversion,
                       status);
  if (failed(status)) return;

  // Clamped twice so that no length goes negative: 5 boundaries give 4 signal values, and 0
  // boundaries give 0 rather than -1.
  const Index n = std::max<Index>(conversion.boundaries(), 0);
  std::vector<double> x(static_cast<std::size_t>(n)), signal(static_cast<std::size_t>(std::max<Index>(n - 1, 0))),
      error(signal.size());
  KRFunits_convert(d.x.vec(), d.signal.vec(), d.error.vec(), emode, twotheta, efix, d.x_distribution, conversion, x,
                   signal, error, status);
  if (failed(status)) return;

  const auto grid = [](const std::vector<double>& v) {
    return Grid<const double, 1>(v.data(), {static_cast<Index>(v.size())});
  };
  // These grids only point into the local vectors, so the vectors have to stay alive and unresized
  // until the fields are set.
  const Grid<const double, 1> gx = grid(x), gs = grid(signal), ge = grid(error);
  // First change to the dataset; a failure in the steps above returns with its data untouched.
  // Signal, error, x and x axis go in together because they only make sense as a set.
  KRFset_fields(d, status,
                Given<KRTdataset_1d>()
                    .with(&KRTdataset_1d::signal, gs.flat())
                    .with(&KRTdataset_1d::error, ge.flat())
                    .with(&KRTdataset_1d::x, gx.flat())
                    .with(&KRTdataset_1d::x_axis, target));
}

}  // namespace vx
