// A data object: the spectra of one kind of detector of a run (the main detectors or the monitors),
// summed into workspaces. Its datasets hold the counts, its workspace the workspace numbers and
// effective detectors, its bridge the mapping between spectra and workspaces; the three travel
// together.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "datasets/dataset_2d.hpp"
#include "mapping/bridge.hpp"
#include "mapping/workspace.hpp"

namespace vx {

struct KRTdata {
  static constexpr std::string_view class_name = "KRTdata";

  KRTbase base;
  // One dataset of all workspaces; one per chunk while a population is under way; or one per
  // workspace, each on its own x grid, after a change of units without rebinning.
  PlainArray<KRTdataset_2d, 1> datasets;
  KRTworkspace workspace;
  KRTbridge bridge;

  static constexpr auto fields = field_list(
      field("base", &KRTdata::base).evident(),
      field("datasets", &KRTdata::datasets)
          .holds("the counts, each dataset a group of workspaces: its signal and error are nx by ny, one row per x "
                 "bin, one column per workspace in the bridge's order, y the workspace numbers (unit code $wkno); "
                 "as read from raw files, x is the time-of-flight boundaries in microseconds and the signal counts "
                 "per microsecond (x_distribution true), unless the population converted, rebinned or integrated "
                 "x; a population leaves one dataset holding every workspace, or, after a change of units without "
                 "rebinning or integration, one dataset per workspace"),
      field("workspace", &KRTdata::workspace)
          .holds("the workspaces: their numbers and the effective detector of each, whose flight paths and angles "
                 "the conversions of units use"),
      field("bridge", &KRTdata::bridge)
          .holds("which spectra make each workspace, and the workspace of each spectrum, as the population's map "
                 "and mask gave them; solid remaps a white beam whose bridge maps spectra otherwise than the run's"));

  /// The datasets' checks when every one is valid (none otherwise), then the workspace's and the
  /// bridge's, valid or not.
  void check(KRTstatus& status) const;
  /// Only the valid parts are released: datasets when every one is valid, then the workspace and
  /// the bridge each when valid.
  void destroy(KRTstatus& status);
};

/// The number of datasets, 0 when the array is unallocated.
inline Index KRFcount_datasets_data(const KRTdata& d) { return d.datasets.size(); }
/// "there must be data in datasets element(<routine>)": the refusal of a data object without the
/// datasets a routine works on.
void KRFrefuse_no_datasets_data(std::string_view routine, KRTstatus& status);
/// Dataset k (1-based) of the object; null, after that refusal, when it holds no such dataset.
const KRTdataset_2d* KRFdataset_data(const KRTdata& d, std::string_view routine, KRTstatus& status,
                                     std::int32_t k = 1);
KRTdataset_2d* KRFdataset_data(KRTdata& d, std::string_view routine, KRTstatus& status, std::int32_t k = 1);
/// At most one dataset: two or more are refused with the fatal "<part> datasets not properly
/// rebinned,(<routine>)", part naming the data object ("mon_data", "det_data").
bool KRFproperly_rebinned_data(const KRTdata& d, std::string_view part, std::string_view routine,
                               KRTstatus& status);

/// Monitor m (1-based) of a monitor data object is workspace m and row m of its dataset; a masked
/// spectrum is left out of its counts, so its flight path is that of the effective detector of its
/// unmasked spectra, good_index(m), which need not be entry m of the effective detectors.
struct MonitorPath {
  double L2 = 0, delay_time = 0;
};
/// The number of monitor workspaces: the entries of the effective-detector index.
inline Index KRFmonitor_count_data(const KRTdata& monitors) {
  return monitors.workspace.effdet_index.good_index.size();
}
/// The secondary flight path and delay of monitor m, 1 <= m <= KRFmonitor_count_data. A workspace
/// whose every spectrum is masked has none: refused with "monitor workspace <m> has every spectrum
/// masked, no flight path to it (<routine>)"; an index naming no effective detector is refused too.
std::optional<MonitorPath> KRFmonitor_path_data(const KRTdata& monitors, std::int32_t m, std::string_view routine,
                                                KRTstatus& status);

/// Whether the spectrum-to-workspace parts of the two bridges agree.
void KRFequal_bridge_data(const KRTdata& a, const KRTdata& b, bool& equal, KRTstatus& status);

}  // namespace vx
