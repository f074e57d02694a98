#include "runfile/runfile_normalisation.hpp"

namespace vx {

// Placeholders until built.
void KRFremap_runfile(KRTrunfile&, const KRTdata_source&, KRTstatus& status) {
  add_error(status, "not built (KRFremap_runfile)");
}
void KRFsolid_runfile(KRTrunfile&, const KRTdata_source&, KRTrunfile&, KRTstatus& status) {
  add_error(status, "not built (KRFsolid_runfile)");
}
void KRFtubes_to_spectra_runfile(const KRTrunfile&, const KRTmask&, KRTmask&, KRTstatus& status) {
  add_error(status, "not built (KRFtubes_to_spectra_runfile)");
}
bool KRFcommensurate_runfile(const KRTrunfile&, const KRTrunfile&) { return false; }
void KRFequal_mapping_runfile(const KRTrunfile&, const KRTrunfile&, bool& equal, KRTstatus& status) {
  equal = false;
  add_error(status, "not built (KRFequal_mapping_runfile)");
}
void KRFmon_norm_runfile(KRTrunfile&, std::int32_t, std::array<double, 2>, double, KRTstatus& status) {
  add_error(status, "not built (KRFmon_norm_runfile)");
}
void KRFpeak_norm_runfile(KRTrunfile&, std::int32_t, double, double, KRTstatus& status) {
  add_error(status, "not built (KRFpeak_norm_runfile)");
}
void KRFcharge_norm_runfile(KRTrunfile&, double, KRTstatus& status) {
  add_error(status, "not built (KRFcharge_norm_runfile)");
}
void KRFabsolute_norm_runfile(KRTrunfile&, double, KRTstatus& status) {
  add_error(status, "not built (KRFabsolute_norm_runfile)");
}
void KRFeffic_norm_runfile(KRTrunfile&, KRTstatus& status) { add_error(status, "not built (KRFeffic_norm_runfile)"); }
void KRFgetei_runfile(const KRTrunfile&, double& ei, std::array<double, 6>&, std::array<std::int32_t, 2>,
                      KRTstatus& status) {
  ei = 0;
  add_error(status, "not built (KRFgetei_runfile)");
}

}  // namespace vx
