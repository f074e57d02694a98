/*
 * Checks KRFrank, which fills an array with 1-based positions in ascending order of value, and
 * KRFrank_unique, which lists one position per distinct value and returns their count. rank_of and
 * unique_of wrap the kernels for vectors, while stable_reference and unique_reference build the
 * expected lists with standard algorithms. Hand-worked lists pin the order of ties, and seeded
 * random input compares kernel and reference over many lengths. NaN has tests of its own, as
 * ranking keeps its positions while the unique form drops them.
 */
#include "kernels/rank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "util_support.hpp"

namespace vx {
namespace {

using test::kInf;
using test::kNaN;
using I = std::vector<std::int32_t>;

// The index array is filled with -7, which is no position, so entries the kernel leaves alone stay
// visible. SIZE_MAX stands for as many entries as values.
template <class T>
I rank_of(const std::vector<T>& x, std::size_t nr = SIZE_MAX) {
  I r(nr == SIZE_MAX ? x.size() : nr, -7);
  KRFrank<T>(x, r);
  return r;
}

// r has room for every value though only the first count entries are meaningful, so the rest is
// cut off; std::max keeps a negative count from becoming a huge size.
template <class T>
std::pair<std::int32_t, I> unique_of(const std::vector<T>& x) {
  I r(x.size(), -7);
  std::int32_t count = -1;
  KRFrank_unique<T>(x, r, count);
  r.resize(static_cast<std::size_t>(std::max(count, 0)));
  return {count, r};
}

// The stable ranking by an independent route.
template <class T>
I stable_reference(const std::vector<T>& x) {
  I r(x.size());
  std::iota(r.begin(), r.end(), 1);
  // The indices count from 1, hence x[a - 1], and equal values keep the ascending order set by
  // iota. x must hold no NaN, which would break the ordering that std::stable_sort requires.
  std::stable_sort(r.begin(), r.end(), [&](std::int32_t a, std::int32_t b) { return x[a - 1] < x[b - 1]; });
  return r;
}

// One position per distinct value (NaN left out), ascending: the smallest position holding the
// value, or the next one when that is odd (1-based) and the next holds an equal value.
template <class T>
I unique_reference(const std::vector<T>& x) {
  std::vector<T> distinct;
  for (const T v : x)
    if (!(v != v)) distinct.push_back(v);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end(), [](T a, T b) { return a == b; }), distinct.end());
  I r;
  for (const T v : distinct) {
    std::size_t p = 0;
    while (!(x[p] == v)) ++p;
    // p counts from 0, so an even p is an odd position. In {5, 5, 3} the 5 moves from position 1
    // to 2; in {5, 3, 5, 5} it stays at 1, as the next value is 3.
    if (p % 2 == 0 && p + 1 < x.size() && x[p + 1] == v) ++p;
    r.push_back(static_cast<std::int32_t>(p + 1));
  }
  return r;
}

