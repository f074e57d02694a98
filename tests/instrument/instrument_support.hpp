// Helpers the instrument tests share: the values of a MATLAB-backed array as a plain vector, and a
// detector's eleven per-detector arrays as one comparable value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/memory.hpp"
#include "instrument/detector.hpp"

namespace vx::test {

using Ints = std::vector<std::int32_t>;
using Doubles = std::vector<double>;

/// The values of an array of any rank, in storage order.
template <class T, int R>
std::vector<T> values(const PtrArray<T, R>& a) {
  return {a.flat().begin(), a.flat().end()};
}
template <int R>
Ints ints_of(const PtrArray<std::int32_t, R>& a) {
  return values(a);
}
template <int R>
Doubles doubles_of(const PtrArray<double, R>& a) {
  return values(a);
}

/// The eleven per-detector arrays in field order.
struct DetectorRows {
  Ints checksum, det_no;
  Doubles delay_time, dead_time, theta, L2, phi;
  Ints group_index, det_type, type_index;
  Doubles omega;
  friend bool operator==(const DetectorRows&, const DetectorRows&) = default;
};
[[maybe_unused]] inline void PrintTo(const DetectorRows& r, std::ostream* os) {
  *os << ::testing::PrintToString(std::vector<Ints>{r.checksum, r.det_no, r.group_index, r.det_type, r.type_index})
      << ::testing::PrintToString(std::vector<Doubles>{r.delay_time, r.dead_time, r.theta, r.L2, r.phi, r.omega});
}
inline DetectorRows rows_of(const KRTdetector& d) {
  return {ints_of(d.checksum), ints_of(d.det_no),     doubles_of(d.delay_time), doubles_of(d.dead_time),
          doubles_of(d.theta), doubles_of(d.L2),      doubles_of(d.phi),        ints_of(d.group_index),
          ints_of(d.det_type), ints_of(d.type_index), doubles_of(d.omega)};
}

}  // namespace vx::test
