// The neutron source and the moderator of an instrument. Of their fields only the moderator's
// distance, the primary flight path L1, enters a computation; the rest is carried.
#pragma once

#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/data_source.hpp"

namespace vx {

// Plain data without routines: nothing here tests a value, so a zero or negative distance is held
// as given. The instrument's getei and moderator-distance routines read the member directly,
// without testing the moderator's valid flag.
struct KRTmoderator {
  static constexpr std::string_view class_name = "KRTmoderator";

  KRTbase base;
  Text256 name = "name";
  // In metres, as its field entry states. A moderator that was never filled answers 0 as L1, so
  // code that needs a real flight path must have it set first.
  double distance = 0;  // L1
  // Unlike the distance, these five have no unit in their field entries.
  double width = 0, height = 0, thickness = 0, angle = 0, temperature = 0;
  Text32 pulse_model = "model";
  // Nothing here compares its length with pulse_model, so whoever changes the model must replace
  // the parameters as well.
  PtrArray<double, 1> pulse_pars;  // the pulse-shape model's parameters, any number

  // Ties each outside name to its member. Code that walks this list cannot see a member without an
  // entry, so a new member needs one here. The distance alone passes a unit.
  static constexpr auto fields = field_list(
      field("base", &KRTmoderator::base).evident(), field("name", &KRTmoderator::name).evident(),
      field("distance", &KRTmoderator::distance, unit::kMetres)
          .holds("the primary flight path L1, from the moderator to the sample. getei, peak_norm and moncorr read it, "
                 "looking for the monitors' counts at flight times over L1 plus each monitor's L2; so does a "
                 "population with the ei switch on, for its monitor peaks and incident energy. units and unitsrebin "
                 "read it for a diffraction instrument, and a population's unit conversions for its monitors, and for "
                 "its detectors with the ei switch off. A chopper run's units and unitsrebin from time-of-flight take "
                 "the path and the time origin from monitor 2 instead (its distance from the sample, its peak's time), "
                 "and a population's detector conversion with the ei switch on from its first reference monitor "
                 "(mon_info(1)): the distance changes none of them. From any other code a chopper run's conversions "
                 "need only a distance above 0, except one to $t, which counts its times from the moderator over it"),
      field("width", &KRTmoderator::width).holds("the moderator's width; carried with the object, no computation "
                                                 "reads it"),
      field("height", &KRTmoderator::height).holds("the moderator's height; carried with the object, no "
                                                   "computation reads it"),
      field("thickness", &KRTmoderator::thickness).holds("the moderator's thickness; carried with the object, no "
                                                         "computation reads it"),
      field("angle", &KRTmoderator::angle).holds("the moderator's angle; carried with the object, no computation "
                                                 "reads it"),
      field("temperature", &KRTmoderator::temperature).holds("the moderator's temperature; carried with the "
                                                             "object, no computation reads it"),
      field("pulse_model", &KRTmoderator::pulse_model)
          .holds("the name of the pulse-shape model whose parameters pulse_pars holds; any text: carried with "
                 "the object, no computation reads it, so the library knows no list of models"),
      field("pulse_pars", &KRTmoderator::pulse_pars)
          .holds("the parameters of the pulse-shape model, as many as it takes, in its own order; carried with "
                 "the object, no computation reads them"));
};

// An instrument create refuses a source that is missing or invalid. Later the instrument's check
// runs on the source whatever its flag, while its destroy touches it only when valid.
struct KRTsource {
  static constexpr std::string_view class_name = "KRTsource";

  KRTbase base;
  Text32 facility_name = "vemo";
  // Its entry below passes no unit, so the number has to be understood by those who set and read
  // it.
  double frequency = 0;

  static constexpr auto fields = field_list(
      field("base", &KRTsource::base).evident(),
      field("facility_name", &KRTsource::facility_name).holds("the name of the source facility"),
      field("frequency", &KRTsource::frequency).holds("the source frequency; carried with the object, no "
                                                      "computation reads it"));
};

}  // namespace vx
