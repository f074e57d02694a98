// Reductions of a data object, one two-dimensional dataset operation applied to each of its
// datasets: flat-background subtraction, change of x units (with or without rebinning), rebinning,
// regrouping, rebunching and shifting along x, and integration into a result object. One dataset
// is edited in place; several are worked one by one and joined onto one grid.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/array.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_2d.hpp"
#include "runfile/data.hpp"

namespace vx {

/// What a change of units hands each row: the primary flight path, and per row L2, theta in
/// radians and the delay time.
struct UnitsGeometry {
  double L1 = 0;
  PlainArray<double, 1> L2, theta, delay_time;
  /// Sized for n rows, the values NaN.
  void resize(Index n, KRTstatus& status);
  /// Flight path and times counted from a monitor (|L2| of it, its arrival time): |mon_ref(1)| in
  /// place of L1 and mon_ref(2) added to every delay time. Nothing without one.
  void refer_to(const std::array<double, 2>* mon_ref);
};

/// The geometry of the effective detectors of workspaces first to first + n - 1 (1-based, bridge
/// order), theta (held in degrees) in radians. A workspace whose spectra are all masked takes the
/// effective detector of all its spectra (its counts are NaN, its x is still converted); one of no
/// detectors has NaN geometry, which a conversion refuses.
void KRFeffective_geometry_data(const KRTdata& data, std::int32_t first, std::int32_t n, double L1,
                                const std::array<double, 2>* mon_ref, UnitsGeometry& geometry, KRTstatus& status);

/// Dataset d replaced by a worker's result: d released and the result taken over without a copy
/// when the result is valid; one that is not passes on only its base part, as a copy would. The
/// result is left released.
void KRFtake_dataset_data(KRTdataset_2d& d, KRTdataset_2d& result, KRTstatus& status);

/// Rebins every dataset of `rows` into `result`, the first with the descriptor or the reference and
/// every other onto the first result's boundaries, and joins them into one dataset (x and axes of the
/// first, rows in order). Each input is destroyed as soon as its rebinned copy exists; results are
/// kept in plain storage. Stops at the first error (inputs left then are still destroyed).
void KRFrebin_onto_one_grid_data(std::span<KRTdataset_2d> rows, KRTdataset_2d& result, KRTstatus& status,
                                 std::optional<Vec<const double>> descriptor,
                                 const KRTdataset_2d* reference = nullptr);

/// Dataset `index` (1-based; 1 when absent) less its flat background between x1 and x2: the
/// integral per workspace over the range divided by its width. An index outside the datasets is
/// refused with "there must be data in datasets element(KRFbackground_data)".
void KRFbackground_data(KRTdata& data, double x1, double x2, KRTstatus& status,
                        std::optional<std::int32_t> index = std::nullopt);

/// x converted to the target axis's units with each workspace's effective detector (|mon_ref(1)| in
/// place of L1 and mon_ref(2) added to the delay times when given): one dataset becomes one per
/// workspace; several are converted in place, dataset i with workspace i.
void KRFunits_data(KRTdata& data, KRTstatus& status, std::int32_t emode, double efixed, double L1,
                   const KRTaxis& axis, const std::array<double, 2>* mon_ref = nullptr);

/// As `KRFunits_data`, then every workspace rebinned onto one grid: the descriptor's or the
/// reference's as applied to the first workspace's converted x (exactly one of the two is given;
/// both, or neither, are refused). The object ends with one dataset.
void KRFunits_rebin_data(KRTdata& data, KRTstatus& status, std::int32_t emode, double efixed, double L1,
                         const KRTaxis& axis, std::optional<Vec<const double>> descriptor,
                         const KRTdataset_2d* reference = nullptr, const std::array<double, 2>* mon_ref = nullptr);

/// Rebinned along x to the descriptor's boundaries or the reference's x (exactly one given): one
/// dataset in place, several onto the first one's result and joined into one.
void KRFrebin_data(KRTdata& data, KRTstatus& status, std::optional<Vec<const double>> descriptor,
                   const KRTdataset_2d* reference = nullptr);
/// Regrouped along x (lower limit, width, upper limit): one dataset in place, several joined.
void KRFregroup_data(KRTdata& data, std::span<const double> params, KRTstatus& status);
/// Every n bins along x joined: one dataset in place, several joined.
void KRFrebunch_data(KRTdata& data, std::int32_t n, KRTstatus& status);
/// Every dataset's x shifted in place; the number of datasets is kept.
void KRFshift_x_data(KRTdata& data, double shift, KRTstatus& status);

/// The result (reset first) holds each input dataset integrated over [xmin, xmax] into one x bin (a
/// NaN limit: that end of the dataset's x), with the input's workspace and bridge. An input without
/// datasets is refused; the input is not changed.
void KRFintegrate_data(KRTdata& result, const KRTdata& input, std::array<double, 2> range, KRTstatus& status);

}  // namespace vx
