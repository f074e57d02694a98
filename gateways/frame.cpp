#include "gateways/frame.hpp"

#include "gateways/class_list.hpp"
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

namespace {

template <class... E>
bool among(TypeList<E...>, std::string_view name) {
  return ((name == E::record::class_name) || ...);
}

void refuse_class(const MxArray* value, std::string_view class_name, std::string_view routine, KRTstatus& status) {
  KRFstatus_add(status, kFacBinding, kError, 2,
                "argument must hold an object of class " + std::string(class_name) + ", it is of class " +
                    KRBgetClassName(value) + " (" + std::string(routine) + ")");
}

}  // namespace

bool KRBobjectArgument(const MxArray* value, std::string_view class_name, std::string_view routine,
                       KRTstatus& status) {
  // Fields are read by name, and classes of the library share names ("signal", "x"): an object of
  // another of them would be read as a wrong one without a word.
  if (KRBisRecord(value)) {
    if (!KRBisObject(value)) return true;
    const std::string given = KRBgetClassName(value);
    if (given == class_name || !among(LibraryClasses{}, given)) return true;
  }
  refuse_class(value, class_name, routine, status);
  return false;
}

std::string template_class(const MxArray* templ) {
  if (templ == nullptr) return " ";
  // The whole name: a name cut short would make objects of another class, or of none.
  return KRBgetClassName(templ);
}

std::string found_class(const MxArray* value) {
  return value == nullptr ? "it is not given" : "it is of class " + KRBgetClassName(value);
}

std::string found_count(std::int64_t n) { return "it holds " + std::to_string(n); }

bool KRBrefuse(const GatewayArgs& a, int k, std::string_view role, std::string_view expected, std::string_view found,
               KRTstatus& status) {
  std::string text = "argument " + std::to_string(k);
  if (!role.empty()) text += " (" + std::string(role) + ")";
  KRFstatus_add(status, kFacBinding, kError, 2,
                text + " must hold " + std::string(expected) + ", " + std::string(found) + " (" + a.name() + ")");
  return false;
}

bool KRBrefuseArgument(const GatewayArgs& a, int k, std::string_view expected, KRTstatus& status,
                       std::string_view role) {
  return KRBrefuse(a, k, role, expected, found_class(a.arg(k)), status);
}

bool KRBtextArgument(const GatewayArgs& a, int k, KRTstatus& status, std::string_view role) {
  return mxIsChar(a.arg(k)) || KRBrefuseArgument(a, k, kHoldsText, status, role);
}

bool KRBfileNameArgument(const GatewayArgs& a, int k, Text256& name, KRTstatus& status, bool empty_is_blank,
                         std::string_view role) {
  name = Text256();
  const MxArray* v = a.arg(k);
  if (empty_is_blank && v != nullptr && !mxIsChar(v) && mxGetNumberOfElements(v) == 0) return true;
  if (!KRBtextArgument(a, k, status, role)) return false;
  if (mxGetNumberOfElements(v) > static_cast<std::size_t>(Text256::length)) {
    add_error(status, "file name longer than 256 characters (" + a.name() + ")", kFacBinding);
    return false;
  }
  KRBgetFromBinding_c0(v, " ", 1, 0, name, status);
  return !failed(status);
}

bool KRBlogicalArgument(const GatewayArgs& a, int k, KRTstatus& status, std::string_view role) {
  const MxArray* v = a.arg(k);
  return (mxIsLogical(v) && mxGetNumberOfElements(v) == 1) ||
         KRBrefuseArgument(a, k, kHoldsLogical, status, role);
}

namespace {
std::string an_object_of(std::string_view class_name) { return std::string(kAnObjectOfClass) + std::string(class_name); }
}  // namespace

bool KRBobjectsArgument(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status,
                        std::string_view role) {
  const MxArray* v = a.arg(k);
  if (KRBisObject(v) && KRBgetClassName(v) == class_name) return true;
  return KRBrefuse(a, k, role, an_object_of(class_name), found_class(v), status);
}

bool KRBobjectOperand(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status,
                      std::string_view role) {
  if (!KRBobjectsArgument(a, k, class_name, status, role)) return false;
  // An empty argument would be read as the default object, which the operation cannot use.
  if (argument_count(a.arg(k)) > 0) return true;
  return KRBrefuse(a, k, role, an_object_of(class_name), found_count(0), status);
}

namespace {
/// A parameter holds at least one number of an accepted class.
bool parameter_given(const GatewayArgs& a, int k, bool accepted, std::string_view expected, std::string_view role,
                     KRTstatus& status) {
  if (!accepted) return KRBrefuseArgument(a, k, expected, status, role);
  if (argument_count(a.arg(k)) > 0) return true;
  return KRBrefuse(a, k, role, expected, found_count(0), status);
}
}  // namespace

