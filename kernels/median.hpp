// Median selection: the value of rank (n + 1) / 2 (integer division) of n values, the lower middle
// value for an even count and never a mean, so always one of the input values.
//
// At most 34 values: a partial insertion sort that keeps only the lower half. More: selection by the
// median of the medians of groups of seven, linear in n. The input is never written; work storage
// is taken per call and released on return. No status is taken and nothing is reported.
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace vx {

/// The median of x. An empty x has none and gives the undefined value (NaN, or 0 for integers);
/// an x holding NaN gives its first NaN. Infinities and the smallest integer are ranked like any
/// other value.
template <class T>
T KRFmedian(Vec<const T> x);

extern template double KRFmedian<double>(Vec<const double>);
extern template float KRFmedian<float>(Vec<const float>);
extern template std::int32_t KRFmedian<std::int32_t>(Vec<const std::int32_t>);

inline double KRFmedian_d1(Vec<const double> x) { return KRFmedian<double>(x); }
inline float KRFmedian_r1(Vec<const float> x) { return KRFmedian<float>(x); }
inline std::int32_t KRFmedian_i1(Vec<const std::int32_t> x) { return KRFmedian<std::int32_t>(x); }

}  // namespace vx
