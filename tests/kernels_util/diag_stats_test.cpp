#include "kernels/diag_stats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "util_support.hpp"

namespace vx {
namespace {

using test::Bools;
using test::in;
using test::kInf;
using test::kNaN;
using test::printed;
using B = std::vector<bool>;
using I = std::vector<std::int32_t>;
using V = std::vector<double>;

// The per-spectrum results of one test call, filled with markers that show what was written.
struct Results {
  explicit Results(std::size_t n) : codes(n, 0), norm_values(n, -1), norm_errors(n, -1), marker(n, 0) {}
  I codes;
  V norm_values, norm_errors;
  I marker;
  DiagOutputs outputs() {
    return {Vec<std::int32_t>(codes), Vec<double>(norm_values), Vec<double>(norm_errors), Vec<std::int32_t>(marker)};
  }
};

class Diag : public ::testing::Test {
 protected:
  void SetUp() override { standin::take_output(); }
};

TEST_F(Diag, VanadiumTestsInOrder) {
  //                 NaN  zero  low  high  good  good  2nd lo  good  1st hi  1st lo  good  2nd hi  bars  good  bad
  const V values = {kNaN, 0, 0.5, 200, 10, 11, 6, 10, 30, 2, 10.5, 13.5, 12.5, 10, 1000};
  const V errors(values.size(), 1.0);
  Bools good(B(values.size(), true));
  good.set(14, false);
  Results res(values.size());
  res.codes[14] = 9;
  const VanIntegralTests tests{.zero = true,
                               .low = 1.0,
                               .high = 100.0,
                               .first_low = 0.5,
                               .first_high = 2.0,
                               .second_low = 0.8,
                               .second_high = 1.2,
                               .error_bars = -3.0};
  KRFtest_van_integrals(values, errors, good, tests, res.outputs());

  EXPECT_EQ(good.values(),
            (B{false, false, false, false, true, true, false, true, false, false, true, false, true, true, false}));
  EXPECT_EQ(res.codes, (I{11, 2, 3, 4, 0, 0, 5, 0, 6, 5, 0, 6, 0, 0, 9}));
  EXPECT_EQ(res.marker, (I{-1, -1, -1, -1, 0, 0, -1, 0, -1, -1, 0, -1, 0, 0, 0}));
  // The first pass and the second pass both normalise by their median, 10 here.
  EXPECT_EQ(res.norm_values, (V{-1, -1, 0.5, 200, -1, -1, 0.6, -1, 3, 0.2, -1, 1.35, -1, -1, -1}));
  EXPECT_EQ(res.norm_errors, (V{-1, -1, 1, 1, -1, -1, 0.1, -1, 0.1, 0.1, -1, 0.1, -1, -1, -1}));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Diag, VanadiumZeroAndNegativeWithoutTheZeroTest) {
  // Neither the absolute low limit nor the first-pass low factor rejects values of 0 or below;
  // they take part in the median and only the second pass rejects them.
  const V values = {0, -1, 10, 10, 10};
  Bools good(B(5, true));
  Results res(5);
  KRFtest_van_integrals(values, in(V(5, 1.0)), good, {.low = 1.0, .first_low = 0.5, .second_low = 0.5}, res.outputs());
  EXPECT_EQ(good.values(), (B{false, false, true, true, true}));
  EXPECT_EQ(res.codes, (I{5, 5, 0, 0, 0}));
  EXPECT_EQ(res.norm_values, (V{0, -0.1, -1, -1, -1}));
}

TEST_F(Diag, VanadiumFirstPassAloneMakesNoMedianTest) {
  Bools good(B(3, true));
  Results res(3);
  VanIntegralTests tests;
  tests.first_low = 0.5;
  tests.first_high = 1.5;
  KRFtest_van_integrals(in(V{1, 100, 100}), in(V(3, 1.0)), good, tests, res.outputs());
  EXPECT_EQ(good.values(), B(3, true));
  EXPECT_EQ(res.codes, I(3, 0));
}

TEST_F(Diag, VanadiumEveryoneRejectedBeforeTheEnd) {
  VanIntegralTests tests;
  tests.error_bars = 2;
  {  // all undefined: stops before the median with the codes written
    Bools good(B(3, true));
    Results res(3);
    KRFtest_van_integrals(in(V{kNaN, kNaN, kNaN}), in(V(3, 1.0)), good, tests, res.outputs());
    EXPECT_EQ(res.codes, I(3, 11));
    EXPECT_EQ(res.marker, I(3, -1));
  }
  {  // all rejected by the first pass
    tests.first_high = 0.5;
    Bools good(B(2, true));
    Results res(2);
    KRFtest_van_integrals(in(V{1, 1}), in(V{0.5, 0.25}), good, tests, res.outputs());
    EXPECT_EQ(good.values(), B(2, false));
    EXPECT_EQ(res.codes, I(2, 6));
    EXPECT_EQ(res.norm_values, V(2, 1.0));
    EXPECT_EQ(res.norm_errors, (V{0.5, 0.25}));
    EXPECT_EQ(res.marker, I(2, -1));
  }
  {  // no outputs at all, as for the absolute normalisation
    Bools good(B(2, true));
    KRFtest_van_integrals(in(V{kNaN, 4}), in(V(2, 1.0)), good, tests);
    EXPECT_EQ(good.values(), (B{false, false}));
  }
}

TEST_F(Diag, VanadiumRefusesArraysOfOtherLengths) {
  Bools good(B(2, true));
  Results res(3);
  KRFtest_van_integrals(in(V{kNaN, 0, 1}), in(V(3, 1.0)), good, {.zero = true}, res.outputs());
  EXPECT_EQ(printed(), test::Lines{"Per-spectrum arrays of different lengths (KRFtest_van_integrals)"});
  EXPECT_EQ(good.values(), B(2, true));
  EXPECT_EQ(res.codes, I(3, 0));
}

TEST_F(Diag, RatioOfTwoVanadiumRuns) {
  const V first(4, 1.0), second = {0.98, 1.0, 1.02, 1.2};
  for (const double tolerance : {5.0, 0.2}) {
    Bools good(B(4, true));
    I codes(4, 0);
    V ratios(4, -1);
    KRFtest_van_ratio(first, in(V(4, 0.1)), second, in(V(4, 0.1)), good, tolerance, 0.0, Vec<std::int32_t>(codes),
                      Vec<double>(ratios));
    EXPECT_EQ(good.values(), (B{true, true, true, false}));
    EXPECT_EQ(codes, (I{0, 0, 0, 8}));
    EXPECT_NEAR(ratios[3], 1.2 / std::sqrt(1.0 * 1.02), 1e-15);
    EXPECT_NEAR(ratios[3], 1.18818, 5e-6);
    EXPECT_EQ(ratios[0], -1);
  }
  // No tolerance: the band [1, 1]; an odd count takes the middle ratio.
  Bools good(B(4, true));
  good.set(3, false);
  I codes(4, 0);
  KRFtest_van_ratio(in(V{1, 1, 1, 1}), in(V(4, 0)), in(V{2, 4, 8, 7}), in(V(4, 0)), good, std::nullopt, std::nullopt,
                    Vec<std::int32_t>(codes));
  EXPECT_EQ(good.values(), (B{false, true, false, false}));
  EXPECT_EQ(codes, (I{8, 0, 8, 0}));
}

TEST_F(Diag, RatioWithZeroFirstRunValues) {
  // 0/0 is left out of the median and, a NaN failing both comparisons, kept good with its outputs
  // untouched; x/0 is infinite, ranked last and rejected.
  Bools good(B(5, true));
  I codes(5, 0);
  V ratios(5, -1);
  KRFtest_van_ratio(in(V{0, 0, 1, 1, 1}), in(V(5, 0)), in(V{0, 1, 1, 1, 1.01}), in(V(5, 0)), good, 5.0, std::nullopt,
                    Vec<std::int32_t>(codes), Vec<double>(ratios));
  EXPECT_EQ(good.values(), (B{true, false, true, true, true}));
  EXPECT_EQ(codes, (I{0, 8, 0, 0, 0}));
  EXPECT_EQ(ratios[0], -1);
  EXPECT_EQ(ratios[1], kInf);
  // Every ratio 0/0: no median, every normalised ratio NaN, nothing rejected.
  Bools undefined(B(3, true));
  I kept(3, 0);
  KRFtest_van_ratio(in(V(3, 0)), in(V(3, 0)), in(V(3, 0)), in(V(3, 0)), undefined, 5.0, std::nullopt,
                    Vec<std::int32_t>(kept));
  EXPECT_EQ(undefined.values(), B(3, true));
  EXPECT_EQ(kept, I(3, 0));
  // No good spectrum: nothing changes.
  Bools none(B(2, false));
  KRFtest_van_ratio(in(V{1, 1}), in(V(2, 0)), in(V{9, 9}), in(V(2, 0)), none, 5.0);
  EXPECT_EQ(none.values(), B(2, false));
}

TEST_F(Diag, DataIntegrals) {
  const V values = {0, 1, 1.1, 0.9, 5, 0, 3}, errors = {1, 0.1, 0.1, 0.1, 0.1, 1, 0.1};
  for (const bool zero_reject : {true, false}) {
    Bools good(B(7, true));
    good.set(6, false);
    Results res(7);
    res.codes[6] = 9;
    KRFtest_data_integrals(values, errors, good, zero_reject, 2.0, -3.0, Vec<std::int32_t>(res.codes),
                           Vec<double>(res.norm_values), Vec<double>(res.norm_errors));
    // The median of the good non-zero values 1, 1.1, 0.9 and 5 is 1.
    EXPECT_EQ(res.norm_values, (V{-1, -1, -1, -1, 5, -1, -1}));
    EXPECT_EQ(res.norm_errors, (V{-1, -1, -1, -1, 0.1, -1, -1}));
    if (zero_reject) {
      EXPECT_EQ(good.values(), (B{false, true, true, true, false, false, false}));
      EXPECT_EQ(res.codes, (I{2, 0, 0, 0, 6, 2, 9}));
    } else {
      EXPECT_EQ(good.values(), (B{true, true, true, true, false, true, false}));
      EXPECT_EQ(res.codes, (I{0, 0, 0, 0, 6, 0, 9}));
    }
  }
  // Nothing good and non-zero: no median and no rejection by it.
  Bools good(B(2, true));
  Results res(2);
  KRFtest_data_integrals(in(V{0, 0}), in(V(2, 1.0)), good, false, 2.0, 3.0, Vec<std::int32_t>(res.codes),
                         Vec<double>(res.norm_values), Vec<double>(res.norm_errors));
  EXPECT_EQ(good.values(), B(2, true));
}

TEST_F(Diag, WeightedStats) {
  const V values = {1, 2, 3, 10}, weights = {1, 1, 2, 0};
  double mean = 0, spread = 0, median = 0;
  KRFweighted_stats(values, weights, std::nullopt, &mean, &spread, &median);
  EXPECT_DOUBLE_EQ(mean, 2.25);
  EXPECT_DOUBLE_EQ(spread, std::sqrt(2.75 / 4));
  EXPECT_EQ(median, 2);
  const Bools selection{true, false, true, true};
  KRFweighted_stats(values, weights, Vec<const bool>(selection), &mean, nullptr, &median);
  EXPECT_DOUBLE_EQ(mean, 7.0 / 3);
  EXPECT_EQ(median, 3);
  const Bools none{false, false, false, false};
  KRFweighted_stats(values, weights, Vec<const bool>(none), &mean, &spread, &median);
  EXPECT_TRUE(std::isnan(mean) && std::isnan(spread) && std::isnan(median));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Diag, PackMasked) {
  V out(2, 9);
  KRFpack_masked(in(V{1, 2, 3}), Bools{false, true, true}, out);
  EXPECT_EQ(out, (V{2, 3}));
  KRFpack_masked(in(V{5, 6}), Bools{true, true}, out);
  EXPECT_EQ(out, (V{5, 6}));
  KRFpack_masked(in(V{1, 2, 3}), Bools{true, true, true}, out);
  EXPECT_EQ(out, (V{0, 0}));
  EXPECT_EQ(printed(), test::Lines{"this should not happen"});
  out.assign(2, 9);
  KRFpack_masked(in(V{1}), Bools{false, true, true}, out);
  EXPECT_EQ(out, (V{0, 0}));
  EXPECT_EQ(printed(), test::Lines{"Mask of 3 elements longer than the 1 values (KRFpack_masked)"});
}

}  // namespace
}  // namespace vx
