#include "binding/objects.hpp"

#include "core/host_wrappers.hpp"

namespace vx {

MxArray* KRBcreateClassObject(std::string_view class_name, KRTstatus& status) {
  MxArray* out[1] = {nullptr};
  if (KRBcallMATLAB(1, out, 0, nullptr, class_name) != 0 || out[0] == nullptr) {
    KRFstatus_add(status, kFacBinding, kError, 2, "KRBcreateClassObject: error in vexCallMATLAB");
    return nullptr;
  }
  return out[0];
}

MxArray* KRBcreateClassArray(std::string_view class_name, std::int32_t n, KRTstatus& status) {
  MxArray* object = KRBcreateClassObject(class_name, status);
  if (object == nullptr) return nullptr;
  MxArray* in[2] = {object, krCreateDoubleScalar(n)};
  MxArray* out[1] = {nullptr};
  if (KRBcallMATLAB(1, out, 2, in, "extend") != 0 || out[0] == nullptr) {
    KRFstatus_add(status, kFacBinding, kError, 2, "KRBcreateClassArray: error in vexCallMATLAB");
    return nullptr;
  }
  return out[0];
}

}  // namespace vx
