// The operations of KRTdatum and KRTdatum_array: values with errors and arrays of them.
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/families.hpp"

namespace vx {

template <>
struct Unary<KRTdatum> {
  static constexpr std::array rows{
      unary<"exp", KRTdatum, KRFexp_datum>(),   unary<"log", KRTdatum, KRFlog_datum>(),
      unary<"sin", KRTdatum, KRFsin_datum>(),   unary<"cos", KRTdatum, KRFcos_datum>(),
      unary<"tan", KRTdatum, KRFtan_datum>(),   unary<"sinh", KRTdatum, KRFsinh_datum>(),
      unary<"cosh", KRTdatum, KRFcosh_datum>(), unary<"tanh", KRTdatum, KRFtanh_datum>(),
  };
};

template <>
struct Binary<KRTdatum> {
  static constexpr std::array rows{
      binary<"plus", KRTdatum, KRFplus_datum, KRFplus_datum_number, KRFplus_number_datum>(),
      binary<"minus", KRTdatum, KRFminus_datum, KRFminus_datum_number, KRFminus_number_datum>(),
      binary<"times", KRTdatum, KRFtimes_datum, KRFtimes_datum_number, KRFtimes_number_datum>(),
      binary<"divide", KRTdatum, KRFdivide_datum, KRFdivide_datum_number, KRFdivide_number_datum>(),
      binary<"power", KRTdatum, KRFpower_datum, KRFpower_datum_number, KRFpower_number_datum>(),
  };
};

template <>
struct Unary<KRTdatum_array> {
  using C = KRTdatum_array;
  static constexpr std::array rows{
      unary<"exp", C, KRFexp_datum_array>(),   unary<"log", C, KRFlog_datum_array>(),
      unary<"sin", C, KRFsin_datum_array>(),   unary<"cos", C, KRFcos_datum_array>(),
      unary<"tan", C, KRFtan_datum_array>(),   unary<"sinh", C, KRFsinh_datum_array>(),
      unary<"cosh", C, KRFcosh_datum_array>(), unary<"tanh", C, KRFtanh_datum_array>(),
  };
};

template <>
struct Binary<KRTdatum_array> {
  using C = KRTdatum_array;
  static constexpr std::array rows{
      binary<"plus", C, KRFplus_datum_array, KRFplus_datum_array_number, KRFplus_number_datum_array>(),
      binary<"minus", C, KRFminus_datum_array, KRFminus_datum_array_number, KRFminus_number_datum_array>(),
      binary<"times", C, KRFtimes_datum_array, KRFtimes_datum_array_number, KRFtimes_number_datum_array>(),
      binary<"divide", C, KRFdivide_datum_array, KRFdivide_datum_array_number, KRFdivide_number_datum_array>(),
      binary<"power", C, KRFpower_datum_array, KRFpower_datum_array_number, KRFpower_number_datum_array>(),
  };
};

template std::span<const GatewayRow> class_rows<KRTdatum>();
template std::span<const GatewayRow> class_rows<KRTdatum_array>();

}  // namespace vx
