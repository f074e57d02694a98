// Histogram kernels on the data of a whole instrument: 20000 spectra of 2000 channels, one
// spectrum per column (x along the first dimension).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/status.hpp"
#include "kernels/integrate.hpp"
#include "kernels/rebin.hpp"

namespace {

using vx::Index;
using vx::Mat;
using vx::Vec;

constexpr Index kChannels = 2000;
constexpr Index kSpectra = 20000;

/// Made once, on first use, and shared by every benchmark.
struct Instrument {
  std::vector<double> x, y, s, e;  // boundaries along x and y, counts and their errors
  std::vector<double> out_s, out_e;

  Instrument() : x(kChannels + 1), y(kSpectra + 1) {
    // Time-of-flight-like channels growing slowly in width; spectrum numbers along y.
    for (Index i = 0; i <= kChannels; ++i) x[i] = 1000.0 + 5.0 * i + 1e-3 * i * i;
    for (Index j = 0; j <= kSpectra; ++j) y[j] = 0.5 + j;
    const auto n = static_cast<std::size_t>(kChannels * kSpectra);
    s.resize(n);
    e.resize(n);
    std::uint64_t r = 88172645463325252ull;
    for (std::size_t k = 0; k < n; ++k) {
      r ^= r << 13;
      r ^= r >> 7;
      r ^= r << 17;
      s[k] = static_cast<double>(r % 1000);
      e[k] = std::sqrt(s[k]);
    }
  }
  Mat<const double> signal() const { return Mat<const double>(s.data(), {kChannels, kSpectra}); }
  Mat<const double> error() const { return Mat<const double>(e.data(), {kChannels, kSpectra}); }
  /// Output arrays of the given extents, reusing one pair of buffers.
  std::pair<Mat<double>, Mat<double>> outputs(Index n1, Index n2) {
    const auto n = static_cast<std::size_t>(n1 * n2);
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

/// Boundaries from lo to hi in steps not aligned with the input channels.
std::vector<double> new_boundaries(double lo, double hi, double step) {
  std::vector<double> b;
  for (double v = lo; v < hi; v += step) b.push_back(v);
  b.push_back(hi);
  return b;
}

void BM_rebin_2d_hist(benchmark::State& state) {
  Instrument& d = instrument();
  const bool distribution = state.range(0) != 0;
  const std::vector<double> xout = new_boundaries(d.x.front() + 3.3, d.x.back() - 2.1, 8.7);
  const Index m = static_cast<Index>(xout.size()) - 1;
  auto [so, eo] = d.outputs(m, kSpectra);
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFrebin_2d_hist(d.x, d.signal(), d.error(), xout, so, eo, distribution, status);
    benchmark::DoNotOptimize(so.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
}
BENCHMARK(BM_rebin_2d_hist)->Arg(0)->Arg(1)->ArgName("distribution")->Unit(benchmark::kMillisecond);

void BM_rebin_2d_hist_y(benchmark::State& state) {
  Instrument& d = instrument();
  const bool distribution = state.range(0) != 0;
  const std::vector<double> yout = new_boundaries(d.y.front(), d.y.back(), 3.7);
  const Index m = static_cast<Index>(yout.size()) - 1;
  auto [so, eo] = d.outputs(kChannels, m);
  for (auto _ : state) {
    vx::KRTstatus status;
    vx::KRFrebin_2d_hist_y(d.y, d.signal(), d.error(), yout, so, eo, distribution, status);
    benchmark::DoNotOptimize(so.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
}
BENCHMARK(BM_rebin_2d_hist_y)->Arg(0)->Arg(1)->ArgName("distribution")->Unit(benchmark::kMillisecond);

/// Integration along x of every spectrum (range 0), along y of every channel (1), or over both (2),
/// between limits inside the data.
void BM_integrate_2d_hist(benchmark::State& state) {
  Instrument& d = instrument();
  const int mode = static_cast<int>(state.range(0));
  std::vector<double> w(static_cast<std::size_t>(mode == 1 ? kChannels : kSpectra)), u(w.size());
  std::vector<double> axis(mode == 1 ? d.x.size() : d.y.size());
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
  state.SetBytesProcessed(state.iterations() * 2 * kChannels * kSpectra * static_cast<Index>(sizeof(double)));
}
BENCHMARK(BM_integrate_2d_hist)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

}  // namespace
