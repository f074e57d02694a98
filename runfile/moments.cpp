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

void KRFcreate_moments(KRTmoments& m, const KRTdatum_array& area, std::span<const double> bkgd_xmean,
                       std::span<const double> bkgd_error, std::span<const double> xmax,
                       std::span<const double> c_fwhh, std::span<const double> fwhh, const KRTdatum_array& xmean,
                       const KRTdatum_array& sigma, const KRTdatum_array& g1, const KRTdatum_array& g2,
                       KRTstatus& status) {
  for (const KRTdatum_array* d : {&area, &xmean, &sigma, &g1, &g2})
    if (!KRFvalid(*d))
      add_error(status, "KRTdatum_array failure, all nested objects MUST be initialised (KRFcreate_moments)");
  if (failed(status)) return;
  KRFmark_valid(m);
  KRFset_moments(m, status,
                 Given<KRTmoments>()
                     .with(&KRTmoments::area, &area)
                     .with(&KRTmoments::bkgd_xmean, bkgd_xmean)
                     .with(&KRTmoments::bkgd_error, bkgd_error)
                     .with(&KRTmoments::xmax, xmax)
                     .with(&KRTmoments::c_fwhh, c_fwhh)
                     .with(&KRTmoments::fwhh, fwhh)
                     .with(&KRTmoments::xmean, &xmean)
                     .with(&KRTmoments::sigma, &sigma)
                     .with(&KRTmoments::g1, &g1)
                     .with(&KRTmoments::g2, &g2));
}

void KRFei_moments(const KRTmoments& m, std::array<std::int32_t, 2> monitors, double d1, double d2, double& ei,
                   KRTstatus& status) {
  const std::span<const double> t = m.xmean.signal.flat();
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