TEST(Rank, WorkedExamples) {
  // Entry k holds the position of the k-th smallest value: in {3, 1, 2} the 1 stands at 2, the 2
  // at 3 and the 3 at 1.
  EXPECT_EQ(rank_of<double>({3, 1, 2}), (I{2, 3, 1}));
  EXPECT_EQ(rank_of<double>({5, 5, 5}), (I{1, 2, 3}));
  EXPECT_EQ(rank_of<double>({2, 1, 2, 1}), (I{2, 4, 1, 3}));
  EXPECT_EQ(rank_of<std::int32_t>({}), I{});
  EXPECT_EQ(rank_of<std::int32_t>({9}), I{1});
  // Nine values: a tail of one in the fours and a left run without a right run when doubling.
  EXPECT_EQ(rank_of<std::int32_t>({9, 8, 7, 6, 5, 4, 3, 2, 1}), (I{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(rank_of<std::int32_t>({4, 1, 4, 1, 4, 1, 4, 1, 0}), (I{9, 2, 4, 6, 8, 1, 3, 5, 7}));
}

TEST(Rank, IndexArrayShorterOrLongerThanTheValues) {
  // Shorter: only the first nr values are ranked.
  EXPECT_EQ(rank_of<double>({3, 2, 1, 0}, 2), (I{2, 1}));
  // Longer: the entries beyond the values keep what they held.
  EXPECT_EQ(rank_of<double>({3, 2, 1}, 5), (I{3, 2, 1, -7, -7}));
  std::int32_t count = -1;
  I r(2, -7);
  const I none;
  KRFrank_unique_i1(none, r, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(r, (I{-7, -7}));
}

TEST(Rank, NaNFollowsTheComparisonsAsWritten) {
  // A pair holding a NaN is exchanged whichever side the NaN is on.
  EXPECT_EQ(rank_of<double>({kNaN, 1}), (I{2, 1}));
  EXPECT_EQ(rank_of<double>({1, kNaN}), (I{2, 1}));
  // Whatever the comparisons make of it, the result is a permutation.
  std::mt19937 rng(1);
  std::vector<double> x(1000);
  for (auto& v : x) v = (rng() % 5 == 0) ? kNaN : static_cast<double>(rng() % 50);
  I r = rank_of(x);
  // Once sorted, the ranks must be 1 to 1000 without gap or repeat, wherever the NaN ended up.
  std::sort(r.begin(), r.end());
  I all(x.size());
  std::iota(all.begin(), all.end(), 1);
  EXPECT_EQ(r, all);
}

TEST(Rank, StrictlyDescendingInputOfAnyLength) {
  for (int n = 1; n <= 70; ++n) {
    std::vector<float> x;
    I expected;
    for (int i = 0; i < n; ++i) x.push_back(static_cast<float>(n - i)), expected.push_back(n - i);
    EXPECT_EQ(rank_of(x), expected) << n;
    EXPECT_EQ(unique_of(x).second, expected) << n;
  }
}

TEST(Rank, AgreesWithStableSortOnRandomInput) {
  std::mt19937 rng(2024);
  for (int n = 0; n <= 300; n += (n < 40 ? 1 : 37)) {
    for (const int distinct : {2, 10, 1000000}) {
      std::vector<std::int32_t> xi(static_cast<std::size_t>(n));
      for (auto& v : xi) v = static_cast<std::int32_t>(rng() % static_cast<unsigned>(distinct)) - distinct / 2;
      const std::vector<double> xd(xi.begin(), xi.end());
      EXPECT_EQ(rank_of(xi), stable_reference(xi)) << n;
      EXPECT_EQ(rank_of(xd), stable_reference(xd)) << n;
    }
  }
  std::vector<double> big(200000);
  for (auto& v : big) v = static_cast<double>(rng() % 1000);
  EXPECT_EQ(rank_of(big), stable_reference(big));
}

TEST(RankUnique, WorkedExamples) {
  struct Case {
    std::vector<double> x;
    std::int32_t count;
    I r;
  };
  const Case cases[] = {
      {{}, 0, {}},
      {{4}, 1, {1}},
      {{5, 5}, 1, {2}},
      {{5, 3, 5, 5}, 2, {2, 1}},
      {{5, 5, 3}, 2, {3, 2}},
      {{-kInf, 1, 2}, 3, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    const auto [count, r] = unique_of(c.x);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(r, c.r);
  }
  const auto [count, r] = unique_of<std::int32_t>({std::numeric_limits<std::int32_t>::lowest(), 0});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r, (I{1, 2}));
}

TEST(RankUnique, NaNIsNeitherListedNorCounted) {
  EXPECT_EQ(unique_of<double>({kNaN}).first, 0);
  EXPECT_EQ(unique_of<double>({kNaN, kNaN, kNaN}).first, 0);
  // The 1 stands at position 4. The 2 is first met at position 2, an even one, so it is kept
  // without looking at the next value.
  const auto [count, r] = unique_of<double>({kNaN, 2, kNaN, 1, 2, kNaN});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r, (I{4, 2}));
}

TEST(RankUnique, AgreesWithTheRuleOfFirstPositions) {
  std::mt19937 rng(77);
  for (int n = 1; n <= 400; n += (n < 40 ? 1 : 23)) {
    for (const int distinct : {1, 3, 20, 1000000}) {
      std::vector<std::int32_t> xi(static_cast<std::size_t>(n));
      for (auto& v : xi) v = static_cast<std::int32_t>(rng() % static_cast<unsigned>(distinct));
      std::vector<double> xd(xi.begin(), xi.end());
      for (auto& v : xd)
        if (rng() % 7 == 0) v = kNaN;
      // Integer and double results share one loop because the two tuples have the same type; the
      // kernel runs twice for each tuple, once for the count and once for the list.
      for (const auto& [count, r, expected] :
           {std::tuple{unique_of(xi).first, unique_of(xi).second, unique_reference(xi)},
            std::tuple{unique_of(xd).first, unique_of(xd).second, unique_reference(xd)}}) {
        EXPECT_EQ(count, static_cast<std::int32_t>(expected.size())) << n;
        EXPECT_EQ(r, expected) << n;
      }
    }
  }
}

}  // namespace
}  // namespace vx
