// Apertures and attenuators in the beam, each at a distance along the instrument; an attenuator
// carries its attenuation as a one-dimensional dataset.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "datasets/dataset_1d.hpp"

namespace vx {

struct KRTaperture {
  static constexpr std::string_view class_name = "KRTaperture";

  KRTbase base;
  Text256 name = "name";
  double distance = 0;
  Text32 shape = "shape";
  double horiz_posn = 0, vert_posn = 0, width = 0, height = 0, radius = 0;

  static constexpr auto fields =
      field_list(field("base", &KRTaperture::base), field("name", &KRTaperture::name),
                 field("distance", &KRTaperture::distance), field("shape", &KRTaperture::shape),
                 field("horiz_posn", &KRTaperture::horiz_posn), field("vert_posn", &KRTaperture::vert_posn),
                 field("width", &KRTaperture::width), field("height", &KRTaperture::height),
                 field("radius", &KRTaperture::radius));
};

struct KRTattenuator {
  static constexpr std::string_view class_name = "KRTattenuator";

  KRTbase base;
  Text256 name = "name";
  double distance = 0;
  Text256 material = "material";
  double thickness = 0;
  KRTdataset_1d attenuation;

  static constexpr auto fields =
      field_list(field("base", &KRTattenuator::base), field("name", &KRTattenuator::name),
                 field("distance", &KRTattenuator::distance), field("material", &KRTattenuator::material),
                 field("thickness", &KRTattenuator::thickness), field("attenuation", &KRTattenuator::attenuation));

  /// The attenuation dataset's check.
  void check(KRTstatus& status) const;
  /// The valid flag cleared; the attenuation dataset destroyed only when it is valid.
  void destroy(KRTstatus& status);
};

/// The default attenuator, then, when the attenuation given is valid, marked valid and set from the
/// values (the set's check runs on the copied dataset). An invalid dataset is refused and leaves the
/// default attenuator, invalid.
void KRFcreate_attenuator(KRTattenuator& a, std::string_view name, double distance, std::string_view material,
                          double thickness, const KRTdataset_1d& attenuation, KRTstatus& status);

}  // namespace vx
