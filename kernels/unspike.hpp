// Spike removal from one spectrum of point data with errors.
#pragma once

#include <cstdint>
#include <optional>

#include "core/array.hpp"
#include "core/status.hpp"

namespace vx {

/// A point is a spike when its signal lies outside [lower, upper], or when it is a local extremum
/// among its good neighbours and fails every requested test (factor: |y| beyond `factor` times, or
/// below 1/`factor` of, both neighbours of the same sign; deviations: disagrees with both by more
/// than that many standard deviations). Spikes are interpolated linearly in x between good points,
/// and take the nearest good point's signal and error beyond the first and last. With no good point
/// the outputs are zero. `replaced` receives the number of points replaced. The status is neither
/// read nor written.
void KRFunspike(KRTstatus& status, Vec<const double> x, Vec<const double> signal, Vec<const double> error,
                Vec<double> signal_out, Vec<double> error_out, std::optional<double> lower = std::nullopt,
                std::optional<double> upper = std::nullopt, std::optional<double> factor = std::nullopt,
                std::optional<double> deviations = std::nullopt, std::int32_t* replaced = nullptr);

}  // namespace vx
