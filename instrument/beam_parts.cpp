#include "instrument/beam_parts.hpp"

#include "binding/class_template.hpp"

namespace vx {

namespace {

constexpr std::string_view kAttenuationInvalid =
    "KRTdataset_1d (attenuation) failure, all nested objects MUST be initialised (KRFcreate_attenuator)";

}  // namespace

void KRTattenuator::check(KRTstatus& status) const { KRFcheck(attenuation, status); }

// An invalid dataset keeps what it holds: its lists go with the attenuator's storage, its
// MATLAB-backed arrays with the call's memory registry.
void KRTattenuator::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid(attenuation)) KRFdestroy(attenuation, status);
  KRFclear_valid(*this);
}

void KRFcreate_attenuator(KRTattenuator& a, std::string_view name, double distance, std::string_view material,
                          double thickness, const KRTdataset_1d& attenuation, KRTstatus& status) {
  const KRTdataset_1d given = attenuation;  // it may be the attenuator's own, which the reset drops
  KRFreset(a, status);
  if (!KRFvalid(given)) add_error(status, kAttenuationInvalid);
  if (failed(status)) return;
  KRFmark_valid(a);
  KRFset_fields(a, status,
                Given<KRTattenuator>()
                    .with(&KRTattenuator::name, Text256(name))
                    .with(&KRTattenuator::distance, distance)
                    .with(&KRTattenuator::material, Text256(material))
                    .with(&KRTattenuator::thickness, thickness)
                    .with(&KRTattenuator::attenuation, given));
}

}  // namespace vx
