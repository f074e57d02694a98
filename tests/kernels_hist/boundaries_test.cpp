/*
 * Checks how a list of limits and steps is turned into bin boundaries, in a call that can count
 * them, fill an array with them, or both. The main test drives a table of cases through a counting
 * call and then, where boundaries are expected, a filling call into an array of the counted size.
 * The remaining tests cover both requests at once, arrays that are too short or too long, and a
 * status that had already failed.
 */
#include "kernels/boundaries.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hist_support.hpp"

namespace vx {
namespace {

using test::E;
using test::kInf;
using test::kNaN;
using test::Lines;

using V = std::vector<double>;

// Wraps a text in the prefix and routine name its message carries. The constants below already
// went through it, so the table passes them to E alone; the message about an input array that
// isn't increasing has no routine name and is written out.
std::string T(const std::string& text) { return "ERROR: " + text + " (rebin_1d_hist_get_xarr)"; }
const std::string kMonotonic = T("Check boundaries monotonically increasing");
const std::string kFinite = T("Range limits and steps must be finite");
const std::string kTooMany = T("Too many bins requested");
const std::string kZeroWidth = T("Step too small for the range limits, bins of zero width");

// xbounds alternates limit, step, limit, and neighbouring ranges share a limit. A positive step is
// a bin width; a negative one gives a ratio of 1 + |step|, so {1, -0.5, 10} runs 1, 1.5, 2.25 and
// on; a step of 0 or NaN takes the boundaries of xin that lie between the limits. Two elements are
// just limits, with xin in between.
struct BoundsCase {
  const char* name;
  V xbounds;
  std::optional<V> xin;
  V xout;  // expected boundaries; empty when the call fails
  Lines lines;
};

const V kXin = {0, 1, 2, 3, 4, 5};

// Some rows sit on thresholds. A remainder of 1e-12 of a step is merged into the last bin, while
// 2e-10 becomes a bin of its own. 1e4 / 1e-6 asks for 1e10 bins, more than 32 bits hold, and 1e308
// - (-1e308) overflows to infinity. Near 1e10 neighbouring doubles are about 2e-6 apart, so a step
// of 1e-8 moves nothing, just as 1 + 1e-17 rounds to 1.
const BoundsCase kCases[] = {
    {"linear", {0, 2, 10}, std::nullopt, {0, 2, 4, 6, 8, 10}, {}},
    {"narrow last bin", {0, 3, 10}, std::nullopt, {0, 3, 6, 9, 10}, {}},
    {"tiny remainder widens the last bin", {0, 1, 3.000000000001}, std::nullopt, {0, 1, 2, 3.000000000001}, {}},
    {"larger remainder is a bin", {0, 1, 3.0000000002}, std::nullopt, {0, 1, 2, 3, 3.0000000002}, {}},
    {"rounding of the step count", {0, 0.1, 0.3}, std::nullopt, {0, 0.1, 0.2, 0.3}, {}},
    {"two ranges share their limit", {0, 1, 2, 0.5, 3}, std::nullopt, {0, 1, 2, 2.5, 3}, {}},
    {"logarithmic", {1, -1, 10}, std::nullopt, {1, 2, 4, 8, 10}, {}},
    {"logarithmic half steps", {1, -0.5, 10}, std::nullopt, {1, 1.5, 2.25, 3.375, 5.0625, 7.59375, 10}, {}},
    {"input boundaries between limits", {0.5, 3.5}, kXin, {0.5, 1, 2, 3, 3.5}, {}},
    {"limits on input boundaries", {1, 0, 3}, kXin, {1, 2, 3}, {}},
    {"range above the input", {7, 9}, kXin, {7, 9}, {}},
    {"NaN step takes the input", {0.5, kNaN, 2.5}, kXin, {0.5, 1, 2, 2.5}, {}},
    {"mixed", {0, 1, 2, 0, 4.5}, V{0, 1.5, 3, 4, 5}, {0, 1, 2, 3, 4, 4.5}, {}},
    {"no input for two elements",
     {0, 5},
     std::nullopt,
     {},
     {E(T("No input x array provided to supply bin boundaries"))}},
    {"no input for step 0",
     {0, 1, 2, 0, 4},
     std::nullopt,
     {},
     {E(T("No input x array provided to supply bin boundaries"))}},
    {"input not increasing",
     {0, 0, 2},
     V{0, 1, 1, 2},
     {},
     {E("ERROR: Input x array is not strictly monotonic increasing")}},
    {"input not read without step 0", {0, 1, 2}, V{0, 1, 1, 2}, {0, 1, 2}, {}},
    {"one element", {1}, std::nullopt, {}, {E(T("Check size of xbounds array"))}},
    {"four elements", {0, 1, 2, 3}, std::nullopt, {}, {E(T("Check size of xbounds array"))}},
    {"empty range", {5, 1, 5}, std::nullopt, {}, {E(kMonotonic)}},
    {"logarithmic from 0",
     {0, -0.1, 10},
     std::nullopt,
     {},
     {E(T("Logarithmic bins starting with XLO <= 0 forbidden"))}},
    // Descriptors whose bins cannot be made: refused before anything is counted or written.
    {"NaN upper limit", {0, 1, kNaN}, std::nullopt, {}, {E(kFinite)}},
    {"NaN lower limit", {kNaN, 1, 5}, std::nullopt, {}, {E(kFinite)}},
    {"infinite upper limit", {0, 1, kInf}, std::nullopt, {}, {E(kFinite)}},
    {"infinite lower limit", {-kInf, 1, 0}, std::nullopt, {}, {E(kFinite)}},
    {"infinite limit of input range", {-kInf, 2.5}, kXin, {}, {E(kFinite)}},
    {"infinite step", {0, kInf, 5}, std::nullopt, {}, {E(kFinite)}},
    {"infinite logarithmic step", {1, -kInf, 5}, std::nullopt, {}, {E(kFinite)}},
    {"count beyond 32 bits", {0, 1e-6, 1e4}, std::nullopt, {}, {E(kTooMany)}},
    {"count not finite", {-1e308, 1e300, 1e308}, std::nullopt, {}, {E(kTooMany)}},
    {"logarithmic count beyond 32 bits", {1e-300, -1e-10, 1e300}, std::nullopt, {}, {E(kTooMany)}},
    {"step below the resolution of the limits", {1e10, 1e-8, 1e10 + 1e-5}, std::nullopt, {}, {E(kZeroWidth)}},
    {"ratio that rounds to 1", {1, -1e-17, 10}, std::nullopt, {}, {E(kZeroWidth)}},
    {"second range cannot be made", {0, 1, 2, kInf, 3}, std::nullopt, {}, {E(kFinite)}},
};

TEST(OutputBoundaries, CountThenFill) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<Vec<const double>> xin =
        c.xin ? std::optional<Vec<const double>>(Vec<const double>(*c.xin)) : std::nullopt;
    KRTstatus status;
    // Starts at -1 so that a failing case has to set the count to 0 itself, which is the size of
    // its empty xout.
    std::int32_t nout = -1;
    // Without an output array the call only counts; the second call below passes a null count and
    // only fills.
    rebin_1d_hist_get_xarr(c.xbounds, xin, &nout, std::nullopt, status);
    EXPECT_EQ(nout, static_cast<std::int32_t>(c.xout.size()));
    EXPECT_EQ(test::printed(), c.lines);
    if (c.xout.empty()) continue;

