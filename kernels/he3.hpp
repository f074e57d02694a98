// Efficiency of a cylindrical helium-3 detector tube, averaged across its width.
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace vx {

/// The value at x of the Chebyshev series c(1..m) on [a, b] by Clenshaw's recurrence, the first
/// coefficient halved; 0.5 c(1) when m < 2. A point outside [a, b] is evaluated all the same.
/// Terms beyond the length of c are not read; an empty c gives NaN.
double KRFchebyshev_series(double a, double b, Vec<const double> c, std::int32_t m, double x);

/// The fraction of the neutrons of energy `energy` (meV) falling on the tube that it absorbs; the
/// factor scales the absorption linearly (helium-3 across the tube, pressure times diameter; the
/// callers pass 10). An energy of 0 gives 1, a factor of 0 gives 0, a negative energy NaN.
double KRFhe3_tube_efficiency(double energy, double factor);

}  // namespace vx
