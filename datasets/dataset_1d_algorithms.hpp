// Operations on one spectrum other than arithmetic: integration into a value with error,
// rebinning, rebunching, regrouping, shift, derivatives, spike removal, plot labels, catenation and
// a change of the x units. The numbers are the histogram kernels'; these routines pick the kernel for
// histogram or point data, size the result, and give it its axes, title and flags. The result is
// always another object than the input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/array.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/datum.hpp"

namespace vx {

/// The integral between the limits (NaN: the end of the axis), histogram or trapezoid rule.
void KRFintegrate_dataset_1d(KRTdatum& result, const KRTdataset_1d& d, double xmin, double xmax, KRTstatus& status);
/// Every nbunch bins or points joined into one, the last bunch partial; nbunch must be at least 1.
void KRFrebunch_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, std::int32_t nbunch, KRTstatus& status);
/// Histogram data onto new boundaries: from a boundary descriptor, or the x of a reference dataset
/// (of at least two values); not both.
void KRFrebin_dataset_1d(KRTdataset_1d& result, KRTstatus& status, const KRTdataset_1d& d,
                         std::optional<Vec<const double>> xbounds, const KRTdataset_1d* reference = nullptr);
/// Histogram data into bins of whole input bins of at least the step (negative: logarithmic);
/// params holds xmin, step, xmax.
void KRFregroup_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, std::span<const double> params,
                           KRTstatus& status);
/// x moved by the shift, signal and error as they are.
void KRFshift_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status, double shift);
/// The x label and the signal label of the dataset's axes.
void KRFmake_label_dataset_1d(const KRTdataset_1d& d, TextLines& x_label, TextLines& s_label, KRTstatus& status);
/// First and second derivatives with respect to x (at the bin centres for histogram data; the result
/// keeps the input's x).
void KRFderiv1_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status);
void KRFderiv2_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, KRTstatus& status);
/// Spikes replaced from their good neighbours; each bound or factor may be absent.
void KRFunspike_dataset_1d(KRTdataset_1d& result, const KRTdataset_1d& d, std::optional<double> ymin,
                           std::optional<double> ymax, std::optional<double> fac, std::optional<double> sfac,
                           KRTstatus& status);
/// Point datasets joined end to end, axes, title and flag from the first; at least one dataset.
void KRFcat_dataset_1d(std::span<const KRTdataset_1d> datasets, KRTdataset_1d& result, KRTstatus& status);
/// Histogram data converted in place to the units of the target axis.
void KRFunits_dataset_1d(KRTdataset_1d& d, KRTstatus& status, std::int32_t emode, double efix, double x1, double x2,
                         double twotheta, double delta, const KRTaxis& target);

}  // namespace vx
