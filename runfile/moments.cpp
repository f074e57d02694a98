/*
 * Checks a set of peak moments and works out an incident energy from the flight time between two
 * of its peaks. The energy routine reads only the mean times, and it writes its output after both
 * the indices and the result have passed their tests.
 */
#include "runfile/moments.hpp"

#include <cmath>
#include <string>

#include "core/format.hpp"
#include "kernels/units.hpp"

namespace vx {

void KRTmoments::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  for (const KRTdatum_array* d : {&area, &xmean, &sigma, &g1, &g2}) KRFcheck(*d, status);
}

void KRFei_moments(const KRTmoments& m, std::array<std::int32_t, 2> monitors, double d1, double d2, double& ei,
                   KRTstatus& status) {
  const std::span<const double> t = m.xmean.signal.flat();
  // Peaks are counted from 1: with 4 peaks, 1 to 4 pass while 0 and 5 are refused.
  const auto inside = [&](std::int32_t k) { return k >= 1 && static_cast<std::size_t>(k) <= t.size(); };
  if (!inside(monitors[0]) || !inside(monitors[1])) {
    add_error(status,
              "monitor indices " + std::to_string(monitors[0]) + ", " + std::to_string(monitors[1]) +
                  " outside the " + std::to_string(t.size()) + " peaks of the moments (KRFei_moments)",
              kFacClass, 3);
    return;
  }
  const double t1 = t[static_cast<std::size_t>(monitors[0] - 1)];
  const double t2 = t[static_cast<std::size_t>(monitors[1] - 1)];
  // Taking differences cancels a time offset common to both peaks. Equal mean times, or the NaN of
  // a monitor without a peak, give a value that the finite test below turns away.
  const double v = units::kTofPerMetre * (d2 - d1) / (t2 - t1);
  const double energy = v * v;
  if (!std::isfinite(energy)) {
    add_error(status, "incident energy from the monitor peaks is not finite (KRFei_moments)", kFacClass, 3);
    return;
  }
  ei = energy;
  std::string line = "Incident Energy calculated = ";
  append_fortran_f(line, ei, 10, 3);
  line += " meV";
  KRFwrite_line(line, status);
}

}  // namespace vx
