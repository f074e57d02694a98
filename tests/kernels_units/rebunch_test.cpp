/*
 * Checks the rebunching kernels, which merge every n neighbouring bins or points into one, on
 * tables of small inputs. The one-dimensional results are compared with hand-worked numbers, and
 * the two-dimensional histogram kernels are then compared with the one-dimensional one, spectrum
 * by spectrum. The combined x and y kernel is in turn compared with an x pass followed by a y
 * pass. The last tests cover refused arguments, a failed allocation and a status that already
 * holds an error, looking at what happens to the output arrays.
 */
#include "kernels/rebunch.hpp"

#include <cmath>

#include "support.hpp"

namespace vx::units_test {
namespace {

using Rebunch = KernelTest;

// Histogram axes hold bin boundaries, so x and xout are one longer than their values and errors.
// With distribution set, values are per unit of x and are weighted by bin width; otherwise they
// are plain counts that add up.
struct HistCase {
  const char* name;
  D x, y, e;
  bool distribution;
  std::int32_t n;
  D xout, yout, eout;
};

// Counts add, and errors add in quadrature. For x = {0, 1, 2, 4}, y = {1, 2, 3} and n = 2 the
// first bunch is 1 + 2 = 3 as counts, but (1 * 1 + 2 * 1) / 2 = 1.5 as a distribution. The
// leftover bin forms a bunch of its own and keeps its value 3 in both modes, since its width
// cancels out.
TEST_F(Rebunch, HistogramTable) {
  const D x11 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ones10(10, 1.0);
  const double r3 = std::sqrt(3.0);
  const HistCase cases[] = {
      {"N=10 n=3: partial last bunch", x11, ones10, ones10, false, 3, {0, 3, 6, 9, 10}, {3, 3, 3, 1}, {r3, r3, r3, 1}},
      {"N=9 n=3: full bunches only", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, D(9, 1.0), D(9, 1.0), false, 3,
       {0, 3, 6, 9}, {3, 3, 3}, {r3, r3, r3}},
      {"n >= N: one bunch", {0, 1, 2, 4}, {1, 2, 3}, {1, 1, 2}, false, 7, {0, 4}, {6}, {std::sqrt(6.0)}},
      {"n = 1: copy, errors as absolute values", {0, 1, 2, 4}, {1, -2, 3}, {-1, 1, -2}, false, 1, {0, 1, 2, 4},
       {1, -2, 3}, {1, 1, 2}},
      {"worked example, counts", {0, 1, 2, 4}, {1, 2, 3}, {1, 1, 2}, false, 2, {0, 2, 4}, {3, 3},
       {std::sqrt(2.0), 2}},
      {"worked example, distribution", {0, 1, 2, 4}, {1, 2, 3}, {1, 1, 2}, true, 2, {0, 2, 4}, {1.5, 3},
       {std::sqrt(2.0) / 2, 2}},
      {"distribution, uneven partial bunch", {0, 1, 3, 6, 10}, {4, 2, 1, 3}, {1, 1, 1, 1}, true, 3, {0, 6, 10},
       {(4.0 + 4 + 3) / 6, 3}, {std::sqrt(1.0 + 4 + 9) / 6, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtrArray<double, 1> xo, yo, eo;
    KRFrebunch_1d_hist(cv(c.x), cv(c.y), cv(c.e), xo, yo, eo, c.distribution, c.n, status);
    EXPECT_FALSE(failed(status));
    EXPECT_TRUE(near_all(values(xo), c.xout, 1e-15));
    EXPECT_TRUE(near_all(values(yo), c.yout, 1e-15));
    EXPECT_TRUE(near_all(values(eo), c.eout, 1e-15));
  }
  EXPECT_TRUE(printed().empty());
}

// Points are averaged, not summed: {1, 2}, {3, 4} and {5} give 1.5, 3.5 and 5. The last bunch
// holds one point, so its value 10 and error 3 are divided by 1 and not by 2.
TEST_F(Rebunch, PointsDivideThePartialBunchByItsOwnCount) {
  const D x = {1, 2, 3, 4, 5}, y = {2, 4, 6, 8, 10}, e = {1, 1, 1, 1, 3};
  PtrArray<double, 1> xo, yo, eo;
  KRFrebunch_1d_points(cv(x), cv(y), cv(e), xo, yo, eo, 2, status);
  EXPECT_TRUE(near_all(values(xo), {1.5, 3.5, 5}, 1e-15));
  EXPECT_TRUE(near_all(values(yo), {3, 7, 10}, 1e-15));
  EXPECT_TRUE(near_all(values(eo), {std::sqrt(2.0) / 2, std::sqrt(2.0) / 2, 3}, 1e-15));
}

TEST_F(Rebunch, CoreCountsFromTheValuesExtentAlone) {
  const D y(10, 0.0);
  // A zero count on entry asks the core for the number of bunches, so the other arrays can be
  // empty. Ten values give 4 bunches of up to 3, or 3 bunches of up to 4, both rounded up.
  std::int32_t nout = 0;
  KRFrebunch_1d_hist_core(3, nout, cv(y), {}, {}, {}, {}, {}, false);
  EXPECT_EQ(nout, 4);
  nout = 0;
  KRFrebunch_1d_points_core(4, nout, cv(y), {}, {}, {}, {}, {});
  EXPECT_EQ(nout, 3);
  // A filling call whose outputs are too short writes nothing.
  const D x(11, 1.0);
  D xo(3, -7.0), yo(2, -7.0), eo(2, -7.0);
  // A non-zero count selects filling. Four bunches need 5 boundaries and 4 values, more than the 3
  // and 2 supplied.
  nout = 4;
  KRFrebunch_1d_hist_core(3, nout, cv(y), cv(x), cv(y), mv(xo), mv(yo), mv(eo), false);
  EXPECT_EQ(xo, D(3, -7.0));
  EXPECT_EQ(yo, D(2, -7.0));
}

// Two-dimensional data: 4 bins along x, 3 spectra along y.
struct Grid2d {
  D x = {0, 1, 3, 4, 7};
  D y = {10, 11, 13, 16};
  // Stored with x running fastest, so each group of four is one spectrum, a column of the 4 by 3
  // grid. The uneven bin widths make the distribution and count results differ.
  D s = {1, 2, 3, 4, /**/ 5, -6, 7, 8, /**/ 9, 10, 11, -12};
  D e = {1, 2, 1, 2, /**/ 0.5, 1, 1.5, 2, /**/ 3, 1, 2, 1};
  Index nx = 4, ny = 3;
};

TEST_F(Rebunch, AlongXEachSpectrumAsInOneDimension) {
  const Grid2d g;
  for (bool distribution : {false, true}) {
    PtrArray<double, 1> xo;
    PtrArray<double, 2> so, eo;
    KRFrebunch_2d_hist_x(cv(g.x), cm(g.s, 4, 3), cm(g.e, 4, 3), xo, so, eo, distribution, 3, status);
    // The four bins make a full bunch of 3 and a partial one of 1. Checked with ASSERT because the
    // loop below takes columns by index.
    ASSERT_EQ(so.extent(0), 2);
    ASSERT_EQ(so.extent(1), 3);
    for (Index j = 0; j < g.ny; ++j) {
      PtrArray<double, 1> x1, y1, e1;
      KRFrebunch_1d_hist(cv(g.x), cm(g.s, 4, 3).column(j), cm(g.e, 4, 3).column(j), x1, y1, e1, distribution, 3,
                         status);
      // Exact equality, not a tolerance: both kernels are expected to do the same arithmetic in
      // the same order.
      EXPECT_EQ(values(xo), values(x1));
      EXPECT_EQ(values(so.column(j)), values(y1));
      EXPECT_EQ(values(eo.column(j)), values(e1));
    }
    PtrArray<double, 1> xp;
    // so and eo still hold the histogram result here, so the call must also cope with outputs
    // already in use. Column 1 averages to (5 - 6 + 7) / 3 = 2, followed by the lone 8.
    KRFrebunch_2d_points_x(cv(D{1, 2, 3, 4}), cm(g.s, 4, 3), cm(g.e, 4, 3), xp, so, eo, 3, status);
    EXPECT_TRUE(near_all(values(xp), {2, 4}));
    EXPECT_TRUE(near_all(values(so.column(1)), {2, 8}));
  }
  EXPECT_FALSE(failed(status));
}

TEST_F(Rebunch, AlongYEachRowAsInOneDimension) {
  const Grid2d g;
  for (bool distribution : {false, true}) {
    PtrArray<double, 1> yo;
    PtrArray<double, 2> so, eo;
    KRFrebunch_2d_hist_y(cv(g.y), cm(g.s, 4, 3), cm(g.e, 4, 3), yo, so, eo, distribution, 2, status);
    ASSERT_EQ(so.extent(0), 4);
    ASSERT_EQ(so.extent(1), 2);
    for (Index i = 0; i < g.nx; ++i) {
      PtrArray<double, 1> y1, s1, e1;
      // A row is a view that steps across the columns, so this also runs the one-dimensional
      // kernel on data that is not contiguous.
      KRFrebunch_1d_hist(cv(g.y), cm(g.s, 4, 3).row(i), cm(g.e, 4, 3).row(i), y1, s1, e1, distribution, 2, status);
      EXPECT_EQ(values(yo), values(y1));
      EXPECT_EQ(values(so.row(i)), values(s1));
      EXPECT_EQ(values(eo.row(i)), values(e1));
    }
  }
  PtrArray<double, 1> yp;
  PtrArray<double, 2> so, eo;
  KRFrebunch_2d_points_y(cv(D{10, 11, 13}), cm(g.s, 4, 3), cm(g.e, 4, 3), yp, so, eo, 2, status);
  EXPECT_TRUE(near_all(values(yp), {10.5, 13}));
  // Spectra 0 and 1 are averaged for each x bin: (1 + 5) / 2 = 3, (2 - 6) / 2 = -2, and so on.
  // Spectrum 2 is left alone, which is why its errors come back unchanged below.
  EXPECT_TRUE(near_all(values(so.column(0)), {3, -2, 5, 6}));
  EXPECT_TRUE(near_all(values(eo.column(1)), {3, 1, 2, 1}));
  EXPECT_FALSE(failed(status));
}

TEST_F(Rebunch, BothAxesIsXThenY) {
  const Grid2d g;
  // Unit bunches on histogram axes: the inputs, errors as absolute values.
  PtrArray<double, 1> xo, yo;
  PtrArray<double, 2> so, eo;
  // The flags are distribution for x and y, then histogram or points for x and y, followed by the
  // two bunch sizes.
  KRFrebunch_2d_xy(cv(g.x), cv(g.y), cm(g.s, 4, 3), cm(g.e, 4, 3), xo, yo, so, eo, false, false, true, true, 1, 1,
                   status);
  EXPECT_EQ(values(xo), g.x);
  EXPECT_EQ(values(yo), g.y);
  EXPECT_EQ(values(so), g.s);
  EXPECT_EQ(values(eo), g.e);

  // x histogram (distribution), y points: the x pass then the y pass.
  const D ypts = {10, 11, 13};
  KRFrebunch_2d_xy(cv(g.x), cv(ypts), cm(g.s, 4, 3), cm(g.e, 4, 3), xo, yo, so, eo, true, false, true, false, 3, 2,
                   status);
  // Four x bins in threes give 2 bunches and so 3 boundaries; three y points in pairs give 2
  // points. The arrays were larger after the first call, so the kernel has to resize them.
  EXPECT_EQ(xo.size(), 3);
  EXPECT_EQ(yo.size(), 2);
  PtrArray<double, 1> xa;
  PtrArray<double, 2> sa, ea;
  KRFrebunch_2d_hist_x(cv(g.x), cm(g.s, 4, 3), cm(g.e, 4, 3), xa, sa, ea, true, 3, status);
  PtrArray<double, 1> yb;
  PtrArray<double, 2> sb, eb;
  // The y pass takes the output of the x pass, the order that the combined kernel must match.
  KRFrebunch_2d_points_y(cv(ypts), sa.grid(), ea.grid(), yb, sb, eb, 2, status);
  EXPECT_EQ(values(xo), values(xa));
  EXPECT_EQ(values(yo), values(yb));
  EXPECT_EQ(values(so), values(sb));
  EXPECT_EQ(values(eo), values(eb));
  EXPECT_FALSE(failed(status));
}

TEST_F(Rebunch, BadBunchSizeAndSizesAreRefusedBeforeAllocation) {
  const D x = {0, 1, 2, 4}, y = {1, 2, 3}, e = {1, 1, 2};
  PtrArray<double, 1> xo, yo, eo;
  KRFrebunch_1d_hist(cv(x), cv(y), cv(e), xo, yo, eo, false, 0, status);
  EXPECT_EQ(printed(), Lines{E("Check that the bunching factor is at least 1 (KRFrebunch_1d_hist)")});
  EXPECT_FALSE(xo.associated());

  KRTstatus s2;
  KRFrebunch_1d_points(cv(x), cv(y), cv(D{1, 1}), xo, yo, eo, -3, s2);
  // The checks do not stop at the first fault: the bunch size and both size mismatches are
  // reported in one call. Points need as many x values as signals, so 4 against 3 is a mismatch
  // here though it is right for a histogram.
  EXPECT_EQ(printed(), (Lines{E("Check that the bunching factor is at least 1 (KRFrebunch_1d_points)"),
                              E("Sizes of x and signal arrays do not correspond (KRFrebunch_1d_points)"),
                              E("Sizes of signal and error arrays do not correspond (KRFrebunch_1d_points)")}));
  EXPECT_FALSE(yo.associated());

  KRTstatus s3;
  PtrArray<double, 2> so, eo2;
  const D s(6, 1.0);
  KRFrebunch_2d_xy(cv(D{0, 1, 2}), cv(D{0, 1, 2, 3}), cm(s, 2, 3), cm(s, 2, 3), xo, yo, so, eo2, false, false, true,
                   false, 1, 0, s3);
  EXPECT_EQ(printed(), (Lines{E("Check that the bunching factor is at least 1 (KRFrebunch_2d_xy)"),
                              E("Sizes of y and signal arrays do not correspond (KRFrebunch_2d_xy)")}));
  EXPECT_FALSE(so.associated());

  KRTstatus s4;
  // One boundary and no values do agree in size, so the complaint is about the missing bin alone.
  KRFrebunch_1d_hist(cv(D{0}), cv(D{}), cv(D{}), xo, yo, eo, false, 2, s4);
  EXPECT_EQ(printed(), Lines{E("Must have at least one bin to perform rebunching (KRFrebunch_1d_hist)")});
}

TEST_F(Rebunch, FailedAllocationWritesNothing) {
  const D x = {0, 1, 2, 4}, y = {1, 2, 3}, e = {1, 1, 2};
  PtrArray<double, 1> xo, yo, eo;
  // Arms a failure for the next array creation, so it must come directly before the call. The
  // first output made is xo; yo and eo are still created.
  standin::fail_next_creations(1);
  KRFrebunch_1d_hist(cv(x), cv(y), cv(e), xo, yo, eo, false, 2, status);
  EXPECT_TRUE(failed(status));
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 1U);
  // Only the start of the message is compared; rfind from position 0 is a prefix test.
  EXPECT_EQ(lines[0].rfind(E("KRFallocDims: out of memory when allocating array dimensions "), 0), 0U);
  EXPECT_FALSE(xo.associated());
  // The arrays that could be made are left as the host made them.
  EXPECT_EQ(values(yo), D(2, 0.0));
  EXPECT_EQ(values(eo), D(2, 0.0));

  // An error already in the status: the outputs are allocated but not filled.
  KRTstatus earlier = failed_status();
  PtrArray<double, 2> so, eo2;
  const D s(6, 1.0);
  KRFrebunch_2d_hist_y(cv(D{0, 1, 2, 3}), cm(s, 2, 3), cm(s, 2, 3), xo, so, eo2, false, 2, earlier);
  // Two rows by two bunches, still zero although the input is all ones.
  EXPECT_EQ(values(so), D(4, 0.0));
}

}  // namespace
}  // namespace vx::units_test
