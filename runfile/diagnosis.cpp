#include "runfile/diagnosis.hpp"

namespace vx {

// Placeholders until built.
void getlinearsignalerror(const KRTrunfile&, KRTstatus& status, IntegratedView&) {
  add_error(status, "not built (getlinearsignalerror)");
}
void DiagResult::release(KRTstatus&) {}
void KRFbank_test_van_integrals(Vec<const double>, Vec<const double>, const DiagRows&, std::int32_t,
                                const VanadiumLimits&, const Banks*, KRTstatus& status) {
  add_error(status, "not built (KRFbank_test_van_integrals)");
}
void KRFbank_test_van_ratio(Vec<const double>, Vec<const double>, Vec<const double>, Vec<const double>,
                            const DiagRows&, double, double, const Banks*, KRTstatus& status) {
  add_error(status, "not built (KRFbank_test_van_ratio)");
}
void KRFbank_test_data_integrals(Vec<const double>, Vec<const double>, const DiagRows&, bool, double, double,
                                 const Banks*, KRTstatus& status) {
  add_error(status, "not built (KRFbank_test_data_integrals)");
}
void KRFtest_zero_run(const DiagRows&, const KRTrunfile&, KRTstatus& status) {
  add_error(status, "not built (KRFtest_zero_run)");
}
void KRFdiag_runfile(const KRTrunfile&, const KRTrunfile&, const DiagParameters&, DiagResult&, KRTstatus& status,
                     const DiagExtras&) {
  add_error(status, "not built (KRFdiag_runfile)");
}
void KRFmonovan_runfile(const KRTrunfile&, const VanadiumLimits&, double& result, KRTstatus& status) {
  result = 0;
  add_error(status, "not built (KRFmonovan_runfile)");
}

}  // namespace vx
