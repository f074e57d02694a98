// Shared helpers of the array-utility kernel tests: printed lines, logical arrays, bit patterns.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/array.hpp"
#include "console_lines.hpp"
#include "standin.hpp"

namespace vx::test {



/// A logical array with bool storage (std::vector<bool> has none to view).
class Bools {
 public:
  Bools(std::initializer_list<bool> v) : Bools(std::vector<bool>(v)) {}
  explicit Bools(const std::vector<bool>& v) : n_(static_cast<Index>(v.size())), p_(new bool[v.size() + 1]) {
    for (std::size_t i = 0; i < v.size(); ++i) p_[i] = v[i];
  }
  Bools(Index n, bool value) : Bools(std::vector<bool>(static_cast<std::size_t>(n), value)) {}
  operator Vec<bool>() { return Vec<bool>(p_.get(), n_); }                    // NOLINT
  operator Vec<const bool>() const { return Vec<const bool>(p_.get(), n_); }  // NOLINT
  [[nodiscard]] std::vector<bool> values() const { return std::vector<bool>(p_.get(), p_.get() + n_); }
  bool operator[](Index i) const { return p_[static_cast<std::size_t>(i)]; }
  void set(Index i, bool v) { p_[static_cast<std::size_t>(i)] = v; }

 private:
  Index n_;
  std::unique_ptr<bool[]> p_;
};

/// A view of a temporary list of values, for arguments (the list lives to the end of the call).
template <class T>
Vec<const T> in(const std::vector<T>& v) {
  return Vec<const T>(v.data(), static_cast<Index>(v.size()));
}

/// The bit patterns of an array of reals, so that signed zeros and NaN payloads compare exactly.
template <class T>
std::vector<std::uint64_t> bits(const std::vector<T>& v) {
  std::vector<std::uint64_t> b;
  for (const T x : v) {
    if constexpr (sizeof(T) == 8)
      b.push_back(std::bit_cast<std::uint64_t>(x));
    else
      b.push_back(std::bit_cast<std::uint32_t>(x));
  }
  return b;
}

/// A quiet NaN carrying a payload, to tell NaNs apart.
inline double nan_with(std::uint64_t payload) {
  return std::bit_cast<double>(std::uint64_t{0x7ff8000000000000} | (payload & 0xffffffffffff));
}

}  // namespace vx::test
