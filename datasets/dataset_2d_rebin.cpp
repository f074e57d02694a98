#include "datasets/dataset_2d_rebin.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "kernels/boundaries.hpp"
#include "kernels/rebin.hpp"
#include "kernels/rebunch.hpp"
#include "kernels/regroup.hpp"

namespace vx {

namespace {

using AxisArray = PtrArray<double, 1> KRTdataset_2d::*;
using AxisFlag = bool KRTdataset_2d::*;
using RebinKernel = void (*)(Vec<const double>, Mat<const double>, Mat<const double>, Vec<const double>, Mat<double>,
                             Mat<double>, bool, KRTstatus&);
using BunchHistKernel = void (*)(Vec<const double>, Mat<const double>, Mat<const double>, PtrArray<double, 1>&,
                                 PtrArray<double, 2>&, PtrArray<double, 2>&, bool, std::int32_t, KRTstatus&);
using BunchPointsKernel = void (*)(Vec<const double>, Mat<const double>, Mat<const double>, PtrArray<double, 1>&,
                                   PtrArray<double, 2>&, PtrArray<double, 2>&, std::int32_t, KRTstatus&);
using RegroupKernel = void (*)(double, double, double, bool, Vec<const double>, std::optional<Mat<const double>>,
                               std::optional<Mat<const double>>, std::optional<Vec<double>>,
                               std::optional<Mat<double>>, std::optional<Mat<double>>, std::int32_t*, KRTstatus&);

/// Everything that differs between working along x and along y.
struct AxisTable {
  int dim;               // dimension of the signal along the axis
  AxisArray values;      // the axis array that gets new bins
  AxisFlag distribution;
  bool (*histogram)(const KRTdataset_2d&);
  AxisArray kept_values;  // the other axis array, which the one-axis routines copy
  KeptAxis kept;
  RebinKernel rebin;
  BunchHistKernel bunch_hist;
  BunchPointsKernel bunch_points;
  RegroupKernel regroup;
  std::string_view rebin_routine, rebunch_routine, regroup_routine;
  std::string_view both_given;     // in the one-axis rebin
  std::string_view both_given_xy;  // in the two-axis rebin
  std::string_view none_given;
  std::string_view bad_reference;
};

constexpr AxisTable kX{0,
                       &KRTdataset_2d::x,
                       &KRTdataset_2d::x_distribution,
                       KRFhist_x_dataset_2d,
                       &KRTdataset_2d::y,
                       KeptAxis::y,
                       KRFrebin_2d_hist,
                       KRFrebunch_2d_hist_x,
                       KRFrebunch_2d_points_x,
                       KRFregroup_2d_hist_x,
                       "KRFrebin_x_dataset_2d",
                       "KRFrebunch_x_dataset_2d",
                       "KRFregroup_x_dataset_2d",
                       "a reference and descriptor variable passed for X dimension",
                       "a reference AND descriptor variable passed for X dimension",
                       "neither a reference nor a descriptor variable passed for X dimension",
                       "reference x array must hold at least two strictly increasing bin boundaries"};

constexpr AxisTable kY{1,
                       &KRTdataset_2d::y,
                       &KRTdataset_2d::y_distribution,
                       KRFhist_y_dataset_2d,
                       &KRTdataset_2d::x,
                       KeptAxis::x,
                       KRFrebin_2d_hist_y,
                       KRFrebunch_2d_hist_y,
                       KRFrebunch_2d_points_y,
                       KRFregroup_2d_hist_y,
                       "KRFrebin_y_dataset_2d",
                       "KRFrebunch_y_dataset_2d",
                       "KRFregroup_y_dataset_2d",
                       "a reference AND descriptor variable passed for Y dimension",
                       "a reference AND descriptor variable passed for Y dimension",
                       "neither a reference nor a descriptor variable passed for Y dimension",
                       "reference y array must hold at least two strictly increasing bin boundaries"};

// The one-axis rebin message ends in a blank, the two-axis one does not; all three regroups have it.
constexpr std::string_view kRebinNotHistogram = "rebinning of data only permitted on histogram data ";
constexpr std::string_view kRebinNotHistogramXY = "rebinning of data only permitted on histogram data";
constexpr std::string_view kRegroupNotHistogram = "regrouping of data only permitted on histogram data ";

constexpr Refusals refuse{};

/// The axis array a one-axis routine copies is read by none of its kernels, which test the rest
/// with messages of their own; a copy of one that does not fit would make an inconsistent result.
bool kept_axis_fits(const KRTdataset_2d& d, const AxisTable& a, std::string_view routine, KRTstatus& status) {
  const PtrArray<double, 1>& kept = d.*a.kept_values;
  const Index n = d.signal.extent(1 - a.dim);
  if (kept.associated() && fits_axis(kept, n)) return true;
  return KRFrows_readable_dataset_2d(d, routine, status);
}

/// Labels, then complete; only reached once the kernels have succeeded.
void finish(KRTdataset_2d& result, const KRTdataset_2d& d, KeptAxis kept, KRTstatus& status) {
  label_result_dataset_2d(result, d, kept, status);
  if (failed(status)) return;
  complete_result_dataset_2d(result, status);
}

void allocate(PtrArray<double, 2>& a, std::span<const std::int32_t> extents, KRTstatus& status) {
  KRFallocDims_d2(a, extents, status);
}
void allocate(PlainArray<double, 2>& a, std::span<const std::int32_t> extents, KRTstatus& status) {
  alloc_plain_array(a, extents, status);
}

/// The result's new boundaries along the axis (MATLAB-backed) and the signal and error that go
/// with them: one bin fewer than boundaries along the axis, the source's extent across it. The
/// outputs are the result's own arrays or the intermediates of a two-axis routine.
template <class Out>
bool allocate_onto(const AxisTable& a, std::int32_t boundaries, Mat<const double> s, KRTdataset_2d& result, Out& so,
                   Out& eo, KRTstatus& status) {
  KRFallocDims_ext_d1(result.*a.values, boundaries, status);
  std::array<std::int32_t, 2> extents{static_cast<std::int32_t>(s.extent(0)), static_cast<std::int32_t>(s.extent(1))};
  extents[static_cast<std::size_t>(a.dim)] = boundaries - 1;
  allocate(so, extents, status);
  allocate(eo, extents, status);
  return !failed(status);
}

// ---------------------------------------------------------------------------------------------
// Rebinning

/// Where the new boundaries of one axis come from: exactly one of a descriptor and a reference.
struct Target {
  std::optional<Vec<const double>> descriptor;
  const KRTdataset_2d* reference = nullptr;
};

void test_target(const Target& t, std::string_view both_given, std::string_view none_given, KRTstatus& status) {
  if (t.descriptor && t.reference != nullptr) refuse(status, both_given);
  // With neither there is nothing to rebin onto, and the result would have no signal.
  if (!t.descriptor && t.reference == nullptr) refuse(status, none_given);
}

bool strictly_increasing(Vec<const double> b) {
  for (Index i = 0; i + 1 < b.size(); ++i)
    if (!(b[i + 1] > b[i])) return false;  // NaN included
  return true;
}

/// The number of new boundaries, found before anything is allocated; 0 after a refusal.
std::int32_t count_boundaries(const AxisTable& a, const Target& t, const KRTdataset_2d& d, std::string_view routine,
                              KRTstatus& status) {
  if (t.descriptor) {
    std::int32_t m = 0;
    rebin_1d_hist_get_xarr(*t.descriptor, (d.*a.values).vec(), &m, std::nullopt, status);
    return m;
  }
  // Only the reference's axis array is read: the reference need be neither valid nor consistent.
  const Vec<const double> b = (t.reference->*a.values).vec();
  if (b.size() < 2 || !strictly_increasing(b)) {
    refuse(status, a.bad_reference, routine);
    return 0;
  }
  return static_cast<std::int32_t>(b.size());
}

/// Signal s and error e along the axis onto m new boundaries, which go into the result's axis array.
template <class Out>
void rebin_onto(const AxisTable& a, const Target& t, std::int32_t m, const KRTdataset_2d& d, Mat<const double> s,
                Mat<const double> e, KRTdataset_2d& result, Out& so, Out& eo, KRTstatus& status) {
  if (!allocate_onto(a, m, s, result, so, eo, status)) return;
  const Vec<const double> old_edges = (d.*a.values).vec();
  const Vec<double> edges = (result.*a.values).vec();
  if (t.descriptor) {
    rebin_1d_hist_get_xarr(*t.descriptor, old_edges, &m, edges, status);
    if (failed(status)) return;
  } else {
    std::copy_n((t.reference->*a.values).data(), m, edges.data());
  }
  a.rebin(old_edges, s, e, edges, so.grid(), eo.grid(), d.*a.distribution, status);
}

void rebin(const AxisTable& a, KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d, const Target& t) {
  KRFreset(result, status);
  if (!a.histogram(d)) refuse(status, kRebinNotHistogram);
  test_target(t, a.both_given, a.none_given, status);
  if (failed(status)) return;
  if (!kept_axis_fits(d, a, a.rebin_routine, status)) return;
  const std::int32_t m = count_boundaries(a, t, d, a.rebin_routine, status);
  if (failed(status)) return;
  rebin_onto(a, t, m, d, d.signal.grid(), d.error.grid(), result, result.signal, result.error, status);
  if (failed(status)) return;
  finish(result, d, a.kept, status);
}

// ---------------------------------------------------------------------------------------------
// Rebunching

void rebunch(const AxisTable& a, KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status) {
  KRFreset(result, status);
  if (failed(status)) return;
  if (!kept_axis_fits(d, a, a.rebunch_routine, status)) return;
  // The kernels refuse a bunch count below 1 and sizes that do not fit, then allocate the result's arrays.
  const Vec<const double> v = (d.*a.values).vec();
  if (a.histogram(d))
    a.bunch_hist(v, d.signal.grid(), d.error.grid(), result.*a.values, result.signal, result.error,
                 d.*a.distribution, n, status);
  else
    a.bunch_points(v, d.signal.grid(), d.error.grid(), result.*a.values, result.signal, result.error, n, status);
  if (failed(status)) return;
  finish(result, d, a.kept, status);
}

// ---------------------------------------------------------------------------------------------
// Regrouping

struct Limits {
  double low = 0, step = 0, high = 0;
};

/// The number of output bins, found before anything is allocated; 0 after a refusal.
std::int32_t count_groups(const AxisTable& a, const Limits& p, const KRTdataset_2d& d, KRTstatus& status) {
  std::int32_t m = 0;
  a.regroup(p.low, p.step, p.high, d.*a.distribution, (d.*a.values).vec(), std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, &m, status);
  return m;
}

template <class Out>
void regroup_onto(const AxisTable& a, const Limits& p, std::int32_t m, const KRTdataset_2d& d, Mat<const double> s,
                  Mat<const double> e, KRTdataset_2d& result, Out& so, Out& eo, KRTstatus& status) {
  if (!allocate_onto(a, m + 1, s, result, so, eo, status)) return;
  a.regroup(p.low, p.step, p.high, d.*a.distribution, (d.*a.values).vec(), s, e, (result.*a.values).vec(), so.grid(),
            eo.grid(), &m, status);
}

void regroup(const AxisTable& a, KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
             KRTstatus& status) {
  KRFreset(result, status);
  if (!a.histogram(d)) refuse(status, kRegroupNotHistogram);
  Limits p;
  if (!regroup_params(params, p.low, p.step, p.high, status) || failed(status)) return;
  if (!kept_axis_fits(d, a, a.regroup_routine, status)) return;
  const std::int32_t m = count_groups(a, p, d, status);
  if (failed(status)) return;
  regroup_onto(a, p, m, d, d.signal.grid(), d.error.grid(), result, result.signal, result.error, status);
  if (failed(status)) return;
  finish(result, d, a.kept, status);
}

}  // namespace

void KRFrebin_x_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                           std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  rebin(kX, result, status, d, {descriptor, reference});
}

