#include "runfile/peaks.hpp"

#include "core/memory.hpp"

namespace vx {

void KRTpeaks::check(KRTstatus& status) const {
  KRFcheck_base(base, status);
  KRFcheck(integral, status);
  KRFcheck_moments(moments, status);
}

void KRTpeaks::destroy(KRTstatus& status) {
  KRFdestroy_base(base, status);
  if (KRFvalid(integral)) KRFdestroy(integral, status);
  KRFdeallocDims(monitor_no, status);
  KRFdeallocDims(irange_low, status);
  KRFdeallocDims(irange_high, status);
  if (KRFvalid(moments)) KRFdestroy_moments(moments, status);
  KRFclear_valid(*this);
}

void KRFcreate_peaks(KRTpeaks& p, std::span<const std::int32_t> monitor_no, const KRTdatum_array& integral,
                     std::span<const double> irange_low, std::span<const double> irange_high,
                     std::string_view integral_units, const KRTmoments& moments, std::string_view moments_units,
                     KRTstatus& status) {
  if (!KRFvalid(integral))
    add_error(status, "KRTdatum_array failure, all nested objects MUST be initialised (KRFcreate_peaks)");
  if (!KRFvalid_moments(moments))
    add_error(status, "KRTmoments failure, all nested objects MUST be initialised (KRFcreate_peaks)");
  if (failed(status)) return;
  KRFmark_valid(p);
  KRFset_peaks(p, status,
               Given<KRTpeaks>()
                   .with(&KRTpeaks::monitor_no, monitor_no)
                   .with(&KRTpeaks::integral, &integral)
                   .with(&KRTpeaks::irange_low, irange_low)
                   .with(&KRTpeaks::irange_high, irange_high)
                   .with(&KRTpeaks::integral_units, Text32(integral_units))
                   .with(&KRTpeaks::moments, &moments)
                   .with(&KRTpeaks::moments_units, Text32(moments_units)));
}

}  // namespace vx