    // Filled with -1, so an element the call leaves out shows up as a mismatch.
    V xout(static_cast<std::size_t>(nout), -1.0);
    rebin_1d_hist_get_xarr(c.xbounds, xin, nullptr, Vec<double>(xout), status);
    EXPECT_TRUE(test::printed().empty());
    ASSERT_EQ(xout.size(), c.xout.size());
    // The tolerance is relative, so a boundary expected at 0 must come out as exactly 0.
    for (std::size_t i = 0; i < xout.size(); ++i) EXPECT_NEAR(xout[i], c.xout[i], 1e-12 * std::abs(c.xout[i]));
    // The closing limit of every range is exact.
    EXPECT_EQ(xout.back(), c.xbounds.back());
  }
}

TEST(OutputBoundaries, FillingAlsoSetsTheCount) {
  KRTstatus status;
  std::int32_t nout = 0;
  V xout(6);
  const V xb = {0, 2, 10};
  rebin_1d_hist_get_xarr(xb, std::nullopt, &nout, Vec<double>(xout), status);
  EXPECT_EQ(nout, 6);
  EXPECT_EQ(xout, V({0, 2, 4, 6, 8, 10}));
}

// The descriptor needs five boundaries, 0, 1, 2, 2.5 and 3, but there is room for four. The points
// 0 and 1 of the first range stay, the second range, which starts at 2, isn't written at all, and
// the count is reported as 0.
TEST(OutputBoundaries, OutputTooShortKeepsTheRangesThatFit) {
  KRTstatus status;
  std::int32_t nout = -1;
  V xout(4, -1.0);
  const V xb = {0, 1, 2, 0.5, 3};
  rebin_1d_hist_get_xarr(xb, std::nullopt, &nout, Vec<double>(xout), status);
  EXPECT_EQ(test::printed(), Lines({E(T("Output bin boundary array too small"))}));
  EXPECT_EQ(nout, 0);
  EXPECT_EQ(xout, V({0, 1, -1, -1}));
  EXPECT_EQ(status.messages[0].code, 3);
}

// Five boundaries go into eight places; the -1 left in the last three must be overwritten with 0.
TEST(OutputBoundaries, LongerOutputIsClearedAfterTheLastBoundary) {
  KRTstatus status;
  V xout(8, -1.0);
  const V xb = {0, 3, 10};
  rebin_1d_hist_get_xarr(xb, std::nullopt, nullptr, Vec<double>(xout), status);
  EXPECT_EQ(xout, V({0, 3, 6, 9, 10, 0, 0, 0}));
  EXPECT_TRUE(test::printed().empty());
}

// An error already in the status doesn't stop this routine: the count must still be 6, for 0, 2,
// 4, 6, 8 and 10.
TEST(OutputBoundaries, RunsWhateverTheStatusHeld) {
  KRTstatus status = test::failed_status();
  std::int32_t nout = 0;
  const V xb = {0, 2, 10};
  rebin_1d_hist_get_xarr(xb, std::nullopt, &nout, std::nullopt, status);
  EXPECT_EQ(nout, 6);
}

}  // namespace
}  // namespace vx
