// The gateway bodies of the arithmetic families: a function of each object of an array, and two
// operands, arrays of objects or of numbers on either side. A member is the class and its module
// routines, given as template arguments in the member's row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateways/frame.hpp"
#include "kernels/arith.hpp"

namespace vx {

/// The documentation of the families' arguments: after the template, the objects of a function, or
/// the left and right operands of a two-operand operation, which the refusals name.
namespace docs {
inline constexpr std::string_view kLeft = "left";
inline constexpr std::string_view kRight = "right";
template <Record C>
inline constexpr std::string_view kObjectsOrNumbers = kJoined<kObjectsOf<C>, kOr, kRealNumbers>;
template <Record C>
inline constexpr std::string_view kObjectOrRealArray = kJoined<kAnObjectOf<C>, kOr, kHoldsRealArray>;
template <Record C, Record E>
inline constexpr std::string_view kObjectOrObjects = kJoined<kAnObjectOf<C>, kOr, kObjectsOf<E>>;
template <Record C>
inline constexpr std::array each_object{kTemplateDoc<C>[0], ArgumentDoc{2, "objects", kObjectsOf<C>}};
template <Record C>
inline constexpr std::array objects_or_numbers{kTemplateDoc<C>[0], ArgumentDoc{2, kLeft, kObjectsOrNumbers<C>},
                                               ArgumentDoc{3, kRight, kObjectsOrNumbers<C>}};
template <Record C>
inline constexpr std::array object_or_real_array{kTemplateDoc<C>[0], ArgumentDoc{2, kLeft, kObjectOrRealArray<C>},
                                                 ArgumentDoc{3, kRight, kObjectOrRealArray<C>}};
template <Record C, Record E>
inline constexpr std::array pairs{kTemplateDoc<C>[0], ArgumentDoc{2, kLeft, kObjectsOf<C>},
                                  ArgumentDoc{3, kRight, kObjectsOf<E>}};
template <Record C, Record E>
inline constexpr std::array object_or_objects{kTemplateDoc<C>[0], ArgumentDoc{2, kLeft, kObjectOrObjects<C, E>},
                                              ArgumentDoc{3, kRight, kObjectOrObjects<C, E>}};
/// The role of operand argument k (2 or 3).
constexpr std::string_view operand(int k) { return k == 2 ? kLeft : kRight; }
}  // namespace docs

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
bool same_length(std::int64_t n, std::int64_t m, KRTstatus& status, std::int32_t code = 3);
/// The numbers of a double operand, argument k: a row or a column, viewed in place in the duplicate
/// the read makes.
PtrArray<double, 1> number_operand(const GatewayArgs& a, int k, KRTstatus& status, std::string_view role);
/// Neither operand of a plain-array operation is a double array.
void no_plain_operand(const GatewayArgs& a, KRTstatus& status);
/// Neither operand is of the class that decides the form of the operation.
void no_operand_of_class(const GatewayArgs& a, std::string_view class_name, KRTstatus& status);

/// The pairs of two object arguments: the counts compared before anything is read (the message
/// with the given code), both arguments read before one status test, the routine on every pair
/// whatever earlier pairs reported, the results sent back as one array.
template <Record C, Record L, Record R, auto Routine>
void pairwise(const GatewayArgs& a, const MxArray* left, const MxArray* right, std::int32_t code,
              KRTstatus& status) {
  if (!same_length(argument_count(left), argument_count(right), status, code)) return;
  std::vector<L> lhs = local_objects<L>(left);
  std::vector<R> rhs = local_objects<R>(right);
  std::vector<C> results(lhs.size());
  KRBgetArrayFromBinding<L>(left, lhs, status);
  KRBgetArrayFromBinding<R>(right, rhs, status);
  if (!failed(status)) {
    for (std::size_t i = 0; i < lhs.size(); ++i) {
      // The left operand is this call's working copy, read by nothing after its routine.
      const Consumable lent(&lhs[i]);
      Routine(results[i], lhs[i], rhs[i], status);
    }
    send_results<C>(a, results, status);
  }
  KRFdestroy_array<L>(lhs, status);
  KRFdestroy_array<R>(rhs, status);
  KRFdestroy_array<C>(results, status);
}

template <int R>
auto plain_view(const PtrArray<double, R>& p) {
  if constexpr (R == 1)
    return Vec<const double>(p.vec());
  else
    return Grid<const double, R>(p.grid());
}

/// The rank of the plain operand of an object-plain routine.
template <class F>
struct PlainRank;
template <class C>
struct PlainRank<void (*)(C&, const C&, Vec<const double>, KRTstatus&)> {
  static constexpr int value = 1;
};
template <class C, int R>
struct PlainRank<void (*)(C&, const C&, Grid<const double, R>, KRTstatus&)> {
  static constexpr int value = R;
};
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
  if (KRBisClass(left, "double") || KRBisClass(right, "double")) {
    const bool number_left = KRBisClass(left, "double") != 0;
    const int number_at = number_left ? 2 : 3;
    const PtrArray<double, 1> numbers = detail::number_operand(a, number_at, status, docs::operand(number_at));
    const MxArray* objects = number_left ? right : left;
    if (!detail::same_length(argument_count(objects), numbers.size(), status)) return;
    std::vector<C> operands = local_objects<C>(objects);
    std::vector<C> results(operands.size());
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
    KRFdestroy_array<C>(operands, status);
    KRFdestroy_array<C>(results, status);
  } else {
    detail::pairwise<C, C, C, Both>(a, left, right, 3, status);
  }
}

