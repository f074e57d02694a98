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

  static constexpr auto fields = field_list(
      field("base", &KRTaperture::base).evident(), field("name", &KRTaperture::name).evident(),
      field("distance", &KRTaperture::distance)
          .holds("its distance along the instrument; carried with the object; no computation reads it"),
      field("shape", &KRTaperture::shape)
          .holds("the aperture's shape, in a word of the user's own; carried with the object; no computation reads "
                 "it"),
      field("horiz_posn", &KRTaperture::horiz_posn)
          .holds("its horizontal position; carried with the object; no computation reads it"),
      field("vert_posn", &KRTaperture::vert_posn)
          .holds("its vertical position; carried with the object; no computation reads it"),
      field("width", &KRTaperture::width).holds("its width; carried with the object; no computation reads it"),
      field("height", &KRTaperture::height).holds("its height; carried with the object; no computation reads it"),
      field("radius", &KRTaperture::radius).holds("its radius; carried with the object; no computation reads it"));
};

struct KRTattenuator {
  static constexpr std::string_view class_name = "KRTattenuator";

  KRTbase base;
  Text256 name = "name";
  double distance = 0;
  Text256 material = "material";
  double thickness = 0;
  KRTdataset_1d attenuation;

  static constexpr auto fields = field_list(
      field("base", &KRTattenuator::base).evident(), field("name", &KRTattenuator::name).evident(),
      field("distance", &KRTattenuator::distance)
          .holds("its distance along the instrument; carried with the object; no computation reads it"),
      field("material", &KRTattenuator::material)
          .holds("what it is made of, in words; carried with the object; no computation reads it"),
      field("thickness", &KRTattenuator::thickness)
          .holds("its thickness; carried with the object; no computation reads it"),
      field("attenuation", &KRTattenuator::attenuation)
          .holds("its attenuation: the signal at each x, x being whatever quantity its x_axis names (carried with "
                 "the object; no computation reads it); create and check need it to be a valid dataset, passing "
                 "the KRTdataset_1d check: title, x, signal and error present, at least one signal value, an error "
                 "as long as the signal and x as long or one longer, so that a default attenuator fails them"));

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
