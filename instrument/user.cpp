#include "instrument/user.hpp"

#include "binding/class_template.hpp"

namespace vx {

void KRFcopy_user(const KRTuser& source, KRTuser& copy, KRTstatus& status) { KRFcopy(source, copy, status); }

void KRFdestroy_user(KRTuser& u, KRTstatus& status) { KRFdestroy(u, status); }

}  // namespace vx
