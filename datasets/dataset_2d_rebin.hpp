// New bins for two-dimensional datasets along x, along y or along both: rebinning onto arbitrary
// boundaries (from a boundary descriptor or a reference dataset's boundaries), rebunching of every
// n bins or points, and regrouping of whole bins into bins of at least a given width. The result
// takes the dataset's title, axes, flags and the axis array it does not change; the dataset is
// never changed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/array.hpp"
#include "core/status.hpp"
#include "datasets/dataset_2d.hpp"

namespace vx {

/// Histogram data onto new boundaries along x: a descriptor or a reference's x, exactly one of them.
void KRFrebin_x_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                           std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference = nullptr);
/// The same along y, onto a descriptor or a reference's y.
void KRFrebin_y_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                           std::optional<Vec<const double>> descriptor, const KRTdataset_2d* reference = nullptr);
/// Along x, then along y.
void KRFrebin_xy_dataset_2d(KRTdataset_2d& result, KRTstatus& status, const KRTdataset_2d& d,
                            std::optional<Vec<const double>> x_descriptor, const KRTdataset_2d* x_reference,
                            std::optional<Vec<const double>> y_descriptor, const KRTdataset_2d* y_reference);
/// Every n bins (histogram data) or points joined into one, the last bunch partial; n at least 1.
void KRFrebunch_x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status);
void KRFrebunch_y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t n, KRTstatus& status);
void KRFrebunch_xy_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::int32_t nx, std::int32_t ny,
                              KRTstatus& status);
/// Whole histogram bins joined between limits into bins of at least a width (negative: a ratio);
/// params hold the low limit, the step and the high limit.
void KRFregroup_x_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
                             KRTstatus& status);
void KRFregroup_y_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> params,
                             KRTstatus& status);
void KRFregroup_xy_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::span<const double> x_params,
                              std::span<const double> y_params, KRTstatus& status);

}  // namespace vx
