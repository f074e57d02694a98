// Shared helpers of the histogram kernel tests: the printed status lines and small array makers.
#pragma once

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/status.hpp"
#include "console_lines.hpp"
#include "standin.hpp"

namespace vx::test {





/// Column-major nx-by-ny array from its columns.
inline std::vector<double> columns(const std::vector<std::vector<double>>& cols) {
  std::vector<double> a;
  for (const auto& c : cols) a.insert(a.end(), c.begin(), c.end());
  return a;
}

inline Mat<const double> mat(const std::vector<double>& a, Index nx, Index ny) {
  return Mat<const double>(a.data(), {nx, ny});
}
inline Mat<double> mat(std::vector<double>& a, Index nx, Index ny) { return Mat<double>(a.data(), {nx, ny}); }

}  // namespace vx::test
