// Fermi choppers: a slit package spinning at a frequency, the monochromator of a direct-geometry
// instrument, whose energy is the run's incident energy; it computes its transmission and variance
// for any neutron energy, for either sense of rotation.
#pragma once

#include <string_view>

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
      field("base", &KRTfermi_chopper::base), field("name", &KRTfermi_chopper::name),
      field("distance", &KRTfermi_chopper::distance), field("frequency", &KRTfermi_chopper::frequency),
      field("period", &KRTfermi_chopper::period), field("radius", &KRTfermi_chopper::radius),
      field("curvature", &KRTfermi_chopper::curvature), field("slit_width", &KRTfermi_chopper::slit_width),
      field("slit_spacing", &KRTfermi_chopper::slit_spacing), field("blade_width", &KRTfermi_chopper::blade_width),
      field("width", &KRTfermi_chopper::width), field("height", &KRTfermi_chopper::height),
      field("energy", &KRTfermi_chopper::energy));
};

inline bool KRFvalid_fermi_chopper(const KRTfermi_chopper& f) { return f.base.valid; }

}  // namespace vx
