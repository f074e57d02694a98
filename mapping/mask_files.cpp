// Placeholder until the routines are written.
#include "mapping/mask.hpp"
#include "core/status.hpp"

namespace vx {

void KRFread_maskfile(std::string_view, PlainArray<std::int32_t, 1>&, KRTstatus& status) { add_error(status, "not built"); }
void KRFfileread_mask(KRTmask&, std::string_view, KRTstatus& status) { add_error(status, "not built"); }
void KRFfind_generic_mask(KRTmask&, const KRTdata_source&, KRTstatus& status) { add_error(status, "not built"); }
void KRFpopulate_mask(KRTmask&, std::string_view, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
