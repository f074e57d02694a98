// Integration of two-dimensional datasets over a range of one or both axes, and the shift of their
// axes by constants. Every result is a new object; the dataset is never changed. A NaN limit means
// the first (lower) or last (upper) value of the axis.
#pragma once

#include <cstdint>
#include <optional>

#include "core/array.hpp"
#include "core/status.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/datum.hpp"

namespace vx {

/// Every row over one x range: a dataset along y (its x the dataset's y).
void KRFintegrate_x_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, double xmin, double xmax,
                               KRTstatus& status);
/// Every row over one x range into a dataset of one x bin [lo, hi], count data along both axes.
void KRFintegrate_x_d2d_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, double xmin, double xmax,
                                   KRTstatus& status);
/// Every row j over its own range x1(j) to x2(j).
void integrate_x_arr_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, Vec<const double> x1,
                                Vec<const double> x2, KRTstatus& status);
/// Every x index over one y range: a dataset along x.
void KRFintegrate_y_dataset_2d(KRTdataset_1d& result, const KRTdataset_2d& d, double ymin, double ymax,
                               KRTstatus& status);
/// Over an x range and a y range into one value with its error.
void KRFintegrate_xy_dataset_2d(KRTdatum& result, const KRTdataset_2d& d, double xmin, double xmax, double ymin,
                                double ymax, KRTstatus& status);
/// Over an x range, summed over rows i1 to i2 (1-based).
void KRFintegrate_x_spectra_dataset_2d(KRTdatum& result, const KRTdataset_2d& d, double xmin, double xmax,
                                       std::int32_t i1, std::int32_t i2, KRTstatus& status);
/// x and y moved by the shifts given (at least one); signal and error as they are.
void KRFshift_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, KRTstatus& status,
                         std::optional<double> dx, std::optional<double> dy);

}  // namespace vx
