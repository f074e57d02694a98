/*
 * Computes the transmission and variance of a spinning slit package, one value per energy. Both
 * kernels take the same path: accepted zeroes the output and tests the parameters, gamma_of turns
 * each energy into one opening number, and the range of that number picks the formula. Whatever no
 * formula covers keeps its 0. The detail helpers let the same kernels serve a single energy or an
 * array, and the set routine keeps the period in step with a given frequency.
 */
#include "instrument/fermi_chopper.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vx {

namespace {

constexpr std::string_view kCheckFailed = "check failed on fermi_chopper";
constexpr std::string_view kLengthsDiffer = "result and energy arrays of different lengths (";

constexpr double kMevPerSpeedSquared = 5.227037095243508e-6;  // E = kMevPerSpeedSquared * v^2, v in m/s
constexpr double kFourPi = 12.566370614359172;

/// The value given for a real field, if any.
std::optional<double> given_real(const Given<KRTfermi_chopper>& given, double KRTfermi_chopper::*member) {
  std::optional<double> value;
  using Fields = std::remove_const_t<decltype(KRTfermi_chopper::fields)>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          const auto& f = std::get<I>(KRTfermi_chopper::fields);
          // Pointers to members of different types cannot be compared, so fields that are not
          // double are dropped at compile time.
          if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(f)>::Member, double>)
            if (f.member == member) value = std::get<I>(given.slots());
        }(),
        ...);
  }(std::make_index_sequence<std::tuple_size_v<Fields>>{});
  return value;
}

/// Whether the computation can go on; otherwise every result is 0 and the status says why. Each
/// parameter test refuses a definite value, so a NaN passes (and spoils the results by itself).
bool accepted(std::span<double> result, const KRTfermi_chopper& c, std::span<const double> energies,
              std::string_view routine, KRTstatus& status) {
  // Zeroing comes first because the kernels write nothing for a refused call, for an opening
  // number of 4 or more, or for a NaN.
  std::fill(result.begin(), result.end(), 0.0);
  if (result.size() != energies.size()) {
    add_error(status, std::string(kLengthsDiffer) + std::string(routine) + ")");
    return false;
  }
  // A radius of 0 or slit and blade widths adding up to 0 would give infinite results.
  const bool usable = !(c.frequency == 0 || c.radius <= 0 || c.curvature < 0 || c.slit_width == 0 ||
                        c.blade_width < 0 || c.slit_width + c.blade_width == 0);
  if (!usable) KRFstatus_add(status, kFacClass, kError, 3, kCheckFailed);
  return usable;
}

/// The slit-opening parameter at one energy: not finite when the energy gives no finite speed.
double gamma_of(const KRTfermi_chopper& c, bool plain, double energy) {
  // 25 meV gives about 2187 m/s. A negative energy gives NaN, and an energy of 0 a speed of 0,
  // whose quotient below is infinite.
  const double speed = std::sqrt(energy / kMevPerSpeedSquared);
  // In the plain sense the curvature and rotation terms can cancel, giving 0 and the highest
  // transmission; in the odd sense they add up.
  const double sense = plain ? 1.0 : -1.0;
  return 2 * c.radius * c.radius / c.slit_width *
         std::abs(1 / c.curvature - sense * kFourPi * std::abs(c.frequency) / speed);
}

}  // namespace

void KRFset_fermi_chopper(KRTfermi_chopper& chopper, KRTstatus& status, const Given<KRTfermi_chopper>& given,
                          const KRTfermi_chopper* reference) {
  const std::optional<double> frequency = given_real(given, &KRTfermi_chopper::frequency);
  if (!frequency || given_real(given, &KRTfermi_chopper::period)) {
    KRFset_fields(chopper, status, given, reference);
    return;
  }
  // The caller's set is const, so the reciprocal goes into a copy: a frequency of 50 Hz adds a
  // period of 0.02 s.
  Given<KRTfermi_chopper> with_period = given;
  with_period.with(&KRTfermi_chopper::period, 1 / *frequency);
  KRFset_fields(chopper, status, with_period, reference);
}

void KRFtransmission_fermi_chopper(std::span<double> result, const KRTfermi_chopper& chopper, bool plain,
                                   std::span<const double> energies, KRTstatus& status) {
  if (!accepted(result, chopper, energies, "KRFtransmission_fermi_chopper", status)) return;
  const double p = chopper.slit_width;
  // The peak, reached at g = 0. The last factor is the open share of the package: 0.8 for 2 mm
  // slits and 0.5 mm blades.
  const double t0 = p / (kFourPi * chopper.radius) * p / (p + chopper.blade_width);
  for (std::size_t i = 0; i < energies.size(); ++i) {
    const double g = gamma_of(chopper, plain, energies[i]);
    if (g < 1) {
      // The branches meet: at g = 1 both give 5/6 of t0, and at g = 4 the second has fallen to 0.
      result[i] = t0 * (1 - g * g / 6);
    } else if (g < 4) {
      const double t = std::sqrt(g);
      result[i] = t0 * t * (t - 2) * (t - 2) * (t + 4) / 6;
    }
  }
}

void KRFvariance_fermi_chopper(std::span<double> result, const KRTfermi_chopper& chopper, bool plain,
                               std::span<const double> energies, KRTstatus& status) {
  if (!accepted(result, chopper, energies, "KRFvariance_fermi_chopper", status)) return;
  const double ratio = chopper.slit_width / (kFourPi * chopper.radius);
  const double v0 = ratio * ratio / 6;
  for (std::size_t i = 0; i < energies.size(); ++i) {
    const double g = gamma_of(chopper, plain, energies[i]);
    if (g < 1) {
      const double g2 = g * g;
      // At g = 1 this gives 0.9 / (5/6) = 1.08 of v0, and the other branch agrees with 0.6 * 9 /
      // 5.
      result[i] = v0 * (1 - g2 * g2 / 10) / (1 - g2 / 6);
    } else if (g < 4) {
      const double t = std::sqrt(g);
      result[i] = 0.6 * v0 * t * (t - 2) * (t - 2) * (t + 8) / (t + 4);
    }
  }
}

double detail::chopper_at(ChopperKernel kernel, const KRTfermi_chopper& chopper, bool plain, double energy,
                          KRTstatus& status) {
  double result = 0;
  kernel(std::span<double>(&result, 1), chopper, plain, std::span<const double>(&energy, 1), status);
  return result;
}

std::vector<double> detail::chopper_over(ChopperKernel kernel, const KRTfermi_chopper& chopper, bool plain,
                                         std::span<const double> energies, KRTstatus& status) {
  std::vector<double> result(energies.size());
  kernel(result, chopper, plain, energies, status);
  return result;
}

}  // namespace vx
