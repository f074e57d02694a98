// Sorting of one-dimensional arrays in place.
//
// A quicksort (median of three, ranges of at most 17 elements left alone) followed by one
// straight-insertion pass over the whole array. Comparisons are IEEE comparisons as written, so an
// array holding NaN comes out in the order those rules give, not in a sorted order; that order is
// kept exactly. Any input costs O(n log n) time and O(log n) stack (a million equal values,
// ascending or descending input); no status is taken and nothing can fail.
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace vx {

/// Puts the elements of x into ascending order in place (a strided section is sorted in place).
template <class T>
void KRFsort(Vec<T> x);

extern template void KRFsort<double>(Vec<double>);
extern template void KRFsort<float>(Vec<float>);
extern template void KRFsort<std::int32_t>(Vec<std::int32_t>);

inline void KRFsort_d1(Vec<double> x) { KRFsort(x); }
inline void KRFsort_r1(Vec<float> x) { KRFsort(x); }
inline void KRFsort_i1(Vec<std::int32_t> x) { KRFsort(x); }

}  // namespace vx
