/*
 * Checks and releases the monitor peaks, handing the nested integral and moments to their own
 * routines; the release passes over a nested object that is not valid and clears the validity mark
 * last.
 */
#include "runfile/peaks.hpp"

#include "core/memory.hpp"

namespace vx {

void KRTpeaks::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  KRFcheck(integral, status);
  KRFcheck(moments, status);
}

void KRTpeaks::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid(integral)) KRFdestroy(integral, status);
  KRFdeallocDims(monitor_no, status);
  KRFdeallocDims(irange_low, status);
  KRFdeallocDims(irange_high, status);
  if (KRFvalid(moments)) KRFdestroy(moments, status);
  KRFclear_valid(*this);
}

}  // namespace vx
