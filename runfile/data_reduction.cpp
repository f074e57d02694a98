#include "runfile/data_reduction.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d_arith.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "instrument/detector.hpp"
#include "kernels/geometry.hpp"

namespace vx {

namespace {

constexpr Refusals refuse{};

bool has_datasets(const KRTdata& data) { return KRFcount_datasets_data(data) > 0; }

// A worker writes the result of one dataset: worker(result, dataset, first, status), where `first`
// is the result of the first dataset of a join once it exists (null before, and for an edit).

/// Dataset d worked into a temporary that then takes its place.
template <class Worker>
void edit_in_place(KRTdataset_2d& d, const Worker& worker, KRTstatus& status) {
  KRTdataset_2d result;
  worker(result, std::as_const(d), static_cast<const KRTdataset_2d*>(nullptr), status);
  KRFtake_dataset_data(d, result, status);
}

/// Every row worked into a result of its own, each row destroyed as soon as its result exists, and
/// the results joined into one dataset (rows in order, x and axes of the first). Stops at the first
/// error; the rows left then are still destroyed.
template <class Worker>
void work_onto_one_grid(std::span<KRTdataset_2d> rows, KRTdataset_2d& result, const Worker& worker,
                        KRTstatus& status) {
  const auto destroy_from = [&](std::size_t i) {
    for (; i < rows.size(); ++i) KRFdestroy(rows[i], status);
  };
  PlainArray<KRTdataset_2d, 1> worked;
  KRFalloc(worked, static_cast<std::int32_t>(rows.size()), status);
  if (failed(status)) {
    destroy_from(0);
    return;
  }
  const std::span<KRTdataset_2d> r = worked.flat();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    worker(r[i], std::as_const(rows[i]), i == 0 ? nullptr : &r[0], status);
    KRFdestroy(rows[i], status);
    if (failed(status)) {
      destroy_from(i + 1);
      KRFdealloc(worked, status);
      return;
    }
  }
  KRFcontract_arrayd2d_dataset_2d(r, result, status);
  KRFdealloc(worked, status);
}

/// The object's datasets joined onto one grid through the worker; the object holds the one result.
template <class Worker>
void join_datasets(KRTdata& data, const Worker& worker, KRTstatus& status) {
  PlainArray<KRTdataset_2d, 1> one;
  KRFalloc(one, 1, status);
  if (failed(status)) return;
  work_onto_one_grid(data.datasets.flat(), one.flat()[0], worker, status);
  KRFdealloc(data.datasets, status);
  std::swap(data.datasets, one);
}

/// The reductions that leave one dataset: one edited in place, several joined onto one grid. An
/// object without datasets is refused, and an error held from before changes nothing.
template <class Worker>
void reduce_to_one_data(KRTdata& data, std::string_view routine, const Worker& worker, KRTstatus& status) {
  if (!has_datasets(data)) KRFrefuse_no_datasets_data(routine, status);
  if (failed(status)) return;
  if (data.datasets.size() == 1)
    edit_in_place(data.datasets.flat()[0], worker, status);
  else
    join_datasets(data, worker, status);
}

/// The first dataset rebinned with the descriptor or the reference, every later one onto the
/// first one's boundaries.
auto rebin_worker(std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  return [descriptor, reference](KRTdataset_2d& result, const KRTdataset_2d& d, const KRTdataset_2d* first,
                                 KRTstatus& status) {
    if (first == nullptr)
      KRFrebin_x_dataset_2d(result, status, d, descriptor, reference);
    else
      KRFrebin_x_dataset_2d(result, status, d, std::nullopt, first);
  };
}

/// Exactly one of a descriptor and a reference: both, or neither, refused before anything changes.
void refuse_rebin_target(std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference,
                         std::string_view routine, KRTstatus& status) {
  if (descriptor && reference != nullptr)
    refuse(status, "a reference and a descriptor variable cannot be passed together", routine);
  else if (!descriptor && reference == nullptr)
    refuse(status, "neither a reference nor a descriptor variable passed", routine);
}

/// The geometry of every workspace from its effective detector; false at an error.
bool workspace_geometry(const KRTdata& data, double L1, const std::array<double, 2>* mon_ref, UnitsGeometry& g,
                        KRTstatus& status) {
  KRFeffective_geometry_data(data, 1, static_cast<std::int32_t>(data.workspace.effdet_index.good_index.size()), L1,
                             mon_ref, g, status);
  return !failed(status);
}

/// The datasets converted to the axis's units with each workspace's effective detector: one dataset
/// into `rows`, one per workspace (the object unchanged); several in place, dataset i with workspace
/// i. False at an error (`rows` released).
bool convert_units(KRTdata& data, KRTstatus& status, std::int32_t emode, double efixed, double L1,
                   const KRTaxis& axis, const std::array<double, 2>* mon_ref, PlainArray<KRTdataset_2d, 1>& rows) {
  UnitsGeometry g;
  if (!workspace_geometry(data, L1, mon_ref, g, status)) return false;
  if (data.datasets.size() != 1) {
    KRFunits_rebin_dataset_2d(data.datasets.flat(), status, emode, efixed, g.L1, g.L2.vec(), g.theta.vec(),
                              g.delay_time.vec(), axis);
    return !failed(status);
  }
  KRFunits_dataset_2d(data.datasets.flat()[0], rows, status, emode, efixed, g.L1, g.L2.vec(), g.theta.vec(),
                      g.delay_time.vec(), axis);
  if (!failed(status)) return true;
  KRFdealloc(rows, status);
  return false;
}

}  // namespace

