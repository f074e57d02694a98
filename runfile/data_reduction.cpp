// Placeholder bodies.
#include "runfile/data_reduction.hpp"

namespace vx {

void KRFrebin_onto_one_grid_data(std::span<KRTdataset_2d>, KRTdataset_2d&, KRTstatus& status, std::optional<Vec<const double>>, const KRTdataset_2d*) { add_error(status, "not built"); }
void KRFbackground_data(KRTdata&, double, double, KRTstatus& status, std::optional<std::int32_t>) { add_error(status, "not built"); }
void KRFunits_data(KRTdata&, KRTstatus& status, std::int32_t, double, double, const KRTaxis&, const std::array<double, 2>*) { add_error(status, "not built"); }
void KRFintegrate_data(KRTdata&, const KRTdata&, std::array<double, 2>, KRTstatus& status) { add_error(status, "not built"); }

}  // namespace vx
