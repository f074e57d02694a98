#include "mapping/mask.hpp"

#include "binding/class_template.hpp"

namespace vx {

void KRFcopy_mask(const KRTmask& source, KRTmask& copy, KRTstatus& status) { KRFcopy(source, copy, status); }

void KRFdestroy_mask(KRTmask& m, KRTstatus& status) { KRFdestroy(m, status); }

void KRFread_nexus_mask(KRTmask& m, std::string_view file_name, KRTstatus& status, std::string_view entry_name) {
  KRFread_nexus(m, file_name, status, entry_name);
}

void KRFcreate_mask(KRTmask& m, KRTstatus& status) {
  KRFreset(m, status);
  KRFmark_valid_mask(m);
  KRFset_mask(m, status);
}

void KRFcreate_mask(KRTmask& m, std::span<const std::int32_t> values, KRTstatus& status) {
  KRFreset(m, status);
  KRFmark_valid_mask(m);
  KRFset_mask(m, status, Given<KRTmask>().with(&KRTmask::mask_array, values));
}

}  // namespace vx
