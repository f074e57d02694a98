#include "gateways/frame.hpp"

namespace vx {

bool KRBcheckArguments(const GatewayArgs& a, int needed, KRTstatus& status) {
  if (a.nrhs >= needed) return true;
  KRFstatus_add(status, kFacBinding, kError, 2,
                "operation " + std::string(a.operation) + " needs " + std::to_string(needed) +
                    " argument(s) after the class and operation names, " + std::to_string(a.nrhs < 0 ? 0 : a.nrhs) +
                    " given (KRBcheckArguments)");
  return false;
}

std::int32_t argument_count(const MxArray* value) {
  if (value == nullptr) return 0;
  const std::int64_t n = krGetNumberOfElements(value);
  return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

bool KRBobjectArgument(const MxArray* value, std::string_view class_name, std::string_view routine,
                       KRTstatus& status) {
  if (KRBisRecord(value)) return true;
  KRFstatus_add(status, kFacBinding, kError, 2,
                "argument of class " + KRBgetClassName(value) + " given where an object of class " +
                    std::string(class_name) + " is expected (" + std::string(routine) + ")");
  return false;
}

std::string template_class(const MxArray* templ) {
  if (templ == nullptr) return " ";
  std::string name = KRBgetClassName(templ);
  if (name.size() > 30) name.resize(30);
  return name;
}

}  // namespace vx
