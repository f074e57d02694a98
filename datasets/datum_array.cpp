#include "datasets/datum_array.hpp"

#include "binding/class_template.hpp"

namespace vx {

void KRTdatum_array::check(KRTstatus& status) const {
  if (signal.size() != error.size())
    KRFstatus_add(status, kFacClass, kError, 3, "length of signal and error arrays incompatible (KRFcheck_datum_array)");
}

void setup_binary_op_datum_array(KRTdatum_array& result, const KRTdatum_array& a, const KRTdatum_array& b,
                                 KRTstatus& status) {
  if (a.signal.size() != b.signal.size())
    KRFstatus_add(status, kFacClass, kError, 3, "length of signal and error arrays incompatible");
  if (failed(status)) return;
  setup_unary_op_datum_array(result, a, status);
}

void setup_unary_op_datum_array(KRTdatum_array& result, const KRTdatum_array& a, KRTstatus& status) {
  KRFallocDims_ext_d1(result.signal, static_cast<std::int32_t>(a.signal.size()), status);
  KRFallocDims_ext_d1(result.error, static_cast<std::int32_t>(a.error.size()), status);
}

void finish_op_datum_array(KRTdatum_array& result, const KRTdatum_array& source, KRTstatus& status) {
  result.base = source.base;
  KRFcheck(result, status);
}

}  // namespace vx
