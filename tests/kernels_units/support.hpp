// Helpers of the unit-conversion and spectrum kernel tests: printed status lines, array views and
// a fixture that clears the host stand-in and the memory registry after each test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "console_lines.hpp"
#include "standin.hpp"

namespace vx::units_test {

using test::E;
using test::failed_status;
using test::kInf;
using test::kNaN;
using test::Lines;
using test::printed;
using test::W;

using D = std::vector<double>;




inline Vec<const double> cv(const D& v) { return Vec<const double>(v.data(), static_cast<Index>(v.size())); }
inline Vec<double> mv(D& v) { return Vec<double>(v.data(), static_cast<Index>(v.size())); }
inline Mat<const double> cm(const D& v, Index nx, Index ny) { return Mat<const double>(v.data(), {nx, ny}); }
inline Mat<double> mm(D& v, Index nx, Index ny) { return Mat<double>(v.data(), {nx, ny}); }

/// The elements of a view.
template <class T>
D values(Vec<T> v) {
  D out;
  for (Index i = 0; i < v.size(); ++i) out.push_back(v[i]);
  return out;
}
template <class T, int R>
D values(const PtrArray<T, R>& a) {
  return D(a.flat().begin(), a.flat().end());
}

/// Every element equal within a relative (or, near zero, absolute) tolerance.
inline ::testing::AssertionResult near_all(const D& got, const D& want, double tol = 1e-12) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "size " << got.size() << " instead of " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const double scale = std::max(1.0, std::fabs(want[i]));
    if (!(std::fabs(got[i] - want[i]) <= tol * scale) && !(std::isnan(got[i]) && std::isnan(want[i])))
      return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " instead of " << want[i];
  }
  return ::testing::AssertionSuccess();
}

/// Starts each test with an empty console and ends it with the registry and the host cleared.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::take_output(); }
  void TearDown() override {
    KRTstatus scratch;
    KRFmemory_cleanup_all(scratch);
    standin::reset();
  }
  KRTstatus status;
};

}  // namespace vx::units_test
