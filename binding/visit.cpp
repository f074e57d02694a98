#include "binding/visit.hpp"

namespace vx {

void KRFvisit_begin(KRToperation& op, std::string_view class_name, std::string_view field_name,
                    KRTstatus& status, const KRTbase& base, bool& go) {
  go = true;
  // An object that is not valid is not written to MATLAB: the MATLAB object keeps what its
  // constructor made.
  if (op.is<KRTmatlab_write_target>() && !base.valid) {
    go = false;
    return;
  }
  KRBoperationBegin(op, class_name, field_name, status);
}

void KRFvisit_base(KRToperation& op, std::string_view name, KRTbase& base, KRTstatus& status) {
  KRBoperationBegin(op, KRTbase::class_name, name, status);
  visit_scalar(op, "entry_name", base.entry_name, status);
  visit_scalar(op, "initialised", base.initialised, status);
  visit_scalar(op, "valid", base.valid, status);
  if (op.is<KRTinit_target>()) base = KRTbase{};
  KRBoperationEnd(op, name, status);
}

}  // namespace vx
