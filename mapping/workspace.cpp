// Placeholder until the routines are written.
#include "mapping/workspace.hpp"
#include "core/status.hpp"

namespace vx {

void KRTeffdet_index::check(KRTstatus&) const {}
void KRTworkspace::check(KRTstatus&) const {}
void KRFcheck_effdet_index(const KRTeffdet_index& e, KRTstatus& status) { e.check(status); }
void KRFcopy_effdet_index(const KRTeffdet_index&, KRTeffdet_index&, KRTstatus& status) { add_error(status, "not built"); }
void KRFdestroy_effdet_index(KRTeffdet_index&, KRTstatus& status) { add_error(status, "not built"); }
void KRFcheck_workspace(const KRTworkspace& w, KRTstatus& status) { w.check(status); }
void KRFcopy_workspace(const KRTworkspace&, KRTworkspace&, KRTstatus& status) { add_error(status, "not built"); }
void KRFdestroy_workspace(KRTworkspace&, KRTstatus& status) { add_error(status, "not built"); }
void KRFcreate_effdet_index(KRTeffdet_index&, std::span<const std::int32_t>, std::span<const std::int32_t>, KRTstatus& status) { add_error(status, "not built"); }
void KRFcreate_workspace(KRTworkspace&, std::span<const std::int32_t>, const KRTeffdet_index&, KRTstatus& status) { add_error(status, "not built"); }
void KRFbuild_effdet_index(KRTeffdet_index&, KRTdetector&, const KRTws_bridge&, const KRTspectra&, const KRTdetector&, KRTstatus& status) { add_error(status, "not built"); }
void KRFpopulate_workspace(KRTworkspace&, const KRTws_bridge&, const KRTspectra&, const KRTdetector&, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
