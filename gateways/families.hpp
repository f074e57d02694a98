// The gateway bodies of the arithmetic families: a function of each object of an array, and two
// operands, arrays of objects or of numbers on either side. A member is the class and its module
// routines, given as template arguments in the member's row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gateways/readers.hpp"
#include "kernels/arith.hpp"

namespace vx {

/// The roles of the families' arguments: after the template, the objects of a function, or the
/// left and right operands of a two-operand operation.
namespace roles {
inline constexpr OperationName kObjects = "objects";
inline constexpr OperationName kLeft = "left";
inline constexpr OperationName kRight = "right";
}  // namespace roles

/// What the members of the families do, for the help.
namespace arithmetic {
// The operation of a two-operand row, by the last word of its name, between the words before it and
// those after it: "Left", " plus ", "right, ...".
inline constexpr std::string_view kPlusWords = " plus ";
inline constexpr std::string_view kMinusWords = " minus ";
inline constexpr std::string_view kTimesWords = " times ";
inline constexpr std::string_view kDivideWords = " divided by ";
inline constexpr std::string_view kPowerWords = " raised to the power of ";
// Division by zero is left to the floating-point rules, without a line.
inline constexpr std::string_view kByZero =
    " Where a divisor is 0, 0/0 gives NaN and any other x/0 gives Inf or -Inf, the error Inf or NaN, with no "
    "warning or error: the call succeeds.";

// Errors keep the sign of their formula (kernels/arith_formulas.hpp), as those of the elementary
// functions do. What a family's operations have on the other side decides which words apply: values
// without errors (numbers, plain arrays), values with errors (objects), or either.
enum class Operands { exact, with_errors, either };
inline constexpr std::string_view kTimesExact =
    " A factor f without errors makes each error f e, not |f| e: a negative factor gives negative errors.";
inline constexpr std::string_view kTimesWithErrors =
    " Of two values with errors, neither of them 0, the error is their product multiplied by their "
    "relative errors combined in quadrature, so it has the product's sign.";
inline constexpr std::string_view kDivideExact =
    " A divisor d without errors makes each error e / d, and a value s without errors divided by a value v with "
    "errors makes it s e / v^2, not their absolute values: a negative d or s gives negative errors.";
inline constexpr std::string_view kDivideWithErrors =
    " Of two values with errors, neither of them 0, the error is their quotient multiplied by their "
    "relative errors combined in quadrature, so it has the quotient's sign.";
inline constexpr std::string_view kPowerExact =
    " An exponent n without errors makes each error n v^(n-1) e, negative for a negative n where v is positive; a "
    "base b without errors makes it ln(b) b^v e, negative where b is below 1.";
inline constexpr std::string_view kNoWords = "";
template <Operands O, const std::string_view& Exact, const std::string_view& WithErrors>
inline constexpr std::string_view kSigns = O == Operands::exact         ? Exact
                                           : O == Operands::with_errors ? WithErrors
                                                                        : kJoined<Exact, WithErrors>;

template <const std::string_view& Before, const std::string_view& After, Operands O>
consteval std::string_view by_operation(std::string_view name) {
  const std::string_view op = name.substr(name.rfind('_') + 1);
  if (same_text(op, "plus")) return kJoined<Before, kPlusWords, After>;
  if (same_text(op, "minus")) return kJoined<Before, kMinusWords, After>;
  if (same_text(op, "times")) return kJoined<Before, kTimesWords, After, kSigns<O, kTimesExact, kTimesWithErrors>>;
  if (same_text(op, "divide"))
    return kJoined<Before, kDivideWords, After, kSigns<O, kDivideExact, kDivideWithErrors>, kByZero>;
  if (same_text(op, "power")) return kJoined<Before, kPowerWords, After, kSigns<O, kPowerExact, kNoWords>>;
  throw "a two-operand row names no operation of the five";  // stops the build
}

inline constexpr std::string_view kLeft = "Left";
inline constexpr std::string_view kBinary =
    "right, value by value: objects paired in order, their errors combined in quadrature (datasets must share "
    "their x and y values, axis units and histogram and distribution flags; run files combine detector data with "
    "detector data and monitor data with monitor data), or objects with numbers on either side, one number per "
    "object, a number carrying no error. Gives one new object per pair.";
inline constexpr std::string_view kPlainVector =
    "right, value by value, one of them the dataset, the other a plain array as long as its signal, without "
    "errors. Gives the new dataset, with the dataset's x, axes and title.";
inline constexpr std::string_view kPlainGrid =
    "right, value by value, one of them the dataset, the other a plain array of its signal's nx by ny shape, "
    "without errors. Gives the new dataset, with the dataset's x, y, axes and title.";

// An elementary function, of every value v with its error e.
inline constexpr std::string_view kOfEveryValue =
    " of every value v of each object (of a dataset its signal, of a run file its detector and monitor data), its "
    "error e becoming ";
inline constexpr std::string_view kOneEach = ". Gives one new object per object.";
inline constexpr std::string_view kExpWords = "The exponential exp(v)";
inline constexpr std::string_view kExpError = "exp(v) e";
inline constexpr std::string_view kLogWords = "The natural logarithm ln(v)";
inline constexpr std::string_view kLogError = "e / v";
inline constexpr std::string_view kLog10Words = "The decimal logarithm log10(v)";
inline constexpr std::string_view kLog10Error = "e / (v ln 10)";
inline constexpr std::string_view kSinWords = "The sine sin(v)";
inline constexpr std::string_view kSinError = "cos(v) e, which may be negative";
inline constexpr std::string_view kCosWords = "The cosine cos(v)";
inline constexpr std::string_view kCosError =
    "sin(v) e (the derivative's minus sign left out), which may be negative";
inline constexpr std::string_view kTanWords = "The tangent tan(v)";
inline constexpr std::string_view kTanError = "e / cos(v)^2";
inline constexpr std::string_view kSinhWords = "The hyperbolic sine sinh(v)";
inline constexpr std::string_view kSinhError = "cosh(v) e";
inline constexpr std::string_view kCoshWords = "The hyperbolic cosine cosh(v)";
inline constexpr std::string_view kCoshError = "sinh(v) e, which may be negative";
inline constexpr std::string_view kTanhWords = "The hyperbolic tangent tanh(v)";
inline constexpr std::string_view kTanhError = "e / cosh(v)^2";

inline constexpr std::string_view kDerivative =
    "The derivative its name says, first (deriv1) or second (deriv2), of the signal along x (along y for the y "
    "forms; of a run file, of its detector and monitor data), by three-point differences with their errors: "
    "histogram data are differentiated at their bin centres and keep their boundaries, and the first and last "
    "values are 0. Gives one new object per object.";
}  // namespace arithmetic

/// op(template, objects): the routine on every object in turn, whatever earlier ones reported; one
/// test after the loop, so an error in any element sends back the template and no partial result.
template <Record C, void (*Routine)(C&, const C&, KRTstatus&)>
void unary_body(const GatewayArgs& a, const MxArray*, std::vector<C>& operands, KRTstatus& status) {
  std::vector<C> results(operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) Routine(results[i], operands[i], status);
  send_results<C>(a, results, status);
  KRFdestroy_array<C>(results, status);
}

namespace detail {
/// "binary_ops: arrays must be same length" when the counts differ.
bool same_length(std::int64_t n, std::int64_t m, KRTstatus& status, std::int32_t code = 3);
/// Neither operand of a plain-array operation is a double array.
void no_plain_operand(const GatewayArgs& a, KRTstatus& status);
/// Neither operand is of the class that decides the form of the operation.
void no_operand_of_class(const GatewayArgs& a, std::string_view class_name, KRTstatus& status);

/// The routine on every pair of objects, whatever earlier pairs reported, the results sent back as
/// one array; the counts compared before any object is read (the message with the given code).
template <Record C, Record L, Record R, auto Routine>
void pairwise(const GatewayArgs& a, const Unread<L>& left, const Unread<R>& right, std::int32_t code,
              KRTstatus& status) {
  if (!same_length(static_cast<std::int64_t>(left.size()), static_cast<std::int64_t>(right.size()), status, code))
    return;
  std::vector<L> lhs;
  std::vector<R> rhs;
  if (left.read(lhs, status) && right.read(rhs, status)) {
    std::vector<C> results(lhs.size());
    for (std::size_t i = 0; i < lhs.size(); ++i) {
      // The left operand is this call's working copy, read by nothing after its routine.
      const Consumable lent(&lhs[i]);
      Routine(results[i], lhs[i], rhs[i], status);
    }
    send_results<C>(a, results, status);
    KRFdestroy_array<C>(results, status);
  }
  KRFdestroy_array<L>(lhs, status);
  KRFdestroy_array<R>(rhs, status);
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

/// op(template, left, right): a left operand of numbers makes the right one the objects (numbers
/// there are refused, an empty value is no objects); else numbers on the right; else pairs of
/// objects. Numbers give one number per object, the counts compared before any routine runs; the
/// left operand is always the left of the operation.
template <Record C, void (*Both)(C&, const C&, const C&, KRTstatus&), void (*ObjectNumber)(C&, const C&, double, KRTstatus&),
          void (*NumberObject)(C&, double, const C&, KRTstatus&)>
void binary_body(const GatewayArgs& a, const MxArray*, Operand<C>& left, Operand<C>& right, KRTstatus& status) {
  if (!left.numbers && !right.numbers) return detail::pairwise<C, C, C, Both>(a, left.objects, right.objects, 3, status);
  const bool number_left = left.numbers;
  if (number_left && right.numbers && right.values.size() > 0)
    return void(KRBrefuseArgument(a, 3, kObjectsOf<C>, status, roles::kRight.view()));
  const PtrArray<double, 1>& numbers = number_left ? left.values : right.values;
  const Unread<C>& objects = number_left ? right.objects : left.objects;
  if (!detail::same_length(static_cast<std::int64_t>(objects.size()), numbers.size(), status)) return;
  std::vector<C> operands;
  if (objects.read(operands, status)) {
    std::vector<C> results(operands.size());
    for (std::size_t i = 0; i < operands.size(); ++i) {
      const double number = numbers.data()[i];
      if (number_left)
        NumberObject(results[i], number, operands[i], status);
      else
        ObjectNumber(results[i], operands[i], number, status);
    }
    send_results<C>(a, results, status);
    KRFdestroy_array<C>(results, status);
  }
  KRFdestroy_array<C>(operands, status);
}

/// op(template, left, right) with one object and a plain array of reals (a vector, or an array of
/// rank 2): the array on the left when the left argument is one, else on the right; the other
/// argument must be the object.
template <Record C, auto ObjectPlain, auto PlainObject, int R>
void plain_body(const GatewayArgs& a, const MxArray*, PlainOrObject<C, R>& left, PlainOrObject<C, R>& right,
                KRTstatus& status) {
  if (!left.plain && !right.plain) return detail::no_plain_operand(a, status);
  if (left.plain && right.plain) return void(KRBrefuseArgument(a, 3, kAnObjectOf<C>, status, roles::kRight.view()));
  C result;
  if (left.plain)
    PlainObject(result, detail::plain_view(left.array), right.object, status);
  else
    ObjectPlain(result, left.object, detail::plain_view(right.array), status);
  send_result(a, result, status);
  KRFdestroy(result, status);
}

/// op(template, objects, others): element i of an array of class C with element i of an array of
/// class E, pairs counted in MATLAB's element order; the results are of class C.
template <Record C, Record E, void (*Routine)(C&, const C&, const E&, KRTstatus&)>
void paired_body(const GatewayArgs& a, const MxArray*, const Unread<C>& left, const Unread<E>& right, KRTstatus& status) {
  detail::pairwise<C, C, E, Routine>(a, left, right, 2, status);
}

/// op(template, left, right) with one object of class C and an array of class E, the array on the
/// right when the right argument is of class E, else on the left; the routine changes the object in
/// place, and the object goes back as the result.
template <Record C, Record E, void (*ObjectArray)(C&, std::span<const E>, KRTstatus&),
          void (*ArrayObject)(std::span<const E>, C&, KRTstatus&)>
void object_array_body(const GatewayArgs& a, const MxArray*, ObjectOrObjects<C, E>& left,
                       ObjectOrObjects<C, E>& right, KRTstatus& status) {
  if (!left.many && !right.many) return detail::no_operand_of_class(a, E::class_name, status);
  if (right.many && left.many) return void(KRBrefuseArgument(a, 2, kAnObjectOf<C>, status, roles::kLeft.view()));
  if (right.many) {
    ObjectArray(left.object, right.objects, status);
    send_result(a, left.object, status);
  } else {
    ArrayObject(left.objects, right.object, status);
    send_result(a, right.object, status);
  }
}

/// The row of a member of the unary family.
template <OperationName Name, Record C, void (*Routine)(C&, const C&, KRTstatus&)>
constexpr GatewayRow unary() {
  return reading<C, Name, unary_body<C, Routine>, TemplateArg<C>, ObjectsArg<C, 2, roles::kObjects>>();
}

/// The elementary functions: every value through the kernel of the operation, its error to first
/// order through the kernel's derivative (kernels/arith_formulas.hpp). Each class of the unary
/// family offers each of them under its name here, the help saying it in the words given for the
/// function and for its error.
struct ElementaryFunction {
  std::string_view name;
  ArithOp kernel;
  const std::string_view* words;
  const std::string_view* error;
};
inline constexpr std::array kElementaryFunctions{
    ElementaryFunction{"exp", ArithOp::exp, &arithmetic::kExpWords, &arithmetic::kExpError},
    ElementaryFunction{"log", ArithOp::log, &arithmetic::kLogWords, &arithmetic::kLogError},
    ElementaryFunction{"log10", ArithOp::log10, &arithmetic::kLog10Words, &arithmetic::kLog10Error},
    ElementaryFunction{"sin", ArithOp::sin, &arithmetic::kSinWords, &arithmetic::kSinError},
    ElementaryFunction{"cos", ArithOp::cos, &arithmetic::kCosWords, &arithmetic::kCosError},
    ElementaryFunction{"tan", ArithOp::tan, &arithmetic::kTanWords, &arithmetic::kTanError},
    ElementaryFunction{"sinh", ArithOp::sinh, &arithmetic::kSinhWords, &arithmetic::kSinhError},
    ElementaryFunction{"cosh", ArithOp::cosh, &arithmetic::kCoshWords, &arithmetic::kCoshError},
    ElementaryFunction{"tanh", ArithOp::tanh, &arithmetic::kTanhWords, &arithmetic::kTanhError},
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
  return unary<name, C, Functions<C>::template function<f.kernel>>().doing(
      kJoined<*f.words, arithmetic::kOfEveryValue, *f.error, arithmetic::kOneEach>);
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
  for (const GatewayRow& d : derivatives<C>()) rows[k++] = d.does.empty() ? d.doing(arithmetic::kDerivative) : d;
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
  constexpr int rank = detail::PlainRank<decltype(ObjectPlain)>::value;
  constexpr arithmetic::Operands kExact = arithmetic::Operands::exact;
  return reading<C, Name, plain_body<C, ObjectPlain, PlainObject, rank>, TemplateArg<C>,
                 PlainOrObjectArg<C, rank, 2, roles::kLeft>, PlainOrObjectArg<C, rank, 3, roles::kRight>>()
      .doing(rank == 1 ? arithmetic::by_operation<arithmetic::kLeft, arithmetic::kPlainVector, kExact>(Name.view())
                       : arithmetic::by_operation<arithmetic::kLeft, arithmetic::kPlainGrid, kExact>(Name.view()));
}

/// The row of an operation on pairs of objects of two classes.
template <OperationName Name, Record C, Record E, void (*Routine)(C&, const C&, const E&, KRTstatus&)>
constexpr GatewayRow paired() {
  return reading<C, Name, paired_body<C, E, Routine>, TemplateArg<C>, UnreadObjectsArg<C, 2, roles::kLeft>,
                 UnreadObjectsArg<E, 3, roles::kRight>>();
}

/// The row of an operation of one object with an array of another class, on either side.
template <OperationName Name, Record C, Record E, void (*ObjectArray)(C&, std::span<const E>, KRTstatus&),
          void (*ArrayObject)(std::span<const E>, C&, KRTstatus&)>
constexpr GatewayRow object_array() {
  return reading<C, Name, object_array_body<C, E, ObjectArray, ArrayObject>, TemplateArg<C>,
                 ObjectOrObjectsArg<C, E, 2, roles::kLeft>, ObjectOrObjectsArg<C, E, 3, roles::kRight>>();
}

/// The row of a member of the binary family: its three module routines.
template <OperationName Name, Record C, void (*Both)(C&, const C&, const C&, KRTstatus&),
          void (*ObjectNumber)(C&, const C&, double, KRTstatus&), void (*NumberObject)(C&, double, const C&, KRTstatus&)>
constexpr GatewayRow binary() {
  return reading<C, Name, binary_body<C, Both, ObjectNumber, NumberObject>, TemplateArg<C>,
                 OperandArg<C, 2, roles::kLeft>, OperandArg<C, 3, roles::kRight>>()
      .doing(
          arithmetic::by_operation<arithmetic::kLeft, arithmetic::kBinary, arithmetic::Operands::either>(Name.view()));
}

}  // namespace vx
