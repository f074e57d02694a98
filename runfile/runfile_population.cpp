// Placeholder bodies.
#include "runfile/runfile_population.hpp"

namespace vx {

void KRFpopulate_mon_runfile(KRTrunfile&, KRTstatus& status, const RunfilePopulation&) { add_error(status, "not built"); }
void KRFpopulate_det_runfile(KRTrunfile&, KRTstatus& status, const RunfilePopulation&) { add_error(status, "not built"); }
void KRFpopulate_runfile(KRTrunfile&, KRTstatus& status, const RunfilePopulation&) { add_error(status, "not built"); }
void loadrawfile(PlainArray<KRTraw_file, 1>&, const KRTdata_source&, KRTstatus& status) { add_error(status, "not built"); }
void KRFload_monmap_runfile(KRTmap&, const KRTdata_source&, KRTraw_file&, KRTstatus& status) { add_error(status, "not built"); }
void KRFload_detmap_runfile(KRTmap&, const KRTdata_source&, KRTraw_file&, KRTstatus& status) { add_error(status, "not built"); }
void KRFload_mask_runfile(KRTmask&, const KRTdata_source&, std::string_view, KRTstatus& status) { add_error(status, "not built"); }
void KRFpopulate_header_runfile(KRTrunfile&, std::span<KRTraw_file>, KRTstatus& status) { add_error(status, "not built"); }
void closerawfiles(std::span<KRTraw_file> raws, KRTstatus& status) { KRFclose_array_raw_file(raws, status); }

}  // namespace vx
