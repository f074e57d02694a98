// The operations of KRTdatum and KRTdatum_array: values with errors and arrays of them.
#include "datasets/datum.hpp"
#include "datasets/datum_array.hpp"
#include "gateways/class_rows.hpp"
#include "gateways/families.hpp"

namespace vx {

namespace {
/// Single values have no decimal logarithm.
constexpr bool takes_without_log10(ArithOp op) { return op != ArithOp::log10; }
}  // namespace

template <>
struct Functions<KRTdatum> {
  // A pointer to the routine for one operation, resolved at compile time through the template
  // argument.
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_datum<op>;
  // True for every operation but log10. The dataset classes declare no such filter in their own
  // specialisations.
  static constexpr bool takes(ArithOp op) { return takes_without_log10(op); }
};

template <>
struct Binary<KRTdatum> {
  // Each row lists value with value, value with number and number with value, in this order; for
  // divide, d / 2 and 2 / d come from the second and third routine.
  static constexpr std::array rows{
      binary<"plus", KRTdatum, KRFplus_datum, KRFplus_datum_number, KRFplus_number_datum>(),
      binary<"minus", KRTdatum, KRFminus_datum, KRFminus_datum_number, KRFminus_number_datum>(),
      binary<"times", KRTdatum, KRFtimes_datum, KRFtimes_datum_number, KRFtimes_number_datum>(),
      binary<"divide", KRTdatum, KRFdivide_datum, KRFdivide_datum_number, KRFdivide_number_datum>(),
      binary<"power", KRTdatum, KRFpower_datum, KRFpower_datum_number, KRFpower_number_datum>(),
  };
};

template <>
struct Functions<KRTdatum_array> {
  template <ArithOp op>
  static constexpr auto function = &KRFfunction_datum_array<op>;
  // The same filter as for the single value, so an array and its elements offer the same
  // functions.
  static constexpr bool takes(ArithOp op) { return takes_without_log10(op); }
};

template <>
struct Binary<KRTdatum_array> {
  using C = KRTdatum_array;
  // An array is combined here with another array or with a plain number; no row pairs it with a
  // single KRTdatum.
  static constexpr std::array rows{
      binary<"plus", C, KRFplus_datum_array, KRFplus_datum_array_number, KRFplus_number_datum_array>(),
      binary<"minus", C, KRFminus_datum_array, KRFminus_datum_array_number, KRFminus_number_datum_array>(),
      binary<"times", C, KRFtimes_datum_array, KRFtimes_datum_array_number, KRFtimes_number_datum_array>(),
      binary<"divide", C, KRFdivide_datum_array, KRFdivide_datum_array_number, KRFdivide_number_datum_array>(),
      binary<"power", C, KRFpower_datum_array, KRFpower_datum_array_number, KRFpower_number_datum_array>(),
  };
};

// Both instantiations follow the specialisations of their class, which must be declared before
// first use.
template std::span<const GatewayRow> class_rows<KRTdatum>();
template std::span<const GatewayRow> class_rows<KRTdatum_array>();

}  // namespace vx
