#include "kernels/bin_search.hpp"

namespace vx {
namespace {

// Index arithmetic is 0-based here; the results are the 1-based positions of the interface.
template <class T>
std::int32_t upper_index(Vec<const T> x, T v) {
  const Index n = x.size();
  if (n == 0) return 1;
  // The first element is tested before the last: with a NaN both tests are false.
  if (v <= x[0]) return 1;
  if (v > x[n - 1]) return static_cast<std::int32_t>(n + 1);
  Index low = 0, high = n - 1;  // x(low) < v <= x(high)
  for (;;) {
    const Index mid = low + (high - low) / 2;
    if (mid == low) break;
    if (v > x[mid])
      low = mid;
    else
      high = mid;
  }
  return static_cast<std::int32_t>(high + 1);
}

template <class T>
std::int32_t lower_index(Vec<const T> x, T v) {
  const Index n = x.size();
  if (n == 0) return 0;
  // The last element is tested before the first.
  if (v >= x[n - 1]) return static_cast<std::int32_t>(n);
  if (v < x[0]) return 0;
  Index low = 0, high = n - 1;  // x(low) <= v < x(high)
  for (;;) {
    const Index mid = low + (high - low) / 2;
    if (mid == low) break;
    if (v < x[mid])
      high = mid;
    else
      low = mid;
  }
  return static_cast<std::int32_t>(low + 1);
}

}  // namespace

std::int32_t KRFupper_index(Vec<const double> x, double v) { return upper_index(x, v); }
std::int32_t KRFupper_index(Vec<const float> x, float v) { return upper_index(x, v); }
std::int32_t KRFupper_index(Vec<const std::int32_t> x, std::int32_t v) { return upper_index(x, v); }
std::int32_t KRFlower_index(Vec<const double> x, double v) { return lower_index(x, v); }
std::int32_t KRFlower_index(Vec<const float> x, float v) { return lower_index(x, v); }
std::int32_t KRFlower_index(Vec<const std::int32_t> x, std::int32_t v) { return lower_index(x, v); }

}  // namespace vx
