// Analyses of the rows of a two-dimensional dataset: the peak of one monitor row, the incident energy
// from two monitor rows, and spike removal from every row. Monitor rows are Gaussian peaks on a small
// flat background of counts, binned in time of flight from 0 to 16000 microseconds in 10 us bins.
#include "datasets/dataset_2d_peaks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "standin_fixture.hpp"
#include "support_2d.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::E;
using test::kInf;
using test::kNaN;
using test::Lines;
using test::lines_of;
using test::matlab_backed;
using test::name_of;
using test::near;
using test::printed;
using test::Rows;
using test::rows_of;
using test::texts_of;
using test::values_of;

using Opt = std::optional<double>;

const double kRootTwoPi = std::sqrt(2 * std::numbers::pi);
constexpr double kBackground = 2;  // counts per bin

struct Gauss {
  double centre, sigma, height;
};

/// Time-of-flight bin boundaries 0, 10, ..., 16000 microseconds.
Doubles tof_bounds() {
  Doubles x;
  for (int i = 0; i <= 1600; ++i) x.push_back(10.0 * i);
  return x;
}

/// Counts per bin at the bin centres: the flat background and the peaks.
Doubles monitor_counts(const std::vector<Gauss>& peaks) {
  const Doubles x = tof_bounds();
  Doubles y;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const double c = (x[i] + x[i + 1]) / 2;
    double v = kBackground;
    for (const Gauss& g : peaks) v += g.height * std::exp(-(c - g.centre) * (c - g.centre) / (2 * g.sigma * g.sigma));
    y.push_back(v);
  }
  return y;
}

/// Counting errors.
Doubles root_errors(const Doubles& counts) {
  Doubles e;
  for (double c : counts) e.push_back(std::sqrt(c));
  return e;
}

/// A dataset of monitor rows against time of flight; y numbers the rows (point data).
KRTdataset_2d monitors_of(const std::vector<std::vector<Gauss>>& rows) {
  Rows s, e;
  Doubles y;
  for (const auto& peaks : rows) {
    s.push_back(monitor_counts(peaks));
    e.push_back(root_errors(s.back()));
    y.push_back(static_cast<double>(y.size() + 1));
  }
  return test::dataset_of(tof_bounds(), y, s, e);
}

/// The integral over time of a Gaussian of counts per 10 us bin, measured on bins `group` times as
/// wide (count data summed over the group).
double gauss_area(const Gauss& g, int group = 1) { return group * g.height * g.sigma * kRootTwoPi; }

/// Peak measures filled with a marker, so that an untouched record shows.
PeakMoments marked_peak() {
  PeakMoments p;
  p.area = p.bkgd = p.xmax = p.c_fwhh = p.fwhh = p.xmean = p.sigma = p.g1 = p.g2 = -7;
  p.area_err = p.bkgd_err = p.xmean_err = p.sigma_err = p.g1_err = p.g2_err = -7;
  return p;
}

bool untouched(const PeakMoments& p) {
  for (double v : {p.area, p.bkgd, p.xmax, p.c_fwhh, p.fwhh, p.xmean, p.sigma, p.g1, p.g2, p.area_err, p.bkgd_err,
                   p.xmean_err, p.sigma_err, p.g1_err, p.g2_err})
    if (v != -7) return false;
  return true;
}

std::string tail(const char* index) { return std::string(index) + " (KRFmoments_dataset_2d)"; }
std::string no_peak(const char* index) {
  return E("no valid peak found, check Tmin & Tmax :Monitor index:" + tail(index));
}
std::string too_wide(const char* index) {
  return E("no valid peak found, check initial Tmin & Tmax :Monitor index:" + tail(index));
}
const std::string kNoData = E("No data in peak search range (KRFget_moments)");
const std::string kNotProminent = E("No peak found in data that satisfies prominence criterion (KRFget_moments)");

