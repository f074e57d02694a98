// Placeholder bodies.
#include "runfile/runfile_reduction.hpp"

namespace vx {

void KRFintegrate_x_mon_runfile(KRTrunfile&, const KRTrunfile&, std::array<double, 2>, KRTstatus& status) { add_error(status, "not built"); }
void KRFintegrate_x_det_runfile(KRTrunfile&, const KRTrunfile&, std::array<double, 2>, KRTstatus& status) { add_error(status, "not built"); }
void KRFintegrate_x_runfile(KRTrunfile&, const KRTrunfile&, std::array<double, 2>, KRTstatus& status) { add_error(status, "not built"); }
void KRFmoncorr_runfile(const KRTrunfile&, double&, double, double, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
