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

  KRTbase base;
  PtrArray<std::int32_t, 1> good_index;   // entry of eff_det from the unmasked spectra; 0 when all masked
  PtrArray<std::int32_t, 1> total_index;  // entry of eff_det from all spectra

  static constexpr auto fields =
      field_list(field("base", &KRTeffdet_index::base), field("good_index", &KRTeffdet_index::good_index),
                 field("total_index", &KRTeffdet_index::total_index));

  /// good_index and total_index of one length.
  void check(KRTstatus& status) const;
};

struct KRTworkspace {
  static constexpr std::string_view class_name = "KRTworkspace";

  KRTbase base;
  PtrArray<std::int32_t, 1> work_no;  // workspace numbers, in the bridge's order
  KRTeffdet_index effdet_index;
  KRTdetector eff_det;  // the effective detectors, one entry per index number

  static constexpr auto fields =
      field_list(field("base", &KRTworkspace::base), field("work_no", &KRTworkspace::work_no),
                 field("effdet_index", &KRTworkspace::effdet_index), field("eff_det", &KRTworkspace::eff_det));

  /// The index's check and the detector's.
  void check(KRTstatus& status) const;
};

// Standard routines under the names other classes call.
inline bool KRFvalid_effdet_index(const KRTeffdet_index& e) { return e.base.valid; }
void KRFcheck_effdet_index(const KRTeffdet_index& e, KRTstatus& status);
void KRFcopy_effdet_index(const KRTeffdet_index& source, KRTeffdet_index& copy, KRTstatus& status);
void KRFdestroy_effdet_index(KRTeffdet_index& e, KRTstatus& status);
inline bool KRFvalid_workspace(const KRTworkspace& w) { return w.base.valid; }
void KRFcheck_workspace(const KRTworkspace& w, KRTstatus& status);
void KRFcopy_workspace(const KRTworkspace& source, KRTworkspace& copy, KRTstatus& status);
void KRFdestroy_workspace(KRTworkspace& w, KRTstatus& status);

inline void KRFset_effdet_index(KRTeffdet_index& e, KRTstatus& status, const Given<KRTeffdet_index>& given = {},
                                const KRTeffdet_index* reference = nullptr) {
  KRFset_fields(e, status, given, reference);
}
inline void KRFget_effdet_index(const KRTeffdet_index& e, KRTstatus& status,
                                const Wanted<KRTeffdet_index>& wanted) {
  KRFget_fields(e, status, wanted);
}
inline void KRFget_alloc_effdet_index(const KRTeffdet_index& e, KRTstatus& status,
                                      const WantedAlloc<KRTeffdet_index>& wanted) {
  KRFget_alloc_fields(e, status, wanted);
}
/// Views of good_index and total_index, no copy.
inline auto KRFget_ptr_effdet_index(const KRTeffdet_index& e) { return KRFget_ptr_fields(e); }
inline void KRFset_workspace(KRTworkspace& w, KRTstatus& status, const Given<KRTworkspace>& given = {},
                             const KRTworkspace* reference = nullptr) {
  KRFset_fields(w, status, given, reference);
}
inline void KRFget_workspace(const KRTworkspace& w, KRTstatus& status, const Wanted<KRTworkspace>& wanted) {
  KRFget_fields(w, status, wanted);
}
inline void KRFget_alloc_workspace(const KRTworkspace& w, KRTstatus& status,
                                   const WantedAlloc<KRTworkspace>& wanted) {
  KRFget_alloc_fields(w, status, wanted);
}
/// Views of work_no and references to effdet_index and eff_det, no copy.
inline auto KRFget_ptr_workspace(const KRTworkspace& w) { return KRFget_ptr_fields(w); }

/// Marked valid, then set from both arrays (the check runs).
void KRFcreate_effdet_index(KRTeffdet_index& e, std::span<const std::int32_t> good_index,
                            std::span<const std::int32_t> total_index, KRTstatus& status);
/// The default object, then (when the index is valid) marked valid and set from the workspace
/// numbers and the index; the effective detectors stay in their default state.
void KRFcreate_workspace(KRTworkspace& w, std::span<const std::int32_t> work_no, const KRTeffdet_index& index,
                         KRTstatus& status);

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
