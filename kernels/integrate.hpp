// Integration of spectra between optional limits: one spectrum of histogram or point data, and the
// lines of a two-dimensional array along x, along y, over both, or over a range of spectra.
//
// A limit that is absent or NaN means the end of the data. Limits outside the data are pulled back
// to its ends with a warning; limits that leave nothing to integrate are errors, and after any error
// (also one already in the status) the results are 0.
#pragma once

#include <cstdint>
#include <optional>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// Integral of n bins (x holds n + 1 boundaries) between xmin and xmax, with its error. With
/// x_distribution the signal is per unit of x, otherwise it is the content of each bin.
void integrate_1d_hist(double& val, double& err, Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                       bool x_distribution, std::optional<double> xmin, std::optional<double> xmax, KRTstatus& status);

/// Trapezoid-rule integral of n points (x holds n abscissae) between xmin and xmax, with the error
/// for independent point errors.
void integrate_1d_points(double& val, double& err, Vec<const double> x, Vec<const double> signal,
                         Vec<const double> error, std::optional<double> xmin, std::optional<double> xmax,
                         KRTstatus& status);

/// Integrates a two-dimensional array (x along the first dimension, one spectrum per column). The
/// mode follows from the optional arguments present:
/// - xy: xmin, xmax, x_distribution and ymin, ymax, y_distribution; results in val, err;
/// - x: the x triple (and not both jlo and jhi); one integral per spectrum in signal_out, error_out,
///   the first elements of y in axis_out;
/// - y: the y triple; one integral per x position, the first elements of x in axis_out;
/// - spectrum range: jlo and jhi; the x integrals of spectra jlo..jhi summed into val, err (an
///   absent x_distribution counts as false).
/// Each mode requires its own result arguments and writes no other; axis_out may not be longer
/// than the axis it receives.
void integrate_2d_hist(Mat<const double> signal, Mat<const double> error, KRTstatus& status, Vec<const double> x,
                       std::optional<bool> x_distribution, bool x_histogram, std::optional<double> xmin,
                       std::optional<double> xmax, double* val, double* err, std::optional<double> ymin,
                       std::optional<double> ymax, Vec<const double> y, std::optional<bool> y_distribution,
                       bool y_histogram, std::optional<Vec<double>> signal_out, std::optional<Vec<double>> error_out,
                       std::optional<Vec<double>> axis_out, std::optional<std::int32_t> jlo,
                       std::optional<std::int32_t> jhi);

}  // namespace vx
