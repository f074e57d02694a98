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

  static constexpr auto fields =
      field_list(field("base", &KRTdata::base), field("datasets", &KRTdata::datasets),
                 field("workspace", &KRTdata::workspace), field("bridge", &KRTdata::bridge));

  /// The datasets' checks when every one is valid (none otherwise), then the workspace's and the
  /// bridge's, valid or not.
  void check(KRTstatus& status) const;
  /// Only the valid parts are released: datasets when every one is valid, then the workspace and
  /// the bridge each when valid.
  void destroy(KRTstatus& status);
};

inline bool KRFvalid_data(const KRTdata& d) { return d.base.valid; }
inline void KRFmark_valid_data(KRTdata& d) { d.base.valid = true; }
inline void KRFcheck_data(const KRTdata& d, KRTstatus& status) { d.check(status); }
inline void KRFdestroy_data(KRTdata& d, KRTstatus& status) { d.destroy(status); }
inline void KRFcopy_data(const KRTdata& source, KRTdata& copy, KRTstatus& status) { KRFcopy(source, copy, status); }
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

/// With a reference (which must be valid) the object becomes valid and takes its three parts;
/// without one the object must be valid. Datasets given replace all the object's (an invalid one
/// passes only its base part); a workspace or bridge given is copied in. The check runs last.
inline void KRFset_data(KRTdata& d, KRTstatus& status, const Given<KRTdata>& given = {},
                        const KRTdata* reference = nullptr) {
  KRFset_fields(d, status, given, reference);
}
/// Copies out, each when asked: the whole object; the datasets (the output must already have as
/// many elements, else "original and copy array of structures must be of same length (KRFcopy)"
/// and none is copied); the workspace; the bridge. A failed datasets copy does not stop the others.
void KRFget_data(const KRTdata& d, KRTstatus& status, KRTdata* whole = nullptr,
                 std::span<KRTdataset_2d>* datasets = nullptr, KRTworkspace* workspace = nullptr,
                 KRTbridge* bridge = nullptr);
/// As `KRFget_data`, the datasets output first resized to the number of datasets (contents not kept).
void KRFget_alloc_data(const KRTdata& d, KRTstatus& status, KRTdata* whole = nullptr,
                       PlainArray<KRTdataset_2d, 1>* datasets = nullptr, KRTworkspace* workspace = nullptr,
                       KRTbridge* bridge = nullptr);

/// References to the object's own datasets, workspace and bridge, no copy.
struct DataRefs {
  PlainArray<KRTdataset_2d, 1>& datasets;
  KRTworkspace& workspace;
  KRTbridge& bridge;
};
struct DataViews {
  const PlainArray<KRTdataset_2d, 1>& datasets;
  const KRTworkspace& workspace;
  const KRTbridge& bridge;
};
inline DataRefs KRFget_ptr_data(KRTdata& d) { return {d.datasets, d.workspace, d.bridge}; }
inline DataViews KRFget_ptr_data(const KRTdata& d) { return {d.datasets, d.workspace, d.bridge}; }

/// All three parts must be valid, the datasets not empty (a message for each that fails); then the
/// object is marked valid and set with them.
void KRFcreate_data(KRTdata& d, std::span<const KRTdataset_2d> datasets, const KRTworkspace& workspace,
                    const KRTbridge& bridge, KRTstatus& status);
/// Whether the spectrum-to-workspace parts of the two bridges agree.
void KRFequal_bridge_data(const KRTdata& a, const KRTdata& b, bool& equal, KRTstatus& status);

}  // namespace vx
