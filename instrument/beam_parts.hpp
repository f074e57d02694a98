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

// Standard routines under the names the instrument calls.
inline bool KRFvalid_aperture(const KRTaperture& a) { return a.base.valid; }
/// An aperture always passes.
inline void KRFcheck_aperture(const KRTaperture& /*a*/, KRTstatus& /*status*/) {}
void KRFcopy_aperture(const KRTaperture& source, KRTaperture& copy, KRTstatus& status);
void KRFdestroy_aperture(KRTaperture& a, KRTstatus& status);
/// The aperture from a NeXus file (entry "aperture" unless named), then checked.
void KRFread_nexus_aperture(KRTaperture& a, std::string_view file_name, KRTstatus& status,
                            std::string_view entry_name = {});
inline bool KRFvalid_array_aperture(std::span<const KRTaperture> a) { return KRFvalid_array(a); }
inline void KRFcheck_array_aperture(std::span<const KRTaperture> a, KRTstatus& status) { KRFcheck_array(a, status); }
inline void KRFrealloc_aperture(PlainArray<KRTaperture, 1>& a, std::int32_t n, bool preserve, KRTstatus& status) {
  KRFrealloc(a, n, preserve, status);
}
inline void KRFdealloc_aperture(PlainArray<KRTaperture, 1>& a, KRTstatus& status) { KRFdealloc(a, status); }
inline void KRFcopy_array_aperture(std::span<const KRTaperture> source, std::span<KRTaperture> copy,
                                   KRTstatus& status) {
  KRFcopy_array(source, copy, status);
}

inline bool KRFvalid_attenuator(const KRTattenuator& a) { return a.base.valid; }
inline void KRFcheck_attenuator(const KRTattenuator& a, KRTstatus& status) { a.check(status); }
void KRFcopy_attenuator(const KRTattenuator& source, KRTattenuator& copy, KRTstatus& status);
void KRFdestroy_attenuator(KRTattenuator& a, KRTstatus& status);
/// The attenuator from a NeXus file (entry "attenuator" unless named), then checked.
void KRFread_nexus_attenuator(KRTattenuator& a, std::string_view file_name, KRTstatus& status,
                              std::string_view entry_name = {});
inline bool KRFvalid_array_attenuator(std::span<const KRTattenuator> a) { return KRFvalid_array(a); }
inline void KRFcheck_array_attenuator(std::span<const KRTattenuator> a, KRTstatus& status) {
  KRFcheck_array(a, status);
}
inline void KRFrealloc_attenuator(PlainArray<KRTattenuator, 1>& a, std::int32_t n, bool preserve,
                                  KRTstatus& status) {
  KRFrealloc(a, n, preserve, status);
}
inline void KRFdealloc_attenuator(PlainArray<KRTattenuator, 1>& a, KRTstatus& status) { KRFdealloc(a, status); }
inline void KRFcopy_array_attenuator(std::span<const KRTattenuator> source, std::span<KRTattenuator> copy,
                                     KRTstatus& status) {
  KRFcopy_array(source, copy, status);
}

/// The default attenuator, then, when the attenuation given is valid, marked valid and set from the
/// values (the set's check runs on the copied dataset). An invalid dataset is refused and leaves the
/// default attenuator, invalid.
void KRFcreate_attenuator(KRTattenuator& a, std::string_view name, double distance, std::string_view material,
                          double thickness, const KRTdataset_1d& attenuation, KRTstatus& status);

}  // namespace vx
