// A value with its error. The lightest class of the library: no base part, no valid flag; a new
// datum holds 0 and 0 and is usable as it is.
#pragma once

#include <string_view>

#include "binding/field_args.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "kernels/arith.hpp"
#include "kernels/arith_formulas.hpp"

namespace vx {

struct KRTdatum {
  static constexpr std::string_view class_name = "KRTdatum";

  double val = 0;
  double err = 0;  // one standard deviation, carried with the sign its formula gives

  static constexpr auto fields = field_list(
      field("val", &KRTdatum::val).evident(),
      field("err", &KRTdatum::err)
          .holds("the error of val, one standard deviation, carried with the sign its formula gives, not as a "
                 "magnitude: the error of a product of two data takes the sign of the product"));
};

// Arithmetic and elementary functions, on the element formulas of the array kernels: the result's
// value, then its error from it. Nothing is tested or reported; IEEE results are returned as they are.
// The operands are read before the result is written, so a result may be one of them.

template <ArithOp op>
void KRFarith_datum(KRTdatum& result, const KRTdatum& a, const KRTdatum& b, KRTstatus& /*status*/) {
  const KRTdatum x = a, y = b;
  result.val = arith::Kernel<op>::value(x.val, y.val);
  result.err = arith::Kernel<op>::error(result.val, x.val, x.err, y.val, y.err);
}

template <ArithOp op>
void KRFarith_datum_number(KRTdatum& result, const KRTdatum& a, double s, KRTstatus& /*status*/) {
  const KRTdatum x = a;
  result.val = arith::Kernel<op>::value(x.val, s);
  result.err = arith::Kernel<op>::error_left(result.val, x.val, x.err, s);
}

template <ArithOp op>
void KRFarith_number_datum(KRTdatum& result, double s, const KRTdatum& b, KRTstatus& /*status*/) {
  const KRTdatum y = b;
  result.val = arith::Kernel<op>::value(s, y.val);
  result.err = arith::Kernel<op>::error_right(result.val, s, y.val, y.err);
}

template <ArithOp op>
void KRFfunction_datum(KRTdatum& result, const KRTdatum& a, KRTstatus& /*status*/) {
  const KRTdatum x = a;
  result.val = arith::Kernel<op>::value(x.val);
  result.err = arith::Kernel<op>::error(result.val, x.val, x.err);
}

// clang-format off
inline constexpr auto& KRFplus_datum = KRFarith_datum<ArithOp::plus>;
inline constexpr auto& KRFminus_datum = KRFarith_datum<ArithOp::minus>;
inline constexpr auto& KRFtimes_datum = KRFarith_datum<ArithOp::times>;
inline constexpr auto& KRFdivide_datum = KRFarith_datum<ArithOp::divide>;
inline constexpr auto& KRFpower_datum = KRFarith_datum<ArithOp::power>;
inline constexpr auto& KRFplus_datum_number = KRFarith_datum_number<ArithOp::plus>;
inline constexpr auto& KRFminus_datum_number = KRFarith_datum_number<ArithOp::minus>;
inline constexpr auto& KRFtimes_datum_number = KRFarith_datum_number<ArithOp::times>;
inline constexpr auto& KRFdivide_datum_number = KRFarith_datum_number<ArithOp::divide>;
inline constexpr auto& KRFpower_datum_number = KRFarith_datum_number<ArithOp::power>;
inline constexpr auto& KRFplus_number_datum = KRFarith_number_datum<ArithOp::plus>;
inline constexpr auto& KRFminus_number_datum = KRFarith_number_datum<ArithOp::minus>;
inline constexpr auto& KRFtimes_number_datum = KRFarith_number_datum<ArithOp::times>;
inline constexpr auto& KRFdivide_number_datum = KRFarith_number_datum<ArithOp::divide>;
inline constexpr auto& KRFpower_number_datum = KRFarith_number_datum<ArithOp::power>;
inline constexpr auto& KRFexp_datum = KRFfunction_datum<ArithOp::exp>;
inline constexpr auto& KRFlog_datum = KRFfunction_datum<ArithOp::log>;
inline constexpr auto& KRFsin_datum = KRFfunction_datum<ArithOp::sin>;
inline constexpr auto& KRFcos_datum = KRFfunction_datum<ArithOp::cos>;
inline constexpr auto& KRFtan_datum = KRFfunction_datum<ArithOp::tan>;
inline constexpr auto& KRFsinh_datum = KRFfunction_datum<ArithOp::sinh>;
inline constexpr auto& KRFcosh_datum = KRFfunction_datum<ArithOp::cosh>;
inline constexpr auto& KRFtanh_datum = KRFfunction_datum<ArithOp::tanh>;
// clang-format on

}  // namespace vx
