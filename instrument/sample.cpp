#include "instrument/sample.hpp"

#include "binding/class_template.hpp"

namespace vx {

void KRFcopy_lattice(const KRTlattice& source, KRTlattice& copy, KRTstatus& status) {
  KRFcopy(source, copy, status);
}

void KRFcopy_sample(const KRTsample& source, KRTsample& copy, KRTstatus& status) { KRFcopy(source, copy, status); }

void KRFdestroy_lattice(KRTlattice& l, KRTstatus& status) { KRFdestroy(l, status); }

void KRFdestroy_sample(KRTsample& s, KRTstatus& status) { KRFdestroy(s, status); }

}  // namespace vx
