// Placeholder until the routines are written.
#include "mapping/map.hpp"
#include "core/status.hpp"

namespace vx {

void KRFread_mapfile(std::string_view, MapFileArrays&, KRTstatus& status, PlainArray<std::int32_t, 1>*) { add_error(status, "not built"); }
void KRFfileread_map(KRTmap&, std::string_view, KRTstatus& status) { add_error(status, "not built"); }
void KRFpopulate_generic_map(KRTmap&, const KRTdata_source&, KRTstatus& status) { add_error(status, "not built"); }
void KRFpopulate_map(KRTmap&, std::string_view, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
