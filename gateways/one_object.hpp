// The flow of the operations on one object and its parameters: the arguments read by a list of
// readers (one per argument, in reading order), one status test, the module routine once, the
// result sent back as an object (or an array of objects) of the template's class. A member is its
// result type, its module routine and its readers, given in the member's row.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "gateways/frame.hpp"
#include "kernels/regroup.hpp"

namespace vx {

// Readers. Each reads operation argument `arg`, whose role in the operation is `Role`, into `value`,
// refusing what the module routine could not use, so that no parameter reaches it undefined;
// `release` gives back what the value owns. Its `docs` give the help the argument's position, role
// and what it must hold, in the words of its refusal.

/// One object of class C: element 1 of a non-empty object argument.
template <Record C, int K, OperationName Role = "">
struct ObjectArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kAnObjectOf<C>}};
  C value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!KRBobjectOperand(a, K, C::class_name, status, Role.view())) return false;
    KRBgetObjectFromBinding(a.arg(K), value, status);
    return !failed(status);
  }
  void release(KRTstatus& status) { KRFdestroy(value, status); }
};

/// Every object of an argument of class C.
template <Record C, int K, OperationName Role = "">
struct ObjectArrayArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kObjectsOf<C>}};
  std::vector<C> objects;
  std::span<const C> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (!KRBobjectsArgument(a, K, C::class_name, status, Role.view())) return false;
    objects = local_objects<C>(a.arg(K));
    KRBgetArrayFromBinding<C>(a.arg(K), objects, status);
    value = objects;
    return !failed(status);
  }
  void release(KRTstatus& status) { KRFdestroy_array<C>(objects, status); }
};

/// A real number: the first element of a double array (NaN included).
template <int K, OperationName Role = "">
struct RealArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kHoldsReal}};
  double value = 0;
  bool read(const GatewayArgs& a, KRTstatus& status) { return KRBrealArgument(a, K, value, status, Role.view()); }
  void release(KRTstatus&) {}
};

/// A whole number: a double rounded to the nearest (halves away from zero) or an int32.
template <int K, OperationName Role = "">
struct IntegerArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kHoldsInteger}};
  std::int32_t value = 0;
  bool read(const GatewayArgs& a, KRTstatus& status) { return KRBintegerArgument(a, K, value, status, Role.view()); }
  void release(KRTstatus&) {}
};

/// A vector of reals: a double row or column, viewed in place; an empty one is refused unless the
/// operation takes it (a vector of one value per row of a dataset without rows).
template <int K, bool EmptyTaken = false, OperationName Role = "">
struct VectorArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kHoldsRealArray}};
  PtrArray<double, 1> values;
  std::span<const double> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if constexpr (EmptyTaken) {
      if (!mxIsDouble(a.arg(K))) return KRBrefuseArgument(a, K, kHoldsRealArray, status, Role.view());
      if (!KRBgetVectorArgument(a, K, values, status, Role.view())) return false;
    } else if (!KRBvectorArgument(a, K, values, status, Role.view())) {
      return false;
    }
    value = values.flat();
    return true;
  }
  void release(KRTstatus&) {}
};

/// The three regrouping parameters (low limit, step, high limit): the first three of a double vector.
template <int K, OperationName Role = "">
struct RegroupArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kHoldsRealArray}};
  std::array<double, 3> value{};
  bool read(const GatewayArgs& a, KRTstatus& status) {
    PtrArray<double, 1> params;
    return KRBvectorArgument(a, K, params, status, Role.view()) &&
           regroup_params(params.flat(), value[0], value[1], value[2], status);
  }
  void release(KRTstatus&) {}
};

/// An index list: an int32 row or column. Indices of another class (a double list, MATLAB's default)
/// are refused rather than read as no indices; an empty value gives none.
template <int K, OperationName Role = "">
struct IndexListArg {
  static constexpr int arg = K;
  static constexpr std::array docs{ArgumentDoc{K, Role.view(), kHoldsIndexList}};
  PtrArray<std::int32_t, 1> list;
  std::optional<Vec<const std::int32_t>> value;
  bool read(const GatewayArgs& a, KRTstatus& status) {
    if (KRBisClass(a.arg(K), "int32") != 0)
      KRBgetVectorArgument(a, K, list, status, Role.view());
    else if (argument_count(a.arg(K)) > 0)
      return KRBrefuseArgument(a, K, kHoldsIndexList, status, Role.view());
    value = Vec<const std::int32_t>(list.vec());
    return !failed(status);
  }
  void release(KRTstatus&) {}
};

// The flow.

namespace detail {
/// What a result is: one object, or an allocatable array of objects sent as an object array.
template <class R>
struct ResultKind {
  using object = R;
  static void send(const GatewayArgs& a, R& r, KRTstatus& status) { send_result(a, r, status); }
  static void release(R& r, KRTstatus& status) { KRFdestroy(r, status); }
};
template <Record C>
struct ResultKind<PlainArray<C, 1>> {
  using object = C;
  static void send(const GatewayArgs& a, PlainArray<C, 1>& r, KRTstatus& status) {
    send_results<C>(a, r.flat(), status);
  }
  static void release(PlainArray<C, 1>& r, KRTstatus& status) { KRFdealloc(r, status); }
};
}  // namespace detail

/// op(template, arguments...): the call is refused before anything is read when it has fewer
/// arguments than the readers take; the template must be of the result's class; every reader
/// runs, then one status test; the routine runs once with the result and the readers' values.
template <class Result, auto Routine, class... Readers>
void gateway_one_object(const GatewayArgs& a, KRTstatus& status) {
  using Kind = detail::ResultKind<Result>;
  constexpr int needed = std::max({Readers::arg...});
  if (!KRBcheckArguments(a, needed, status) || !KRBtemplateArgument(a, Kind::object::class_name, status)) return;
  std::tuple<Readers...> readers;
  Result result{};
  bool read = true;  // every reader runs, in order, whatever the ones before it found
  std::apply([&](auto&... r) { ((read = r.read(a, status) && read), ...); }, readers);
  if (read && !failed(status)) {
    std::apply([&](auto&... r) { Routine(result, r.value..., status); }, readers);
    Kind::send(a, result, status);
  }
  std::apply([&](auto&... r) { (r.release(status), ...); }, readers);
  Kind::release(result, status);
}

/// The row of an operation on one object and its parameters, its arguments documented by the
/// template and the readers: a reader without `docs` does not compile.
template <Record C, OperationName Name, class Result, auto Routine, class... Readers>
constexpr GatewayRow one_object() {
  using Object = typename detail::ResultKind<Result>::object;
  return row<C, Name, gateway_one_object<Result, Routine, Readers...>,
             kArgumentDocs<kTemplateDoc<Object>, Readers::docs...>>();
}

}  // namespace vx
