#include "kernels/sort.hpp"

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
using test::kNaN;
using test::nan_with;

// The sort exactly as the algorithm is stated: plain recursion, 1-based, scans one element at a
// time. Quadratic on many equal values; the oracle for the order of NaN and signed zeros.
template <class T>
void reference_range(std::vector<T>& x, long first, long last) {
  if (last - first <= 16) return;
  auto X = [&](long i) -> T& { return x[static_cast<std::size_t>(i - 1)]; };
  const long mid = (first + last) / 2;
  if (X(mid) < X(first)) std::swap(X(first), X(mid));
  if (X(mid) > X(last)) {
    std::swap(X(mid), X(last));
    if (X(mid) < X(first)) std::swap(X(first), X(mid));
  }
  const T p = X(mid);
  long i = first, j = last;
  for (;;) {
    i = i + 1;  // a
    if (i >= j) break;
    if (!(X(i) > p)) continue;
    bool ended = false;
    for (;;) {  // b
      if (X(j) <= p) {
        std::swap(X(i), X(j));
        break;
      }
      j = j - 1;
      if (i >= j) {
        ended = true;
        break;
      }
    }
    if (ended) break;
  }
  reference_range(x, first, i - 1);
  reference_range(x, i, last);
}

template <class T>
std::vector<T> reference_sort(std::vector<T> x) {
  reference_range(x, 1, static_cast<long>(x.size()));
  for (std::size_t i = 1; i < x.size(); ++i) {
    const T v = x[i];
    if (x[i - 1] <= v) continue;
    x[i] = x[i - 1];
    long j = static_cast<long>(i) - 2;
    while (j >= 0 && !(x[static_cast<std::size_t>(j)] <= v)) {
      x[static_cast<std::size_t>(j + 1)] = x[static_cast<std::size_t>(j)];
      --j;
    }
    x[static_cast<std::size_t>(j + 1)] = v;
  }
  return x;
}

template <class T>
std::vector<T> sorted(std::vector<T> x) {
  KRFsort(Vec<T>(x));
  return x;
}

std::vector<std::int32_t> iota_i(int n, int start, int step) {
  std::vector<std::int32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(start + i * step);
  return v;
}

TEST(Sort, EdgeCasesOfIntegers) {
  const std::int32_t lo = std::numeric_limits<std::int32_t>::lowest(), hi = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    std::vector<std::int32_t> in;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one", {7}},
      {"two descending", {2, 1}},
      {"17, insertion pass alone", iota_i(17, 17, -1)},
      {"18, one partition", iota_i(18, 18, -1)},
      {"ascending", iota_i(200, -100, 1)},
      {"descending", iota_i(200, 100, -1)},
      {"extremes", {hi, 0, lo, -1, hi, lo, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, lo}},
      {"organ pipe",
       [] {
         auto v = iota_i(50, 0, 1);
         auto w = iota_i(50, 49, -1);
         v.insert(v.end(), w.begin(), w.end());
         return v;
       }()},
  };
  for (const auto& c : cases) {
    auto expected = c.in;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted(c.in), expected) << c.name;
    EXPECT_EQ(reference_sort(c.in), expected) << c.name;
  }
}

TEST(Sort, RealsAgreeWithTheStatedAlgorithmBitForBit) {
  // Values drawn from small pools so that ties, signed zeros and NaN (with payloads, to tell them
  // apart) are frequent; the longer arrays nest deeply enough to take the indexed scans.
  std::mt19937 rng(12345);
  const std::vector<std::vector<double>> pools = {
      {0.0, -0.0},
      {0.0, -0.0, 1.0, -1.0},
      {nan_with(1), nan_with(2), nan_with(3), 1.0, 2.0, 3.0, -0.0, 0.0},
      {nan_with(4), 5.0},
      {nan_with(5), nan_with(6), nan_with(7)},
      {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, nan_with(8)},
  };
  const std::size_t sizes[] = {0, 1, 2, 5, 16, 17, 18, 19, 33, 34, 35, 64, 100, 257, 1000, 3000};
  for (std::size_t p = 0; p < pools.size(); ++p)
    for (const std::size_t n : sizes)
      for (int rep = 0; rep < (n < 100 ? 20 : 3); ++rep) {
        std::vector<double> x(n);
        std::uniform_int_distribution<std::size_t> pick(0, pools[p].size() - 1);
        for (auto& v : x) v = pools[p][pick(rng)];
        ASSERT_EQ(bits(sorted(x)), bits(reference_sort(x))) << "pool " << p << " n " << n << " rep " << rep;
      }
}

TEST(Sort, NaNAmongOrderedInputAgreesWithTheStatedAlgorithm) {
  std::mt19937 rng(7);
  for (const int n : {50, 500, 4000}) {
    std::vector<double> up(static_cast<std::size_t>(n)), down, shuffled;
    for (int i = 0; i < n; ++i) up[static_cast<std::size_t>(i)] = i;
    for (int k = 0; k < n / 20; ++k) up[rng() % up.size()] = nan_with(static_cast<std::uint64_t>(k + 1));
    down.assign(up.rbegin(), up.rend());
    shuffled = up;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (const auto* x : {&up, &down, &shuffled}) EXPECT_EQ(bits(sorted(*x)), bits(reference_sort(*x))) << n;
  }
}

