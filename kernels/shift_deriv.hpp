// Shift of an axis, and first and second derivatives of point data on a grid that need not be
// uniform, by three-point differences (the derivatives of the parabola through each point and its
// two neighbours). The end points are not differentiated: they come out as zero.
#pragma once

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// out(i) = c + x(i) over the length of out (no further than x reaches).
void KRFshift_array(Vec<const double> x, Vec<double> out, double c);

/// First derivative with errors; the four arrays must have the length of x and x must not decrease.
void KRFderiv_1_1d(Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                   Vec<double> signal_out, Vec<double> error_out, KRTstatus& status);
/// Second derivative with errors; same arguments and checks.
void KRFderiv_2_1d(Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                   Vec<double> signal_out, Vec<double> error_out, KRTstatus& status);

}  // namespace vx
