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
/// The binding routines test this; a gateway tests its arguments first with the readers below,
/// which know where the argument stands.
bool KRBobjectArgument(const MxArray* value, std::string_view class_name, std::string_view routine,
                       KRTstatus& status);

// The readers of operation arguments. Each knows the argument's position k and its role in the
// operation ("n", "x axis"; none given: the position alone), and refuses what the operation could
// not use in one form, naming the argument, what it must hold, what it was found to be and the
// operation: "argument 3 (n) must hold an integer, it is of class char (KRTdataset_2d_rebunch_x)".

/// What a refused argument is: "it is of class char".
std::string found_class(const MxArray* value);
/// How many values a refused argument holds: "it holds 1".
std::string found_count(std::int64_t n);
/// Adds the refusal of operation argument k in the one form; always false.
bool KRBrefuse(const GatewayArgs& a, int k, std::string_view role, std::string_view expected, std::string_view found,
               KRTstatus& status);
/// Refuses operation argument k for its class; always false.
bool KRBrefuseArgument(const GatewayArgs& a, int k, std::string_view expected, KRTstatus& status,
                       std::string_view role = {});
/// Operation argument k must be a character array, a logical scalar, or hold at least one object; a
/// value the operation could only read as blank, false or a default object is refused instead.
bool KRBtextArgument(const GatewayArgs& a, int k, KRTstatus& status, std::string_view role = {});
bool KRBlogicalArgument(const GatewayArgs& a, int k, KRTstatus& status, std::string_view role = {});
bool KRBobjectOperand(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status,
                      std::string_view role = {});
/// Operation argument k must be objects of class C, none included: a struct, an object of another
/// class and anything else are refused, since fields are read by name and classes share names.
bool KRBobjectsArgument(const GatewayArgs& a, int k, std::string_view class_name, KRTstatus& status,
                        std::string_view role = {});
/// Reads operation argument k as a parameter: a real number (the first element of a double array),
/// an integer (a double to the nearest integer, or an int32), or a vector of reals (a row or a column,
/// viewed in place). An argument that is not a double (or int32 for integers) or holds no number is
/// refused, so no parameter is ever left undefined.
bool KRBrealArgument(const GatewayArgs& a, int k, double& value, KRTstatus& status, std::string_view role = {});
bool KRBintegerArgument(const GatewayArgs& a, int k, std::int32_t& value, KRTstatus& status,
                        std::string_view role = {});
/// Operation argument k as a list of values of type T, viewed in place: a row or a column gives all
/// its values, an empty array none. A matrix or an array of more dimensions is refused, naming the
/// argument and its size. Every gateway reads its lists through this; the caller has tested the class
/// (a value of another class leaves the view as it is).
template <class T>
bool KRBgetVectorArgument(const GatewayArgs& a, int k, PtrArray<T, 1>& value, KRTstatus& status,
                          std::string_view role = {});
/// Arrays of reals of rank 1 (a list, as above) or 2 (rows by columns), viewed in place.
template <int R>
bool KRBarrayArgument(const GatewayArgs& a, int k, PtrArray<double, R>& value, KRTstatus& status,
                      std::string_view role = {});
inline bool KRBvectorArgument(const GatewayArgs& a, int k, PtrArray<double, 1>& value, KRTstatus& status,
                              std::string_view role = {}) {
  return KRBarrayArgument<1>(a, k, value, status, role);
}

/// A file name, or a search-path name and a file name joined by ":::", from operation argument k: a
/// character array of at most 256 characters, or with `empty_is_blank` an empty array of any class
/// for a blank name. A longer text is refused, not cut, since its first 256 characters may name
/// another file.
bool KRBfileNameArgument(const GatewayArgs& a, int k, Text256& name, KRTstatus& status, bool empty_is_blank = true,
                         std::string_view role = {});

/// The template argument (argument 1: the class of what goes back) must be an object, of any class:
/// the results take its class; the name is that of the class the operation expects.
bool KRBtemplateArgument(const GatewayArgs& a, std::string_view class_name, KRTstatus& status);
inline bool KRBtemplateArgument(const GatewayArgs& a, KRTstatus& status) {
  return KRBtemplateArgument(a, a.class_name, status);
}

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

/// The objects of one argument, each in the class's default state, n of them.
template <Record C>
std::vector<C> local_objects(const MxArray* value) {
  return std::vector<C>(static_cast<std::size_t>(argument_count(value)));
}

/// The four binding routines of a class under the names callers use (`KRBgetObjectFromBinding_axis`).
#define VX_BINDING_ROUTINES(SHORT, CLASS)                                                                   \
  inline void KRBgetObjectFromBinding_##SHORT(const MxArray* v, CLASS& o, KRTstatus& s) {                  \
    KRBgetObjectFromBinding(v, o, s);                                                                        \
  }                                                                                                          \
  inline void KRBgetArrayFromBinding_##SHORT(const MxArray* v, std::span<CLASS> a, KRTstatus& s) {         \
    KRBgetArrayFromBinding(v, a, s);                                                                         \
  }                                                                                                          \
  inline void KRBsendObjectToBinding_##SHORT(MxArray*& out, const MxArray* t, CLASS& o, KRTstatus& s) {    \
    KRBsendObjectToBinding(out, t, o, s);                                                                    \
  }                                                                                                          \
  inline void KRBsendArrayToBinding_##SHORT(MxArray*& out, const MxArray* t, std::span<CLASS> a, KRTstatus& s) { \
    KRBsendArrayToBinding(out, t, a, s);                                                                     \
  }