void UnitsGeometry::resize(Index n, KRTstatus& status) {
  const std::int32_t extent = static_cast<std::int32_t>(n);
  for (PlainArray<double, 1>* a : {&L2, &theta, &delay_time}) {
    realloc_plain_array(*a, {extent}, false, status);
    for (double& v : a->flat()) v = std::numeric_limits<double>::quiet_NaN();
  }
}

void UnitsGeometry::refer_to(const std::array<double, 2>* mon_ref) {
  if (mon_ref == nullptr) return;
  L1 = std::abs((*mon_ref)[0]);
  for (double& t : delay_time.flat()) t += (*mon_ref)[1];
}

void KRFeffective_geometry_data(const KRTdata& data, std::int32_t first, std::int32_t n, double L1,
                                const std::array<double, 2>* mon_ref, UnitsGeometry& geometry, KRTstatus& status) {
  const PtrArray<std::int32_t, 1>& good_index = data.workspace.effdet_index.good_index;
  if (first < 1 || n < 0 || static_cast<Index>(first) - 1 + n > good_index.size()) {
    refuse(status,
           "workspaces " + std::to_string(first) + " to " + std::to_string(first + n - 1) +
               " are not all in the effective-detector index of " + std::to_string(good_index.size()) + " workspaces",
           "KRFeffective_geometry_data");
    return;
  }
  // A workspace whose spectra are all masked (good index 0) has NaN counts; its x is converted
  // with the effective detector of all its spectra, which a conversion can take, unlike NaN.
  const PtrArray<std::int32_t, 1>& total_index = data.workspace.effdet_index.total_index;
  std::vector<std::int32_t> rows(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const Index w = first - 1 + i;
    rows[static_cast<std::size_t>(i)] =
        good_index(w) != 0 || w >= total_index.size() ? good_index(w) : total_index(w);
  }
  KRFget_subset_detector(data.workspace.eff_det, status, rows,
                         WantedAlloc<KRTdetector>()
                             .with(&KRTdetector::delay_time, &geometry.delay_time)
                             .with(&KRTdetector::theta, &geometry.theta)
                             .with(&KRTdetector::L2, &geometry.L2));
  if (failed(status)) return;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto k = static_cast<Index>(i);
    if (rows[i] == 0) {
      geometry.L2(k) = geometry.theta(k) = geometry.delay_time(k) = kNaN;
    } else {
      geometry.theta(k) *= kRadiansPerDegree;
    }
  }
  geometry.L1 = L1;
  geometry.refer_to(mon_ref);
}

void KRFtake_dataset_data(KRTdataset_2d& d, KRTdataset_2d& result, KRTstatus& status) {
  if (KRFvalid(result)) {
    KRFdestroy(d, status);
    std::swap(d, result);  // result now holds what was released
  } else {
    KRFcopy(result, d, status);
    KRFdestroy(result, status);
  }
}

void KRFrebin_onto_one_grid_data(std::span<KRTdataset_2d> rows, KRTdataset_2d& result, KRTstatus& status,
                                 std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  work_onto_one_grid(rows, result, rebin_worker(descriptor, reference), status);
}

void KRFbackground_data(KRTdata& data, double x1, double x2, KRTstatus& status, std::optional<std::int32_t> index) {
  KRTdataset_2d* const target = KRFdataset_data(data, "KRFbackground_data", status, index.value_or(1));
  if (target == nullptr) return;
  KRTdataset_2d& d = *target;
  // One level per workspace: its mean between x1 and x2.
  KRTdataset_1d integral, level;
  KRFintegrate_x_dataset_2d(integral, d, x1, x2, status);
  KRFdivide_dataset_1d_number(level, integral, x2 - x1, status);
  KRFdestroy(integral, status);
  KRTdataset_2d corrected;
  KRFminus_dataset_2d_dataset_1d_Y(corrected, d, level, status);
  KRFtake_dataset_data(d, corrected, status);
  KRFdestroy(level, status);
}

void KRFunits_data(KRTdata& data, KRTstatus& status, std::int32_t emode, double efixed, double L1,
                   const KRTaxis& axis, const std::array<double, 2>* mon_ref) {
  if (!has_datasets(data)) KRFrefuse_no_datasets_data("KRFunits_data", status);
  if (failed(status)) return;
  const bool one = data.datasets.size() == 1;
  PlainArray<KRTdataset_2d, 1> rows;
  const bool converted = convert_units(data, status, emode, efixed, L1, axis, mon_ref, rows);
  if (!one) return;
  // The set refuses an object that is not valid and changes nothing then.
  if (!converted || !KRFvalid(data)) {
    KRFdealloc(rows, status);
    KRFset_fields(data, status);
    return;
  }
  // The rows become the datasets as they are; the set's check then looks at them.
  KRFdealloc(data.datasets, status);
  std::swap(data.datasets, rows);
  KRFset_fields(data, status);
}

