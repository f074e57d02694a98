/*
 * Holds the checks that gateway bodies share before they read or compute, and the sending of label
 * arrays. A refusal adds an error to the status, and the checks that return a bool also give false
 * so that the caller can stop. The class check guards reading fields by name, while the operand
 * checks serve the body templates of the arithmetic families.
 */
#include "gateways/frame.hpp"

#include "gateways/class_list.hpp"
#include "gateways/families.hpp"

namespace vx {

// The count leaves out the class and operation names: with 6 needed and 5 given the call is
// refused. A count below 0 is reported as 0.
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
  // Clamped, since a plain cast of 3000000000 elements would wrap to a negative count.
  return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

namespace {

template <class... E>
bool among(TypeList<E...>, std::string_view name) {
  // An exact comparison with each listed class; an empty list gives false.
  return ((name == E::record::class_name) || ...);
}

void refuse_class(const MxArray* value, std::string_view class_name, std::string_view routine, KRTstatus& status) {
  Refusals{.facility = kFacBinding, .code = 2}(
      status, "argument must hold an object of class " + std::string(class_name) + ", it is of class " +
                  KRBgetClassName(value),
      routine);
}

}  // namespace

bool KRBfieldsReadable(const MxArray* value, std::string_view class_name) {
  // Fields are read by name, and classes of the library share names ("signal", "x"): an object of
  // another of them would be read as a wrong one without a word.
  if (!KRBisRecord(value)) return false;
  // A plain struct passes whatever its fields are, as it has no class name to compare.
  if (!KRBisObject(value)) return true;
  const std::string given = KRBgetClassName(value);
  // An object of a class outside the library's list passes too; only a listed class other than the
  // one asked for is refused.
  return given == class_name || !among(LibraryClasses{}, given);
}

bool KRBobjectArgument(const MxArray* value, std::string_view class_name, std::string_view routine,
                       KRTstatus& status) {
  if (KRBfieldsReadable(value, class_name)) return true;
  refuse_class(value, class_name, routine, status);
  return false;
}

std::string template_class(const MxArray* templ) {
  // One blank, not an empty string, stands for no template.
  if (templ == nullptr) return " ";
  // The whole name: a name cut short would make objects of another class, or of none.
  return KRBgetClassName(templ);
}

// A single object is not spread over many: 1 against 5 is refused.
bool detail::same_length(std::int64_t n, std::int64_t m, KRTstatus& status, std::int32_t code) {
  if (n == m) return true;
  KRFstatus_add(status, kFacBinding, kError, code, "binary_ops: arrays must be same length");
  return false;
}

void detail::no_plain_operand(const GatewayArgs& a, KRTstatus& status) {
  KRFstatus_add(status, kFacBinding, kError, 2,
                "neither argument 2 nor argument 3 is a double array (" + a.name() + ")");
}

// The class named is that of the array operand, which decides the side, not that of the single
// object.
void detail::no_operand_of_class(const GatewayArgs& a, std::string_view class_name, KRTstatus& status) {
  KRFstatus_add(status, kFacBinding, kError, 2,
                "neither argument 2 nor argument 3 is of class " + std::string(class_name) + " (" + a.name() + ")");
}

void send_labels(const GatewayArgs& a, std::span<const PlainArray<Text256, 1>* const> labels, KRTstatus& status) {
  if (failed(status)) {
    // After an earlier error only the first output is set, to a copy of argument 1, which must
    // therefore exist.
    a.plhs[0] = mxDuplicateArray(a.arg(1));
    return;
  }
  // MATLAB has room for one output even when none is asked for, so nlhs 0 still sends the first
  // label array.
  const std::size_t slots = static_cast<std::size_t>(std::max(a.nlhs, 1));
  for (std::size_t i = 0; i < labels.size() && i < slots; ++i)
    KRBsendToBinding_c1<256>(a.plhs[i], " ", 1, 0, std::span<const Text256>(labels[i]->flat()), status, true);
}

}  // namespace vx
