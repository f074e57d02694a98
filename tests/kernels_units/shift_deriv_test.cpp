/*
 * Checks a constant shift and the first and second derivatives of a sampled curve with errors
 * against worked values. Inputs go in through read-only views from cv(), and results come back
 * through mv() views over vectors prefilled with a marker, so an element left unwritten shows up.
 * The two derivative kernels take the same arguments, which lets one parameterised suite put both
 * through the same refusals. Printed lines and the status then tell a refusal from a result.
 */
#include "kernels/shift_deriv.hpp"

#include <cmath>
#include <string>

#include "support.hpp"

namespace vx::units_test {
namespace {

using Derivatives = KernelTest;

TEST_F(Derivatives, ShiftAddsTheConstant) {
  const D x = {1, -2, 3.5};
  D out(3);
  KRFshift_array(cv(x), mv(out), 0);
  EXPECT_EQ(out, x);
  KRFshift_array(cv(x), mv(out), 2.5);
  EXPECT_EQ(out, (D{3.5, 0.5, 6}));
  KRFshift_array(cv(x), mv(out), kNaN);
  // NaN compares unequal to itself, so comparing whole vectors would fail here even for a right
  // result.
  for (double v : out) EXPECT_TRUE(std::isnan(v));
  // An output longer than x is written only as far as x reaches.
  D longer(5, -1);
  KRFshift_array(cv(x), mv(longer), 1);
  EXPECT_EQ(longer, (D{2, -1, 4.5, -1, -1}));
}

// One curve with its expected derivatives d1 and d2 and their errors e1 and e2. The end elements
// are 0 because a derivative needs a neighbour on both sides.
struct DerivCase {
  const char* name;
  D x, y, e;
  D d1, e1, d2, e2;
};

TEST_F(Derivatives, WorkedExamples) {
  // In the non-uniform case the slopes are 1 and 4 over spacings 1 and 2. Weighting each by the
  // other spacing gives (2 * 1 + 1 * 4) / 3 = 2, and the second derivative is 2 * (4 - 1) / 3 = 2.
  // Errors add in quadrature: the point weights -2/3, 1/2 and 1/6 give sqrt(26 / 36) = sqrt(6.5) /
  // 3.
  const DerivCase cases[] = {
      {"uniform", {0, 1, 2}, {1, 4, 9}, {1, 2, 1}, {0, 4, 0}, {0, std::sqrt(2.0) / 2, 0}, {0, 2, 0},
       {0, std::sqrt(18.0), 0}},
      {"non-uniform, exact for x squared", {0, 1, 3}, {0, 1, 9}, {1, 1, 1}, {0, 2, 0}, {0, std::sqrt(6.5) / 3, 0},
       {0, 2, 0}, {0, 2.0 / 3 * std::sqrt(3.5), 0}},
      {"uniform central differences", {0, 0.5, 1, 1.5}, {0, 1, 0, 2}, {1, 1, 1, 1}, {0, 0, 1, 0},
       {0, std::sqrt(2.0), std::sqrt(2.0), 0}, {0, -8, 12, 0}, {0, std::sqrt(6.0) * 4, std::sqrt(6.0) * 4, 0}},
      {"two points", {0, 1}, {5, 6}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {"one point", {3}, {5}, {1}, {0}, {0}, {0}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With -9 in place beforehand, the expected zeros at the ends must have been written by the
    // kernels.
    D d1(c.x.size(), -9), e1(c.x.size(), -9), d2(c.x.size(), -9), e2(c.x.size(), -9);
    KRFderiv_1_1d(cv(c.x), cv(c.y), cv(c.e), mv(d1), mv(e1), status);
    KRFderiv_2_1d(cv(c.x), cv(c.y), cv(c.e), mv(d2), mv(e2), status);
    EXPECT_TRUE(near_all(d1, c.d1, 1e-15));
    EXPECT_TRUE(near_all(e1, c.e1, 1e-15));
    EXPECT_TRUE(near_all(d2, c.d2, 1e-15));
    EXPECT_TRUE(near_all(e2, c.e2, 1e-15));
  }
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Derivatives, ZeroSpacingGivesInfinities) {
  // Equal neighbours pass the order check, which refuses a decrease. Both inner points then divide
  // by x[2] - x[1] = 0.
  const D x = {0, 1, 1, 2}, y = {0, 1, 2, 3}, e = {1, 1, 1, 1};
  D d(4), de(4);
  KRFderiv_1_1d(cv(x), cv(y), cv(e), mv(d), mv(de), status);
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(std::isfinite(d[1]));
  EXPECT_FALSE(std::isfinite(d[2]));
}

class DerivativeChecks : public KernelTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void run(const D& x, const D& y, const D& e, D& out, D& oute, KRTstatus& s) {
    if (GetParam() == "KRFderiv_1_1d")
      KRFderiv_1_1d(cv(x), cv(y), cv(e), mv(out), mv(oute), s);
    else
      KRFderiv_2_1d(cv(x), cv(y), cv(e), mv(out), mv(oute), s);
  }
  std::string tagged(const std::string& text) { return E(text + " (" + GetParam() + ")"); }
};

TEST_P(DerivativeChecks, SizesThenOrderAndOutputsUntouched) {
  // Lengths 3, 2, 4 and 1 raise three size messages, while oute matches x and raises none. The
  // step from 2 down to 1 is still reported after them.
  const D x = {0, 2, 1}, y = {1, 2}, e = {1, 2, 3, 4};
  D out(1, -5), oute(3, -5);
  run(x, y, e, out, oute, status);
  EXPECT_EQ(printed(), (Lines{tagged("Sizes of x and signal array do not correspond"),
                              tagged("Sizes of x and error array do not correspond"),
                              tagged("Sizes of x and output signal array do not correspond"),
                              E("x array not monotonically increasing(" + GetParam() + ")")}));
  EXPECT_EQ(out, D(1, -5));
  EXPECT_EQ(oute, D(3, -5));

  // A fresh status is needed, since the failed one would stop the next run before its checks.
  KRTstatus s2;
  // Two descending steps, 3 to 2 and 2 to 1, give a single order message.
  const D xd = {0, 1, 3, 2, 1};
  D o5(5, -5), oe5(4, -5);
  run(xd, D(5, 1.0), D(5, 1.0), o5, oe5, s2);
  EXPECT_EQ(printed(), (Lines{tagged("Sizes of x and output error array do not correspond"),
                              E("x array not monotonically increasing(" + GetParam() + ")")}));
  EXPECT_EQ(o5, D(5, -5));
}

TEST_P(DerivativeChecks, NoPointsIsRefused) {
  // Five empty arrays agree in size, so the missing data point is the one complaint left.
  D none;
  run(none, none, none, none, none, status);
  EXPECT_EQ(printed(), Lines{tagged("Must have at least one data point to take the derivative")});
  EXPECT_TRUE(failed(status));
}

TEST_P(DerivativeChecks, EarlierErrorStopsTheComputation) {
  KRTstatus earlier = failed_status();
  D out(3, -5), oute(3, -5);
  run({0, 1, 2}, {1, 4, 9}, {1, 1, 1}, out, oute, earlier);
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(out, D(3, -5));
}

INSTANTIATE_TEST_SUITE_P(Both, DerivativeChecks, ::testing::Values("KRFderiv_1_1d", "KRFderiv_2_1d"));

}  // namespace
}  // namespace vx::units_test