void KRFunits_rebin_data(KRTdata& data, KRTstatus& status, std::int32_t emode, double efixed, double L1,
                         const KRTaxis& axis, std::optional<Vec<const double>> descriptor,
                         const KRTdataset_2d* reference, const std::array<double, 2>* mon_ref) {
  constexpr std::string_view kRoutine = "KRFunits_rebin_data";
  if (!has_datasets(data)) KRFrefuse_no_datasets_data(kRoutine, status);
  refuse_rebin_target(descriptor, reference, kRoutine, status);
  if (failed(status)) return;
  if (data.datasets.size() == 1) {
    // One dataset: each workspace's row converted and rebinned in one pass, straight into the one
    // dataset that results.
    UnitsGeometry g;
    if (!workspace_geometry(data, L1, mon_ref, g, status)) return;
    PlainArray<KRTdataset_2d, 1> one;
    KRFalloc(one, 1, status);
    if (failed(status)) return;
    if (!KRFunits_rebin_x_dataset_2d(data.datasets.flat()[0], one.flat()[0], status, emode, efixed, g.L1, g.L2.vec(),
                                     g.theta.vec(), g.delay_time.vec(), axis, descriptor, reference)) {
      KRFdealloc(one, status);
      return;
    }
    KRFdealloc(data.datasets, status);
    std::swap(data.datasets, one);
    return;
  }
  // Several datasets, one per workspace, each with its own x: converted in place, then joined.
  PlainArray<KRTdataset_2d, 1> rows;
  if (!convert_units(data, status, emode, efixed, L1, axis, mon_ref, rows)) return;
  join_datasets(data, rebin_worker(descriptor, reference), status);
}

void KRFrebin_data(KRTdata& data, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                   const KRTdataset_2d* reference) {
  constexpr std::string_view kRoutine = "KRFrebin_data";
  // An object without datasets draws only the reduction's own refusal.
  if (has_datasets(data)) refuse_rebin_target(descriptor, reference, kRoutine, status);
  reduce_to_one_data(data, kRoutine, rebin_worker(descriptor, reference), status);
}

void KRFregroup_data(KRTdata& data, std::span<const double> params, KRTstatus& status) {
  reduce_to_one_data(
      data, "KRFregroup_data",
      [params](KRTdataset_2d& result, const KRTdataset_2d& d, const KRTdataset_2d*, KRTstatus& s) {
        KRFregroup_x_dataset_2d(result, d, params, s);
      },
      status);
}

void KRFrebunch_data(KRTdata& data, std::int32_t n, KRTstatus& status) {
  reduce_to_one_data(
      data, "KRFrebunch_data",
      [n](KRTdataset_2d& result, const KRTdataset_2d& d, const KRTdataset_2d*, KRTstatus& s) {
        KRFrebunch_x_dataset_2d(result, d, n, s);
      },
      status);
}

void KRFshift_x_data(KRTdata& data, double shift, KRTstatus& status) {
  if (!has_datasets(data)) KRFrefuse_no_datasets_data("KRFshift_x_data", status);
  const auto worker = [shift](KRTdataset_2d& result, const KRTdataset_2d& d, const KRTdataset_2d*, KRTstatus& s) {
    KRFshift_dataset_2d(result, d, s, shift, std::nullopt);
  };
  // Each in place: the number of datasets is kept.
  for (KRTdataset_2d& d : data.datasets.flat()) {
    if (failed(status)) return;
    edit_in_place(d, worker, status);
  }
}

void KRFintegrate_data(KRTdata& result, const KRTdata& input, std::array<double, 2> range, KRTstatus& status) {
  if (!has_datasets(input)) {
    KRFrefuse_no_datasets_data("KRFintegrate_data", status);
    return;
  }
  // Built aside, so that the result may be the input itself.
  KRTdata made;
  KRFalloc(made.datasets, static_cast<std::int32_t>(input.datasets.size()), status);
  if (failed(status)) return;
  for (Index i = 0; i < input.datasets.size(); ++i)
    KRFintegrate_x_d2d_dataset_2d(made.datasets.flat()[static_cast<std::size_t>(i)],
                                  input.datasets.flat()[static_cast<std::size_t>(i)], range[0], range[1], status);
  KRFmark_valid(made);
  KRFset_fields(made, status,
                Given<KRTdata>().with(&KRTdata::workspace, &input.workspace).with(&KRTdata::bridge, &input.bridge));
  KRFdestroy(result, status);
  KRFreset(result, status);
  std::swap(result, made);
}

}  // namespace vx
