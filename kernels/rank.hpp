// Ranking: index arrays listing the positions of values in ascending order of value.
//
// Both operations are bottom-up merge sorts of the index array (ordered pairs, runs of four by a
// fixed decision tree, then doubling merges through a copy of the left run). Positions are 1-based.
// n = min(length of x, length of r), at most 2147483647 (the largest position an index can hold);
// only r(1..n) is written. No status is taken and nothing is reported.
#pragma once

#include <cstdint>

#include "core/array.hpp"

namespace vx {

/// r(1..n) = the positions of x(1..n) in ascending order of value; equal values keep the order of
/// their positions. IEEE comparisons as written: with NaN, r is a permutation in the order the
/// comparisons give.
template <class T>
void KRFrank(Vec<const T> x, Vec<std::int32_t> r);

/// r(1..count) = one position per distinct value, in ascending order of value: the first one of
/// that value in the merged order (the smallest position holding it, or the next one when that is
/// odd and the next holds an equal value). NaN values are neither listed nor counted.
/// r(count+1..n) has no meaning.
template <class T>
void KRFrank_unique(Vec<const T> x, Vec<std::int32_t> r, std::int32_t& count);

extern template void KRFrank<double>(Vec<const double>, Vec<std::int32_t>);
extern template void KRFrank<float>(Vec<const float>, Vec<std::int32_t>);
extern template void KRFrank<std::int32_t>(Vec<const std::int32_t>, Vec<std::int32_t>);
extern template void KRFrank_unique<double>(Vec<const double>, Vec<std::int32_t>, std::int32_t&);
extern template void KRFrank_unique<float>(Vec<const float>, Vec<std::int32_t>, std::int32_t&);
extern template void KRFrank_unique<std::int32_t>(Vec<const std::int32_t>, Vec<std::int32_t>, std::int32_t&);

inline void KRFrank_d1(Vec<const double> x, Vec<std::int32_t> r) { KRFrank<double>(x, r); }
inline void KRFrank_r1(Vec<const float> x, Vec<std::int32_t> r) { KRFrank<float>(x, r); }
inline void KRFrank_i1(Vec<const std::int32_t> x, Vec<std::int32_t> r) { KRFrank<std::int32_t>(x, r); }
inline void KRFrank_unique_d1(Vec<const double> x, Vec<std::int32_t> r, std::int32_t& count) {
  KRFrank_unique<double>(x, r, count);
}
inline void KRFrank_unique_r1(Vec<const float> x, Vec<std::int32_t> r, std::int32_t& count) {
  KRFrank_unique<float>(x, r, count);
}
inline void KRFrank_unique_i1(Vec<const std::int32_t> x, Vec<std::int32_t> r, std::int32_t& count) {
  KRFrank_unique<std::int32_t>(x, r, count);
}

}  // namespace vx