bool KRBrealArgument(const GatewayArgs& a, int k, double& value, KRTstatus& status, std::string_view role) {
  if (!parameter_given(a, k, mxIsDouble(a.arg(k)), kHoldsReal, role, status)) return false;
  KRBgetFromBinding_d0(a.arg(k), " ", 1, 0, value, status);
  return !failed(status);
}

bool KRBintegerArgument(const GatewayArgs& a, int k, std::int32_t& value, KRTstatus& status, std::string_view role) {
  if (!parameter_given(a, k, mxIsDouble(a.arg(k)) || mxIsInt32(a.arg(k)), kHoldsInteger, role, status)) return false;
  KRBgetFromBinding_i0(a.arg(k), " ", 1, 0, value, status);
  return !failed(status);
}

namespace {
/// The extents of a MATLAB value, "2x3x4".
std::string size_text(const MxArray* value) {
  const mwSize* d = mxGetDimensions(value);
  std::string text;
  for (mwSize i = 0; i < mxGetNumberOfDimensions(value); ++i) text += (i == 0 ? "" : "x") + std::to_string(d[i]);
  return text;
}
}  // namespace

template <class T>
bool KRBgetVectorArgument(const GatewayArgs& a, int k, PtrArray<T, 1>& value, KRTstatus& status,
                          std::string_view role) {
  const MxArray* v = a.arg(k);
  // Read as one list, the values of a matrix would lose their rows without a word.
  if (v != nullptr && !KRBisVector(v)) return KRBrefuse(a, k, role, "a row or a column", "it is of size " + size_text(v), status);
  KRBgetFromBindingPtr<T, 1>(v, " ", 1, 0, value, status);
  return !failed(status);
}
template bool KRBgetVectorArgument<double>(const GatewayArgs&, int, PtrArray<double, 1>&, KRTstatus&,
                                           std::string_view);
template bool KRBgetVectorArgument<std::int32_t>(const GatewayArgs&, int, PtrArray<std::int32_t, 1>&, KRTstatus&,
                                                 std::string_view);

template <int R>
bool KRBarrayArgument(const GatewayArgs& a, int k, PtrArray<double, R>& value, KRTstatus& status,
                      std::string_view role) {
  if (!parameter_given(a, k, mxIsDouble(a.arg(k)), kHoldsRealArray, role, status)) return false;
  if constexpr (R == 1) return KRBgetVectorArgument(a, k, value, status, role);
  KRBgetFromBindingPtr<double, R>(a.arg(k), " ", 1, 0, value, status);
  return !failed(status);
}
template bool KRBarrayArgument<1>(const GatewayArgs&, int, PtrArray<double, 1>&, KRTstatus&, std::string_view);
template bool KRBarrayArgument<2>(const GatewayArgs&, int, PtrArray<double, 2>&, KRTstatus&, std::string_view);

bool KRBtemplateArgument(const GatewayArgs& a, std::string_view class_name, KRTstatus& status) {
  // Any object: the results take its class. A struct names no class to make them of.
  if (KRBisObject(a.arg(1))) return true;
  return KRBrefuse(a, 1, "template", an_object_of(class_name), found_class(a.arg(1)), status);
}

bool detail::same_length(std::int64_t n, std::int64_t m, KRTstatus& status, std::int32_t code) {
  if (n == m) return true;
  KRFstatus_add(status, kFacBinding, kError, code, "binary_ops: arrays must be same length");
  return false;
}

PtrArray<double, 1> detail::number_operand(const GatewayArgs& a, int k, KRTstatus& status, std::string_view role) {
  PtrArray<double, 1> numbers;
  KRBgetVectorArgument(a, k, numbers, status, role);
  return numbers;
}

void detail::no_plain_operand(const GatewayArgs& a, KRTstatus& status) {
  KRFstatus_add(status, kFacBinding, kError, 2,
                "neither argument 2 nor argument 3 is a double array (" + a.name() + ")");
}

void detail::no_operand_of_class(const GatewayArgs& a, std::string_view class_name, KRTstatus& status) {
  KRFstatus_add(status, kFacBinding, kError, 2,
                "neither argument 2 nor argument 3 is of class " + std::string(class_name) + " (" + a.name() + ")");
}

void send_labels(const GatewayArgs& a, std::span<const PlainArray<Text256, 1>* const> labels, KRTstatus& status) {
  if (failed(status)) {
    a.plhs[0] = mxDuplicateArray(a.arg(1));
    return;
  }
  const std::size_t slots = static_cast<std::size_t>(std::max(a.nlhs, 1));
  for (std::size_t i = 0; i < labels.size() && i < slots; ++i)
    KRBsendToBinding_c1<256>(a.plhs[i], " ", 1, 0, std::span<const Text256>(labels[i]->flat()), status, true);
}

}  // namespace vx
