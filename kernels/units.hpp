// Units codes of the abscissa and the conversion of one histogram spectrum between them.
//
// Every ordinary code (class 0) is a power law of the flight time on the converting path:
//   value = offset + sign * s * L^a * S^b * (t - t0)^c,   S = |sin(twotheta / 2)|,
// so two such codes are related by a power law too. Momentum transfers (class +-1 for Q, +-2 for
// Q^2) are tied to the wavevector k on the converting path by the law of cosines with the fixed
// wavevector k0: Q^2 = (kc - k)^2 + w^2, kc = k0 cos(twotheta), w = k0 |sin(twotheta)|, and a
// conversion between them and an ordinary code passes through "$k".
//
// A conversion takes two calls: `KRFunits_get_len_arr` finds the part of the input that can be
// converted and the parameters; the caller allocates i_end - i_start + 1 boundaries and one value
// fewer, then `KRFunits_convert` fills them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// A units code: up to 5 significant characters, blank-padded.
using UnitCode = FixedText<5>;

// Constants of the library's unit system: energies in meV, wavevectors in inverse angstroms,
// lengths in metres, times in microseconds.
namespace units {
inline constexpr double kEnergyPerK2 = 2.072124624737861;       // E = kEnergyPerK2 * k^2
inline constexpr double kEnergyTof = 5227037.095243507;         // E = kEnergyTof * (L / t)^2
inline constexpr double kTofPerMetre = 2286.2714395372013;      // t = kTofPerMetre * L / sqrt(E)
inline constexpr double kWavevectorTof = 1588.2536248397116;    // k = kWavevectorTof * L / t
inline constexpr double kWavelengthTof = 0.003956033979027558;  // lambda = kWavelengthTof * t / L
inline constexpr double kMevToWavenumber = 8.065544766668696;
inline constexpr double kMevToTerahertz = 0.24179894907086444;
/// Tolerance of every range and parameter test.
inline constexpr double kTolerance = 1e-10;
}  // namespace units

/// How a code's offset follows from the geometry.
enum class UnitOffset : std::uint8_t {
  kNone,            // sign +1, offset 0
  kTimeOrigin,      // "$t": sign +1, offset t0
  kEnergyTransfer,  // "$w", "$wn", "$thz": the fixed energy in the code's unit
};

/// One row of the units table: the code, the emodes whose lists hold it, and its parameters.
struct UnitEntry {
  std::string_view code;
  std::uint8_t emodes;  // bit e set: in the list of emode e
  double a;             // path exponent
  double b;             // sine exponent
  double c;             // time exponent
  double s;             // scale
  std::int32_t unit_class;
  UnitOffset offset;
  double transfer_scale;  // meV to the code's unit (energy transfers only)
};

/// The entries of one emode's list in list order; empty for an emode other than 0, 1, 2.
std::span<const UnitEntry* const> unit_code_list(std::int32_t emode);

/// What a lookup gives for one code in one geometry.
struct UnitInfo {
  UnitCode code;  // left-adjusted, lower-cased
  double a = 0, b = 0, c = 0, s = 0;
  std::int32_t sign = 1;
  double offset = 0;
  std::int32_t unit_class = 0;
};

/// The refusal of a conversion that leaves fewer than two boundaries, as when a workspace holds
/// nothing of a momentum transfer's branch; the help of the unit codes quotes it.
inline constexpr std::string_view kUnitsInvalidRange =
    "ERROR: Invalid range of input and/or output units (KRFunits_get_len_arr)";

/// 0 when the geometry is usable (emode 0: x1 + x2; emodes 1, 2: x1, x2, efix not below 1e-10), else 1.
std::int32_t KRFunits_check_params(std::int32_t emode, double delta, double x1, double x2, double twotheta,
                                   double efix);