class PeakTest : public testing::StandinTest {
 protected:
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Moments of one row

class Moments2d : public PeakTest {};

struct MeasureCase {
  std::string name;
  Gauss peak;
  bool distribution;
  int group;  // input bins per regrouped bin: the regrouping follows fwhh / 12
  [[nodiscard]] int summed() const { return distribution ? 1 : group; }  // counts add up, distributions average
};
void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class Moments2dMeasure : public PeakTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(Moments2dMeasure, MeasuresTheGaussianOnRegroupedBins) {
  const MeasureCase& c = GetParam();
  KRTdataset_2d d = monitors_of({{}, {c.peak}});
  d.x_distribution = c.distribution;
  double xmean = -1, area = -1;
  PeakMoments p = marked_peak();
  KRFmoments_dataset_2d(d, 2, 400, 12000, xmean, area, status, &p);
  EXPECT_TRUE(printed().empty());
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(xmean, c.peak.centre, 1e-6);
  EXPECT_EQ(p.xmean, xmean);
  EXPECT_EQ(p.area, area);
  // The tails beyond the peak region are lost: a few parts in a thousand.
  EXPECT_NEAR(area, gauss_area(c.peak, c.summed()), 5e-3 * area);
  EXPECT_NEAR(p.c_fwhh, c.peak.centre, 1e-6);
  EXPECT_NEAR(p.fwhh, 2 * std::sqrt(2 * std::log(2.0)) * c.peak.sigma, 0.02 * p.fwhh);
  EXPECT_NEAR(p.sigma, c.peak.sigma, 0.02 * c.peak.sigma);
  EXPECT_NEAR(p.g1, 0, 1e-6 * area);
  // The background windows beside the peak still hold a little of its tails.
  EXPECT_NEAR(p.bkgd, c.summed() * kBackground, 0.06 * p.bkgd);
  // The first of the two equal highest (regrouped) bins.
  EXPECT_EQ(p.xmax, c.peak.centre - 5 * c.group);
  EXPECT_EQ(p.area_err + p.bkgd_err + p.xmean_err + p.sigma_err + p.g1_err + p.g2_err, 0);
}

INSTANTIATE_TEST_SUITE_P(Dataset2d, Moments2dMeasure,
                         ::testing::Values(MeasureCase{"CountsOnTheirOwnBins", {4000, 40, 1000}, false, 1},
                                           MeasureCase{"WideCountsSummedInPairs", {8000, 80, 500}, false, 2},
                                           MeasureCase{"WideDistributionAveragedInPairs", {8000, 80, 500}, true, 2}),
                         name_of);

TEST_F(Moments2d, SpikeTallerThanThePeakIsCleanedAwayFirst) {
  KRTdataset_2d d = monitors_of({{{4000, 40, 1000}}});
  d.signal(599, 0) = 5000;  // the bin centred at 5995 us
  double xmean = 0, area = 0;
  KRFmoments_dataset_2d(d, 1, 400, 12000, xmean, area, status);
  EXPECT_TRUE(printed().empty());
  EXPECT_NEAR(xmean, 4000, 1e-6);
  EXPECT_EQ(d.signal(599, 0), 5000);  // read only
}

struct ResolutionCase {
  std::string name;
  Gauss peak;
  bool notice;
};
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

class Moments2dResolution : public PeakTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(Moments2dResolution, PeakAcrossFewOwnBinCentresSucceedsWithTheNotice) {
  const ResolutionCase& c = GetParam();
  const KRTdataset_2d d = monitors_of({{c.peak}});
  double xmean = 0, area = 0;
  PeakMoments p;
  KRFmoments_dataset_2d(d, 1, 400, 12000, xmean, area, status, &p);
  EXPECT_EQ(printed(), c.notice ? Lines{"check data Monitor index    1 (KRFmoments_dataset_2d)"} : Lines{});
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(xmean, c.peak.centre, 1e-6);
  // Linear interpolation between coarse bins widens the narrowest a little.
  EXPECT_NEAR(p.fwhh, 2 * std::sqrt(2 * std::log(2.0)) * c.peak.sigma, 0.07 * p.fwhh);
}

// Centres within fwhh / 2 of the peak's: 3985 to 4015 (15 us); 3985 to 4025 and 3975 to 4035 on
// either side of six steps (24 and 27 us); 1000 us wide at fwhh just under a fifth of the centre.
INSTANTIATE_TEST_SUITE_P(Dataset2d, Moments2dResolution,
                         ::testing::Values(ResolutionCase{"ThreeSteps", {4000, 15, 1000}, true},
                                           ResolutionCase{"FourSteps", {4005, 24, 1000}, true},
                                           ResolutionCase{"SixSteps", {4005, 27, 1000}, false},
                                           ResolutionCase{"JustNarrowEnough", {1000, 83, 1000}, false}),
                         name_of);

TEST_F(Moments2d, FallsBackToALowerProminenceOnTheRegroupedRow) {
  // A peak on a background higher than itself, with an empty bin on each side: on the row's own
  // bins the empty ones end the peak, but summed in pairs with their neighbours they no longer lie
  // below a quarter of the maximum, only below half of it.
  KRTdataset_2d d = monitors_of({{{4000, 100, 1000}}});
  for (Index i = 0; i < d.nx(); ++i) {
    d.signal(i, 0) += 1500;
    d.error(i, 0) = 1;
  }
  for (const Index i : {369, 430}) {  // bins centred at 3695 and 4305 us
    d.signal(i, 0) = 0;
    d.error(i, 0) = 1;
  }
  double xmean = 0, area = 0;
  PeakMoments p;
  KRFmoments_dataset_2d(d, 1, 400, 12000, xmean, area, status, &p);
  // The refusal of the search at the higher prominence is shown, but the retry measures the peak
  // and the call succeeds.
  EXPECT_EQ(printed(), Lines{kNotProminent});
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(xmean, 4000, 1e-6);
  EXPECT_NEAR(p.c_fwhh, 4000, 1e-6);
  EXPECT_NEAR(p.fwhh, 2 * std::sqrt(2 * std::log(2.0)) * 100, 0.02 * p.fwhh);
  EXPECT_NEAR(p.bkgd, 2 * (1500 + kBackground), 0.01 * p.bkgd);
  EXPECT_GT(area, 0.8 * gauss_area({4000, 100, 1000}, 2));
  EXPECT_EQ(p.area, area);
}

struct NoPeakCase {
  std::string name;
  std::vector<Gauss> peaks;  // of row 3
  double tmin, tmax;
  Lines lines;
  bool first_found;  // the first search found a peak, so the measures are written
};
void PrintTo(const NoPeakCase& c, std::ostream* os) { *os << c.name; }

class Moments2dNoPeak : public PeakTest, public ::testing::WithParamInterface<NoPeakCase> {};

TEST_P(Moments2dNoPeak, ReportsTheMonitorIndex) {
  const NoPeakCase& c = GetParam();
  const KRTdataset_2d d = monitors_of({{}, {}, c.peaks});
  double xmean = -1, area = -1;
  PeakMoments p = marked_peak();
  KRFmoments_dataset_2d(d, 3, c.tmin, c.tmax, xmean, area, status, &p);
  EXPECT_EQ(printed(), c.lines);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(untouched(p), !c.first_found);
  if (!c.first_found) {
    EXPECT_EQ(xmean + area, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dataset2d, Moments2dNoPeak,
    ::testing::Values(NoPeakCase{"RangeBeyondTheData", {{4000, 40, 1000}}, 20000, 30000, {kNoData, no_peak("   3")},
                                 false},
                      NoPeakCase{"RangeBetweenTwoCentres", {{4000, 40, 1000}}, 4001, 4004, {kNoData, no_peak("   3")},
                                 false},
                      NoPeakCase{"FlatRow", {}, 400, 12000, {kNotProminent, no_peak("   3")}, false},
                      // fwhh of about 470 us is more than a fifth of the centre at 1000 us.
                      NoPeakCase{"TooWide", {{1000, 200, 1000}}, 400, 12000, {too_wide("   3")}, true},
                      NoPeakCase{"JustTooWide", {{1000, 87, 1000}}, 400, 12000, {too_wide("   3")}, true}),
    name_of);

TEST_F(Moments2d, TooWidePeakStillHandsBackItsMeasures) {
  const KRTdataset_2d d = monitors_of({{{1000, 200, 1000}}});
  double xmean = 0, area = 0;
  PeakMoments p;
  KRFmoments_dataset_2d(d, 1, 400, 12000, xmean, area, status, &p);
  EXPECT_EQ(printed(), Lines{too_wide("   1")});
  EXPECT_NEAR(p.fwhh, 2 * std::sqrt(2 * std::log(2.0)) * 200, 0.02 * p.fwhh);
  EXPECT_NEAR(xmean, 1000, 1);
  EXPECT_EQ(p.xmean, xmean);
}

struct MomentsRefusalCase {
  std::string name;
  bool point_x;
  std::int32_t row;
  double tmin, tmax;
  std::string message;
};
void PrintTo(const MomentsRefusalCase& c, std::ostream* os) { *os << c.name; }

class Moments2dRefusal : public PeakTest, public ::testing::WithParamInterface<MomentsRefusalCase> {};

TEST_P(Moments2dRefusal, RefusesBeforeReadingTheRow) {
  const MomentsRefusalCase& c = GetParam();
  KRTdataset_2d d = monitors_of({{{4000, 40, 1000}}, {{4000, 40, 1000}}, {{4000, 40, 1000}}});
  if (c.point_x) {
    Doubles centres;
    for (Index i = 0; i < d.nx(); ++i) centres.push_back(10.0 * static_cast<double>(i) + 5);
    const Grid<const double, 1> g = test::grid_of(centres);
    KRFset_fields(d, status, Given<KRTdataset_2d>().with(&KRTdataset_2d::x, g.flat()));
    ASSERT_FALSE(failed(status));
  }
  double xmean = -1, area = -1;
  PeakMoments p = marked_peak();
  KRFmoments_dataset_2d(d, c.row, c.tmin, c.tmax, xmean, area, status, &p);
  EXPECT_EQ(printed(), Lines{E(c.message)});
  EXPECT_EQ(xmean + area, 0);
  EXPECT_TRUE(untouched(p));
}

INSTANTIATE_TEST_SUITE_P(
    Dataset2d, Moments2dRefusal,
    ::testing::Values(
        MomentsRefusalCase{"RowZero", false, 0, 400, 12000,
                           "monitor index 0 outside the spectra 1 to 3 of the dataset (KRFmoments_dataset_2d)"},
        MomentsRefusalCase{"RowBeyondTheLast", false, 4, 400, 12000,
                           "monitor index 4 outside the spectra 1 to 3 of the dataset (KRFmoments_dataset_2d)"},
        MomentsRefusalCase{"PointDataAlongX", true, 2, 400, 12000,
                           "peak search only permitted on histogram data along x :Monitor index:   2 "
                           "(KRFmoments_dataset_2d)"},
        MomentsRefusalCase{"NaNTmin", false, 1, kNaN, 12000,
                           "Tmin & Tmax must be numbers :Monitor index:   1 (KRFmoments_dataset_2d)"},
        MomentsRefusalCase{"NaNTmax", false, 1, 400, kNaN,
                           "Tmin & Tmax must be numbers :Monitor index:   1 (KRFmoments_dataset_2d)"}),
    name_of);

// ---------------------------------------------------------------------------------------------
// Incident energy

class Getei : public PeakTest {
 protected:
  std::array<double, 6> result{7, 7, 7, 7, 7, 7};
  static constexpr std::array<double, 6> kUnchanged{7, 7, 7, 7, 7, 7};
};

TEST_F(Getei, PeaksAtFourAndEightMillisecondsGiveThirtyTwoMeV) {
  // Monitors in rows 1 and 3 at 10 m and 20 m; the wider second peak is measured on pairs of bins.
  const Gauss m1{4000, 40, 1000}, m3{8000, 80, 500};
  const KRTdataset_2d d = monitors_of({{m1}, {{2500, 30, 50}}, {m3}});
  double ei = 0;
  KRFgetei_dataset_2d(d, ei, result, {1, 3}, 10, 20, 200, status);
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(ei, 32.669, 5e-4);
  EXPECT_NEAR(ei, std::pow(2286.2714395372013 * 10 / 4000, 2), 1e-9);
  EXPECT_NEAR(result[0], 4000, 1e-6);
  EXPECT_NEAR(result[3], 8000, 1e-6);
  EXPECT_NEAR(result[1], gauss_area(m1), 5e-3 * result[1]);
  EXPECT_NEAR(result[4], gauss_area(m3, 2), 5e-3 * result[4]);
  EXPECT_EQ(result[2], result[1] / 200);
  EXPECT_EQ(result[5], result[4] / 200);
  EXPECT_EQ(printed(), (Lines{"Incident Energy =          32.669 meV",
                              "M1 :  t = 4000.000 us    I = 100241.999 I / uAhr = 501.210",
                              "M3 :  t = 8000.000 us    I = 200402.641 I / uAhr = 1002.013"}));
}

struct WindowCase {
  std::string name;
  double guess;
  double t1;  // the peak found in the first monitor
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class GeteiWindow : public Getei, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(GeteiWindow, GuessChoosesThePeakOfTheFirstMonitor) {
  // Without a guess the window is 400 to 12000 us, which leaves out the tallest peak at 300 us; a
  // guess of 25 meV at 10 m puts it at 0.9 to 1.1 times 4572.5 us, around the smaller peak.
  const WindowCase& c = GetParam();
  const KRTdataset_2d d =
      monitors_of({{{300, 30, 3000}, {3000, 40, 2000}, {4600, 40, 1000}}, {{6000, 80, 1000}, {9200, 80, 500}}});
  double ei = c.guess;
  KRFgetei_dataset_2d(d, ei, result, {1, 2}, 10, 20, 1, status);
  EXPECT_FALSE(failed(status));
  EXPECT_NEAR(result[0], c.t1, 1e-6);
  EXPECT_NEAR(result[3], 2 * c.t1, 1e-6);
  EXPECT_NEAR(ei, std::pow(2286.2714395372013 * 10 / c.t1, 2), 1e-9);
  EXPECT_EQ(printed().size(), 3U);
}

INSTANTIATE_TEST_SUITE_P(Dataset2d, GeteiWindow,
                         ::testing::Values(WindowCase{"NoGuess", 0, 3000}, WindowCase{"NegativeMeansNone", -5, 3000},
                                           WindowCase{"NaNMeansNone", kNaN, 3000},
                                           WindowCase{"TwentyFiveMeV", 25, 4600}),
                         name_of);

TEST_F(Getei, OneRowIsRefused) {
  const KRTdataset_2d d = monitors_of({{{4000, 40, 1000}}});
  double ei = 25;
  KRFgetei_dataset_2d(d, ei, result, {1, 1}, 10, 20, 1, status);
  EXPECT_EQ(printed(), Lines{E("at least two spectra must be in dataset, getei command called on inappropriate "
                               "dataset_2d (KRFgetei_dataset_2d)")});
  EXPECT_EQ(ei, 0);
  EXPECT_EQ(result, kUnchanged);
}

TEST_F(Getei, MonitorWithoutAPeakStopsTheCall) {
  const KRTdataset_2d d = monitors_of({{{4000, 40, 1000}}, {}});
  double ei = 0;
  KRFgetei_dataset_2d(d, ei, result, {1, 2}, 10, 20, 1, status);
  EXPECT_EQ(printed(), (Lines{kNotProminent, no_peak("   2")}));
  EXPECT_EQ(ei, 0);
  EXPECT_EQ(result, kUnchanged);
}

struct GeteiRefusalCase {
  std::string name;
  std::array<std::int32_t, 2> monitors;
  double d1, d2;
  double second_peak;
  std::string message;
};
void PrintTo(const GeteiRefusalCase& c, std::ostream* os) { *os << c.name; }

class GeteiRefusal : public Getei, public ::testing::WithParamInterface<GeteiRefusalCase> {};

TEST_P(GeteiRefusal, LeavesNoEnergyAndTheRecordUnchanged) {
  const GeteiRefusalCase& c = GetParam();
  const KRTdataset_2d d = monitors_of({{{4000, 40, 1000}}, {{c.second_peak, 40, 1000}}});
  double ei = 0;
  KRFgetei_dataset_2d(d, ei, result, c.monitors, c.d1, c.d2, 1, status);
  EXPECT_EQ(printed(), Lines{E(c.message)});  // no "Incident Energy" line
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(ei, 0);
  EXPECT_EQ(result, kUnchanged);
}

std::string no_energy(const char* t2, const char* d2) {
  return "no positive finite incident energy from monitor peaks at T1 = 4000.000 us and T2 = " + std::string(t2) +
         " us, distances d1 = 10.000 m and d2 = " + d2 + " m (KRFgetei_dataset_2d)";
}

INSTANTIATE_TEST_SUITE_P(
    Dataset2d, GeteiRefusal,
    ::testing::Values(
        GeteiRefusalCase{"FirstMonitorZero", {0, 2}, 10, 20, 8000,
                         "monitor index 0 outside the spectra 1 to 2 of the dataset (KRFgetei_dataset_2d)"},
        GeteiRefusalCase{"SecondMonitorBeyondTheRows", {1, 3}, 10, 20, 8000,
                         "monitor index 3 outside the spectra 1 to 2 of the dataset (KRFgetei_dataset_2d)"},
        GeteiRefusalCase{"DistanceZero", {1, 2}, 0, 20, 8000,
                         "monitor distances must be positive: d1 = 0.000 m, d2 = 20.000 m (KRFgetei_dataset_2d)"},
        GeteiRefusalCase{"DistanceNaN", {1, 2}, 10, kNaN, 8000,
                         "monitor distances must be positive: d1 = 10.000 m, d2 = NaN m (KRFgetei_dataset_2d)"},
        GeteiRefusalCase{"DistanceInfinite", {1, 2}, kInf, 20, 8000,
                         "monitor distances must be positive: d1 = Infinity m, d2 = 20.000 m (KRFgetei_dataset_2d)"},
        // T2 == T1: an infinite energy; with d2 == d1 also NaN; apart at equal distances, zero.
        GeteiRefusalCase{"EqualPeakTimes", {1, 2}, 10, 10.2, 4000, no_energy("4000.000", "10.200")},
        GeteiRefusalCase{"EqualTimesAndDistances", {1, 2}, 10, 10, 4000, no_energy("4000.000", "10.000")},
        GeteiRefusalCase{"EqualDistances", {1, 2}, 10, 10, 4100, no_energy("4100.000", "10.000")},
        // Further from the moderator yet earlier: the square would hide the negative speed.
        GeteiRefusalCase{"SecondPeakEarlier", {1, 2}, 10, 10.2, 3960, no_energy("3960.000", "10.200")}),
    name_of);

// ---------------------------------------------------------------------------------------------
// Spike removal

// Bin centres 0.5, 1.5, 3, 5, 6.5: a point replaced at 3 lies 1.5 from its left neighbour and 2
// from its right one.
const Doubles kBounds{0, 1, 2, 4, 6, 7};
const Doubles kCentres{0.5, 1.5, 3, 5, 6.5};
const Rows kSignal{{1, 2, 100, 4, 5}, {5, 4, 30, 2, 1}};
const Rows kError{{1, 0.5, 2, 1.5, 1}, {10, 10, 10, 10, 10}};

/// Row r with its middle point on the straight line between its neighbours, and the errors
/// weighted by the distances from them.
void bridge(Rows& signal, Rows& error, std::size_t r) {
  Doubles& s = signal[r];
  Doubles& e = error[r];
  s[2] = (2 * s[1] + 1.5 * s[3]) / 3.5;
  e[2] = std::hypot(2 * e[1], 1.5 * e[3]) / 3.5;
}

struct UnspikeCase {
  std::string name;
  Opt ymin, ymax, fac, sfac;
  bool bridged[2];
};
void PrintTo(const UnspikeCase& c, std::ostream* os) { *os << c.name; }

class Unspike2d : public PeakTest {
 protected:
  /// Entry name "own", two title lines and axes of their own.
  static KRTdataset_2d source(const Doubles& x) {
    KRTdataset_2d d = test::dataset_of(x, {10, 20, 30}, kSignal, kError);
    KRTstatus s;
    KRFcreate_code_axis(d.x_axis, "$t", s);
    d.s_axis = test::axis_of({"monitor", "counts"}, "per frame", "$cts");
    d.title = lines_of({"run 7", "monitors"});
    d.base.entry_name = "own";
    d.x_distribution = true;
    EXPECT_FALSE(failed(s));
    standin::take_output();
    return d;
  }
};

class Unspike2dRows : public Unspike2d, public ::testing::WithParamInterface<UnspikeCase> {};

TEST_P(Unspike2dRows, ReplacesWhatTheTestsAskForInEveryRow) {
  const UnspikeCase& c = GetParam();
  for (const Doubles& x : {kBounds, kCentres}) {  // bin centres of histogram data, or x itself
    const KRTdataset_2d d = source(x);
    KRTdataset_2d result = test::dataset_of({0, 1}, {0}, {{1}}, {{1}});
    KRFunspike_dataset_2d(result, d, c.ymin, c.ymax, c.fac, c.sfac, status);
    EXPECT_TRUE(printed().empty());
    EXPECT_FALSE(failed(status));
    Rows want_signal = kSignal, want_error = kError;
    for (std::size_t r = 0; r < 2; ++r)
      if (c.bridged[r]) bridge(want_signal, want_error, r);
    for (std::size_t r = 0; r < 2; ++r) {
      EXPECT_TRUE(near(rows_of(result.signal)[r], want_signal[r])) << "row " << r + 1;
      EXPECT_TRUE(near(rows_of(result.error)[r], want_error[r])) << "row " << r + 1;
    }
    EXPECT_EQ(rows_of(d.signal), kSignal);  // read only
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dataset2d, Unspike2dRows,
    ::testing::Values(UnspikeCase{"NothingAsked", {}, {}, {}, {}, {false, false}},
                      UnspikeCase{"NaNLimitsTestNothing", kNaN, kNaN, {}, {}, {false, false}},
                      // Without factors only the point above 50 goes; the bump of 30 stays.
                      UnspikeCase{"LimitsAloneWithoutFactors", 0.0, 50.0, {}, {}, {true, false}},
                      // The bump of 30 is within 3 combined errors of its neighbours.
                      UnspikeCase{"FactorAndDeviations", {}, {}, 2.0, 3.0, {true, false}},
                      UnspikeCase{"NaNLimitsWithAFactor", kNaN, kNaN, 2.0, {}, {true, true}},
                      UnspikeCase{"WithinTheFactor", {}, {}, 50.0, {}, {false, false}}),
    name_of);

TEST_F(Unspike2d, ResultKeepsNameTitleAxesOnMatlabBackedArrays) {
  const KRTdataset_2d d = source(kBounds);
  KRTdataset_2d result;
  KRFunspike_dataset_2d(result, d, std::nullopt, 50.0, std::nullopt, std::nullopt, status);
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(result.base.valid);
  EXPECT_EQ(result.base.entry_name, "own");
  EXPECT_EQ(texts_of(result.title), texts_of(d.title));
  EXPECT_EQ(result.x_axis.code, "$t");
  EXPECT_EQ(result.s_axis.units, "per frame");
  EXPECT_EQ(texts_of(result.s_axis.caption), texts_of(d.s_axis.caption));
  EXPECT_TRUE(result.x_distribution);
  EXPECT_FALSE(result.y_distribution);
  EXPECT_EQ(values_of(result.x), kBounds);
  EXPECT_EQ(values_of(result.y), (Doubles{10, 20, 30}));
  EXPECT_TRUE(matlab_backed(result.signal) && matlab_backed(result.error) && matlab_backed(result.x) &&
              matlab_backed(result.y));
  EXPECT_NE(result.signal.data(), d.signal.data());
}

TEST_F(Unspike2d, ResultIsNotMarkedValidAfterAnEarlierError) {
  const KRTdataset_2d d = source(kBounds);
  KRTdataset_2d result;
  KRTstatus failed_before = test::failed_status();
  KRFunspike_dataset_2d(result, d, std::nullopt, 50.0, std::nullopt, std::nullopt, failed_before);
  EXPECT_FALSE(result.base.valid);
  EXPECT_EQ(result.base.entry_name, "unknown");
}

// ---------------------------------------------------------------------------------------------
// Datasets whose rows cannot be walked

struct MalformedCase {
  std::string name;
  int error_rows;  // rows of the error array (the signal has 2)
  int x_length;    // 0: absent
  int y_length;
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class PeakRoutinesMalformed : public PeakTest, public ::testing::WithParamInterface<MalformedCase> {
 protected:
  KRTdataset_2d malformed() {
    const MalformedCase& c = GetParam();
    KRTdataset_2d d = monitors_of({{{4000, 40, 1000}}, {{8000, 80, 500}}});
    KRTstatus s;
    if (c.error_rows != 2) KRFallocDims(d.error, {static_cast<std::int32_t>(d.nx()), c.error_rows}, s);
    if (c.x_length == 0) d.x.nullify();
    else if (c.x_length != 1601) KRFallocDims_ext_d1(d.x, c.x_length, s);
    if (c.y_length != 2) KRFallocDims_ext_d1(d.y, c.y_length, s);
    EXPECT_FALSE(failed(s));
    standin::take_output();
    return d;
  }
  static std::string refusal(const char* routine) {
    return E("signal, error, x and y arrays of dataset_2d do not agree in size (" + std::string(routine) + ")");
  }
};

TEST_P(PeakRoutinesMalformed, AreRefusedBeforeAnyRowIsRead) {
  const KRTdataset_2d d = malformed();
  double xmean = -1, area = -1;
  KRFmoments_dataset_2d(d, 1, 400, 12000, xmean, area, status);
  EXPECT_EQ(printed(), Lines{refusal("KRFmoments_dataset_2d")});
  EXPECT_EQ(xmean + area, 0);

  double ei = 25;
  std::array<double, 6> record{7, 7, 7, 7, 7, 7};
  KRFgetei_dataset_2d(d, ei, record, {1, 2}, 10, 20, 1, status);
  EXPECT_EQ(printed(), Lines{refusal("KRFgetei_dataset_2d")});
  EXPECT_EQ(ei, 0);
  EXPECT_EQ(record, (std::array<double, 6>{7, 7, 7, 7, 7, 7}));

  KRTdataset_2d result = test::dataset_of({0, 1}, {0}, {{1}}, {{1}});
  KRFunspike_dataset_2d(result, d, std::nullopt, std::nullopt, 2.0, 3.0, status);
  EXPECT_EQ(printed(), Lines{refusal("KRFunspike_dataset_2d")});
  EXPECT_FALSE(result.base.valid);
  EXPECT_FALSE(result.signal.associated() || result.error.associated() || result.x.associated());
}

INSTANTIATE_TEST_SUITE_P(Dataset2d, PeakRoutinesMalformed,
                         ::testing::Values(MalformedCase{"ErrorOfOtherShape", 1, 1601, 2},
                                           MalformedCase{"XAbsent", 2, 0, 2},
                                           MalformedCase{"XTooLong", 2, 1602, 2},
                                           MalformedCase{"YTooLong", 2, 1601, 4}),
                         name_of);

}  // namespace
}  // namespace vx
