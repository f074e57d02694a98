// Workspaces and their effective detectors: one detector entry per workspace standing for all the
// detector elements behind its spectra, and a second one from its unmasked spectra when only some
// are masked; the effective-detector index says which entry belongs to which workspace.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "instrument/detector.hpp"
#include "instrument/spectra.hpp"
#include "mapping/ws_bridge.hpp"

namespace vx {

struct KRTeffdet_index {
  static constexpr std::string_view class_name = "KRTeffdet_index";
  /// Create keeps the base part: it is marked valid and set, not started from the default object.
  static constexpr ClassFlags flags{.create_resets = false};

  KRTbase base;
  PtrArray<std::int32_t, 1> good_index;   // entry of eff_det from the unmasked spectra; 0 when all masked
  PtrArray<std::int32_t, 1> total_index;  // entry of eff_det from all spectra

  static constexpr auto fields = field_list(
      field("base", &KRTeffdet_index::base).evident(),
      field("good_index", &KRTeffdet_index::good_index)
          .holds("for each workspace, the entry of eff_det made from its unmasked spectra; 0 when all its spectra "
                 "are masked"),
      field("total_index", &KRTeffdet_index::total_index)
          .holds("for each workspace, the entry of eff_det made from all its spectra, masked or not (one past "
                 "good_index when only some are masked); the check needs as many as good_index"));

  /// good_index and total_index of one length.
  void check(KRTstatus& status) const;
};

struct KRTworkspace {
  static constexpr std::string_view class_name = "KRTworkspace";
  /// Create starts from the default object: the effective detectors are not the create's.
  static constexpr ClassFlags flags{.create_resets = true};

  KRTbase base;
  PtrArray<std::int32_t, 1> work_no;  // workspace numbers, in the bridge's order
  KRTeffdet_index effdet_index;
  KRTdetector eff_det;  // the effective detectors, one entry per index number

  static constexpr auto fields = field_list(
      field("base", &KRTworkspace::base).evident(),
      field("work_no", &KRTworkspace::work_no)
          .holds("the workspace numbers, in the order of the bridge's workspaces; the check does not compare their "
                 "number with effdet_index's"),
      field("effdet_index", &KRTworkspace::effdet_index)
          .holds("which entries of eff_det belong to each workspace"),
      field("eff_det", &KRTworkspace::eff_det)
          .holds("the effective detectors, one entry per number that effdet_index hands out: each stands for all "
                 "the detectors behind a workspace's spectra, or behind its unmasked ones; the check runs the "
                 "index's check and the detector's"));

  /// The index's check and the detector's.
  void check(KRTstatus& status) const;
};

/// Numbers the effective detectors of the bridge's workspaces (one for a workspace with no masked
/// spectrum or with all masked, two for one with some: the unmasked entry first), sizes `eff_det`
/// once, then builds each entry from the detectors of its spectra. A bridge whose runs or flags do
/// not fit its spec_no is refused. The index becomes valid only when the whole build succeeds.
void KRFbuild_effdet_index(KRTeffdet_index& index, KRTdetector& eff_det, const KRTws_bridge& bridge,
                           const KRTspectra& spectra, const KRTdetector& detector, KRTstatus& status);
/// The workspace's index and effective detectors from the bridge, then its workspace numbers; valid
/// when the build succeeded. Expects a default or destroyed workspace.
void KRFpopulate_workspace(KRTworkspace& w, const KRTws_bridge& bridge, const KRTspectra& spectra,
                           const KRTdetector& detector, KRTstatus& status);

}  // namespace vx
