#include "runfile/data_remap.hpp"

namespace vx {

// Placeholders until built.
void KRFremap_data(KRTdata&, const KRTmap&, const KRTmask&, const KRTdetector&, const KRTspectra&,
                   KRTstatus& status) {
  add_error(status, "not built (KRFremap_data)");
}
void KRFtubes_to_spectra_data(const KRTdata&, const KRTmask&, KRTmask&, KRTstatus& status) {
  add_error(status, "not built (KRFtubes_to_spectra_data)");
}
void KRFgetei_data(const KRTdata&, double& ei, std::array<double, 6>&, std::array<std::int32_t, 2>, double, double,
                   KRTstatus& status) {
  ei = 0;
  add_error(status, "not built (KRFgetei_data)");
}
void KRFpeakarea_data(const KRTdata&, double, double, std::int32_t, double&, KRTstatus& status) {
  add_error(status, "not built (KRFpeakarea_data)");
}

}  // namespace vx
