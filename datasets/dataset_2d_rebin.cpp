#include "datasets/dataset_2d_rebin.hpp"

namespace vx {

void KRFrebin_x_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                           std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  add_error(status, "not built yet (KRFrebin_x_dataset_2d)");
}

void KRFrebin_y_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                           std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference) {
  add_error(status, "not built yet (KRFrebin_y_dataset_2d)");
}

void KRFrebin_xy_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                            std::optional<Vec<const double>> x_descriptor, const KRTdataset_2d* x_reference,
                            std::optional<Vec<const double>> y_descriptor, const KRTdataset_2d* y_reference) {
  add_error(status, "not built yet (KRFrebin_xy_dataset_2d)");
}

void KRFrebunch_x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status) {
  add_error(status, "not built yet (KRFrebunch_x_dataset_2d)");
}

void KRFrebunch_y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status) {
  add_error(status, "not built yet (KRFrebunch_y_dataset_2d)");
}

void KRFrebunch_xy_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t nx, std::int32_t ny,
                              KRTstatus& status) {
  add_error(status, "not built yet (KRFrebunch_xy_dataset_2d)");
}

void KRFregroup_x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
                             KRTstatus& status) {
  add_error(status, "not built yet (KRFregroup_x_dataset_2d)");
}

void KRFregroup_y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
                             KRTstatus& status) {
  add_error(status, "not built yet (KRFregroup_y_dataset_2d)");
}

void KRFregroup_xy_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> x_params,
                              std::span<const double> y_params, KRTstatus& status) {
  add_error(status, "not built yet (KRFregroup_xy_dataset_2d)");
}

}  // namespace vx
