// Placeholder until the routines are written.
#include "mapping/bridge.hpp"
#include "core/status.hpp"

namespace vx {

void KRTbridge::check(KRTstatus&) const {}
void KRFcheck_bridge(const KRTbridge& b, KRTstatus& status) { b.check(status); }
void KRFcopy_bridge(const KRTbridge&, KRTbridge&, KRTstatus& status) { add_error(status, "not built"); }
void KRFdestroy_bridge(KRTbridge&, KRTstatus& status) { add_error(status, "not built"); }
void KRFcreate_bridge(KRTbridge&, const KRTws_bridge&, const KRTsw_bridge&, KRTstatus& status) { add_error(status, "not built"); }
bool KRFequal_bridge(const KRTbridge&, const KRTbridge&) { return false; }
void KRFpopulate_bridge(KRTbridge&, const KRTmap&, const KRTmask&, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
