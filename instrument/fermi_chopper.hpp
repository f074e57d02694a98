// Fermi choppers: a slit package spinning at a frequency, the monochromator of a direct-geometry
// instrument, whose energy is the run's incident energy; it computes its transmission and variance
// for any neutron energy, for either sense of rotation.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "binding/field_args.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

struct KRTfermi_chopper {
  static constexpr std::string_view class_name = "KRTfermi_chopper";

  KRTbase base;
  Text32 name = "name";
  double distance = 0;
  double frequency = 0;  // Hz; only its magnitude counts
  double period = 0;     // 1 / frequency whenever the frequency is set
  double radius = 0;     // m
  double curvature = 0;  // radius of curvature of the slits, m
  double slit_width = 0;
  double slit_spacing = 0;
  double blade_width = 0;
  double width = 0, height = 0;
  double energy = 0;  // meV: the incident energy of a run

  static constexpr auto fields = field_list(
      field("base", &KRTfermi_chopper::base).evident(), field("name", &KRTfermi_chopper::name).evident(),
      field("distance", &KRTfermi_chopper::distance).holds("carried with the object; no computation reads it"),
      field("frequency", &KRTfermi_chopper::frequency, unit::kHertz)
          .holds("the rotation frequency; only its magnitude counts, the operation chosen (transmission or "
                 "transmission_odd, variance or variance_odd) giving the sense of rotation; the computations refuse 0"),
      field("period", &KRTfermi_chopper::period, unit::kSeconds)
          .holds("the rotation period, 1 / frequency as given (create does not work it out from the frequency); "
                 "carried with the object; no computation reads it"),
      field("radius", &KRTfermi_chopper::radius, unit::kMetres)
          .holds("the radius of the slit package; the computations refuse 0 or below"),
      field("curvature", &KRTfermi_chopper::curvature, unit::kMetres)
          .holds("the radius of curvature of the slits, whose reciprocal the computations take; 0 makes every "
                 "result 0, a negative one is refused"),
      field("slit_width", &KRTfermi_chopper::slit_width, unit::kMetres)
          .holds("the width of one slit; the computations refuse 0"),
      field("slit_spacing", &KRTfermi_chopper::slit_spacing)
          .holds("carried with the object; no computation reads it"),
      field("blade_width", &KRTfermi_chopper::blade_width, unit::kMetres)
          .holds("the thickness of the blades between the slits; the computations refuse a negative one"),
      field("width", &KRTfermi_chopper::width).holds("carried with the object; no computation reads it"),
      field("height", &KRTfermi_chopper::height).holds("carried with the object; no computation reads it"),
      field("energy", &KRTfermi_chopper::energy, unit::kMeV)
          .holds("the energy the chopper is run at: a run's incident energy, which populate_dso sets from ei(1) "
                 "when the options' ei switch is on; transmission and variance of the chopper alone are at it"));
};

/// The template's set, where a frequency given also sets the period to its reciprocal; a period
/// given in the same call wins (so a reference's period wins over its frequency's reciprocal).
void KRFset_fermi_chopper(KRTfermi_chopper& chopper, KRTstatus& status, const Given<KRTfermi_chopper>& given = {},
                          const KRTfermi_chopper* reference = nullptr);

/// The two computations: one result per energy (meV), for the plain sense of rotation (the rotation
/// compensating the slit curvature) or the odd one. Parameters no computation can use (a frequency
/// or a slit width of 0, a radius of 0 or below, a negative curvature or blade width, slit and blade
/// widths adding up to 0) are refused: every result 0 and "check failed on fermi_chopper". Energies
/// giving no finite speed (0, negative, NaN) give 0 without a word. `result` is as long as `energies`.
using ChopperKernel = void (*)(std::span<double> result, const KRTfermi_chopper& chopper, bool plain,
                               std::span<const double> energies, KRTstatus& status);
void KRFtransmission_fermi_chopper(std::span<double> result, const KRTfermi_chopper& chopper, bool plain,
                                   std::span<const double> energies, KRTstatus& status);
void KRFvariance_fermi_chopper(std::span<double> result, const KRTfermi_chopper& chopper, bool plain,
                               std::span<const double> energies, KRTstatus& status);

namespace detail {
double chopper_at(ChopperKernel kernel, const KRTfermi_chopper& chopper, bool plain, double energy,
                  KRTstatus& status);
std::vector<double> chopper_over(ChopperKernel kernel, const KRTfermi_chopper& chopper, bool plain,
                                 std::span<const double> energies, KRTstatus& status);
}  // namespace detail

// The entry forms: at the chopper's own energy, at one energy, over an array of energies.
// clang-format off
inline double KRFtransmission_fermi_chopper_self(const KRTfermi_chopper& c, KRTstatus& s) { return detail::chopper_at(KRFtransmission_fermi_chopper, c, true, c.energy, s); }
inline double KRFtransmission_fermi_chopper_energy(const KRTfermi_chopper& c, double e, KRTstatus& s) { return detail::chopper_at(KRFtransmission_fermi_chopper, c, true, e, s); }
inline std::vector<double> KRFtransmission_fermi_chopper_array(const KRTfermi_chopper& c, std::span<const double> e, KRTstatus& s) { return detail::chopper_over(KRFtransmission_fermi_chopper, c, true, e, s); }
inline double KRFtransmission_odd_fermi_chopper_self(const KRTfermi_chopper& c, KRTstatus& s) { return detail::chopper_at(KRFtransmission_fermi_chopper, c, false, c.energy, s); }
inline double KRFtransmission_odd_fermi_chopper_energy(const KRTfermi_chopper& c, double e, KRTstatus& s) { return detail::chopper_at(KRFtransmission_fermi_chopper, c, false, e, s); }
inline std::vector<double> KRFtransmission_odd_fermi_chopper_array(const KRTfermi_chopper& c, std::span<const double> e, KRTstatus& s) { return detail::chopper_over(KRFtransmission_fermi_chopper, c, false, e, s); }
inline double KRFvariance_fermi_chopper_self(const KRTfermi_chopper& c, KRTstatus& s) { return detail::chopper_at(KRFvariance_fermi_chopper, c, true, c.energy, s); }
inline double KRFvariance_fermi_chopper_energy(const KRTfermi_chopper& c, double e, KRTstatus& s) { return detail::chopper_at(KRFvariance_fermi_chopper, c, true, e, s); }
inline std::vector<double> KRFvariance_fermi_chopper_array(const KRTfermi_chopper& c, std::span<const double> e, KRTstatus& s) { return detail::chopper_over(KRFvariance_fermi_chopper, c, true, e, s); }
inline double KRFvariance_odd_fermi_chopper_self(const KRTfermi_chopper& c, KRTstatus& s) { return detail::chopper_at(KRFvariance_fermi_chopper, c, false, c.energy, s); }
inline double KRFvariance_odd_fermi_chopper_energy(const KRTfermi_chopper& c, double e, KRTstatus& s) { return detail::chopper_at(KRFvariance_fermi_chopper, c, false, e, s); }
inline std::vector<double> KRFvariance_odd_fermi_chopper_array(const KRTfermi_chopper& c, std::span<const double> e, KRTstatus& s) { return detail::chopper_over(KRFvariance_fermi_chopper, c, false, e, s); }
// clang-format on

}  // namespace vx
