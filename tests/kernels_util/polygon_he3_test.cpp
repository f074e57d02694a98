/*
 * Checks KRFpolygon_area against shapes worked out by hand, and KRFhe3_tube_efficiency and
 * KRFchebyshev_series against tabulated and limiting values. The polygon tests share a fixture
 * whose status collects errors, while printed() returns the message lines. The He3 tests need no
 * fixture, as they only compare return values. Polygon outputs mostly start at -9, so a value that
 * was never written is told apart from a computed one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/status.hpp"
#include "kernels/he3.hpp"
#include "kernels/polygon.hpp"
#include "util_support.hpp"

namespace vx {
namespace {

using test::in;
using test::printed;
using V = std::vector<double>;

class Polygon : public ::testing::Test {
 protected:
  // Lines captured before the test are discarded, so that printed() shows what this test produced.
  void SetUp() override { standin::take_output(); }
  KRTstatus status;
};

TEST_F(Polygon, AreaAndCentroid) {
  struct Case {
    V x, y;
    double area;
    std::array<double, 2> centroid;
  };
  // The area is signed: counter-clockwise vertices give a positive value, clockwise ones a
  // negative value with the same centroid. Two vertices give area 0 and their midpoint, and one
  // vertex gives itself.
  const Case cases[] = {
      {{0, 1, 1, 0}, {0, 0, 1, 1}, 1, {0.5, 0.5}},
      {{0, 0, 1, 1}, {0, 1, 1, 0}, -1, {0.5, 0.5}},  // clockwise
      {{0, 4, 0}, {0, 0, 3}, 6, {4.0 / 3, 1}},
      {{1e6, 1e6 + 4, 1e6}, {1e6, 1e6, 1e6 + 3}, 6, {1e6 + 4.0 / 3, 1e6 + 1}},  // far from the origin
      {{2, 4}, {1, 5}, 0, {3, 3}},
      {{2}, {7}, 0, {2, 7}},
  };
  for (const auto& c : cases) {
    double area = -9, area_only = -9;
    std::array<double, 2> centroid{-9, -9};
    KRFpolygon_area(c.x, c.y, status, &area, &centroid);
    KRFpolygon_area(c.x, c.y, status, &area_only);
    EXPECT_DOUBLE_EQ(area, c.area);
    EXPECT_DOUBLE_EQ(area_only, c.area);
    // The tolerance is relative, so it suits both 0.5 and 1e6; an expected coordinate of 0 would
    // leave no tolerance at all.
    EXPECT_NEAR(centroid[0], c.centroid[0], 1e-9 * std::abs(c.centroid[0]));
    EXPECT_NEAR(centroid[1], c.centroid[1], 1e-9 * std::abs(c.centroid[1]));
  }
  // Moved far away the area stays exact, the coordinates being taken about the mean.
  double area = 0;
  KRFpolygon_area(in(V{1e6, 1e6 + 1, 1e6 + 1, 1e6}), in(V{1e6, 1e6, 1e6 + 1, 1e6 + 1}), status, &area);
  EXPECT_EQ(area, 1);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
}

TEST_F(Polygon, DegenerateAndEmpty) {
  double area = -9;
  std::array<double, 2> centroid{};
  KRFpolygon_area(in(V{0, 1, 2}), in(V{0, 1, 2}), status, &area, &centroid);  // on one line
  EXPECT_EQ(area, 0);
  EXPECT_FALSE(std::isfinite(centroid[0]));
  KRFpolygon_area(in(V{}), in(V{}), status, &area, &centroid);
  EXPECT_EQ(area, 0);
  EXPECT_TRUE(std::isnan(centroid[0]) && std::isnan(centroid[1]));
  KRFpolygon_area(in(V{0, 1, 2}), in(V{0, 1, 2}), status);  // nothing asked
  EXPECT_FALSE(failed(status));
}

TEST_F(Polygon, LengthsDiffer) {
  double area = -9;
  std::array<double, 2> centroid{-9, -9};
  KRFpolygon_area(in(V{0, 1, 1, 0}), in(V{0, 0, 1}), status, &area, &centroid);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(),
            test::Lines{"+VEMOEXC-E, Length of x and y arrays of vertex coordinates inconsistent in KRFpolygon_area"});
  EXPECT_EQ(area, -9);
  EXPECT_EQ(centroid, (std::array<double, 2>{-9, -9}));
  EXPECT_EQ(status.messages[0].code, 3);
}

TEST(He3, EfficiencyTableForFactorTen) {
  struct Row {
    double energy, alpha, efficiency;
  };
  const Row rows[] = {
      {1, 17.1457084, 0.9965616}, {2.5, 10.8438982, 0.9912376}, {3.2, 9.5847424, 0.9886692}, {5, 7.6677939, 0.9818099},
      {25, 3.4291417, 0.9015727}, {100, 1.7145708, 0.7170558},  {500, 0.7667794, 0.4437890},
  };
  for (const auto& r : rows) {
    // alpha is recomputed as a check on the table row itself: energy 25 gives 11.911 / sqrt(25 /
    // 2.0721) = 3.429.
    EXPECT_NEAR(10 * 1.191105108213264 / std::sqrt(r.energy / 2.0720999240875244), r.alpha, 5e-8) << r.energy;
    EXPECT_NEAR(KRFhe3_tube_efficiency(r.energy, 10), r.efficiency, 5e-8) << r.energy;
  }
}

TEST(He3, SeriesAndBranches) {
  // With x = 3 on [0, 4], y = (6 - 4) / 4 = 0.5 and the sum is 1 + 1.5 - 2.5 = 0; a single term
  // leaves half the first coefficient, 1.
  const std::vector<double> c = {2, 3, 5};
  // 0.5 c1 + c2 T1(y) + c3 T2(y) with y = (2x - a - b) / (b - a).
  EXPECT_DOUBLE_EQ(KRFchebyshev_series(0, 4, c, 3, 3), 1 + 3 * 0.5 + 5 * (2 * 0.25 - 1));
  EXPECT_EQ(KRFchebyshev_series(0, 4, c, 1, 3), 1);
  EXPECT_DOUBLE_EQ(KRFchebyshev_series(-1, 1, c, 3, 2), 1 + 3 * 2 + 5 * 7);  // outside the interval
  // Continuity of the blend: at alpha 9 and 10 the two forms agree to about 1e-7.
  const double e9 = 2.0720999240875244 * std::pow(11.91105108213264 / 9, 2);
  const double e10 = 2.0720999240875244 * std::pow(11.91105108213264 / 10, 2);
  EXPECT_NEAR(KRFhe3_tube_efficiency(e9, 10), 0.98706570, 1e-7);
  EXPECT_NEAR(KRFhe3_tube_efficiency(e10, 10), 0.98963062, 2e-7);
  EXPECT_NEAR(KRFhe3_tube_efficiency(e9 * (1 - 1e-12), 10), KRFhe3_tube_efficiency(e9 * (1 + 1e-12), 10), 2e-7);
  EXPECT_EQ(KRFhe3_tube_efficiency(0, 10), 1);
  EXPECT_EQ(KRFhe3_tube_efficiency(7, 0), 0);
  EXPECT_TRUE(std::isnan(KRFhe3_tube_efficiency(-1, 10)));
}

}  // namespace
}  // namespace vx
