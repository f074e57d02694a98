// Shared helpers of the histogram kernel tests: the printed status lines and small array makers.
#pragma once

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/status.hpp"
#include "standin.hpp"

namespace vx::test {

using Lines = std::vector<std::string>;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

/// The status lines printed since the last call, without the newlines.
inline Lines printed() {
  std::istringstream in(standin::take_output());
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The console form of an error or a warning.
inline std::string E(const std::string& text) { return "+VEMOEXC-E, " + text; }
inline std::string W(const std::string& text) { return "+VEMOEXC-W, " + text; }

/// A status that already holds an error (its line is taken off the console).
inline KRTstatus failed_status() {
  KRTstatus status;
  KRFstatus_add(status, kFacClass, kError, 1, "earlier failure");
  standin::take_output();
  return status;
}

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
