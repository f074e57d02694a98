#include "gateways/frame.hpp"

#include "gateways/families.hpp"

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

namespace {
std::string gateway_name(std::string_view class_name, const GatewayArgs& a) {
  return std::string(class_name) + "_" + std::string(a.operation);
}
bool refuse_argument(const GatewayArgs& a, int k, std::string_view expected, std::string_view class_name,
                     KRTstatus& status) {
  KRFstatus_add(status, kFacBinding, kError, 2,
                "argument " + std::to_string(k) + " of class " + KRBgetClassName(a.arg(k)) + " given where " +
                    std::string(expected) + " is expected (" + gateway_name(class_name, a) + ")");
  return false;
}
}  // namespace

bool KRBtextArgument(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status) {
  return mxIsChar(a.arg(k)) || refuse_argument(a, k, "a text", class_name, status);
}

bool KRBlogicalArgument(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status) {
  const MxArray* v = a.arg(k);
  return (mxIsLogical(v) && mxGetNumberOfElements(v) == 1) ||
         refuse_argument(a, k, "a logical scalar", class_name, status);
}

bool KRBobjectOperand(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status) {
  if (!KRBobjectArgument(a.arg(k), class_name, gateway_name(class_name, a), status)) return false;
  if (argument_count(a.arg(k)) > 0) return true;
  KRFstatus_add(status, kFacBinding, kError, 2,
                "argument " + std::to_string(k) + " holds no object of class " + std::string(class_name) + " (" +
                    gateway_name(class_name, a) + ")");
  return false;
}

bool KRBtemplateArgument(const GatewayArgs& a, std::string_view class_name, KRTstatus& status) {
  return KRBobjectArgument(a.arg(1), class_name, gateway_name(class_name, a), status);
}

bool detail::same_length(std::int64_t n, std::int64_t m, KRTstatus& status) {
  if (n == m) return true;
  KRFstatus_add(status, kFacBinding, kError, 3, "binary_ops: arrays must be same length");
  return false;
}

PtrArray<double, 1> detail::number_operand(const MxArray* value, KRTstatus& status) {
  PtrArray<double, 1> numbers;
  KRBgetFromBindingPtr<double, 1>(value, " ", 1, 0, numbers, status);
  return numbers;
}

}  // namespace vx
