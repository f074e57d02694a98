// Area and centroid of a plane polygon, with coordinates taken about the mean of the vertices so
// that the sums stay accurate far from the origin.
#pragma once

#include <array>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// The signed area (positive anticlockwise) and the centroid of the polygon with vertices
/// (x(i), y(i)) in order, closed from the last back to the first. Absent outputs are not computed.
/// Fewer than three vertices give area 0 and the midpoint or the vertex as centroid (NaN for none);
/// a polygon of zero area gives a centroid that is not finite. x and y of different lengths are
/// reported and leave the outputs untouched. The status is not tested on entry.
void KRFpolygon_area(Vec<const double> x, Vec<const double> y, KRTstatus& status, double* area = nullptr,
                     std::array<double, 2>* centroid = nullptr);

}  // namespace vx
