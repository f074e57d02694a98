#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "hist_support.hpp"
#include "kernels/integrate.hpp"

namespace vx {
namespace {

using test::E;
using test::kNaN;
using test::Lines;
using test::W;

using Opt = std::optional<double>;

std::string T(const std::string& text) { return text + " (integrate_2d_hist)"; }

/// One call of integrate_2d_hist: the arguments that select a mode and the results it gave.
struct Call {
  // x = (0, 1, 2, 3) histogram, y = (10, 20, 30) histogram, columns (1, 2, 3) and (2, 4, 6), errors 1.
  Index nx = 3, ny = 2;
  std::vector<double> s = test::columns({{1, 2, 3}, {2, 4, 6}});
  std::vector<double> e = std::vector<double>(6, 1.0);
  Index enx = 3, eny = 2;
  std::vector<double> x = {0, 1, 2, 3}, y = {10, 20, 30};
  bool xh = true, yh = true;
  std::optional<bool> xd, yd;
  Opt xmin, xmax, ymin, ymax;
  std::optional<std::int32_t> jlo, jhi;
  bool scalars = false;
  std::optional<Index> out_size, axis_size;  // present: the three arrays are given
  std::optional<Index> err_out_size;         // error_out of another size than signal_out

  double val = 99, err = 99;
  std::vector<double> so, eo, ao;
  Lines lines;

  Call& along_x() {
    xd = false;
    xmin = xmax = kNaN;
    out_size = ny;
    axis_size = static_cast<Index>(y.size());
    return *this;
  }
  Call& along_y() {
    yd = false;
    ymin = ymax = kNaN;
    out_size = nx;
    axis_size = static_cast<Index>(x.size());
    return *this;
  }
  Call& both() {
    xd = yd = false;
    xmin = xmax = ymin = ymax = kNaN;
    scalars = true;
    return *this;
  }
  Call& range(std::int32_t lo, std::int32_t hi) {
    jlo = lo;
    jhi = hi;
    scalars = true;
    return *this;
  }

