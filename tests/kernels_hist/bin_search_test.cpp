/*
 * Checks two searches in increasing sequences against expected 1-based positions. The upper index
 * is that of the first element not below the value, or n + 1 if there is none; the lower index is
 * that of the last element not above it, or 0. A table covers runs, ends, empty input and NaN, and
 * further tests cover gaps, strided views and other element types.
 */
#include "kernels/bin_search.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "hist_support.hpp"

namespace vx {
namespace {

using test::kNaN;

// An exact match on a single element gives upper == lower; between elements upper is lower + 1; in
// a run of equal elements upper is the smaller.
struct SearchCase {
  std::vector<double> x;
  double v;
  std::int32_t upper;
  std::int32_t lower;
};

const SearchCase kSearchCases[] = {
    {{}, 1.0, 1, 0},
    {{}, kNaN, 1, 0},
    {{1, 2, 2, 2, 3}, 2.0, 2, 4},  // a run of equal elements: its first and its last
    {{1, 2, 2, 2, 3}, 1.0, 1, 1},
    {{1, 2, 2, 2, 3}, 3.0, 5, 5},
    {{1, 2, 2, 2, 3}, 0.5, 1, 0},
    {{1, 2, 2, 2, 3}, 4.0, 6, 5},
    {{1, 2, 3}, 2.5, 3, 2},
    {{5}, 4.0, 1, 0},
    {{5}, 5.0, 1, 1},
    {{5}, 6.0, 2, 1},
    {{5}, kNaN, 1, 1},
    {{1, 2, 3, 4, 5, 6, 7}, kNaN, 2, 6},  // every comparison false
    {{1, 2}, kNaN, 2, 1},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 6.5, 8, 7},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 6.0, 7, 7},
};

TEST(BinSearch, TableOfCases) {
  for (const auto& c : kSearchCases) {
    SCOPED_TRACE(::testing::Message() << "n=" << c.x.size() << " v=" << c.v);
    EXPECT_EQ(KRFupper_index(Vec<const double>(c.x), c.v), c.upper);
    EXPECT_EQ(KRFlower_index(Vec<const double>(c.x), c.v), c.lower);
  }
}

TEST(BinSearch, ValueStrictlyBetweenElementsGivesNeighbours) {
  std::vector<double> x;
  for (int i = 0; i < 37; ++i) x.push_back(0.5 * i * i);
  for (int i = 0; i + 1 < 37; ++i) {
    const double v = 0.5 * (x[i] + x[i + 1]);
    EXPECT_EQ(KRFupper_index(Vec<const double>(x), v), i + 2);
    EXPECT_EQ(KRFlower_index(Vec<const double>(x), v), i + 1);
  }
}

TEST(BinSearch, StridedSectionIsSearchedAsItsOwnSequence) {
  // Every other element of (0, 100, 1, 100, 2, 100, 3): the section (0, 1, 2, 3).
  const std::vector<double> a = {0, 100, 1, 100, 2, 100, 3};
  // Length 4, step 2. Positions count within the section, so 3.5 gives 5, one past its end.
  const Vec<const double> section(a.data(), 4, 2);
  EXPECT_EQ(KRFupper_index(section, 1.5), 3);
  EXPECT_EQ(KRFlower_index(section, 1.5), 2);
  EXPECT_EQ(KRFupper_index(section, 3.5), 5);
}

TEST(BinSearch, ElementTypesGiveTheSamePositions) {
  const std::vector<std::int32_t> xi = {1, 2, 2, 2, 3};
  const std::vector<float> xf = {1, 2, 2, 2, 3};
  EXPECT_EQ(KRFupper_index(Vec<const std::int32_t>(xi), 2), 2);
  EXPECT_EQ(KRFlower_index(Vec<const std::int32_t>(xi), 2), 4);
  EXPECT_EQ(KRFupper_index(Vec<const float>(xf), 2.0f), 2);
  EXPECT_EQ(KRFlower_index(Vec<const float>(xf), 2.0f), 4);
  EXPECT_EQ(KRFupper_index(Vec<const std::int32_t>(xi), 4), 6);
  EXPECT_EQ(KRFlower_index(Vec<const float>(xf), 0.5f), 0);
}

}  // namespace
}  // namespace vx
