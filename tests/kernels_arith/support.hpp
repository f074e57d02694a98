// Shared helpers of the arithmetic kernel tests: exact and near comparisons of values that may be
// NaN or infinite, and test data.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "console_lines.hpp"

namespace vx::test {

using Doubles = std::vector<double>;

/// What an untouched result element holds.
inline constexpr double kUntouched = 42.0;

/// Parameters of a suite print as their names.
template <class T>
  requires requires(const T& t) { std::string(t.name); }
void PrintTo(const T& t, std::ostream* os) {
  *os << t.name;
}

/// A list of n copies of a list.
inline Lines repeated(const Lines& lines, int n) {
  Lines all;
  for (int i = 0; i < n; ++i) all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

/// A view of a list that lives until the end of the calling expression.
inline Vec<const double> in(const Doubles& d) { return Vec<const double>(d.data(), static_cast<Index>(d.size())); }

inline Doubles untouched(std::size_t n) { return Doubles(n, kUntouched); }

inline bool all_untouched(const Doubles& a) {
  for (double x : a)
    if (std::bit_cast<std::uint64_t>(x) != std::bit_cast<std::uint64_t>(kUntouched)) return false;
  return true;
}

/// Bit-for-bit equality, signed zeros included; any NaN matches any NaN, since the sign and payload
/// of a NaN depend on the order in which the compiler takes an operation's operands.
inline bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline ::testing::AssertionResult same_bits(const Doubles& got, const Doubles& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!same_bits(got[i], want[i]))
      return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " against " << want[i];
  return ::testing::AssertionSuccess();
}

/// Equal within 4 units in the last place, NaN matching NaN and infinities matching themselves.
inline bool close(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return ::testing::internal::FloatingPoint<double>(a).AlmostEquals(::testing::internal::FloatingPoint<double>(b));
}

inline ::testing::AssertionResult close(const Doubles& got, const Doubles& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!close(got[i], want[i]))
      return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " against " << want[i];
  return ::testing::AssertionSuccess();
}

/// Column-major array from its columns.
inline Doubles columns(const std::vector<Doubles>& cols) {
  Doubles a;
  for (const auto& c : cols) a.insert(a.end(), c.begin(), c.end());
  return a;
}

/// Values of every kind the formulas meet: ordinary, negative, zero, huge, tiny, NaN, infinite.
inline Doubles mixed_values(std::size_t n, std::uint64_t seed) {
  static const double special[] = {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 1e300, 1e-300, kInf, -kInf, kNaN};
  Doubles a(n);
  std::uint64_t r = seed * 6364136223846793005ull + 1442695040888963407ull;
  for (std::size_t k = 0; k < n; ++k) {
    r ^= r << 13;
    r ^= r >> 7;
    r ^= r << 17;
    if (r % 4 == 0)
      a[k] = special[(r >> 8) % std::size(special)];
    else
      a[k] = (static_cast<double>((r >> 11) % 2000001) - 1000000.0) / 1000.0;  // -1000 ... 1000
  }
  return a;
}

}  // namespace vx::test
