// Test resampling of a table on a (Q, angle) grid onto a regular n x n grid of (t, v) for a fixed
// incidence angle, by bilinear interpolation.
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace vx {

/// output(i, j) is the table interpolated at the exit angle and Q of grid point (t(i), v(j)),
/// t(i) = t_start + (i - 1) (t_end - t_start) / n, likewise v; 0 where that falls outside the table
/// (or on its last entry along either axis). The axes are taken as uniform (first and last elements
/// only). alpha is in degrees. `spare` is not used; every element of `zero` becomes 0.
void KRFregrid_test(Vec<const double> q_axis, Vec<const double> angle_axis, Mat<const double> table,
                    Mat<const double> spare, double v_start, double v_end, double t_start, double t_end,
                    double alpha, std::int32_t n, Mat<double> output, Mat<double> zero);

}  // namespace vx
