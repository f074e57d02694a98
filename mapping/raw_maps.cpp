// Placeholder until the routines are written.
#include "mapping/map.hpp"
#include "core/status.hpp"

namespace vx {

void KRFcreate_monitor_map(KRTmap&, KRTraw_file&, KRTstatus& status) { add_error(status, "not built"); }
void KRFcreate_detector_map(KRTmap&, KRTraw_file&, KRTstatus& status) { add_error(status, "not built"); }
void KRFverify_period_map(const KRTmap&, std::int32_t, const KRTraw_file&, KRTstatus& status) { add_error(status, "not built"); }
bool KRFunique_spectra_map(const KRTmap&) { return false; }

}  // namespace vx
