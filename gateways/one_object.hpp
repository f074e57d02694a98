// The flow of the operations on one object and its parameters: the template of the result's class,
// the arguments read by a list of readers (gateways/readers.hpp), the module routine once, the result
// sent back as an object (or an array of objects) of the template's class. A member is its result
// type, its module routine and its readers, given in the member's row.
#pragma once

#include <tuple>

#include "gateways/readers.hpp"

namespace vx {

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

/// The routine once with the result and the readers' values (the status last, as the flow passes
/// it), then the result.
template <class Result, auto Routine>
struct OneObjectBody {
  template <class... V>
  void operator()(const GatewayArgs& a, const MxArray* /*template*/, V&... values) const {
    KRTstatus& status = std::get<sizeof...(V) - 1>(std::tie(values...));
    Result result{};
    Routine(result, values...);
    ResultKind<Result>::send(a, result, status);
    ResultKind<Result>::release(result, status);
  }
};
}  // namespace detail

/// The row of an operation on one object and its parameters: op(template, arguments...), the
/// template of the result's class, every argument read before the routine runs once.
template <Record C, OperationName Name, class Result, auto Routine, class... Readers>
constexpr GatewayRow one_object() {
  using Object = typename detail::ResultKind<Result>::object;
  return reading<C, Name, detail::OneObjectBody<Result, Routine>{}, TemplateArg<Object>, Readers...>();
}

}  // namespace vx
