#include "datasets/dataset_2d_integrate.hpp"

namespace vx {

void KRFintegrate_x_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, double xmin, double xmax,
                               KRTstatus& status) {
  add_error(status, "not built yet (KRFintegrate_x_dataset_2d)");
}

void KRFintegrate_x_d2d_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, double xmin, double xmax,
                                   KRTstatus& status) {
  add_error(status, "not built yet (KRFintegrate_x_d2d_dataset_2d)");
}

void integrate_x_arr_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, Vec<const double> x1,
                                Vec<const double> x2, KRTstatus& status) {
  add_error(status, "not built yet (integrate_x_arr_dataset_2d)");
}

void KRFintegrate_y_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, double ymin, double ymax,
                               KRTstatus& status) {
  add_error(status, "not built yet (KRFintegrate_y_dataset_2d)");
}

void KRFintegrate_xy_dataset_2d(KRTdatum& result, const KRTdataset_2d& d, double xmin, double xmax, double ymin,
                                double ymax, KRTstatus& status) {
  add_error(status, "not built yet (KRFintegrate_xy_dataset_2d)");
}

void KRFintegrate_x_spectra_dataset_2d(KRTdatum& result, const KRTdataset_2d& d, double xmin, double xmax,
                                       std::int32_t i1, std::int32_t i2, KRTstatus& status) {
  add_error(status, "not built yet (KRFintegrate_x_spectra_dataset_2d)");
}

void KRFshift_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status,
                         std::optional<double> dx, std::optional<double> dy) {
  add_error(status, "not built yet (KRFshift_dataset_2d)");
}

}  // namespace vx
