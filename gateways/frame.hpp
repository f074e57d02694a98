// The gateway frame: reading objects from MATLAB arguments and sending them back as new MATLAB
// object arrays, the argument-count test every gateway makes first, and the standard gateways
// (display, check, create, read, write) written once for every class.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding/entry.hpp"
#include "binding/objects.hpp"
#include "binding/operation.hpp"
#include "binding/transfer.hpp"
#include "binding/visit.hpp"
#include "core/host_wrappers.hpp"
#include "binding/class_template.hpp"
#include "core/options.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "files/fileio.hpp"
#include "gateways/registry.hpp"

namespace vx {

/// The arguments of one gateway call.
struct GatewayArgs {
  int nlhs;
  MxArray** plhs;
  int nrhs;
  const MxArray** prhs;
  std::string_view class_name;  // the class of the operation's name ("KRTdatum")
  std::string_view operation;   // the name after the class name ("create", "plus")

  /// The operation's whole name, "KRTdatum_plus": the routine that messages of the frame name.
  [[nodiscard]] std::string name() const { return std::string(class_name) + "_" + std::string(operation); }

  /// Operation argument k (1-based), or null when it was not passed.
  [[nodiscard]] const MxArray* arg(int k) const { return k >= 1 && k <= nrhs ? prhs[k - 1] : nullptr; }
};

/// Refuses a call with fewer operation arguments than the operation needs, before anything is read.
bool KRBcheckArguments(const GatewayArgs& a, int needed, KRTstatus& status);

/// Number of elements of a MATLAB value, 0 for none.
std::int32_t argument_count(const MxArray* value);

/// Whether a MATLAB value can be read as objects of class C: a struct or a class object other than
/// one of the library's other classes. Anything else (a number, a text, a logical, a cell, a
/// KRTdataset_2d where a KRTdataset_1d is expected) is refused with an error naming the routine.
/// The binding routines test this; a gateway tests its arguments first with its readers
/// (gateways/readers.hpp), which know where the argument stands.
bool KRBobjectArgument(const MxArray* value, std::string_view class_name, std::string_view routine,
                       KRTstatus& status);
/// The same test without a message.
bool KRBfieldsReadable(const MxArray* value, std::string_view class_name);

/// Fills the object from element 1 of the MATLAB value; an absent or empty value leaves it as it is.
template <Record C>
void KRBgetObjectFromBinding(const MxArray* value, C& object, KRTstatus& status) {
  if (value == nullptr || argument_count(value) == 0) return;
  if (!KRBobjectArgument(value, C::class_name,
                         "KRBgetObjectFromBinding_" + std::string(short_class_name(C::class_name)), status))
    return;
  KRToperation op;
  KRBsetOperationMatlabRead(op, KRBcopyHandle(value), status);
  KRFvisit(op, " ", object, status);
  KRBclearOperation(op, status);
}

/// Fills elements 1 to min(n, elements of the value) from the MATLAB value.
template <Record C>
void KRBgetArrayFromBinding(const MxArray* value, std::span<C> objects, KRTstatus& status) {
  if (value == nullptr) return;
  if (objects.size() == 1) {
    KRBgetObjectFromBinding(value, objects[0], status);
    return;
  }
  if (objects.empty() || argument_count(value) == 0) return;
  if (!KRBobjectArgument(value, C::class_name,
                         "KRBgetArrayFromBinding_" + std::string(short_class_name(C::class_name)), status))
    return;
  KRToperation op;
  KRBsetOperationMatlabRead(op, KRBcopyHandle(value), status);
  KRFvisit_array(op, " ", objects, status);
  KRBclearOperation(op, status);
}

/// The MATLAB class of the objects a gateway sends back: that of its template argument.
std::string template_class(const MxArray* templ);

/// A new MATLAB object of the template's class holding the object (a default object when the object
/// is not valid).
template <Record C>
void KRBsendObjectToBinding(MxArray*& out, const MxArray* templ, C& object, KRTstatus& status) {
  out = KRBcreateClassArray(template_class(templ), 1, status);
  if (out == nullptr) return;
  if constexpr (HasBase<C>)
    if (!KRFvalid(object)) return;
  KRToperation op;
  KRBsetOperationMatlabWrite(op, KRBmatlabWriteTarget(out), status);
  KRFvisit(op, " ", object, status);
  out = op.as<KRTmatlab_write_target>()->slot[0];
  KRBclearOperation(op, status);
}

/// A new MATLAB object array of the template's class holding the objects.
template <Record C>
void KRBsendArrayToBinding(MxArray*& out, const MxArray* templ, std::span<C> objects, KRTstatus& status) {
  if (objects.size() == 1) {
    KRBsendObjectToBinding(out, templ, objects[0], status);
    return;
  }
  out = KRBcreateClassArray(template_class(templ), static_cast<std::int32_t>(objects.size()), status);
  if (out == nullptr) return;
  KRToperation op;
  KRBsetOperationMatlabWrite(op, KRBmatlabWriteTarget(out), status);
  KRFvisit_array(op, " ", objects, status);
  out = op.as<KRTmatlab_write_target>()->slot[0];
  KRBclearOperation(op, status);
}

/// Sends an output array into its slot. One of no elements, which the sender leaves unset after its
/// "zero size field" message, goes back as an empty array of its extents (a row: 1-by-0), so that a
/// valid result of nothing assigns every output the caller names.
template <class Array>
void KRBsendOutputToBinding(MxArray*& slot, const Array& values, KRTstatus& status) {
  KRBsendToBinding(slot, " ", 1, 0, values, status);
  if (slot != nullptr || values.size() != 0) return;
  using T = std::remove_const_t<std::remove_reference_t<decltype(*values.data())>>;
  std::array<std::int64_t, 2> dims{1, 0};
  if constexpr (Array::rank == 2) dims = {values.extent(0), values.extent(1)};
  slot = krCreateNumericArray(2, dims.data(), std::is_same_v<T, double> ? mxDOUBLE_CLASS : mxINT32_CLASS);
}

/// Sends the results into output slot 1 unless the status holds an error; then slot 1 is an
/// unchanged duplicate of the template (argument 1 unless the operation takes it elsewhere).
template <Record C>
void send_result(const GatewayArgs& a, C& result, KRTstatus& status, int template_arg = 1) {
  if (failed(status))
    a.plhs[0] = mxDuplicateArray(a.arg(template_arg));
  else
    KRBsendObjectToBinding(a.plhs[0], a.arg(template_arg), result, status);
}
template <Record C>
void send_results(const GatewayArgs& a, std::span<C> results, KRTstatus& status) {
  if (failed(status))
    a.plhs[0] = mxDuplicateArray(a.arg(1));
  else
    KRBsendArrayToBinding<C>(a.plhs[0], a.arg(1), results, status);
}

/// Sends plot labels, one per output slot MATLAB gives (max(nlhs, 1)), each a character matrix of
/// 256 columns; on an error slot 1 is a duplicate of argument 1 instead.
void send_labels(const GatewayArgs& a, std::span<const PlainArray<Text256, 1>* const> labels, KRTstatus& status);

/// The gateway of a family member: the body with the calling convention's arguments and its name.
template <Record C, OperationName Name, void (*Body)(const GatewayArgs&, KRTstatus&)>
void run_gateway(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
  Body(GatewayArgs{nlhs, plhs, nrhs, prhs, C::class_name, Name.view()}, status);
}

/// The row of one operation of class C, with the documentation of its arguments (an array of
/// ArgumentDoc of static storage, in position order): a row that leaves an argument undocumented
/// does not compile, so the help lists every argument of every operation.
template <Record C, OperationName Name, void (*Body)(const GatewayArgs&, KRTstatus&), const auto& Docs>
constexpr GatewayRow row() {
  static_assert(documented(Docs), "every argument of the operation has a position, a role and what it must hold");
  return {Name.view(), &run_gateway<C, Name, Body>, Docs};
}

}  // namespace vx