/// op(template, left, right) with one object and a plain array of reals (a vector, or an array of
/// rank 2), the array on the side of the argument that is a double array ("double" tested on the
/// left first); one of them must be.
template <Record C, auto ObjectPlain, auto PlainObject>
void gateway_plain(const GatewayArgs& a, KRTstatus& status) {
  constexpr int rank = detail::PlainRank<decltype(ObjectPlain)>::value;
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  const bool plain_left = KRBisClass(a.arg(2), "double") != 0;
  if (!plain_left && KRBisClass(a.arg(3), "double") == 0) {
    detail::no_plain_operand(a, status);
    return;
  }
  const int plain_at = plain_left ? 2 : 3;
  PtrArray<double, rank> p;
  C object, result;
  KRBarrayArgument(a, plain_at, p, status, docs::operand(plain_at));  // empty and absent values are refused
  if (KRBobjectOperand(a, 5 - plain_at, C::class_name, status, docs::operand(5 - plain_at)))
    KRBgetObjectFromBinding(a.arg(5 - plain_at), object, status);
  if (!failed(status)) {
    if (plain_left)
      PlainObject(result, detail::plain_view(p), object, status);
    else
      ObjectPlain(result, object, detail::plain_view(p), status);
    send_result(a, result, status);
  }
  KRFdestroy(object, status);
  KRFdestroy(result, status);
}

/// op(template, objects, others): element i of an array of class C with element i of an array of
/// class E, pairs counted in MATLAB's element order; the results are of class C.
template <Record C, Record E, void (*Routine)(C&, const C&, const E&, KRTstatus&)>
void gateway_paired(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  detail::pairwise<C, C, E, Routine>(a, a.arg(2), a.arg(3), 2, status);
}

/// op(template, left, right) with one object of class C and an array of class E, the array on the
/// side whose argument is of class E (tested on the right first); the routine changes the object
/// in place, and the object goes back as the result.
template <Record C, Record E, void (*ObjectArray)(C&, std::span<const E>, KRTstatus&),
          void (*ArrayObject)(std::span<const E>, C&, KRTstatus&)>
void gateway_object_array(const GatewayArgs& a, KRTstatus& status) {
  if (!KRBcheckArguments(a, 3, status) || !KRBtemplateArgument(a, status)) return;
  const bool array_right = KRBisClass(a.arg(3), E::class_name) != 0;
  if (!array_right && KRBisClass(a.arg(2), E::class_name) == 0) {
    detail::no_operand_of_class(a, E::class_name, status);
    return;
  }
  const int array_at = array_right ? 3 : 2;
  C object;
  std::vector<E> elements = local_objects<E>(a.arg(array_at));
  if (KRBobjectOperand(a, 5 - array_at, C::class_name, status, docs::operand(5 - array_at)))
    KRBgetObjectFromBinding(a.arg(5 - array_at), object, status);
  KRBgetArrayFromBinding<E>(a.arg(array_at), elements, status);
  if (!failed(status)) {
    if (array_right)
      ObjectArray(object, elements, status);
    else
      ArrayObject(elements, object, status);
    send_result(a, object, status);
  }
  KRFdestroy(object, status);
  KRFdestroy_array<E>(elements, status);
}

/// The row of a member of the unary family.
template <OperationName Name, Record C, void (*Routine)(C&, const C&, KRTstatus&)>
constexpr GatewayRow unary() {
  return row<C, Name, gateway_unary<C, Routine>, docs::each_object<C>>();
}

