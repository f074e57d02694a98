// Placeholder bodies.
#include "runfile/peaks.hpp"
#include "runfile/data.hpp"

namespace vx {

void KRFpeaks_from_monitors(KRTpeaks&, const KRTdata&, double, double, KRTstatus& status) { add_error(status, "not built"); }
void KRFgetei_peaks(const KRTpeaks&, std::array<std::int32_t, 3>, double&, double, double, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
