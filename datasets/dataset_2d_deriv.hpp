// Derivatives of two-dimensional datasets along one axis (at the bin centres for histogram data),
// and the correction of direct-geometry energy-transfer data for the efficiency of helium-3 tubes.
#pragma once

#include <cstdint>

#include "core/status.hpp"
#include "datasets/dataset_2d.hpp"

namespace vx {

/// First and second derivatives of every row along x, or of every x index along y; the result
/// keeps the dataset's x, y, axes, flags, title and base part.
void KRFderiv1x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status);
void KRFderiv2x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status);
void KRFderiv1y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status);
void KRFderiv2y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status);
/// In place: every value at energy transfer x divided by eff(Ef) * sqrt(Ef / ei), Ef = ei - x;
/// emode 1 only.
void KRFcorr_dataset2d(KRTdataset_2d& d, double factor, double ei, std::int32_t emode, KRTstatus& status);

}  // namespace vx
