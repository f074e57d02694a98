#include "runfile/data_remap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d_peaks.hpp"
#include "mapping/bridge.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"
#include "runfile/flight_times.hpp"

namespace vx {

namespace {

constexpr std::string_view kRemap = "KRFremap_data";
constexpr std::string_view kGetei = "KRFgetei_data";
constexpr std::string_view kPeakArea = "KRFpeakarea_data";

constexpr Refusals refuse{};

/// Monitor m (1-based) is both row m of the dataset and monitor workspace m: within both.
bool monitor_fits(const KRTdataset_2d& d, Index monitors, std::int32_t m) {
  return m >= 1 && m <= monitors && m <= d.ny();
}

/// Signal, error and y of dataset 1 regrouped into the new bridge's workspaces: row j the sum of
/// the old rows of its unmasked spectra, errors in quadrature, NaN where every spectrum is masked
/// (good index 0). Built aside; false, with nothing kept, at an error.
bool regroup_rows(const KRTdataset_2d& d, const KRTws_bridge& bridge, const KRTworkspace& workspace,
                  const RemapIndex& index, PtrArray<double, 2>& signal, PtrArray<double, 2>& error,
                  PtrArray<double, 1>& y, KRTstatus& status) {
  const Vec<const std::int32_t> work_no = bridge.work_no.vec();
  const Vec<const std::int32_t> good = workspace.effdet_index.good_index.vec();
  const Index nx = d.nx(), nw = work_no.size();
  KRFallocDims(signal, {static_cast<std::int32_t>(nx), static_cast<std::int32_t>(nw)}, status);
  KRFallocDims(error, {static_cast<std::int32_t>(nx), static_cast<std::int32_t>(nw)}, status);
  KRFallocDims_ext_d1(y, static_cast<std::int32_t>(nw), status);
  if (failed(status)) return false;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  PlainArray<std::int32_t, 1> spectra;
  for (Index j = 0; j < nw; ++j) {
    y(j) = work_no[j];
    double* const s = signal.column(j).data();
    double* const e = error.column(j).data();
    if (j >= good.size() || good[j] == 0) {
      std::fill_n(s, nx, kNaN);
      std::fill_n(e, nx, kNaN);
      continue;
    }
    std::fill_n(s, nx, 0.0);
    std::fill_n(e, nx, 0.0);
    KRFgood_spectra_ws_bridge(bridge, static_cast<std::int32_t>(j + 1), &spectra, nullptr);
    for (const std::int32_t spectrum : spectra.flat()) {
      // The index holds every spectrum the new bridge uses, each the only one of an old row.
      const Index k = index.position_of(spectrum) - 1;
      if (k < 0 || k >= d.ny()) continue;
      const Vec<const double> old_s = d.signal.column(k), old_e = d.error.column(k);
      for (Index i = 0; i < nx; ++i) {
        s[i] += old_s[i];
        e[i] += old_e[i] * old_e[i];
      }
    }
    for (Index i = 0; i < nx; ++i) e[i] = std::sqrt(e[i]);
  }
  return true;
}

}  // namespace

void KRFremap_data(KRTdata& data, const KRTmap& map, const KRTmask& mask, const KRTdetector& detector,
                   const KRTspectra& spectra, KRTstatus& status) {
  // Old rows are addressed by workspace ordinal: one dataset, one row per old workspace.
  const KRTdataset_2d* const first = KRFdataset_data(std::as_const(data), kRemap, status);
  if (first == nullptr || !KRFproperly_rebinned_data(data, "det_data", kRemap, status) ||
      !KRFrows_readable_dataset_2d(*first, kRemap, status))
    return;
  // The set at the end refuses an object that is not valid; asked first, nothing changes then.
  if (!KRFvalid(data)) return KRFset_fields(data, status);
  const Index old_workspaces = data.bridge.ws_bridge.work_no.size();
  if (first->ny() != old_workspaces) {
    return refuse(status, "det_data dataset holds " + std::to_string(first->ny()) + " rows for " +
                              std::to_string(old_workspaces) + " workspaces of its mapping,(KRFremap_data)");
  }

  // Everything new is built aside, so that a refusal or a failure leaves the object as it was.
  KRTbridge bridge;
  KRFpopulate_bridge(bridge, map, mask, status);
  if (failed(status)) return KRFdestroy(bridge, status);
  const std::optional<RemapIndex> index = KRFremap_index_ws_bridge(data.bridge.ws_bridge, bridge.ws_bridge);
  if (!index) {
    KRFwrite_line(kRemapIncommensurate, status);
    return KRFdestroy(bridge, status);
  }
  KRTworkspace workspace;
  KRFpopulate_workspace(workspace, bridge.ws_bridge, spectra, detector, status);
  PtrArray<double, 2> signal, error;
  PtrArray<double, 1> y;
  KRTaxis y_axis;
  if (!failed(status) && regroup_rows(*first, bridge.ws_bridge, workspace, *index, signal, error, y, status))
    KRFcreate_code_axis(y_axis, "$wkno", status);
  if (failed(status)) {
    KRFdeallocDims(signal, status);
    KRFdeallocDims(error, status);
    KRFdeallocDims(y, status);
    KRFdestroy(workspace, status);
    return KRFdestroy(bridge, status);
  }

  // Dataset 1 takes the new rows (x, axes, title and flags stay), then the workspace and the bridge;
  // the set's check looks at all three.
  KRTdataset_2d& d = data.datasets.flat()[0];
  KRFdeallocDims(d.signal, status);
  KRFdeallocDims(d.error, status);
  KRFdeallocDims(d.y, status);
  d.signal = signal;
  d.error = error;
  d.y = y;
  KRFcopy(y_axis, d.y_axis, status);
  KRFdestroy(data.workspace, status);
  std::swap(data.workspace, workspace);
  KRFdestroy(data.bridge, status);
  KRFset_fields(data, status, Given<KRTdata>().with(&KRTdata::bridge, &bridge));
  KRFdestroy(bridge, status);
}

void KRFtubes_to_spectra_data(const KRTdata& data, const KRTmask& workspaces, KRTmask& spectra, KRTstatus& status) {
  // The bridge's routine resets the output and leaves it not valid for an entry that is no
  // workspace ordinal or not its own number.
  KRFmask_workspaces_ws_bridge(data.bridge.ws_bridge, workspaces, spectra, status);
}

void KRFgetei_data(const KRTdata& monitors, double& ei, std::array<double, 6>& record,
                   std::array<std::int32_t, 2> monitor_rows, double L1, double charge, KRTstatus& status) {
  const KRTdataset_2d* const d = KRFdataset_data(monitors, kGetei, status);
  const Index n = KRFmonitor_count_data(monitors);
  if (d == nullptr || n < 2 || !monitor_fits(*d, n, monitor_rows[0]) || !monitor_fits(*d, n, monitor_rows[1])) {
    if (d != nullptr)
      refuse(status, "getei called on an inappropriate KRTdata object or monitor index values invalid", kGetei);
    ei = 0;
    return;
  }
  const std::optional<MonitorPath> first = KRFmonitor_path_data(monitors, monitor_rows[0], kGetei, status);
  const std::optional<MonitorPath> second =
      first ? KRFmonitor_path_data(monitors, monitor_rows[1], kGetei, status) : std::nullopt;
  if (!second) {
    ei = 0;
    return;
  }
  const double d1 = L1 + first->L2, d2 = L1 + second->L2;
  KRFgetei_dataset_2d(*d, ei, record, monitor_rows, d1, d2, charge, status);
}

void KRFpeakarea_data(const KRTdata& monitors, double L1, double ei, std::int32_t monitor_row, double& area,
                      KRTstatus& status) {
  area = 0;
  const KRTdataset_2d* const d = KRFdataset_data(monitors, kPeakArea, status);
  if (d == nullptr || !KRFproperly_rebinned_data(monitors, "mon_data", kPeakArea, status)) return;
  if (!monitor_fits(*d, KRFmonitor_count_data(monitors), monitor_row)) {
    return refuse(status, "peak area called on an inappropriate KRTdata object or monitor index value invalid",
                  kPeakArea);
  }
  // The window scales with 1 / sqrt(ei).
  if (!(ei > 0) || !std::isfinite(ei)) {
    return refuse(status, "peak area called with an incident energy that is not positive and finite", kPeakArea);
  }
  const std::optional<MonitorPath> monitor = KRFmonitor_path_data(monitors, monitor_row, kPeakArea, status);
  if (!monitor) return;
  const double path = L1 + monitor->L2, root = std::sqrt(ei);
  double centre = 0;
  KRFmoments_dataset_2d(*d, monitor_row, kPeakWindowLow * path / root, kPeakWindowHigh * path / root, centre, area,
                        status);
}

}  // namespace vx
