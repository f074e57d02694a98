// Unit conversion and peak search over a whole instrument: every spectrum converted or measured
// in turn, as the two-dimensional dataset module does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "benchmarks/instrument.hpp"
#include "benchmarks/kernel_paths.hpp"
#include "core/status.hpp"
#include "kernels/moments.hpp"
#include "kernels/units.hpp"

namespace {

using vx::Index;

using Instrument = vx::bench::TofInstrument;

const Instrument& instrument(Index nx, Index ny) {
  if (nx == vx::bench::kChannels && ny == vx::bench::kSpectra) return vx::bench::tof_instrument();
  static Instrument other(nx, ny);
  return other;
}

void convert_all(benchmark::State& state, const char* code, vx::kernels::Path path) {
  const auto forced = vx::bench::force_path(state, path);
  const Index ny = state.range(0), nx = state.range(1);
  const Instrument& in = instrument(nx, ny);
  // The output buffers are allocated once, outside the timed loop, at the size of the input: nx
  // channels have nx + 1 boundaries. Each spectrum then uses only the first n boundaries and n - 1
  // values of them, so n must not exceed nx + 1.
  std::vector<double> xo(static_cast<std::size_t>(nx + 1)), so(static_cast<std::size_t>(nx)),
      eo(static_cast<std::size_t>(nx));
  const vx::Vec<const double> t(in.t.data(), nx + 1);
  for (auto _ : state) {
    // A fresh status for each pass; it gathers the errors of all ny spectra and is tested once
    // after the inner loop.
    vx::KRTstatus status;
    for (Index j = 0; j < ny; ++j) {
      vx::UnitsConversion p;
      const double tt = in.twotheta[static_cast<std::size_t>(j)];
      // This call must come first: it fills p for this spectrum's angle, and p gives the output
      // length and is then handed to the conversion.
      vx::KRFunits_get_len_arr("$t", t, code, 1, 0, 12, 4, tt, 60, p, status);
      const Index n = p.boundaries();
      // Fewer than two boundaries enclose no bin, and n - 1 would give an empty or negative
      // length.
      if (n < 2) continue;
      // Spectra lie one after another, so with nx = 2000 spectrum 3 starts at element 6000; all of
      // them share the one time axis t.
      vx::KRFunits_convert(t, vx::Vec<const double>(in.s.data() + nx * j, nx),
                           vx::Vec<const double>(in.e.data() + nx * j, nx), 1, tt, 60, true, p,
                           vx::Vec<double>(xo.data(), n), vx::Vec<double>(so.data(), n - 1),
                           vx::Vec<double>(eo.data(), n - 1), status);
      benchmark::DoNotOptimize(xo.data());
    }
    if (vx::failed(status)) state.SkipWithError("conversion failed");
  }
  // Counts input channels, 20000 * 2000 = 40 million per pass, including those of spectra skipped
  // above.
  state.SetItemsProcessed(state.iterations() * nx * ny);
}

void BM_UnitsTofToEnergyTransfer(benchmark::State& state, vx::kernels::Path path) { convert_all(state, "$w", path); }
void BM_UnitsTofToMomentumTransfer(benchmark::State& state, vx::kernels::Path path) {
  convert_all(state, "$q-", path);
}
// The arguments are the number of spectra, then the channels, as range(0) and range(1) are read.
VX_BENCHMARK_ON_EVERY_PATH(BM_UnitsTofToEnergyTransfer, ->Args({20000, 2000})->Unit(benchmark::kMillisecond));
VX_BENCHMARK_ON_EVERY_PATH(BM_UnitsTofToMomentumTransfer, ->Args({20000, 2000})->Unit(benchmark::kMillisecond));

/// Monitor-like spectra: a peak on a flat background, its position moving from spectrum to spectrum.
void BM_PeakSearch(benchmark::State& state) {
  const Index ny = state.range(0), nx = state.range(1);
  // e takes its length from y, so y has to be declared before it.
  std::vector<double> x(static_cast<std::size_t>(nx)), y(static_cast<std::size_t>(nx * ny)), e(y.size());
  for (Index i = 0; i < nx; ++i) x[static_cast<std::size_t>(i)] = 1000 + 2.5 * static_cast<double>(i);
  for (Index j = 0; j < ny; ++j) {
    // Centres run from 2000 (j = 0) to about 2989.7 (j = 96) and start again at j = 97, so every
    // peak lies between the 1500 and 3500 passed to the search.
    const double centre = 2000 + 1000 * static_cast<double>(j % 97) / 97, width = 40;
    for (Index i = 0; i < nx; ++i) {
      const double u = (x[static_cast<std::size_t>(i)] - centre) / width;
      const auto k = static_cast<std::size_t>(i + nx * j);
      // The ripple of at most 3 on a background of 20 keeps y at 17 or more, so the square root
      // below is always real and above zero.
      y[k] = 20 + 5000 * std::exp(-0.5 * u * u) + 3 * std::sin(0.7 * static_cast<double>(i));
      e[k] = std::sqrt(y[k]);
    }
  }
  const vx::Vec<const double> xv(x.data(), nx);
  for (auto _ : state) {
    vx::KRTstatus status;
    for (Index j = 0; j < ny; ++j) {
      vx::PeakMoments m;
      vx::KRFget_moments(xv, vx::Vec<const double>(y.data() + nx * j, nx), vx::Vec<const double>(e.data() + nx * j, nx),
                         1500, 3500, 4, status, m);
      // Using the area keeps the compiler from discarding the search as unused work.
      benchmark::DoNotOptimize(m.area);
    }
    if (vx::failed(status)) state.SkipWithError("peak search failed");
  }
  state.SetItemsProcessed(state.iterations() * nx * ny);
}
BENCHMARK(BM_PeakSearch)->Args({20000, 2000})->Unit(benchmark::kMillisecond);

}  // namespace