// NaN across the middle third: every pivot taken there is NaN and splits off one element, so the
// nesting grows far beyond its bound while the ranges are long; the partitions that follow, with
// ordinary pivots, must make exactly the exchanges of the stated algorithm.
TEST(Sort, DeepNestingThenOrdinaryPartitions) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-100, 100);
  std::vector<double> x(6000);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = (i >= 2000 && i < 4000) ? nan_with(i) : (i % 97 == 0 ? -0.0 : std::round(u(rng)));
  EXPECT_EQ(bits(sorted(x)), bits(reference_sort(x)));
}

// The deep nesting of a NaN band, then scans whose only stop is one element of a block of 32: the
// first or the last of its block, in the block a scan starts or ends in or in one between. The NaN
// pivots move nothing, so the values reach the scans as laid out below the pivot at position 511.
// Left: zeros of alternating sign around a single 2, the left scan's only stop; the order of the
// zeros tells which one was exchanged with it. Right: values above the pivot 1 and NaN (which stops
// neither scan) around a single 0, the right scan's only stop once the left one has stopped at
// position 1; the NaN end before the smallest value met before them, which tells where the 0 went.
TEST(Sort, ScansWhoseOnlyStopIsAtTheEdgeOfABlock) {
  constexpr std::size_t kOrdinary = 512, kBand = 512, kAfter = 1024;
  for (const bool left : {true, false})
    for (const std::size_t stop : {2, 30, 31, 32, 63, 64, 95, 96, 255, 256, 479, 480, 509, 510}) {
      std::vector<double> x(kOrdinary + kBand + kAfter, 5.0);
      for (std::size_t i = 0; i < kOrdinary; ++i) {
        if (left)
          x[i] = i % 2 == 1 ? -0.0 : 0.0;
        else
          x[i] = i % 3 == 1 ? nan_with(i + 1) : 1000.0 - static_cast<double>(i);
      }
      if (!left) {
        x[0] = 1.0;
        x[1] = 2.0;
        x[kOrdinary - 1] = 1.0;
      }
      x[stop] = left ? 2.0 : 0.0;
      for (std::size_t i = 0; i < kBand; ++i) x[kOrdinary + i] = nan_with(kOrdinary + i + 1);
      ASSERT_EQ(bits(sorted(x)), bits(reference_sort(x))) << (left ? "left" : "right") << " scan, stop at " << stop;
    }
}

TEST(Sort, FloatsAndStridedSections) {
  std::vector<float> f = {3.f, -0.f, 0.f, std::numeric_limits<float>::quiet_NaN(), -2.f, 1.f, 0.f, -0.f};
  for (int i = 0; i < 40; ++i) f.push_back(static_cast<float>((i * 37) % 11) - 5.f);
  EXPECT_EQ(bits(sorted(f)), bits(reference_sort(f)));

  // Every second element of an array is one section, sorted in place; the others stay.
  std::vector<double> a;
  for (int i = 0; i < 60; ++i) a.push_back(i % 2 == 0 ? 60 - i : -1);
  KRFsort_d1(Vec<double>(a.data(), 30, 2));
  for (int i = 0; i < 60; ++i) {
    if (i % 2 == 1) {
      EXPECT_EQ(a[static_cast<std::size_t>(i)], -1);
    } else if (i > 0) {
      EXPECT_LE(a[static_cast<std::size_t>(i - 2)], a[static_cast<std::size_t>(i)]);
    }
  }
}

TEST(Sort, RandomReals) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1e6, 1e6);
  for (const int n : {10, 1000, 100000}) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (auto& v : x) v = u(rng);
    auto expected = x;
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted(x), expected);
  }
}

// Each of these would nest about a million levels deep or take about 10^12 steps as the plain
// recursion runs it; they must finish with the right order.
TEST(Sort, MillionElementInputsStayFast) {
  const int n = 1000000;
  std::vector<std::int32_t> equal(n, 42);
  EXPECT_EQ(sorted(equal), equal);

  std::vector<std::int32_t> up = iota_i(n, -n / 2, 1), down(up.rbegin(), up.rend());
  EXPECT_EQ(sorted(up), up);
  EXPECT_EQ(sorted(down), up);

  // Equal values but one, smaller, at the end: every partition then splits off one element.
  std::vector<double> nearly(n, 5.0);
  nearly.back() = 1.0;
  auto expected = nearly;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted(nearly), expected);

  // All NaN: nothing moves in the partitions and the closing pass brings each NaN to the front.
  std::vector<double> nans(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) nans[static_cast<std::size_t>(i)] = nan_with(static_cast<std::uint64_t>(i + 1));
  std::vector<double> reversed(nans.rbegin(), nans.rend());
  EXPECT_EQ(bits(sorted(nans)), bits(reversed));

  // Signed zeros in random order: their order must come from the partition step itself.
  std::mt19937 rng(3);
  std::vector<double> zeros(static_cast<std::size_t>(n));
  for (auto& z : zeros) z = (rng() & 1) ? 0.0 : -0.0;
  const auto out = sorted(zeros);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double z) { return z == 0; }));
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](double z) { return std::signbit(z); }),
            std::count_if(zeros.begin(), zeros.end(), [](double z) { return std::signbit(z); }));
}

TEST(Sort, ManySignedZerosAgreeWithTheStatedAlgorithm) {
  std::mt19937 rng(5);
  std::vector<double> zeros(6000);  // the reference nests once per element
  for (auto& z : zeros) z = (rng() & 1) ? 0.0 : -0.0;
  EXPECT_EQ(bits(sorted(zeros)), bits(reference_sort(zeros)));
}

}  // namespace
}  // namespace vx