/// The elementary functions: every value through the kernel of the operation, its error to first
/// order through the kernel's derivative (kernels/arith_formulas.hpp). Each class of the unary
/// family offers each of them under its name here.
struct ElementaryFunction {
  std::string_view name;
  ArithOp kernel;
};
inline constexpr std::array kElementaryFunctions{
    ElementaryFunction{"exp", ArithOp::exp}, ElementaryFunction{"log", ArithOp::log},
    ElementaryFunction{"log10", ArithOp::log10}, ElementaryFunction{"sin", ArithOp::sin},
    ElementaryFunction{"cos", ArithOp::cos},   ElementaryFunction{"tan", ArithOp::tan},
    ElementaryFunction{"sinh", ArithOp::sinh}, ElementaryFunction{"cosh", ArithOp::cosh},
    ElementaryFunction{"tanh", ArithOp::tanh},
};

/// What a class of the unary family computes, specialised beside the class's other rows:
///   template <ArithOp op> static constexpr auto function    its routine of an elementary function;
///   static constexpr bool takes(ArithOp)                   whether it offers one (all if absent);
///   static constexpr std::array derivatives                the rows of its derivatives (if any).
template <Record C>
struct Functions;

namespace detail {
template <Record C>
constexpr bool offers(ArithOp op) {
  if constexpr (requires { Functions<C>::takes(ArithOp::exp); })
    return Functions<C>::takes(op);
  else
    return true;
}

template <Record C>
constexpr std::span<const GatewayRow> derivatives() {
  if constexpr (requires { Functions<C>::derivatives; })
    return Functions<C>::derivatives;
  else
    return {};
}

template <Record C, std::size_t I>
constexpr GatewayRow function_row() {
  constexpr ElementaryFunction f = kElementaryFunctions[I];
  constexpr OperationName<f.name.size() + 1> name(f.name);
  return row<C, name, gateway_unary<C, Functions<C>::template function<f.kernel>>, docs::each_object<C>>();
}

template <Record C, std::size_t... I>
constexpr auto unary_rows(std::index_sequence<I...>) {
  constexpr std::size_t offered = (static_cast<std::size_t>(offers<C>(kElementaryFunctions[I].kernel)) + ... + 0);
  std::array<GatewayRow, offered + derivatives<C>().size()> rows{};
  std::size_t k = 0;
  (
      [&] {
        if constexpr (offers<C>(kElementaryFunctions[I].kernel)) rows[k++] = function_row<C, I>();
      }(),
      ...);
  for (const GatewayRow& d : derivatives<C>()) rows[k++] = d;
  return rows;
}
}  // namespace detail

/// The unary family of every member: the elementary functions it offers, then its derivatives.
template <Record C>
struct Unary {
  static constexpr auto rows = detail::unary_rows<C>(std::make_index_sequence<kElementaryFunctions.size()>{});
};

/// The row of a member of the plain-array family: its two module routines.
template <OperationName Name, Record C, auto ObjectPlain, auto PlainObject>
constexpr GatewayRow plain() {
  return row<C, Name, gateway_plain<C, ObjectPlain, PlainObject>, docs::object_or_real_array<C>>();
}

/// The row of an operation on pairs of objects of two classes.
template <OperationName Name, Record C, Record E, void (*Routine)(C&, const C&, const E&, KRTstatus&)>
constexpr GatewayRow paired() {
  return row<C, Name, gateway_paired<C, E, Routine>, docs::pairs<C, E>>();
}

/// The row of an operation of one object with an array of another class, on either side.
template <OperationName Name, Record C, Record E, void (*ObjectArray)(C&, std::span<const E>, KRTstatus&),
          void (*ArrayObject)(std::span<const E>, C&, KRTstatus&)>
constexpr GatewayRow object_array() {
  return row<C, Name, gateway_object_array<C, E, ObjectArray, ArrayObject>, docs::object_or_objects<C, E>>();
}

/// The row of a member of the binary family: its three module routines.
template <OperationName Name, Record C, void (*Both)(C&, const C&, const C&, KRTstatus&),
          void (*ObjectNumber)(C&, const C&, double, KRTstatus&), void (*NumberObject)(C&, double, const C&, KRTstatus&)>
constexpr GatewayRow binary() {
  return row<C, Name, gateway_binary<C, Both, ObjectNumber, NumberObject>, docs::objects_or_numbers<C>>();
}

}  // namespace vx