  Call& run(KRTstatus& status) {
    std::optional<Vec<double>> vs, ve, va;
    if (out_size) {
      so.assign(static_cast<std::size_t>(*out_size), 77.0);
      eo.assign(static_cast<std::size_t>(err_out_size.value_or(*out_size)), 77.0);
      ao.assign(static_cast<std::size_t>(axis_size.value_or(0)), 77.0);
      vs = Vec<double>(so);
      ve = Vec<double>(eo);
      va = Vec<double>(ao);
    }
    integrate_2d_hist(test::mat(s, nx, ny), test::mat(e, enx, eny), status, x, xd, xh, xmin, xmax,
                      scalars ? &val : nullptr, scalars ? &err : nullptr, ymin, ymax, y, yd, yh, vs, ve, va, jlo, jhi);
    lines = test::printed();
    return *this;
  }
  Call& run() {
    KRTstatus status;
    return run(status);
  }
};

using V = std::vector<double>;
const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r15 = std::sqrt(1.5);

TEST(Integrate2d, AlongX) {
  Call c;
  c.along_x().run();
  EXPECT_EQ(c.so, V({6, 12}));
  EXPECT_EQ(c.eo, V({r3, r3}));
  EXPECT_EQ(c.ao, V({10, 20, 30}));
  EXPECT_TRUE(c.lines.empty());

  Call h;
  h.along_x();
  h.xmin = 0.5;
  h.xmax = 2.5;
  h.run();
  EXPECT_EQ(h.so, V({4, 8}));
  EXPECT_EQ(h.eo, V({r15, r15}));
}

TEST(Integrate2d, AlongXALimitOnABoundaryTakesNothingOfANanBeyondIt) {
  // Five rows, so that both the block of four and the single row take the rule.
  Call c;
  c.ny = c.eny = 5;
  c.y = {10, 20, 30, 40, 50, 60};
  c.s = test::columns({{1, kNaN, 3}, {2, kNaN, 6}, {1, kNaN, 3}, {2, kNaN, 6}, {1, kNaN, 3}});
  c.e = std::vector<double>(15, 1.0);
  c.along_x();
  c.xmin = 2.0;
  c.xmax = 3.0;
  c.run();
  EXPECT_EQ(c.so, V({3, 6, 3, 6, 3}));
  EXPECT_EQ(c.eo, V({1, 1, 1, 1, 1}));
  EXPECT_TRUE(c.lines.empty());
}

TEST(Integrate2d, AlongY) {
  Call c;
  c.along_y().run();
  EXPECT_EQ(c.so, V({3, 6, 9}));
  EXPECT_EQ(c.eo, V({r2, r2, r2}));
  EXPECT_EQ(c.ao, V({0, 1, 2, 3}));

  Call inside;  // both limits inside the first y bin: half of it, no square root
  inside.along_y();
  inside.ymin = 12;
  inside.ymax = 17;
  inside.run();
  EXPECT_EQ(inside.so, V({0.5, 1, 1.5}));
  EXPECT_EQ(inside.eo, V({0.5, 0.5, 0.5}));
}

TEST(Integrate2d, OverBoth) {
  Call c;
  c.both().run();
  EXPECT_DOUBLE_EQ(c.val, 18);
  EXPECT_DOUBLE_EQ(c.err, std::sqrt(6.0));
  EXPECT_TRUE(c.lines.empty());

  // The y limits are the one-dimensional kernel's, with its tag.
  Call low;
  low.both();
  low.ymin = 5;
  low.run();
  EXPECT_DOUBLE_EQ(low.val, 18);
  EXPECT_EQ(low.lines, Lines({W("Lower integration limit less than minimum abscissa (integrate_1d_hist)")}));
}

TEST(Integrate2d, SpectrumRange) {
  struct RangeCase {
    std::int32_t lo, hi;
    double val, err;
    Lines lines;
  };
  const RangeCase cases[] = {
      {2, 2, 12, r3, {}},
      {1, 2, 18, std::sqrt(6.0), {}},
      {0, 2, 0, 0, {E("low spectrum index invalid(integrate_2d_hist)")}},
      {1, 3, 0, 0, {E("high spectrum index invalid(integrate_2d_hist)")}},
      {0,
       3,
       0,
       0,
       {E("low spectrum index invalid(integrate_2d_hist)"), E("high spectrum index invalid(integrate_2d_hist)")}},
      {2, 1, 0, 0, {}},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(::testing::Message() << rc.lo << ".." << rc.hi);
    Call c;
    c.range(rc.lo, rc.hi).run();
    EXPECT_DOUBLE_EQ(c.val, rc.val);
    EXPECT_DOUBLE_EQ(c.err, rc.err);
    EXPECT_EQ(c.lines, rc.lines);
  }
}

TEST(Integrate2d, PointDataAlongX) {
  // One point per spectrum is accepted and integrates to 0.
  Call one;
  one.nx = one.enx = 1;
  one.s = {5, 7};
  one.e = {1, 1};
  one.x = {0};
  one.xh = false;
  one.along_x().run();
  EXPECT_EQ(one.so, V({0, 0}));
  EXPECT_EQ(one.eo, V({0, 0}));
  EXPECT_TRUE(one.lines.empty());

  // The range mode sums exactly the per-spectrum values of the x mode.
  Call px;
  px.x = {0, 1, 2};
  px.xh = false;
  px.along_x();
  px.xmin = 0.5;
  px.xmax = 1.7;
  px.run();
  Call pr;
  pr.x = {0, 1, 2};
  pr.xh = false;
  pr.xmin = 0.5;
  pr.xmax = 1.7;
  pr.range(2, 2).run();
  EXPECT_EQ(pr.val, px.so[1]);
  EXPECT_EQ(pr.err, px.eo[1]);
}

TEST(Integrate2d, ErrorsAndTheirOutputs) {
  // Output arrays of the wrong size: that message alone; outputs zero and the axis copied.
  Call wrong;
  wrong.along_x();
  wrong.out_size = 3;
  wrong.run();
  EXPECT_EQ(wrong.lines,
            Lines({E(T("Size of supplied output arrays incompatible with desired integration operation"))}));
  EXPECT_EQ(wrong.so, V({0, 0, 0}));
  EXPECT_EQ(wrong.eo, V({0, 0, 0}));
  EXPECT_EQ(wrong.ao, V({10, 20, 30}));

  Call above;
  above.along_x();
  above.xmin = 5;
  above.run();
  EXPECT_EQ(above.lines, Lines({E(T("Lower integration limit greater than maximum abscissa"))}));
  EXPECT_EQ(above.so, V({0, 0}));

  Call yshort;
  yshort.along_y();
  yshort.y = {10, 20};
  yshort.axis_size = 4;
  yshort.run();
  EXPECT_EQ(yshort.lines, Lines({E(T("Sizes of y and signal arrays do not correspond"))}));

  Call bins;  // histogram x for an array without x positions
  bins.nx = bins.enx = 0;
  bins.s.clear();
  bins.e.clear();
  bins.x = {0};
  bins.along_x().run();
  EXPECT_EQ(bins.lines, Lines({E(T("must have at least one bin to perform integration"))}));

  Call none;  // no result variables at all
  none.xd = false;
  none.xmin = none.xmax = kNaN;
  none.run();
  EXPECT_EQ(none.lines,
            Lines({E("Invalid parameter specification: must specify result variables(integrate_2d_hist)")}));

  Call only_jlo;  // no mode: val and err keep their values
  only_jlo.scalars = true;
  only_jlo.jlo = 1;
  only_jlo.run();
  EXPECT_EQ(only_jlo.lines, Lines({E("Invalid parameter specification (integrate_2d_hist)")}));
  EXPECT_EQ(only_jlo.val, 99);
  EXPECT_EQ(only_jlo.err, 99);

  Call nothing;  // neither a mode nor results: both messages, in order
  nothing.run();
  EXPECT_EQ(nothing.lines,
            Lines({E("Invalid parameter specification: must specify result variables(integrate_2d_hist)"),
                   E("Invalid parameter specification (integrate_2d_hist)")}));
}

TEST(Integrate2d, ErrorOnEntryWritesZeroOnly) {
  KRTstatus status = test::failed_status();
  Call c;
  c.along_x().run(status);
  EXPECT_EQ(c.so, V({0, 0}));
  EXPECT_EQ(c.eo, V({0, 0}));
  EXPECT_TRUE(c.lines.empty());
}

// Sizes that disagree are refused and nothing outside the arrays is touched.
TEST(Integrate2d, MismatchedShapesAreRefused) {
  Call error_shape;
  error_shape.along_x();
  error_shape.e = {1, 1, 1};
  error_shape.eny = 1;
  error_shape.run();
  EXPECT_EQ(error_shape.lines, Lines({E(T("Sizes of signal and error arrays do not correspond"))}));
  EXPECT_EQ(error_shape.so, V({0, 0}));

  Call long_axis;  // axis_out longer than y would be filled from beyond y
  long_axis.along_x();
  long_axis.axis_size = 5;
  long_axis.run();
  EXPECT_EQ(long_axis.lines,
            Lines({E(T("Size of supplied output arrays incompatible with desired integration operation"))}));
  EXPECT_EQ(long_axis.ao, V({10, 20, 30, 77, 77}));

  Call congruent;
  congruent.along_x();
  congruent.err_out_size = 1;
  congruent.run();
  EXPECT_EQ(congruent.lines, Lines({E(T("Output error and value arrays not congruent"))}));

  Call no_arrays;  // x mode with only val and err: refused, val and err untouched
  no_arrays.xd = false;
  no_arrays.xmin = no_arrays.xmax = kNaN;
  no_arrays.scalars = true;
  no_arrays.run();
  EXPECT_EQ(no_arrays.lines,
            Lines({E("Invalid parameter specification: must specify result variables(integrate_2d_hist)")}));
  EXPECT_EQ(no_arrays.val, 99);

  Call no_scalars;  // xy mode with only the arrays: refused
  no_scalars.both();
  no_scalars.scalars = false;
  no_scalars.out_size = 2;
  no_scalars.axis_size = 3;
  no_scalars.run();
  EXPECT_EQ(no_scalars.lines,
            Lines({E("Invalid parameter specification: must specify result variables(integrate_2d_hist)")}));

  Call short_x;  // the limits are not compared with boundaries x does not have
  short_x.along_x();
  short_x.x = {0, 1};
  short_x.xmin = -1;
  short_x.xmax = 10;
  short_x.run();
  EXPECT_EQ(short_x.lines, Lines({E(T("Sizes of x and signal arrays do not correspond")),
                                  W(T("Lower integration limit less than minimum abscissa"))}));
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every line of the two-dimensional integral is, bit for bit, the one-dimensional integral of that
// column or row alone.
TEST(Integrate2d, LinesEqualOneDimensionalResultsBitForBit) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto axis = [&](Index n) {
    std::vector<double> a(static_cast<std::size_t>(n));
    a[0] = u(gen) - 0.5;
    for (Index i = 1; i < n; ++i) a[i] = a[i - 1] + 0.05 + u(gen);
    return a;
  };
  const auto limit = [&](const std::vector<double>& a) -> Opt {
    const double r = u(gen);
    if (r < 0.2) return std::nullopt;
    if (r < 0.3) return kNaN;
    return a.front() + (a.back() - a.front()) * (1.2 * u(gen) - 0.1);
  };
  int integrated = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    const Index nx = 1 + static_cast<Index>(u(gen) * 21), ny = 1 + static_cast<Index>(u(gen) * 21);
    const bool hist = trial % 2 == 0, dist = trial % 4 == 0, along_y = trial % 3 == 0;
    const Index n = along_y ? ny : nx;
    if (!hist && n < 2) continue;
    std::vector<double> s(static_cast<std::size_t>(nx * ny)), e(s.size());
    for (auto& v : s) v = 10 * u(gen) - 3;
    for (auto& v : e) v = u(gen);
    const std::vector<double> a = axis(hist ? n + 1 : n);
    Opt lo = limit(a), hi = limit(a);
    if (lo && hi && *hi < *lo) std::swap(lo, hi);

    KRTstatus status2, status1;
    const Index lines = along_y ? nx : ny;
    std::vector<double> so(static_cast<std::size_t>(lines)), eo(so.size()), ao(0);
    const std::vector<double> other(static_cast<std::size_t>(along_y ? nx : ny), 0.0);
    const Vec<const double> xs = along_y ? Vec<const double>(other) : Vec<const double>(a);
    const Vec<const double> ys = along_y ? Vec<const double>(a) : Vec<const double>(other);
    const Opt xl = along_y ? Opt() : (lo ? lo : Opt(kNaN)), xu = along_y ? Opt() : (hi ? hi : Opt(kNaN));
    const Opt yl = along_y ? (lo ? lo : Opt(kNaN)) : Opt(), yu = along_y ? (hi ? hi : Opt(kNaN)) : Opt();
    integrate_2d_hist(test::mat(s, nx, ny), test::mat(e, nx, ny), status2, xs, along_y ? std::optional<bool>() : dist,
                      hist, xl, xu, nullptr, nullptr, yl, yu, ys, along_y ? std::optional<bool>(dist) : std::nullopt,
                      hist, Vec<double>(so), Vec<double>(eo), Vec<double>(ao), std::nullopt, std::nullopt);
    test::printed();
    // The same limits along one line draw the same messages, tagged by the one-dimensional kernel.
    for (Index m = 0; m < lines; ++m) {
      const Vec<const double> sl =
          along_y ? Vec<const double>(s.data() + m, ny, nx) : Vec<const double>(s.data() + m * nx, nx);
      const Vec<const double> el =
          along_y ? Vec<const double>(e.data() + m, ny, nx) : Vec<const double>(e.data() + m * nx, nx);
      double val = 0, err = 0;
      KRTstatus status;
      if (hist)
        integrate_1d_hist(val, err, a, sl, el, dist, lo, hi, status);
      else
        integrate_1d_points(val, err, a, sl, el, lo, hi, status);
      test::printed();
      EXPECT_EQ(failed(status), failed(status2));
      if (!failed(status)) ++integrated;
      EXPECT_TRUE(same_bits(so[m], val)) << m << ": " << so[m] << " vs " << val;
      EXPECT_TRUE(same_bits(eo[m], err)) << m << ": " << eo[m] << " vs " << err;
    }
  }
  EXPECT_GT(integrated, 1000);  // most trials integrate rather than stop at a limit
}

}  // namespace
}  // namespace vx