void KRFrebin_y_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                           std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  rebin(kY, result, status, d, {descriptor, reference});
}

void KRFrebin_xy_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                            std::optional<Vec<const double>> x_descriptor, const KRTdataset_2d* x_reference,
                            std::optional<Vec<const double>> y_descriptor, const KRTdataset_2d* y_reference) {
  constexpr std::string_view routine = "KRFrebin_xy_dataset_2d";
  const Target tx{x_descriptor, x_reference}, ty{y_descriptor, y_reference};
  KRFreset(result, status);
  if (!KRFhist_x_dataset_2d(d) || !KRFhist_y_dataset_2d(d)) refuse(status, kRebinNotHistogramXY);
  test_target(tx, kX.both_given_xy, kX.none_given, status);
  test_target(ty, kY.both_given_xy, kY.none_given, status);
  if (failed(status)) return;
  // Both axes are counted before anything is allocated.
  const std::int32_t mx = count_boundaries(kX, tx, d, routine, status);
  const std::int32_t my = count_boundaries(kY, ty, d, routine, status);
  if (failed(status)) return;
  PlainArray<double, 2> s, e;  // rebinned along x only; released on every way out
  rebin_onto(kX, tx, mx, d, d.signal.grid(), d.error.grid(), result, s, e, status);
  if (failed(status)) return;
  rebin_onto(kY, ty, my, d, s.grid(), e.grid(), result, result.signal, result.error, status);
  if (failed(status)) return;
  finish(result, d, KeptAxis::none, status);
}

