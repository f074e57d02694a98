// The kinds of instrument run the synthetic writer makes (vanadium, sample, white beam) with dead
// and hot detectors, read from the writer's own description: the monitors and the time channels of
// one instrument alike in every kind, the detectors' lines where their flight times put them, and
// the runs it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/synthetic_raw.hpp"

namespace vx::synthetic {
namespace {

/// Two monitors and eight detectors, all at 4 m: spectra 3 to 10.
InstrumentRun run_of(RunKind kind) {
  InstrumentRun r;
  r.detectors = 8;
  r.channels = 2000;
  r.kind = kind;
  return r;
}

struct Spectra {
  SyntheticRaw raw;
  std::vector<double> centres;  // of the time channels, us

  explicit Spectra(const InstrumentRun& run) : raw(instrument_run(run)) {
    for (std::size_t c = 1; c < raw.tcb1.size(); ++c) centres.push_back(0.5 * (raw.tcb1[c - 1] + raw.tcb1[c]) / 32.0);
  }
  /// The counts of spectrum s (period 1), channels 1 to N.
  [[nodiscard]] std::vector<double> counts(std::int32_t s) const {
    const auto per = static_cast<std::size_t>(raw.ntc1) + 1, at = static_cast<std::size_t>(s) * per;
    return {raw.counts.begin() + static_cast<std::ptrdiff_t>(at + 1),
            raw.counts.begin() + static_cast<std::ptrdiff_t>(at + per)};
  }
  [[nodiscard]] double total(std::int32_t s) const {
    const auto c = counts(s);
    return std::accumulate(c.begin(), c.end(), 0.0);
  }
  /// The mean counts per channel of spectra first to last within t0 -+ half.
  [[nodiscard]] double mean_near(std::int32_t first, std::int32_t last, double t0, double half) const {
    double sum = 0;
    int n = 0;
    for (std::int32_t s = first; s <= last; ++s) {
      const auto c = counts(s);
      for (std::size_t k = 0; k < c.size(); ++k) {
        if (std::fabs(centres[k] - t0) <= half) {
          sum += c[k];
          ++n;
        }
      }
    }
    return n > 0 ? sum / n : NAN;
  }
};

/// The flight time of a line of energy transfer w to a detector at L2 (no delay).
double line_time(const InstrumentRun& r, double L2, double w) {
  return kMicrosecondsPerMetre * (r.L1 / std::sqrt(r.ei) + L2 / std::sqrt(r.ei - w));
}

TEST(SyntheticKinds, NamesGiveTheKinds) {
  for (std::size_t k = 0; k < std::size(kRunKindNames); ++k)
    EXPECT_EQ(run_kind(kRunKindNames[k]), static_cast<RunKind>(k)) << kRunKindNames[k];
  EXPECT_EQ(run_kind("Sample"), std::nullopt);
  EXPECT_EQ(run_kind(""), std::nullopt);
  EXPECT_EQ(InstrumentRun{}.kind, RunKind::vanadium);
}

TEST(SyntheticKinds, MonitorsAndChannelsAreAlikeInEveryKind) {
  const Spectra vanadium(run_of(RunKind::vanadium));
  for (const RunKind kind : {RunKind::sample, RunKind::whitebeam}) {
    InstrumentRun r = run_of(kind);
    r.dead = {3, 4};
    r.hot = {7};
    const Spectra other(r);
    EXPECT_EQ(other.raw.tcb1, vanadium.raw.tcb1);
    EXPECT_EQ(other.raw.len2, vanadium.raw.len2);
    EXPECT_EQ(other.raw.tthe, vanadium.raw.tthe);
    for (std::int32_t m = 1; m <= 2; ++m) EXPECT_EQ(other.counts(m), vanadium.counts(m)) << "monitor " << m;
  }
}

TEST(SyntheticKinds, DetectorsSeeTheirKindsLines) {
  const InstrumentRun v = run_of(RunKind::vanadium);
  const double elastic = line_time(v, 4, 0), sigma = v.width * elastic;
  struct Case {
    RunKind kind;
    // Energy transfer and the mean counts expected at its line's centre.
    std::vector<std::pair<double, double>> lines;
    double between;  // expected mean counts far from every line
  };
  const Case cases[] = {
      {RunKind::vanadium, {{0, 205}}, 5},
      {RunKind::sample, {{0, 205}, {20, 105}, {50, 55}}, 5},
      {RunKind::whitebeam, {{0, 200}, {20, 200}, {50, 200}}, 200},
  };
  for (const Case& c : cases) {
    const Spectra s(run_of(c.kind));
    for (const auto& [w, expected] : c.lines) {
      const double t = line_time(v, 4, w);
      // Within a tenth of the line's width the Gaussian stays above 0.995 of its height.
      EXPECT_NEAR(s.mean_near(3, 10, t, 0.1 * v.width * t), expected, 0.05 * expected) << w;
    }
    EXPECT_NEAR(s.mean_near(3, 10, elastic - 6 * sigma, sigma), c.between, 0.1 * c.between);
  }
  // The white beam is flat from the first channel to the last.
  const Spectra white(run_of(RunKind::whitebeam));
  const double first = white.centres.front(), last = white.centres.back(), quarter = (last - first) / 4;
  EXPECT_NEAR(white.mean_near(3, 10, first + quarter, quarter), white.mean_near(3, 10, last - quarter, quarter), 2);
}

TEST(SyntheticKinds, DeadDetectorsCountNothingHotOnesTenTimes) {
  for (const RunKind kind : {RunKind::vanadium, RunKind::sample, RunKind::whitebeam}) {
    InstrumentRun r = run_of(kind);
    r.dead = {4, 9};
    r.hot = {6};
    const Spectra s(r);
    for (const std::int32_t d : r.dead) EXPECT_EQ(s.total(d), 0) << d;
    const double normal = (s.total(3) + s.total(5) + s.total(7)) / 3;
    EXPECT_NEAR(s.total(6) / normal, 10, 0.2) << kRunKindNames[static_cast<int>(kind)];
    EXPECT_GT(s.total(1), 0);
  }
}

TEST(SyntheticKinds, RunsItCannotMakeAreRefusedWithTheirReason) {
  const auto with = [](auto change) {
    InstrumentRun r = run_of(RunKind::sample);
    change(r);
    return r;
  };
  const std::pair<InstrumentRun, std::string> cases[] = {
      {with([](InstrumentRun& r) { r.dead = {2}; }), "instrument run: dead spectrum 2 is not a detector spectrum (3 to 10)"},
      {with([](InstrumentRun& r) { r.hot = {11}; }), "instrument run: hot spectrum 11 is not a detector spectrum (3 to 10)"},
      {with([](InstrumentRun& r) { r.dead = {0}; }), "instrument run: dead spectrum 0 is not a detector spectrum (3 to 10)"},
      {with([](InstrumentRun& r) { r.dead = {5}; r.hot = {5}; }), "instrument run: spectrum 5 cannot be both dead and hot"},
      {with([](InstrumentRun& r) { r.hot_factor = -1; }),
       "instrument run: width positive, background, heights and hot factor not negative"},
      {with([](InstrumentRun& r) { r.sample_lines = {{NAN, 1}}; }),
       "instrument run: sample lines need a finite energy transfer and height"},
      {with([](InstrumentRun& r) { r.detectors = 200000; r.channels = 20000; }),
       "instrument run: spectra, channels and periods too many for a raw file"},
      {with([](InstrumentRun& r) { r.monitors = INT32_MAX; r.detectors = INT32_MAX; }),
       "instrument run: spectra, channels and periods too many for a raw file"},
  };
  for (const auto& [run, message] : cases) {
    try {
      (void)instrument_run(run);
      ADD_FAILURE() << "made: " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // A line at or beyond the incident energy is left out, not refused.
  const Spectra s(with([](InstrumentRun& r) { r.sample_lines = {{0, 1}, {100, 1}, {150, 1}}; }));
  EXPECT_GT(s.total(3), 0);
}

}  // namespace
}  // namespace vx::synthetic
