/*
 * Compares KRFmedian with a reference built on std::nth_element and with results worked out by
 * hand; the median here is the lower middle value, not an average. All cases but the strided one
 * go through median_checked, which also fails if the input vector is altered, while the strided
 * one hands a view to KRFmedian_d1. Lengths, ties, extreme values, infinities and NaN are varied
 * to reach both the small and the large path. The generators have fixed seeds, so a failure
 * repeats.
 */
#include "kernels/median.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "util_support.hpp"

namespace vx {
namespace {

using test::bits;
using test::kInf;
using test::kNaN;

// The value of rank (n + 1) / 2 by an independent route.
template <class T>
T nth_reference(std::vector<T> x) {
  // Ranks count from 1: four values give (4 + 1) / 2 = 2, the second smallest. x must not be
  // empty, since m would be 0 and m - 1 would wrap round.
  const auto m = (x.size() + 1) / 2;
  std::nth_element(x.begin(), x.begin() + static_cast<long>(m - 1), x.end());
  return x[m - 1];
}

template <class T>
T median_checked(const std::vector<T>& x) {
  const auto copy = x;
  const T m = KRFmedian<T>(x);
  // Bit patterns are compared because a NaN is unequal to itself, so comparing the vectors
  // directly would fail on unchanged NaN input.
  EXPECT_EQ(bits(copy), bits(x)) << "the input changed";
  return m;
}

std::vector<double> one_to(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

TEST(Median, WorkedExamples) {
  EXPECT_EQ(median_checked<double>({7}), 7);
  EXPECT_EQ(median_checked<double>({9, 3}), 3);
  EXPECT_EQ(median_checked<double>({4, 1, 3, 2}), 2);
  EXPECT_EQ(median_checked(std::vector<std::int32_t>(100, -5)), -5);
  EXPECT_EQ(median_checked(std::vector<double>(100, 0.25)), 0.25);
  EXPECT_EQ(median_checked<float>({2.5f, -1.f, 8.f}), 2.5f);
}

TEST(Median, PathBoundariesAndPads) {
  // 34: small path, 35: groups of seven, 36: one value and six pads, 49: no pads, 300: the
  // nested median of 43 group medians takes the large path itself.
  std::mt19937 rng(4);
  for (const int n : {33, 34, 35, 36, 41, 48, 49, 50, 300, 301}) {
    for (const bool shuffled : {false, true}) {
      auto x = one_to(n);
      if (shuffled) std::shuffle(x.begin(), x.end(), rng);
      EXPECT_EQ(median_checked(x), (n + 1) / 2) << n;
      std::reverse(x.begin(), x.end());
      EXPECT_EQ(median_checked(x), (n + 1) / 2) << n;
    }
  }
}

TEST(Median, AgreesWithNthElementOnRandomInput) {
  std::mt19937 rng(31);
  for (int n = 1; n <= 700; n += (n < 80 ? 1 : 41)) {
    for (const unsigned distinct : {1u, 3u, 50u, 1000000000u}) {
      std::vector<double> x(static_cast<std::size_t>(n));
      for (auto& v : x) v = static_cast<double>(rng() % distinct) - 25.0;
      std::vector<std::int32_t> xi(x.begin(), x.end());
      // Large draws are rounded on conversion to float, so the float reference is taken from xf
      // and not from x.
      std::vector<float> xf(x.begin(), x.end());
      EXPECT_EQ(median_checked(x), nth_reference(x)) << n;
      EXPECT_EQ(median_checked(xi), nth_reference(xi)) << n;
      EXPECT_EQ(median_checked(xf), nth_reference(xf)) << n;
    }
  }
  std::vector<double> big(100001);
  std::uniform_real_distribution<double> u(-1, 1);
  for (auto& v : big) v = u(rng);
  EXPECT_EQ(median_checked(big), nth_reference(big));
}

TEST(Median, ValuesAtAndBeyondThePads) {
  const std::int32_t lo = std::numeric_limits<std::int32_t>::lowest(), hi = std::numeric_limits<std::int32_t>::max();
  std::mt19937 rng(8);
  for (const int n : {5, 34, 36, 40, 120}) {
    std::vector<std::int32_t> x(static_cast<std::size_t>(n));
    for (auto& v : x) {
      const unsigned k = rng() % 5;
      v = k == 0 ? lo : k == 1 ? hi : k == 2 ? -hi : static_cast<std::int32_t>(rng() % 100);
    }
    EXPECT_EQ(median_checked(x), nth_reference(x)) << n;
    std::vector<double> d(x.begin(), x.end());
    for (auto& v : d) v = v == lo ? -kInf : v == hi ? kInf : v;
    EXPECT_EQ(median_checked(d), nth_reference(d)) << n;
  }
  // Mostly the smallest integer: the pads of the last group must lie at or below it.
  std::vector<std::int32_t> lows(36, lo);
  lows[0] = 5;
  EXPECT_EQ(median_checked(lows), lo);
}

TEST(Median, NoValuesAndNaN) {
  EXPECT_TRUE(std::isnan(median_checked<double>({})));
  EXPECT_TRUE(std::isnan(median_checked<float>({})));
  EXPECT_EQ(median_checked<std::int32_t>({}), 0);
  for (const int n : {1, 2, 10, 34, 35, 200}) {
    auto x = one_to(n);
    // n / 2 is a valid index even for n = 1; a single NaN at any length must decide the result.
    x[static_cast<std::size_t>(n / 2)] = kNaN;
    EXPECT_TRUE(std::isnan(median_checked(x))) << n;
  }
}

TEST(Median, StridedSection) {
  std::vector<double> a;
  // The section takes the even elements 80, 78, ..., 2, whose value of rank 20 is 40. Ignoring the
  // stride would take in the 1000s and give 80.
  for (int i = 0; i < 80; ++i) a.push_back(i % 2 == 0 ? 80 - i : 1000);
  EXPECT_EQ(KRFmedian_d1(Vec<const double>(a.data(), 40, 2)), 40);
}

}  // namespace
}  // namespace vx