// ---------------------------------------------------------------------------------------------
// The standard gateways of a class

/// display(objects): shows the first five objects.
template <Record C>
void gateway_display(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  if (argument_count(a.arg(1)) < 1) {
    add_error(status, "0 size array (KRBdisplay)");
    return;
  }
  std::vector<C> objects = local_objects<C>(a.arg(1));
  KRBgetArrayFromBinding<C>(a.arg(1), objects, status);
  if (KRFstatus_not_at_least(status, kError)) KRFdisplay_array<C>(objects, status);
  KRFdestroy_array<C>(objects, status);
}

/// check(objects): runs the class's check; the flag (1 when the status holds an error) goes back.
template <Record C>
void gateway_check(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  if (argument_count(a.arg(1)) < 1) {
    add_error(status, "0 size array (KRBcheck)");
    return;
  }
  std::vector<C> objects = local_objects<C>(a.arg(1));
  KRBgetArrayFromBinding<C>(a.arg(1), objects, status);
  if (KRFstatus_not_at_least(status, kError)) KRFcheck_array<C>(objects, status);
  const std::int32_t flag = KRFstatus_at_least(status, kError) ? 1 : 0;
  KRFdestroy_array<C>(objects, status);
  if (a.nlhs > 0) KRBsendToBinding_i0(a.plhs[0], " ", 1, 0, flag, status);
}

/// create(objects, values): reads both into one array, creates, and sends the objects back.
template <Record C>
void gateway_create(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 1, status)) return;
  if (argument_count(a.arg(1)) == 0) {
    add_error(status, "0 size array (KRBcreate)");
    return;
  }
  std::vector<C> objects = local_objects<C>(a.arg(1));
  KRBgetArrayFromBinding<C>(a.arg(1), objects, status);
  if (failed(status)) return;
  KRBgetArrayFromBinding<C>(a.arg(2), objects, status);  // an absent second argument changes nothing
  if (failed(status)) return;
  KRFcreate_array<C>(objects, status);
  send_results<C>(a, objects, status);
  KRFdestroy_array<C>(objects, status);
}

/// read(objects, file, entry) and write(objects, file, entry): object 1 from or to the open file.
template <Record C, bool Write>
void gateway_file(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status)) return;
  if (argument_count(a.arg(1)) == 0) {
    add_error(status, Write ? "0 size array (KRBwrite)" : "0 size array (KRBread)");
    return;
  }
  std::vector<C> objects = local_objects<C>(a.arg(1));
  KRBgetArrayFromBinding<C>(a.arg(1), objects, status);
  if (failed(status)) return;
  KRTfileio file;
  Text256 entry;
  KRBgetObjectFromBinding(a.arg(2), file, status);
  KRBgetFromBinding_c0(a.arg(3), " ", 1, 0, entry, status);
  if (Write)
    KRFfile_write(objects[0], file, entry, status);
  else
    KRFfile_read(objects[0], file, entry, status);
  send_results<C>(a, objects, status);
  KRFdestroy_array<C>(objects, status);
}

/// The gateway of a family member: the body with the calling convention's arguments and its name.
template <Record C, OperationName Name, void (*Body)(const GatewayArgs&, KRTstatus&)>
void run_gateway(int nlhs, MxArray* plhs[], int nrhs, const MxArray* prhs[], KRTstatus& status) {
  Body(GatewayArgs{nlhs, plhs, nrhs, prhs, C::class_name, Name.view()}, status);
}

/// The template argument of an operation whose results are objects of class C.
template <Record C>
inline constexpr std::array kTemplateDoc{ArgumentDoc{1, "template", kAnObjectOf<C>}};

/// Pieces of what an argument must hold, for the arguments that take one of two kinds or may be
/// left out: "an object of class KRTdatum or a real array", "a real number (optional)".
inline constexpr std::string_view kOr = " or ";
inline constexpr std::string_view kRealNumbers = "real numbers";
inline constexpr std::string_view kOptional = " (optional)";

/// The row of one operation of class C, with the documentation of its arguments (an array of
/// ArgumentDoc of static storage, in position order): a row that leaves an argument undocumented
/// does not compile, so the help lists every argument of every operation.
template <Record C, OperationName Name, void (*Body)(const GatewayArgs&, KRTstatus&), const auto& Docs>
constexpr GatewayRow row() {
  static_assert(documented(Docs), "every argument of the operation has a position, a role and what it must hold");
  return {Name.view(), &run_gateway<C, Name, Body>, Docs};
}

}  // namespace vx