void KRFrebunch_x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status) {
  rebunch(kX, result, d, n, status);
}

void KRFrebunch_y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status) {
  rebunch(kY, result, d, n, status);
}

void KRFrebunch_xy_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t nx, std::int32_t ny,
                              KRTstatus& status) {
  KRFreset(result, status);
  if (failed(status)) return;
  // The kernel tests both axes and the bunch counts, and keeps its intermediates to itself.
  KRFrebunch_2d_xy(d.x.vec(), d.y.vec(), d.signal.grid(), d.error.grid(), result.x, result.y, result.signal,
                   result.error, d.x_distribution, d.y_distribution, KRFhist_x_dataset_2d(d), KRFhist_y_dataset_2d(d),
                   nx, ny, status);
  if (failed(status)) return;
  finish(result, d, KeptAxis::none, status);
}

void KRFregroup_x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
                             KRTstatus& status) {
  regroup(kX, result, d, params, status);
}

void KRFregroup_y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
                             KRTstatus& status) {
  regroup(kY, result, d, params, status);
}

void KRFregroup_xy_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> x_params,
                              std::span<const double> y_params, KRTstatus& status) {
  KRFreset(result, status);
  if (!KRFhist_x_dataset_2d(d) || !KRFhist_y_dataset_2d(d)) refuse(status, kRegroupNotHistogram);
  Limits px, py;
  const bool x_given = regroup_params(x_params, px.low, px.step, px.high, status);
  const bool y_given = regroup_params(y_params, py.low, py.step, py.high, status);
  if (!x_given || !y_given || failed(status)) return;
  // Both axes are counted before anything is allocated.
  const std::int32_t mx = count_groups(kX, px, d, status);
  const std::int32_t my = count_groups(kY, py, d, status);
  if (failed(status)) return;
  PlainArray<double, 2> s, e;  // regrouped along x only; released on every way out
  regroup_onto(kX, px, mx, d, d.signal.grid(), d.error.grid(), result, s, e, status);
  if (failed(status)) return;
  regroup_onto(kY, py, my, d, s.grid(), e.grid(), result, result.signal, result.error, status);
  if (failed(status)) return;
  finish(result, d, KeptAxis::none, status);
}

}  // namespace vx
