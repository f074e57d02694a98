/*
 * Checks the regrouping kernels, which merge input bins into output bins of at least a requested
 * width between two limits. A caller first counts the output bins, then sizes the arrays and fills
 * them, and regroup_1d() wraps these two steps for the one-dimensional tests. The two-dimensional
 * kernels are compared with that result spectrum by spectrum, along x and, on transposed data,
 * along y. Other tests pin the refusal messages, the permitted combinations of optional arguments,
 * and what is left in the outputs and the count after a refusal.
 */
#include "kernels/regroup.hpp"

#include <cmath>
#include <optional>

#include "support.hpp"

namespace vx::units_test {
namespace {

using Regroup = KernelTest;

/// Counting call then filling call of the one-dimensional kernel on the given data.
struct Result {
  // Starts at -1, a value that is no valid count, so a kernel that never sets it is noticed.
  std::int32_t count = -1;
  D x, y, e;
};

Result regroup_1d(double xmin, double dx, double xmax, bool distribution, const D& x, const D& y, const D& e,
                  KRTstatus& status) {
  Result r;
  // With the boundaries alone and no outputs, the kernel only counts.
  KRFregroup_1d_hist(xmin, dx, xmax, distribution, cv(x), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, &r.count, status);
  // A refused call or an empty result leaves the vectors empty; nothing is filled.
  if (r.count <= 0) return r;
  // Boundaries number one more than the bins they enclose.
  r.x.assign(static_cast<std::size_t>(r.count) + 1, 0);
  r.y.assign(static_cast<std::size_t>(r.count), 0);
  r.e.assign(static_cast<std::size_t>(r.count), 0);
  std::int32_t filled = -1;
  KRFregroup_1d_hist(xmin, dx, xmax, distribution, cv(x), cv(y), cv(e), mv(r.x), mv(r.y), mv(r.e), &filled, status);
  // Both calls must agree, because the arrays were sized from the first count.
  EXPECT_EQ(filled, r.count);
  return r;
}

struct Case {
  const char* name;
  // A positive dx is a fixed width, a negative one a width proportional to the boundary (-0.5
  // means steps of 1.5 times), and zero keeps the input bins.
  double xmin, dx, xmax;
  bool distribution;
  D x, y, e;
  D xout, yout, eout;
};

// Output boundaries are always input boundaries: each is the first one at or beyond the previous
// output boundary plus the step. From 1 with dx = -0.5 the targets are 1.5, 3, 4.5 and 7.5, which
// land on 2, 3, 5 and 8. From 0 with dx = 2 and a limit of 5 the boundaries are 0, 2 and 4; the
// next would be 6, so the input bin from 4 to 5 is dropped. As a distribution, {2, 4} over widths
// 1 and 2 gives (2 + 8) / 3 = 10 / 3.
TEST_F(Regroup, WorkedExamples) {
  const D x6 = {0, 1, 2, 3, 4, 5}, y5 = {1, 2, 3, 4, 5}, e5 = {1, 1, 1, 1, 1};
  const D x8 = {1, 2, 3, 4, 5, 6, 7, 8}, y7 = {1, 1, 1, 1, 1, 1, 1};
  const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
  const Case cases[] = {
      {"linear, trailing bin dropped", 0, 2, 5, false, x6, y5, e5, {0, 2, 4}, {3, 7}, {r2, r2}},
      {"linear from a limit inside a bin", 0.5, 2, 5, false, x6, y5, e5, {1, 3, 5}, {5, 9}, {r2, r2}},
      {"logarithmic", 1, -0.5, 8, false, x8, y7, y7, {1, 2, 3, 5, 8}, {1, 1, 2, 3}, {1, 1, r2, r3}},
      {"zero width keeps every bin", 0, 0, 5, false, x6, y5, e5, x6, y5, e5},
      {"counts", 0, 3, 3, false, {0, 1, 3}, {2, 4}, {1, 1}, {0, 3}, {6}, {r2}},
      {"distribution", 0, 3, 3, true, {0, 1, 3}, {2, 4}, {1, 1}, {0, 3}, {10.0 / 3}, {std::sqrt(5.0) / 3}},
      {"linear limit zero accepted", 0, 0.1, 2, false, {0, 1, 2}, {1, 2}, {1, 1}, {0, 1, 2}, {1, 2}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The shared status is passed to each case, so the check after the loop covers them all.
    const Result r = regroup_1d(c.xmin, c.dx, c.xmax, c.distribution, c.x, c.y, c.e, status);
    EXPECT_EQ(r.count, static_cast<std::int32_t>(c.yout.size()));
    EXPECT_TRUE(near_all(r.x, c.xout, 1e-15));
    EXPECT_TRUE(near_all(r.y, c.yout, 1e-15));
    EXPECT_TRUE(near_all(r.e, c.eout, 1e-15));
  }
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
}

struct Refusal {
  const char* name;
  double xmin, dx, xmax;
  D x;
  std::string message;
};

// Which message appears depends on the input boundaries inside the limits. With exactly one, as
// for 0.5 to 1.5, no input bin is complete; limits lying wholly inside one bin, 0.2 to 0.8, are
// reported as lacking an output bin instead. The same output message results when the bins are
// there but the width is not reached: 0 plus 5 lies beyond the limit of 2.
TEST_F(Regroup, RangeRefusalsInCountingMode) {
  const Refusal cases[] = {
      {"equal limits", 1, 1, 1, {0, 1, 2}, "Check that XMIN < XMAX (regroup_1d_hist)"},
      {"reversed limits", 2, 1, 1, {0, 1, 2}, "Check that XMIN < XMAX (regroup_1d_hist)"},
      {"log bins from zero", 0, -0.1, 2, {0, 1, 2}, "Check XMIN > 0 for logarithmic bins (regroup_1d_hist)"},
      {"one boundary", 0, 1, 2, {0}, "Check length of input histogram bin boundaries array (KRFregroup_1d_hist)"},
      {"limits inside one bin", 0.2, 1, 0.8, {0, 1, 2},
       "No complete output bins in range XMIN to XMAX (KRFregroup_1d_hist)"},
      {"one boundary in range", 0.5, 1, 1.5, {0, 1, 2},
       "No complete input bins in range XMIN to XMAX (KRFregroup_1d_hist)"},
      {"below the data", -5, 1, -1, {0, 1, 2}, "No complete input bins in range XMIN to XMAX (KRFregroup_1d_hist)"},
      {"above the data", 3, 1, 5, {0, 1, 2}, "No complete input bins in range XMIN to XMAX (KRFregroup_1d_hist)"},
      {"width never reached", 0, 5, 2, {0, 1, 2}, "No complete output bins in range XMIN to XMAX (KRFregroup_1d_hist)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KRTstatus s;
    // Not zero, so that the check below proves the refusal resets it.
    std::int32_t nout = 99;
    KRFregroup_1d_hist(c.xmin, c.dx, c.xmax, false, cv(c.x), std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, &nout, s);
    // Exactly one line per case, so printed() must not return lines from earlier cases again.
    EXPECT_EQ(printed(), Lines{E(c.message)});
    EXPECT_EQ(nout, 0);
  }
}

TEST_F(Regroup, ArgumentCombinations) {
  const D x = {0, 1, 2, 3}, y = {1, 2, 3}, e = {1, 1, 1}, shorty = {1, 2};
  D xo(4), yo(3), eo(3), tiny(1);
  std::int32_t nout = 5;
  // The range 0 to 3 in steps of 1 is valid for x, so a refusal can come only from the combination
  // of arguments. Each call has a fresh status.
  const auto run = [&](std::optional<Vec<const double>> yin, std::optional<Vec<const double>> ein,
                       std::optional<Vec<double>> xout, std::optional<Vec<double>> yout,
                       std::optional<Vec<double>> eout, std::int32_t* n) {
    KRTstatus s;
    KRFregroup_1d_hist(0, 1, 3, false, cv(x), yin, ein, xout, yout, eout, n, s);
    return printed();
  };
  // Two values for three bins.
  EXPECT_EQ(run(cv(shorty), cv(e), std::nullopt, std::nullopt, std::nullopt, &nout),
            Lines{E("Check sizes of input histogram data arrays (KRFregroup_1d_hist)")});
  EXPECT_EQ(nout, 0);
  // Values and errors go together: one without the other is refused.
  EXPECT_EQ(run(cv(y), std::nullopt, std::nullopt, std::nullopt, std::nullopt, &nout),
            Lines{E("Must have either XIN or XIN, YIN, XIN as input data arrays (KRFregroup_1d_hist)")});
  // A single boundary cannot enclose a bin, so this output is refused before any filling.
  EXPECT_EQ(run(cv(y), cv(e), mv(tiny), mv(yo), mv(eo), &nout),
            Lines{E("Check sizes of output arrays (regroup_1d_hist)")});
  EXPECT_EQ(run(std::nullopt, std::nullopt, mv(xo), mv(yo), mv(eo), &nout),
            Lines{E("Must have input data arrays as well as output arrays (KRFregroup_1d_hist)")});
  EXPECT_EQ(run(cv(y), cv(e), mv(xo), std::nullopt, mv(eo), &nout),
            Lines{E("Must have all of the output arrays XOUT, YOUT, EOUT, or none of them (KRFregroup_1d_hist)")});
  // No count and no output arrays would leave the call with nothing to return.
  EXPECT_EQ(run(cv(y), cv(e), std::nullopt, std::nullopt, std::nullopt, nullptr),
            Lines{E("Must have at least one of NOUT and all output arrays XOUT, YOUT, EOUT (KRFregroup_1d_hist)")});
  // Filling without NOUT is allowed.
  EXPECT_TRUE(run(cv(y), cv(e), mv(xo), mv(yo), mv(eo), nullptr).empty());
  // The step equals the bin width, so each bin is copied.
  EXPECT_EQ(yo, y);
}

TEST_F(Regroup, ShortOutputsKeepWhatWasWrittenAndLongOnesOnlyTheirStart) {
  const D x = {0, 1, 2, 3, 4}, y = {1, 2, 3, 4}, e = {1, 1, 1, 1};
  // Room for two bins where four are needed; the -1 entries show which elements were written.
  D xo(3, -1), yo(2, -1), eo(2, -1);
  std::int32_t nout = 7;
  KRFregroup_1d_hist(0, 1, 4, false, cv(x), cv(y), cv(e), mv(xo), mv(yo), mv(eo), &nout, status);
  EXPECT_EQ(printed(),
            Lines{E("One or more of the output arrays too short to hold all regrouped data (KRFregroup_1d_hist)")});
  EXPECT_EQ(nout, 0);
  // The two bins that fit are complete in yo, but the boundary closing the second is not stored.
  // After this refusal the outputs hold partial data, and the zero count marks them as unusable.
  EXPECT_EQ(xo, (D{0, 1, -1}));
  EXPECT_EQ(yo, (D{1, 2}));

  D xl(8, -1), yl(8, -1), el(8, -1);
  KRTstatus s;
  KRFregroup_1d_hist(0, 2, 4, false, cv(x), cv(y), cv(e), mv(xl), mv(yl), mv(el), &nout, s);
  // Longer outputs are accepted, and the count is what tells the caller how much of them is valid.
  EXPECT_EQ(nout, 2);
  EXPECT_EQ(xl, (D{0, 2, 4, -1, -1, -1, -1, -1}));
  EXPECT_EQ(yl, (D{3, 7, -1, -1, -1, -1, -1, -1}));
}

// Unlike the moments and rebunch kernels, which skip work when the status already holds an error,
// this one still counts: 0, 2 and 4 bound two bins.
TEST_F(Regroup, RunsDespiteAnEarlierError) {
  KRTstatus earlier = failed_status();
  std::int32_t nout = 0;
  KRFregroup_1d_hist(0, 2, 5, false, cv(D{0, 1, 2, 3, 4, 5}), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, &nout, earlier);
  EXPECT_EQ(nout, 2);
}

// Counting needs the boundaries alone, yet values that are passed are still checked against them:
// 2 values do not fit 3 bins.
TEST_F(Regroup, CountingWithWrongSizedValuesIsRefused) {
  std::int32_t nout = 3;
  KRFregroup_1d_hist(0, 1, 3, false, cv(D{0, 1, 2, 3}), cv(D{1, 2}), cv(D{1, 2}), std::nullopt, std::nullopt,
                     std::nullopt, &nout, status);
  EXPECT_EQ(printed(), Lines{E("Check sizes of input histogram data arrays (KRFregroup_1d_hist)")});
  EXPECT_EQ(nout, 0);
}

TEST_F(Regroup, TwoDimensionsMatchOneDimensionPerSpectrum) {
  const D x = {0, 1, 3, 4, 7};                                  // 4 bins
  const D s = {1, 2, 3, 4, 5, -6, 7, 8, 9, 10, 11, -12};        // 4 x 3
  const D e = {1, 2, 1, 2, 0.5, 1, 1.5, 2, 3, 1, 2, 1};
  for (bool distribution : {false, true}) {
    SCOPED_TRACE(distribution);
    // From 0 in steps of 2 the targets 2 and 5 land on 3 and 7, so there are two bins and three
    // boundaries for each of the three spectra.
    D xo(3), so(2 * 3), eo(2 * 3);
    std::int32_t nout = 0;
    KRFregroup_2d_hist_x(0, 2, 7, distribution, cv(x), cm(s, 4, 3), cm(e, 4, 3), mv(xo), mm(so, 2, 3), mm(eo, 2, 3),
                         &nout, status);
    // Checked with ASSERT since the comparisons below rely on this shape.
    ASSERT_EQ(nout, 2);
    for (Index j = 0; j < 3; ++j) {
      const D sj = values(cm(s, 4, 3).column(j)), ej = values(cm(e, 4, 3).column(j));
      const Result r = regroup_1d(0, 2, 7, distribution, x, sj, ej, status);
      // The boundaries are shared by all spectra, so each one-dimensional run must reproduce them
      // exactly.
      EXPECT_EQ(xo, r.x);
      EXPECT_EQ(values(mm(so, 2, 3).column(j)), r.y);
      EXPECT_EQ(values(mm(eo, 2, 3).column(j)), r.e);
    }
    // Along y: the transposed data (3 x 4, bins along the second dimension).
    D st(12), et(12);
    for (Index i = 0; i < 4; ++i)
      for (Index j = 0; j < 3; ++j) {
        // The first index runs fastest in both layouts: element (i, j) of the 4 by 3 data becomes
        // (j, i) of the 3 by 4 data.
        st[static_cast<std::size_t>(j + 3 * i)] = s[static_cast<std::size_t>(i + 4 * j)];
        et[static_cast<std::size_t>(j + 3 * i)] = e[static_cast<std::size_t>(i + 4 * j)];
      }
    D yo(3), sy(3 * 2), ey(3 * 2);
    KRFregroup_2d_hist_y(0, 2, 7, distribution, cv(x), cm(st, 3, 4), cm(et, 3, 4), mv(yo), mm(sy, 3, 2),
                         mm(ey, 3, 2), &nout, status);
    EXPECT_EQ(yo, xo);
    for (Index j = 0; j < 3; ++j) {
      // A spectrum is a row here and a column in the x result.
      EXPECT_EQ(values(mm(sy, 3, 2).row(j)), values(mm(so, 2, 3).column(j)));
      EXPECT_EQ(values(mm(ey, 3, 2).row(j)), values(mm(eo, 2, 3).column(j)));
    }
  }
  EXPECT_FALSE(failed(status));
}

// Each output is measured on its own: an error output one bin shorter than the value output, or a
// value output shorter than the error output, is too short, and nothing lands past either array.
TEST_F(Regroup, TwoDimensionsRefuseAValueOrErrorOutputShorterThanTheOther) {
  constexpr double kUntouched = -7;
  const D x = {0, 1, 2, 3, 4};  // 4 bins, each its own output bin
  const D s(4 * 3, 1.0);        // 4 bins by 3 spectra, and along y its transpose, 3 by 4
  struct Lengths {
    const char* what;
    Index values, errors;  // output bins of each
  };
  // Four output bins are needed, so in each case exactly one of the two arrays is too short and
  // the other is just long enough.
  const Lengths lengths[] = {{"errors one bin short", 4, 3}, {"values shorter", 2, 4}};
  const std::string too_short =
      E("One or more of the output arrays too short to hold all regrouped data (KRFregroup_1d_hist)");
  for (const bool along_x : {true, false}) {
    for (const Lengths& l : lengths) {
      SCOPED_TRACE(std::string(along_x ? "along x, " : "along y, ") + l.what);
      // Each output in a longer buffer, whose tail is past the array.
      D xo(5, kUntouched), so(l.values * 3 + 3, kUntouched), eo(l.errors * 3 + 3, kUntouched);
      std::int32_t nout = 9;
      KRTstatus st;
      if (along_x)
        KRFregroup_2d_hist_x(0, 0, 4, false, cv(x), cm(s, 4, 3), cm(s, 4, 3), mv(xo), mm(so, l.values, 3),
                             mm(eo, l.errors, 3), &nout, st);
      else
        KRFregroup_2d_hist_y(0, 0, 4, false, cv(x), cm(s, 3, 4), cm(s, 3, 4), mv(xo), mm(so, 3, l.values),
                             mm(eo, 3, l.errors), &nout, st);
      EXPECT_EQ(printed(), Lines{too_short});
      EXPECT_EQ(nout, 0);
      // The last three elements lie outside the view given to the kernel, so a change there means
      // a write past its end.
      EXPECT_EQ(D(so.end() - 3, so.end()), D(3, kUntouched)) << "written past the value output";
      EXPECT_EQ(D(eo.end() - 3, eo.end()), D(3, kUntouched)) << "written past the error output";
    }
  }
}

// The y kernel shares its checks and routine names with the one-dimensional one, but its messages
// must speak of YMIN, Y_OUT and S_OUT so that a caller can tell which argument is meant.
TEST_F(Regroup, YKernelNamesTheYQuantities) {
  const D s(6, 1.0);
  // Only the boundary output can be passed; the value and error outputs are always absent, so
  // giving yout makes an incomplete set.
  const auto run = [&](double lo, double step, double hi, std::optional<Mat<const double>> e,
                       std::optional<Vec<double>> yout, std::int32_t* n) {
    KRTstatus st;
    KRFregroup_2d_hist_y(lo, step, hi, false, cv(D{0, 1, 2, 3}), cm(s, 2, 3), e, yout, std::nullopt, std::nullopt,
                         n, st);
    return printed();
  };
  // Two spectra of three bins each, with the bins along the second dimension.
  std::int32_t nout = 0;
  D yo(4);
  EXPECT_EQ(run(1, 1, 1, cm(s, 2, 3), std::nullopt, &nout), Lines{E("Check that YMIN < YMAX (regroup_1d_hist)")});
  EXPECT_EQ(run(0, -1, 1, cm(s, 2, 3), std::nullopt, &nout),
            Lines{E("Check YMIN > 0 for logarithmic bins (regroup_1d_hist)")});
  EXPECT_EQ(run(0, 1, 3, std::nullopt, std::nullopt, &nout),
            Lines{E("Must have either X_IN or X_IN, S_IN, X_IN as input data arrays (KRFregroup_1d_hist)")});
  EXPECT_EQ(run(0, 1, 3, cm(s, 2, 3), mv(yo), &nout),
            Lines{E("Must have all of the output arrays Y_OUT, S_OUT, E_OUT, or none of them (KRFregroup_1d_hist)")});
  EXPECT_EQ(run(0, 1, 3, cm(s, 2, 3), std::nullopt, nullptr),
            Lines{E("Must have at least one of NOUT and all output arrays Y_OUT, S_OUT, E_OUT (KRFregroup_1d_hist)")});
  EXPECT_EQ(run(5, 1, 6, cm(s, 2, 3), std::nullopt, &nout),
            Lines{E("No complete input bins in range YMIN to YMAX (KRFregroup_1d_hist)")});
  EXPECT_EQ(run(0.2, 1, 0.8, cm(s, 2, 3), std::nullopt, &nout),
            Lines{E("No complete output bins in range YMIN to YMAX (KRFregroup_1d_hist)")});
  // The two-dimensional kernels refuse spectrum counts that differ.
  KRTstatus st;
  // Both have three bins, but the values are for 2 spectra and the errors for 3.
  D so(2 * 3), eo(3 * 3);
  KRFregroup_2d_hist_y(0, 1, 3, false, cv(D{0, 1, 2, 3}), cm(s, 2, 3), cm(s, 2, 3), mv(yo), mm(so, 2, 3),
                       mm(eo, 3, 3), &nout, st);
  EXPECT_EQ(printed(), Lines{E("Check sizes of output arrays (regroup_1d_hist)")});
}

TEST_F(Regroup, ParameterArrayMustHoldThreeValues) {
  // Values that the call should not produce, to show whether it wrote to them.
  double lo = -1, step = -1, hi = -1;
  const D two = {0, 1};
  EXPECT_FALSE(regroup_params(two, lo, step, hi, status));
  EXPECT_EQ(printed(), Lines{E("Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)")});
  // A refused array leaves the caller's variable alone.
  EXPECT_EQ(lo, -1);
  const D three = {0, 2, 5};
  KRTstatus s;
  EXPECT_TRUE(regroup_params(three, lo, step, hi, s));
  // The array is read in the order lower limit, step, upper limit.
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(hi, 5);
}

}  // namespace
}  // namespace vx::units_test
