// The flight-time factors of the run-file pipeline, kept at the single-precision values they always
// had so that windows and reference times stay where they were.
#pragma once

namespace vx {

/// The expected arrival time of neutrons of energy E meV over L metres is taken as
/// kArrivalTimeFactor * L * kArrivalTimeScale / sqrt(E) microseconds: 252.8 and 9.044 in single
/// precision, whose product differs from 2286.2714395372013 in the fifth digit.
inline constexpr double kArrivalTimeFactor = 252.8000030517578, kArrivalTimeScale = 9.043999671936035;

/// The window of a monitor's peak around the arrival time: 2286.2714395372013 times the
/// single-precision values of 0.9 and 1.1, times L / sqrt(E).
inline constexpr double kPeakWindowLow = 2057.644241074522597, kPeakWindowHigh = 2514.89863799988;

}  // namespace vx
