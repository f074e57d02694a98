#include "instrument/moderator.hpp"

#include "binding/class_template.hpp"

namespace vx {

void KRFcopy_moderator(const KRTmoderator& source, KRTmoderator& copy, KRTstatus& status) {
  KRFcopy(source, copy, status);
}

void KRFcopy_source(const KRTsource& source, KRTsource& copy, KRTstatus& status) { KRFcopy(source, copy, status); }

void KRFdestroy_moderator(KRTmoderator& m, KRTstatus& status) { KRFdestroy(m, status); }

void KRFdestroy_source(KRTsource& s, KRTstatus& status) { KRFdestroy(s, status); }

void KRFpopulate_file_moderator(KRTmoderator& m, const KRTdata_source& source, KRTstatus& status) {
  KRFpopulate_file(m, source, status);
}

void KRFpopulate_file_source(KRTsource& s, const KRTdata_source& source, KRTstatus& status) {
  KRFpopulate_file(s, source, status);
}

}  // namespace vx
