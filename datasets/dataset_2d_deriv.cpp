#include "datasets/dataset_2d_deriv.hpp"

namespace vx {

void KRFderiv1x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  add_error(status, "not built yet (KRFderiv1x_dataset_2d)");
}

void KRFderiv2x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  add_error(status, "not built yet (KRFderiv2x_dataset_2d)");
}

void KRFderiv1y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  add_error(status, "not built yet (KRFderiv1y_dataset_2d)");
}

void KRFderiv2y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status) {
  add_error(status, "not built yet (KRFderiv2y_dataset_2d)");
}

void KRFcorr_dataset2d(KRTdataset_2d& d, double factor, double ei, std::int32_t emode, KRTstatus& status) {
  add_error(status, "not built yet (KRFcorr_dataset2d)");
}

}  // namespace vx
