// The gateway bodies of the arithmetic families: a function of each object of an array, and two
// operands, arrays of objects or of numbers on either side. A member is the class and its module
// routines, given as template arguments in the member's row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gateways/frame.hpp"

namespace vx {

/// op(template, operands): the routine on every operand in turn, whatever earlier ones reported; one
/// test after the loop, so an error in any element sends back the template and no partial result.
template <Record C, void (*Routine)(C&, const C&, KRTstatus&)>
void gateway_unary(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 2, status) || !KRBtemplateArgument(a, status)) return;
  std::vector<C> operands = local_objects<C>(a.arg(2));
  std::vector<C> results(operands.size());
  KRBgetArrayFromBinding<C>(a.arg(2), operands, status);
  if (!failed(status)) {
    for (std::size_t i = 0; i < operands.size(); ++i) Routine(results[i], operands[i], status);
    send_results<C>(a, results, status);
  }
  KRFdestroy_array<C>(operands, status);
  KRFdestroy_array<C>(results, status);
}

namespace detail {
/// "binary_ops: arrays must be same length" when the counts differ.
bool same_length(std::int64_t n, std::int64_t m, KRTstatus& status);
/// The numbers of a double operand: one per column, viewed in place in the duplicate the read makes.
PtrArray<double, 1> number_operand(const MxArray* value, KRTstatus& status);
/// Neither operand of a plain-array operation is a double array.
void no_plain_operand(const GatewayArgs& a, KRTstatus& status);
}  // namespace detail

/// op(template, left, right): "double" is tested on the left operand first; a number operand gives
/// one number per object; the counts are compared before any object is read; the left operand is
/// always the left of the operation.
template <Record C, void (*Both)(C&, const C&, const C&, KRTstatus&), void (*ObjectNumber)(C&, const C&, double, KRTstatus&),
          void (*NumberObject)(C&, double, const C&, KRTstatus&)>
void gateway_binary(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  const MxArray* left = a.arg(2);
  const MxArray* right = a.arg(3);
  std::vector<C> results, lhs, rhs;
  if (KRBisClass(left, "double") || KRBisClass(right, "double")) {
    const bool number_left = KRBisClass(left, "double") != 0;
    const PtrArray<double, 1> numbers = detail::number_operand(number_left ? left : right, status);
    const MxArray* objects = number_left ? right : left;
    if (!detail::same_length(argument_count(objects), numbers.size(), status)) return;
    std::vector<C>& operands = number_left ? rhs : lhs;
    operands = local_objects<C>(objects);
    results.resize(operands.size());
    KRBgetArrayFromBinding<C>(objects, operands, status);
    if (!failed(status)) {
      for (std::size_t i = 0; i < operands.size(); ++i) {
        const double number = numbers.data()[i];
        if (number_left)
          NumberObject(results[i], number, operands[i], status);
        else
          ObjectNumber(results[i], operands[i], number, status);
      }
      send_results<C>(a, results, status);
    }
  } else {
    if (!detail::same_length(argument_count(left), argument_count(right), status)) return;
    lhs = local_objects<C>(left);
    rhs = local_objects<C>(right);
    results.resize(lhs.size());
    KRBgetArrayFromBinding<C>(left, lhs, status);
    KRBgetArrayFromBinding<C>(right, rhs, status);
    if (!failed(status)) {
      for (std::size_t i = 0; i < lhs.size(); ++i) Both(results[i], lhs[i], rhs[i], status);
      send_results<C>(a, results, status);
    }
  }
  KRFdestroy_array<C>(lhs, status);
  KRFdestroy_array<C>(rhs, status);
  KRFdestroy_array<C>(results, status);
}

/// op(template, left, right) with one object and a plain vector of reals, the vector on the side of
/// the argument that is a double array ("double" tested on the left first); one of them must be.
template <Record C, void (*ObjectPlain)(C&, const C&, Vec<const double>, KRTstatus&),
          void (*PlainObject)(C&, Vec<const double>, const C&, KRTstatus&)>
void gateway_plain(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  const bool plain_left = KRBisClass(a.arg(2), "double") != 0;
  if (!plain_left && KRBisClass(a.arg(3), "double") == 0) {
    detail::no_plain_operand(a, status);
    return;
  }
  const int plain_at = plain_left ? 2 : 3;
  PtrArray<double, 1> p;
  C object, result;
  KRBvectorArgument(a, plain_at, p, status);
  if (KRBobjectOperand(a, 5 - plain_at, C::class_name, status)) KRBgetObjectFromBinding(a.arg(5 - plain_at), object, status);
  if (!failed(status)) {
    if (plain_left)
      PlainObject(result, p.vec(), object, status);
    else
      ObjectPlain(result, object, p.vec(), status);
    send_result(a, result, status);
  }
  KRFdestroy(object, status);
  KRFdestroy(result, status);
}

/// The row of a member of the unary family.
template <OperationName Name, Record C, void (*Routine)(C&, const C&, KRTstatus&)>
constexpr GatewayRow unary() {
  return row<C, Name, gateway_unary<C, Routine>>();
}

/// The row of a member of the plain-array family: its two module routines.
template <OperationName Name, Record C, void (*ObjectPlain)(C&, const C&, Vec<const double>, KRTstatus&),
          void (*PlainObject)(C&, Vec<const double>, const C&, KRTstatus&)>
constexpr GatewayRow plain() {
  return row<C, Name, gateway_plain<C, ObjectPlain, PlainObject>>();
}

/// The row of a member of the binary family: its three module routines.
template <OperationName Name, Record C, void (*Both)(C&, const C&, const C&, KRTstatus&),
          void (*ObjectNumber)(C&, const C&, double, KRTstatus&), void (*NumberObject)(C&, double, const C&, KRTstatus&)>
constexpr GatewayRow binary() {
  return row<C, Name, gateway_binary<C, Both, ObjectNumber, NumberObject>>();
}

}  // namespace vx
