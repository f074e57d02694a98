// Placeholder until the routines are written.
#include "mapping/sw_bridge.hpp"
#include "core/status.hpp"

namespace vx {

void KRTsw_bridge::check(KRTstatus&) const {}
void KRFcheck_sw_bridge(const KRTsw_bridge& s, KRTstatus& status) { s.check(status); }
void KRFcopy_sw_bridge(const KRTsw_bridge&, KRTsw_bridge&, KRTstatus& status) { add_error(status, "not built"); }
void KRFdestroy_sw_bridge(KRTsw_bridge&, KRTstatus& status) { add_error(status, "not built"); }
void KRFcreate_sw_bridge(KRTsw_bridge&, std::span<const std::int32_t>, std::span<const std::int32_t>, std::span<const std::int32_t>, std::span<const std::int32_t>, KRTstatus& status) { add_error(status, "not built"); }
void KRFbuild_sw_bridge(KRTsw_bridge&, std::span<const std::int32_t>, std::span<const std::int32_t>, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
