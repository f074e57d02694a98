// The data of a whole instrument that the benchmarks share: 20000 spectra of 2000 channels, one
// spectrum per column (x along the first dimension), made once on first use.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/array.hpp"

namespace vx::bench {

inline constexpr Index kChannels = 2000;
inline constexpr Index kSpectra = 20000;

struct Instrument {
  std::vector<double> x, y, s, e;  // boundaries along x and y, counts and their errors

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
  [[nodiscard]] Mat<const double> signal() const { return Mat<const double>(s.data(), {kChannels, kSpectra}); }
  [[nodiscard]] Mat<const double> error() const { return Mat<const double>(e.data(), {kChannels, kSpectra}); }
};

inline const Instrument& instrument() {
  static const Instrument data;
  return data;
}

/// Boundaries from lo to hi in steps not aligned with the input channels.
inline std::vector<double> new_boundaries(double lo, double hi, double step) {
  std::vector<double> b;
  for (double v = lo; v < hi; v += step) b.push_back(v);
  b.push_back(hi);
  return b;
}

/// The new boundaries of the rebin benchmarks along x and along y.
inline std::vector<double> rebin_x_boundaries() {
  const Instrument& d = instrument();
  return new_boundaries(d.x.front() + 3.3, d.x.back() - 2.1, 8.7);
}
inline std::vector<double> rebin_y_boundaries() {
  const Instrument& d = instrument();
  return new_boundaries(d.y.front(), d.y.back(), 3.7);
}

/// Time-of-flight spectra for the units conversion: nx + 1 boundaries shared by all spectra, a
/// smooth signal and its errors, nx by ny, and scattering angles spread from 0.05 to 2.95 rad. The
/// geometry of the conversions: emode 1, efix 60 meV, L1 12 m, L2 4 m, no time offset.
struct TofInstrument {
  Index nx, ny;
  std::vector<double> t, s, e, twotheta;
  TofInstrument(Index nx_, Index ny_) : nx(nx_), ny(ny_) {
    const double t0 = 12 * std::sqrt(5227037.095243507 / 60);
    for (Index i = 0; i <= nx; ++i) t.push_back(t0 + 200 + 6.0 * static_cast<double>(i));
    s.resize(static_cast<std::size_t>(nx * ny));
    e.resize(s.size());
    for (Index j = 0; j < ny; ++j) {
      twotheta.push_back(0.05 + 2.9 * static_cast<double>(j) / static_cast<double>(ny));
      for (Index i = 0; i < nx; ++i) {
        const auto k = static_cast<std::size_t>(i + nx * j);
        s[k] = 10 + 5 * std::sin(0.01 * static_cast<double>(i + j));
        e[k] = std::sqrt(s[k]);
      }
    }
  }
};

/// The whole instrument's time-of-flight spectra, made once.
inline const TofInstrument& tof_instrument() {
  static const TofInstrument data(kChannels, kSpectra);
  return data;
}

}  // namespace vx::bench
