/*
 * Runs KRFunspike, which replaces points of a signal that lie outside limits or stick out from
 * their neighbours, and checks the signal, the errors and the count of replaced points. A table
 * covers the limits, the factor test and the error test; further tests pin down interpolation at
 * uneven x, outputs shorter than the input and a status that has already failed. Arrays reach the
 * kernel as views over local vectors, so a vector must keep its storage for as long as a view of
 * it is in use.
 */
#include "kernels/unspike.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "support.hpp"

namespace vx::units_test {
namespace {

using Unspike = KernelTest;

// Rows are filled by position, and lower, upper, factor and deviations share one type, so swapping
// two of these fields would still compile and quietly change what the rows mean. An empty optional
// leaves that argument out.
struct Case {
  const char* name;
  D y, e;
  std::optional<double> lower, upper, factor, deviations;
  D yout, eout;
  std::int32_t replaced;
};

TEST_F(Unspike, Table) {
  const D x = {1, 2, 3, 4, 5};
  const D e01(5, 0.1), e5(5, 5.0);
  // Error of a point halfway between two good neighbours with error 0.1: each weighs 1/2, so
  // sqrt(0.05^2 + 0.05^2) = sqrt(0.02) / 2, about 0.0707.
  const double r = std::sqrt(0.02) / 2;
  const std::nullopt_t no = std::nullopt;
  // With factor 2 the value 10 exceeds twice its neighbours' 1 and is replaced. With deviations 3
  // and errors of 5 it stays, since 3 * 5 = 15 already exceeds the difference of 9. A replaced end
  // point takes signal and error of the nearest good point unchanged: {10, 1, ...} with errors
  // {0.5, 0.2, ...} starts with 1 and 0.2. In the last row point 2 is filled from points 1 and 5
  // with weights 3/4 and 1/4, hence sqrt(0.3^2 + 0.1^2) / 4.
  const Case cases[] = {
      {"factor test replaces the spike", {1, 1, 10, 1, 1}, e01, no, no, 2.0, no, {1, 1, 1, 1, 1}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      {"error test replaces the spike", {1, 1, 10, 1, 1}, e01, no, no, no, 3.0, {1, 1, 1, 1, 1}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      {"large errors keep it", {1, 1, 10, 1, 1}, e5, no, no, no, 3.0, {1, 1, 10, 1, 1}, e5, 0},
      {"either test keeps it", {1, 1, 10, 1, 1}, e5, no, no, 2.0, 3.0, {1, 1, 10, 1, 1}, e5, 0},
      {"neighbours of one sign", {-1, 1, 10, 1, 1}, e01, no, no, 2.0, no, {-1, 1, 1, 1, 1}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      {"neighbours of mixed signs", {1, -1, 10, 1, 1}, e01, no, no, 2.0, no, {1, -1, 10, 1, 1}, e01, 0},
      {"upper limit", {1, 1, 10, 1, 1}, e01, no, 5.0, no, no, {1, 1, 1, 1, 1}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      {"upper limit at the first point", {10, 1, 1, 1, 1}, {0.5, 0.2, 0.1, 0.1, 0.1}, no, 5.0, no, no,
       {1, 1, 1, 1, 1}, {0.2, 0.2, 0.1, 0.1, 0.1}, 1},
      {"lower limit at the end", {1, 2, 3, 4, -9}, e01, 0.0, no, no, no, {1, 2, 3, 4, 4}, e01, 1},
      {"every point outside the range", {1, 2, 3, 4, 5}, e01, 10.0, no, no, no, D(5, 0.0), D(5, 0.0), 5},
      {"NaN limits are ignored", {1, 2, 3, 4, 5}, e01, kNaN, kNaN, no, no, {1, 2, 3, 4, 5}, e01, 0},
      {"no optional argument", {1, 1, 10, 1, 1}, e01, no, no, no, no, {1, 1, 10, 1, 1}, e01, 0},
      {"a dip below 1/factor", {4, 4, 1, 4, 4}, e01, no, no, 2.0, no, {4, 4, 4, 4, 4}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      {"factor below 1 acts as 1", {1, 1, 1.5, 1, 1}, e01, no, no, 0.5, no, {1, 1, 1, 1, 1}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      {"NaN factor acts as 1", {1, 1, 1.5, 1, 1}, e01, no, no, kNaN, no, {1, 1, 1, 1, 1}, {0.1, 0.1, r, 0.1, 0.1}, 1},
      // Point 3 is tested against points 2 and 4, both already marked bad.
      {"neighbour marked bad still serves", {1, 10, 1, 10, 1}, e01, no, no, 2.0, no, {1, 1, 1, 1, 1},
       {0.1, std::sqrt(0.1 * 0.1 * 9 + 0.01) / 4, r, std::sqrt(0.1 * 0.1 * 9 + 0.01) / 4, 0.1}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected error or count is -1, so one that the kernel leaves unwritten fails the
    // comparison.
    D yo(5, -1), eo(5, -1);
    std::int32_t replaced = -1;
    KRFunspike(status, cv(x), cv(c.y), cv(c.e), mv(yo), mv(eo), c.lower, c.upper, c.factor, c.deviations, &replaced);
    EXPECT_TRUE(near_all(yo, c.yout, 1e-15));
    EXPECT_TRUE(near_all(eo, c.eout, 1e-15));
    EXPECT_EQ(replaced, c.replaced);
  }
  EXPECT_TRUE(printed().empty());
}

TEST_F(Unspike, InterpolatesLinearlyInX) {
  const D x = {0, 1, 4, 5}, y = {0, 0, 8, 8}, e = {1, 1, 2, 1};
  D yo(4), eo(4);
  std::int32_t replaced = 0;
  // The window [4, 9] leaves points 3 and 4 good: the first two take the signal of point 3.
  KRFunspike(status, cv(x), cv(y), cv(e), mv(yo), mv(eo), 4.0, 9.0, std::nullopt, std::nullopt, &replaced);
  EXPECT_EQ(replaced, 2);
  // Exact comparison works because points before the first good one copy its signal instead of
  // interpolating.
  EXPECT_EQ(yo, (D{8, 8, 8, 8}));
  // The upper limit 50 removes points 2 and 3, which are filled from points 1 and 4 by distance in
  // x, not by index. x = 1 lies 1/5 of the way, giving 2 + 8 * 0.2 = 3.6 with error sqrt((0.8 *
  // 1)^2 + (0.2 * 2)^2), about 0.894.
  const D x2 = {0, 1, 4, 5}, y2 = {2, 100, 100, 10}, e2 = {1, 1, 1, 2};
  KRFunspike(status, cv(x2), cv(y2), cv(e2), mv(yo), mv(eo), std::nullopt, 50.0);
  EXPECT_TRUE(near_all(yo, {2, 2 + 8 * 0.2, 2 + 8 * 0.8, 10}, 1e-14));
  EXPECT_TRUE(near_all(eo, {1, std::sqrt(0.8 * 0.8 + 0.4 * 0.4), std::sqrt(0.2 * 0.2 + 1.6 * 1.6), 2}, 1e-14));
}

// An output one element shorter than the input: the kernel writes within every array, whether it
// interpolates, fills before the first or after the last good point, or zeroes everything.
TEST_F(Unspike, AShortOutputIsWrittenWithinItsLength) {
  // A double holds -777.5 exactly, so the guards can be compared with ==.
  constexpr double kGuard = -777.5;
  constexpr Index kPad = 3;
  const std::nullopt_t no = std::nullopt;
  struct Short {
    const char* name;
    D y;
    std::optional<double> lower, upper, factor;
  };
  const Short cases[] = {
      {"a spike inside", {1, 1, 10, 1, 1, 1}, no, no, 2.0},
      {"spikes at both ends", {9, 1, 2, 3, 4, 9}, no, 5.0, no},
      {"spikes after the last good point", {1, 2, 3, 9, 9, 9}, no, 5.0, no},
      {"no good point", {1, 2, 3, 4, 5, 6}, 10.0, no, no},
      {"no spike", {1, 2, 3, 4, 5, 6}, no, no, 2.0},
  };
  const Index n = 6;
  // Every array with guards before and after it; the view is its middle.
  const auto guarded = [&](Index length, double fill) {
    D a(static_cast<std::size_t>(length + 2 * kPad), kGuard);
    std::fill(a.begin() + kPad, a.end() - kPad, fill);
    return a;
  };
  // The view points into the vector's own storage, so the vector must not be resized while the
  // view is used. A length of 5 makes a vector of 11 elements, with the view starting at index 3.
  const auto inner = [&](D& a) { return Vec<double>(a.data() + kPad, static_cast<Index>(a.size()) - 2 * kPad); };
  const auto guards_intact = [&](const D& a) {
    return std::all_of(a.begin(), a.begin() + kPad, [&](double v) { return v == kGuard; }) &&
           std::all_of(a.end() - kPad, a.end(), [&](double v) { return v == kGuard; });
  };
  for (const Short& c : cases) {
    // One output has 5 elements and the other 6, in turn, so a kernel that took its length from
    // the longer one would overwrite a guard of the shorter.
    for (const bool short_error : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (short_error ? ", error output short" : ", signal output short"));
      D x = guarded(n, 0), y = guarded(n, 0), e = guarded(n, 0.1);
      for (Index i = 0; i < n; ++i) {
        inner(x)[i] = static_cast<double>(i + 1);
        inner(y)[i] = c.y[static_cast<std::size_t>(i)];
      }
      // The copies include the guards, so the comparisons after the call also catch a write just
      // outside an input.
      const D x0 = x, y0 = y, e0 = e;
      D yo = guarded(short_error ? n : n - 1, -1), eo = guarded(short_error ? n - 1 : n, -1);
      std::int32_t replaced = -1;
      KRFunspike(status, inner(x), inner(y), inner(e), inner(yo), inner(eo), c.lower, c.upper, c.factor, no,
                 &replaced);
      EXPECT_TRUE(guards_intact(yo));
      EXPECT_TRUE(guards_intact(eo));
      EXPECT_EQ(x, x0);
      EXPECT_EQ(y, y0);
      EXPECT_EQ(e, e0);
      // Starting from -1, this shows that a count was reported despite the short output; the
      // number itself is left open.
      EXPECT_GE(replaced, 0);
    }
  }
  EXPECT_TRUE(printed().empty());
}

TEST_F(Unspike, StatusIsIgnored) {
  // A status that already reports failure must not stop the kernel: the spike is still replaced
  // and nothing is printed.
  KRTstatus earlier = failed_status();
  const D x = {1, 2, 3, 4, 5}, y = {1, 1, 10, 1, 1}, e(5, 0.1);
  D yo(5), eo(5);
  KRFunspike(earlier, cv(x), cv(y), cv(e), mv(yo), mv(eo), std::nullopt, std::nullopt, 2.0);
  EXPECT_EQ(yo, D(5, 1.0));
  EXPECT_TRUE(printed().empty());
}

}  // namespace
}  // namespace vx::units_test
