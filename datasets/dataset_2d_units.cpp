#include "datasets/dataset_2d_units.hpp"

namespace vx {

void KRFunits_dataset_2d(const KRTdataset_2d& d, PlainArray<KRTdataset_2d, 1>& results, KRTstatus& status,
                         std::int32_t emode, double efix, double L1, Vec<const double> L2, Vec<const double> theta,
                         Vec<const double> delaytime, const KRTaxis& axis) {
  add_error(status, "not built yet (KRFunits_dataset_2d)");
}

void KRFunits_spectrum_dataset_2d(const KRTdataset_2d& d, std::int32_t j, KRTdataset_2d& result, std::int32_t emode,
                                  double efix, double L1, double L2, double theta, double delaytime,
                                  const KRTaxis& axis, KRTstatus& status) {
  add_error(status, "not built yet (KRFunits_spectrum_dataset_2d)");
}

void KRFunits_rebin_dataset_2d(std::span<KRTdataset_2d> datasets, KRTstatus& status, std::int32_t emode, double efix,
                               double L1, Vec<const double> L2, Vec<const double> theta,
                               Vec<const double> delaytime, const KRTaxis& axis) {
  add_error(status, "not built yet (KRFunits_rebin_dataset_2d)");
}

void KRFexpand_arrayd1d_dataset_2d(const KRTdataset_2d& d, KRTstatus& status, PlainArray<KRTdataset_1d, 1>& results,
                                   std::optional<Vec<const std::int32_t>> index) {
  add_error(status, "not built yet (KRFexpand_arrayd1d_dataset_2d)");
}

void KRFexpand_arrayd2d_dataset_2d(const KRTdataset_2d& d, KRTstatus& status, PlainArray<KRTdataset_2d, 1>& results,
                                   std::optional<Vec<const std::int32_t>> index) {
  add_error(status, "not built yet (KRFexpand_arrayd2d_dataset_2d)");
}

void KRFcontract_arrayd2d_dataset_2d(std::span<const KRTdataset_2d> datasets, KRTdataset_2d& result,
                                     KRTstatus& status) {
  add_error(status, "not built yet (KRFcontract_arrayd2d_dataset_2d)");
}

}  // namespace vx