/// 0 when both codes stand, exactly apart from trailing blanks, in the list of the emode; else 1.
std::int32_t KRFunits_codes_compatible(std::int32_t emode, std::string_view code_in, std::string_view code_out);
/// 0 and the code's parameters when found (without regard to case and leading blanks), else -100:
/// then the code is blank, a, b, c, s, offset and class are 0 and the sign is left as it was.
std::int32_t KRFunits_code_info(std::string_view code, std::int32_t emode, double delta, double x1, double x2,
                                double twotheta, double efix, UnitInfo& info);

/// The power law between two ordinary codes: out = sign_out * factor * (sign_in * in)^power about
/// the offsets. 0, or -100 when the sine of half the angle is needed and not above 1e-10.
std::int32_t KRFunits_power_law_factor(std::int32_t emode, double delta, double x1, double x2, double twotheta,
                                       double efix, double a_in, double b_in, double c_in, double s_in,
                                       double a_out, double b_out, double c_out, double s_out, double& factor,
                                       double& power);
/// y(j) = offset_out + sign_out * factor * (sign_in * (x(start + j - 1) - offset_in))^power for every
/// element of y (1-based start; `end` unused). 0, or -100 (y all zero) for a power other than
/// +-2, +-1, +-0.5 or a y that reaches beyond x.
std::int32_t KRFunits_apply_power_law(Vec<const double> x, std::int32_t start, std::int32_t end, double factor,
                                      double power, std::int32_t sign_in, double offset_in, std::int32_t sign_out,
                                      double offset_out, Vec<double> y);

/// The parameters that `KRFunits_get_len_arr` works out and `KRFunits_convert` consumes.
struct UnitsConversion {
  std::int32_t i_start = 0;  // first and last kept input boundary, 1-based
  std::int32_t i_end = 0;
  double factor = 0;
  double power = 0;
  std::int32_t sign_in = 1;
  double offset_in = 0;
  std::int32_t class_in = 0;
  std::int32_t sign_out = 1;
  double offset_out = 0;
  std::int32_t class_out = 0;

  /// Number of output boundaries.
  [[nodiscard]] Index boundaries() const { return Index{i_end} - i_start + 1; }
};

/// Checks the geometry and the codes and finds the convertible range of the boundaries x and the
/// parameters. On failure an error is added and the range, factor, power and classes are 0.
void KRFunits_get_len_arr(std::string_view code_in, Vec<const double> x, std::string_view code_out,
                          std::int32_t emode, double delta, double x1, double x2, double twotheta, double efix,
                          UnitsConversion& conversion, KRTstatus& status);
/// Whether the conversion leaves all n_in boundaries as they are: then they, the signal and the
/// error are copied unchanged, distributions unscaled.
bool KRFunits_identity(const UnitsConversion& conversion, Index n_in);
/// The size test of `KRFunits_convert` on the lengths of its arrays, with its message.
bool KRFunits_convert_sizes_ok(Index n_in, Index signal_in, Index error_in, const UnitsConversion& conversion,
                               Index x_out, Index signal_out, Index error_out, KRTstatus& status);
/// The boundaries of the range found by `KRFunits_get_len_arr` in the output units, in the order
/// of the input (falling where the conversion reverses them); x_out holds one value per boundary
/// of the range. False, with the message of `KRFunits_convert` and x_out all zero, when the powers
/// cannot be converted.
bool KRFunits_convert_x(Vec<const double> x_in, std::int32_t emode, double twotheta, double efix,
                        const UnitsConversion& conversion, Vec<double> x_out, KRTstatus& status);
/// Converts the boundaries, signal and error of the range found by `KRFunits_get_len_arr`; the
/// outputs come out in increasing order of the new abscissa.
void KRFunits_convert(Vec<const double> x_in, Vec<const double> signal_in, Vec<const double> error_in,
                      std::int32_t emode, double twotheta, double efix, bool distribution,
                      const UnitsConversion& conversion, Vec<double> x_out, Vec<double> signal_out,
                      Vec<double> error_out, KRTstatus& status);

}  // namespace vx
