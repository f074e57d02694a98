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

struct KRTmoderator {
  static constexpr std::string_view class_name = "KRTmoderator";

  KRTbase base;
  Text256 name = "name";
  double distance = 0;  // L1
  double width = 0, height = 0, thickness = 0, angle = 0, temperature = 0;
  Text32 pulse_model = "model";
  PtrArray<double, 1> pulse_pars;  // the pulse-shape model's parameters, any number

  static constexpr auto fields =
      field_list(field("base", &KRTmoderator::base), field("name", &KRTmoderator::name),
                 field("distance", &KRTmoderator::distance, unit::kMetres), field("width", &KRTmoderator::width),
                 field("height", &KRTmoderator::height), field("thickness", &KRTmoderator::thickness),
                 field("angle", &KRTmoderator::angle), field("temperature", &KRTmoderator::temperature),
                 field("pulse_model", &KRTmoderator::pulse_model), field("pulse_pars", &KRTmoderator::pulse_pars));
};

struct KRTsource {
  static constexpr std::string_view class_name = "KRTsource";

  KRTbase base;
  Text32 facility_name = "vemo";
  double frequency = 0;

  static constexpr auto fields = field_list(field("base", &KRTsource::base),
                                            field("facility_name", &KRTsource::facility_name),
                                            field("frequency", &KRTsource::frequency));
};

}  // namespace vx
