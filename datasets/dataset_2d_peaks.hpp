// Analyses of the rows of a two-dimensional dataset: the peak of one row between two x limits, the
// incident energy from the peaks of two monitor rows, and spike removal from every row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/status.hpp"
#include "datasets/dataset_2d.hpp"
#include "kernels/moments.hpp"

namespace vx {

/// The peak of row `row` (1-based) between tmin and tmax: its mean and area, and, when the first
/// search finds a peak, every measure of the last search in `peak`.
void KRFmoments_dataset_2d(const KRTdataset_2d& d, std::int32_t row, double tmin, double tmax, double& xmean,
                           double& area, KRTstatus& status, PeakMoments* peak = nullptr);
/// The incident energy (meV) from the peak times of two monitor rows at d1 and d2 metres from the
/// moderator; ei holds a first guess on entry (0 or less for none) and 0 after a failure. result
/// receives T1, A1, A1 / charge, T2, A2, A2 / charge.
void KRFgetei_dataset_2d(const KRTdataset_2d& d, double& ei, std::array<double, 6>& result,
                         std::array<std::int32_t, 2> monitors, double d1, double d2, double charge, KRTstatus& status);
/// Spikes removed from every row into the result; each bound or factor may be absent.
void KRFunspike_dataset_2d(KRTdataset_2d& result, const KRTdataset_2d& d, std::optional<double> ymin,
                           std::optional<double> ymax, std::optional<double> fac, std::optional<double> sfac,
                           KRTstatus& status);

}  // namespace vx
