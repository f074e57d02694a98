// Regrouping: neighbouring whole input bins joined into output bins of at least a linear width
// (dx >= 0) or of at least -dx times their lower boundary (dx < 0), between two limits.
//
// Two calls: counting mode (no output arrays, nout present) gives the number of output bins; the
// caller allocates nout + 1 boundaries and nout values and errors (per spectrum), and filling mode
// (all three outputs and the input values and errors present) fills them. Every refusal adds one
// error, sets nout to 0 and returns; the kernels run whatever the status held before.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// The three regrouping parameters (low limit, step, high limit) of a caller's parameter array;
/// false, with an error, when it holds fewer than three values.
bool regroup_params(std::span<const double> params, double& xmin, double& dx, double& xmax, KRTstatus& status);

/// One histogram.
void KRFregroup_1d_hist(double xmin, double dx, double xmax, bool distribution, Vec<const double> xin,
                        std::optional<Vec<const double>> yin, std::optional<Vec<const double>> ein,
                        std::optional<Vec<double>> xout, std::optional<Vec<double>> yout,
                        std::optional<Vec<double>> eout, std::int32_t* nout, KRTstatus& status);
/// Every spectrum (column) of two-dimensional data along its first dimension.
void KRFregroup_2d_hist_x(double xmin, double dx, double xmax, bool distribution, Vec<const double> xin,
                          std::optional<Mat<const double>> s, std::optional<Mat<const double>> e,
                          std::optional<Vec<double>> xout, std::optional<Mat<double>> sout,
                          std::optional<Mat<double>> eout, std::int32_t* nout, KRTstatus& status);
/// Every row of two-dimensional data along its second dimension; the limits and boundaries are y.
void KRFregroup_2d_hist_y(double ymin, double dy, double ymax, bool distribution, Vec<const double> yin,
                          std::optional<Mat<const double>> s, std::optional<Mat<const double>> e,
                          std::optional<Vec<double>> yout, std::optional<Mat<double>> sout,
                          std::optional<Mat<double>> eout, std::int32_t* nout, KRTstatus& status);

}  // namespace vx
