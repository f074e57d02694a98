#include "datasets/datum.hpp"

namespace vx {

void KRFset_datum(KRTdatum& datum, KRTstatus& /*status*/, std::optional<double> val, std::optional<double> err,
                  const KRTdatum* reference) {
  if (reference != nullptr) datum = *reference;
  if (val) datum.val = *val;
  if (err) datum.err = *err;
}

void KRFget_datum(const KRTdatum& datum, KRTstatus& status, double* val, double* err, KRTdatum* copy) {
  if (copy != nullptr) KRFset_datum(*copy, status, {}, {}, &datum);
  if (val != nullptr) *val = datum.val;
  if (err != nullptr) *err = datum.err;
}

void KRFcreate_datum(KRTdatum& datum, std::optional<double> val, std::optional<double> err, KRTstatus& status) {
  datum = KRTdatum{};
  KRFset_datum(datum, status, val, err);
}

}  // namespace vx
