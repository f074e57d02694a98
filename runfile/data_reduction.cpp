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

constexpr std::int32_t kCode = 3;

bool has_datasets(const KRTdata& data) { return KRFcount_datasets_data(data) > 0; }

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
    add_error(status,
              "workspaces " + std::to_string(first) + " to " + std::to_string(first + n - 1) +
                  " are not all in the effective-detector index of " + std::to_string(good_index.size()) +
                  " workspaces (KRFeffective_geometry_data)",
              kFacClass, kCode);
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
                         {.delay_time = &geometry.delay_time, .theta = &geometry.theta, .L2 = &geometry.L2});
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
  const auto destroy_from = [&](std::size_t i) {
    for (; i < rows.size(); ++i) KRFdestroy(rows[i], status);
  };
  PlainArray<KRTdataset_2d, 1> rebinned;
  KRFalloc(rebinned, static_cast<std::int32_t>(rows.size()), status);
  if (failed(status)) {
    destroy_from(0);
    return;
  }
  const std::span<KRTdataset_2d> r = rebinned.flat();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The first takes the grid it is given, every other the first one's boundaries.
    if (i == 0)
      KRFrebin_x_dataset_2d(r[0], status, rows[0], descriptor, reference);
    else
      KRFrebin_x_dataset_2d(r[i], status, rows[i], std::nullopt, &r[0]);
    KRFdestroy(rows[i], status);
    if (failed(status)) {
      destroy_from(i + 1);
      KRFdealloc(rebinned, status);
      return;
    }
  }
  KRFcontract_arrayd2d_dataset_2d(r, result, status);
  KRFdealloc(rebinned, status);
}

void KRFbackground_data(KRTdata& data, double x1, double x2, KRTstatus& status, std::optional<std::int32_t> index) {
  const std::int32_t k = index.value_or(1);
  if (!has_datasets(data) || k < 1 || k > data.datasets.size()) {
    KRFrefuse_no_datasets_data("KRFbackground_data", status);
    return;
  }
  KRTdataset_2d& d = data.datasets.flat()[static_cast<std::size_t>(k - 1)];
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
  UnitsGeometry g;
  KRFeffective_geometry_data(data, 1, static_cast<std::int32_t>(data.workspace.effdet_index.good_index.size()), L1,
                             mon_ref, g, status);
  if (failed(status)) return;
  if (data.datasets.size() != 1) {
    KRFunits_rebin_dataset_2d(data.datasets.flat(), status, emode, efixed, g.L1, g.L2.vec(), g.theta.vec(),
                              g.delay_time.vec(), axis);
    return;
  }
  PlainArray<KRTdataset_2d, 1> rows;
  KRFunits_dataset_2d(data.datasets.flat()[0], rows, status, emode, efixed, g.L1, g.L2.vec(), g.theta.vec(),
                      g.delay_time.vec(), axis);
  // The set refuses an object that is not valid and changes nothing then.
  if (failed(status) || !KRFvalid_data(data)) {
    KRFdealloc(rows, status);
    KRFset_data(data, status);
    return;
  }
  // The rows become the datasets as they are; the set's check then looks at them.
  KRFdealloc(data.datasets, status);
  std::swap(data.datasets, rows);
  KRFset_data(data, status);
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
  KRFmark_valid_data(made);
  KRFset_data(made, status,
              Given<KRTdata>().with(&KRTdata::workspace, &input.workspace).with(&KRTdata::bridge, &input.bridge));
  KRFdestroy_data(result, status);
  KRFreset(result, status);
  std::swap(result, made);
}

}  // namespace vx

// Placeholders until built.
namespace vx {
void KRFunits_rebin_data(KRTdata&, KRTstatus& status, std::int32_t, double, double, const KRTaxis&,
                         std::optional<Vec<const double>>, const KRTdataset_2d*, const std::array<double, 2>*) {
  add_error(status, "not built (KRFunits_rebin_data)");
}
void KRFrebin_data(KRTdata&, KRTstatus& status, std::optional<Vec<const double>>, const KRTdataset_2d*) {
  add_error(status, "not built (KRFrebin_data)");
}
void KRFregroup_data(KRTdata&, std::span<const double>, KRTstatus& status) {
  add_error(status, "not built (KRFregroup_data)");
}
void KRFrebunch_data(KRTdata&, std::int32_t, KRTstatus& status) { add_error(status, "not built (KRFrebunch_data)"); }
void KRFshift_x_data(KRTdata&, double, KRTstatus& status) { add_error(status, "not built (KRFshift_x_data)"); }
}  // namespace vx
