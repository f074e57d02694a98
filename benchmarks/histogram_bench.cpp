// Histogram kernels on the data of a whole instrument: 20000 spectra of 2000 channels, one
// spectrum per column (x along the first dimension).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "benchmarks/instrument.hpp"
#include "benchmarks/kernel_paths.hpp"
#include "core/status.hpp"
#include "kernels/integrate.hpp"
#include "kernels/rebin.hpp"

namespace {

namespace bench = vx::bench;
using vx::Index;
using vx::Mat;
using vx::Vec;

using bench::kChannels;
using bench::kSpectra;

/// The instrument's data and one pair of output buffers, reused by every benchmark.
struct Instrument {
  // Members are initialised in declaration order, so this reference must stay ahead of x and y,
  // which are bound through it.
  const bench::Instrument& in = bench::instrument();
  const std::vector<double>& x = in.x;
  const std::vector<double>& y = in.y;
  std::vector<double> out_s, out_e;

  [[nodiscard]] Mat<const double> signal() const { return in.signal(); }
  [[nodiscard]] Mat<const double> error() const { return in.error(); }
  /// Output arrays of the given extents.
  std::pair<Mat<double>, Mat<double>> outputs(Index n1, Index n2) {
    const auto n = static_cast<std::size_t>(n1 * n2);
    // The buffers only grow, and always together, so checking out_s covers out_e too. Growing may
    // move the storage, which leaves views from an earlier call dangling. After the x rebin has
    // asked for 1609 * 20000 values, the 2000 * 5406 of the y rebin fit without a new allocation.
    if (out_s.size() < n) {
      out_s.resize(n);
      out_e.resize(n);
    }
    return {Mat<double>(out_s.data(), {n1, n2}), Mat<double>(out_e.data(), {n1, n2})};
  }
};

Instrument& instrument() {
  static Instrument data;
  return data;
}

void BM_rebin_2d_hist(benchmark::State& state, vx::kernels::Path path) {
  const auto forced = bench::force_path(state, path);
  Instrument& d = instrument();
  const bool distribution = state.range(0) != 0;
  const std::vector<double> xout = bench::rebin_x_boundaries();
  // One bin fewer than boundaries. The steps of 8.7 from 1003.3 to 14997.9 give 1610 boundaries
  // and 1609 bins, the last only about 5.0 wide because the upper end is added as it is.
  const Index m = static_cast<Index>(xout.size()) - 1;
  auto [so, eo] = d.outputs(m, kSpectra);
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFrebin_2d_hist(d.x, d.signal(), d.error(), xout, so, eo, distribution, status);
    benchmark::DoNotOptimize(so.data());
    benchmark::ClobberMemory();
  }
  // Signal and errors read, m bins of each written.
  state.SetBytesProcessed(state.iterations() * 2 * (kChannels + m) * kSpectra * static_cast<Index>(sizeof(double)));
}
VX_BENCHMARK_ON_EVERY_PATH(BM_rebin_2d_hist, ->Arg(0)->Arg(1)->ArgName("distribution")->Unit(benchmark::kMillisecond));

void BM_rebin_2d_hist_y(benchmark::State& state) {
  Instrument& d = instrument();
  const bool distribution = state.range(0) != 0;
  const std::vector<double> yout = bench::rebin_y_boundaries();
  const Index m = static_cast<Index>(yout.size()) - 1;
  // Rebinning along y keeps the channels as the first dimension and replaces the spectra by the m
  // new bins, here 5406.
  auto [so, eo] = d.outputs(kChannels, m);
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFrebin_2d_hist_y(d.y, d.signal(), d.error(), yout, so, eo, distribution, status);
    benchmark::DoNotOptimize(so.data());
    benchmark::ClobberMemory();
  }
  // Only the signal and errors read are counted, 640 000 000 bytes an iteration. The x rebin also
  // counts its output, so the two byte rates do not compare directly.
  state.SetBytesProcessed(state.iterations() * 2 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
}
BENCHMARK(BM_rebin_2d_hist_y)->Arg(0)->Arg(1)->ArgName("distribution")->Unit(benchmark::kMillisecond);

/// Integration along x of every spectrum (range 0), along y of every channel (1), or over both (2),
/// between limits inside the data.
void BM_integrate_2d_hist(benchmark::State& state) {
  Instrument& d = instrument();
  const int mode = static_cast<int>(state.range(0));
  // One result per channel in mode 1 and per spectrum in mode 0. Mode 2 returns its total through
  // val and err and leaves these vectors unused.
  std::vector<double> w(static_cast<std::size_t>(mode == 1 ? kChannels : kSpectra)), u(w.size());
  // Sized for the boundaries of the dimension that is left: 2001 values when integrating along y,
  // 20001 along x.
  std::vector<double> axis(mode == 1 ? d.x.size() : d.y.size());
  // Each limit cuts through a bin instead of meeting a boundary: 1200.5 lies between the x
  // boundaries 1196.521 and 1201.6, and 10.2 between 9.5 and 10.5 along y.
  const std::optional<double> xmin = 1200.5, xmax = 9000.25, ymin = 10.2, ymax = 19000.7;
  double val = 0, err = 0;
  for (auto _ : state) {
    vx::KRTstatus status;
    if (mode == 0)
      vx::integrate_2d_hist(d.signal(), d.error(), status, d.x, false, true, xmin, xmax, nullptr, nullptr, std::nullopt,
                            std::nullopt, d.y, std::nullopt, true, Vec<double>(w), Vec<double>(u), Vec<double>(axis),
                            std::nullopt, std::nullopt);
    else if (mode == 1)
      vx::integrate_2d_hist(d.signal(), d.error(), status, d.x, std::nullopt, true, std::nullopt, std::nullopt, nullptr,
                            nullptr, ymin, ymax, d.y, false, true, Vec<double>(w), Vec<double>(u), Vec<double>(axis),
                            std::nullopt, std::nullopt);
    else
      vx::integrate_2d_hist(d.signal(), d.error(), status, d.x, false, true, xmin, xmax, &val, &err, ymin, ymax, d.y,
                            false, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    benchmark::DoNotOptimize(w.data());
    benchmark::DoNotOptimize(val);
    benchmark::ClobberMemory();
  }
  // The whole input is counted in every mode, including what lies outside the limits.
  state.SetBytesProcessed(state.iterations() * 2 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
}
BENCHMARK(BM_integrate_2d_hist)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

}  // namespace
