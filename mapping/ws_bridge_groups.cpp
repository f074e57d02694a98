// Placeholder until the routines are written.
#include "mapping/ws_bridge.hpp"
#include "core/status.hpp"

namespace vx {

std::int32_t RemapIndex::position_of(std::int32_t) const { return 0; }
std::vector<std::int32_t> RemapIndex::dense(std::int32_t) const { return {}; }
std::optional<RemapIndex> KRFremap_index_ws_bridge(const KRTws_bridge&, const KRTws_bridge&) { return std::nullopt; }
bool KRFequal_ws_bridge(const KRTws_bridge&, const KRTws_bridge&) { return false; }
void KRFmask_workspaces_ws_bridge(const KRTws_bridge&, const KRTmask&, KRTmask&, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
