#include "datasets/dataset_2d_peaks.hpp"

namespace vx {

void KRFmoments_dataset_2d(const KRTdataset_2d& d, std::int32_t row, double tmin, double tmax, double& xmean,
                           double& area, KRTstatus& status, PeakMoments* peak) {
  add_error(status, "not built yet (KRFmoments_dataset_2d)");
}

void KRFgetei_dataset_2d(const KRTdataset_2d& d, double& ei, std::array<double, 6>& result,
                         std::array<std::int32_t, 2> monitors, double d1, double d2, double charge, KRTstatus& status) {
  add_error(status, "not built yet (KRFgetei_dataset_2d)");
}

void KRFunspike_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::optional<double> ymin,
                           std::optional<double> ymax, std::optional<double> fac, std::optional<double> sfac,
                           KRTstatus& status) {
  add_error(status, "not built yet (KRFunspike_dataset_2d)");
}

}  // namespace vx
