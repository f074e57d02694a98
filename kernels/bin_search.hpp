// Bisection searches in non-decreasing arrays of bin boundaries or abscissae.
//
// Positions are 1-based within the array as passed (a strided section counts as an array of its
// own). Nothing checks the order: on an unordered array the result is what the bisection gives.
// Comparisons are plain IEEE comparisons, so a NaN value gives the positions the edge tests and
// the bisection steps produce (upper 2 and lower n - 1 for n >= 2, both 1 for n = 1).
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace vx {

/// The smallest position i with x(i) >= v; n + 1 when every element is below v, 1 when x is empty.
std::int32_t KRFupper_index(Vec<const double> x, double v);
std::int32_t KRFupper_index(Vec<const float> x, float v);
std::int32_t KRFupper_index(Vec<const std::int32_t> x, std::int32_t v);

/// The largest position i with x(i) <= v; 0 when every element is above v or x is empty.
std::int32_t KRFlower_index(Vec<const double> x, double v);
std::int32_t KRFlower_index(Vec<const float> x, float v);
std::int32_t KRFlower_index(Vec<const std::int32_t> x, std::int32_t v);

}  // namespace vx
