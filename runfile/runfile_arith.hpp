// The arithmetic of run files: their detector and monitor data combined through the data-object
// arithmetic, everything else copied from one operand. With two run files the parts each holds
// decide how they pair (an operand lacking a part lends the one it holds), and the structure codes
// of the combinations decide which operand gives the header. Messages end in
// "(KRFoperation_runfile)", the family's tag.
//
// The result is reset before any operand is read, so it must be neither operand. A number or a
// function always ends with the operand's header copied, so the result is valid even after an error
// (the gateways drop it then); two run files give a valid result only when the header's source is
// known.
#pragma once

#include "core/status.hpp"
#include "runfile/data_arith.hpp"
#include "runfile/runfile.hpp"

namespace vx {

/// The combinations of two run files by one data-object routine, data op data with its code.
template <void (*DataOp)(KRTdata&, const KRTdata&, const KRTdata&, std::int32_t&, KRTstatus&)>
void KRFcombine_runfile(KRTrunfile& result, const KRTrunfile& first, const KRTrunfile& second, KRTstatus& status);

/// Each part that the run file holds op the number, by one data-object routine.
template <void (*DataOp)(KRTdata&, const KRTdata&, double, KRTstatus&)>
void KRFrunfile_number(KRTrunfile& result, const KRTrunfile& r, double number, KRTstatus& status);
/// The number op each part that the run file holds.
template <void (*DataOp)(KRTdata&, double, const KRTdata&, KRTstatus&)>
void KRFnumber_runfile(KRTrunfile& result, double number, const KRTrunfile& r, KRTstatus& status);

/// A function of each part that the run file holds.
using DataFunction = void (*)(KRTdata&, const KRTdata&, KRTstatus&);
void KRFfunction_runfile(KRTrunfile& result, const KRTrunfile& r, DataFunction function, KRTstatus& status);
template <DataFunction Function>
void KRFfunction_runfile(KRTrunfile& result, const KRTrunfile& r, KRTstatus& status) {
  KRFfunction_runfile(result, r, Function, status);
}

// clang-format off
inline constexpr auto& KRFplus_runfile = KRFcombine_runfile<KRFplus_data>;
inline constexpr auto& KRFminus_runfile = KRFcombine_runfile<KRFminus_data>;
inline constexpr auto& KRFtimes_runfile = KRFcombine_runfile<KRFtimes_data>;
inline constexpr auto& KRFdivide_runfile = KRFcombine_runfile<KRFdivide_data>;
inline constexpr auto& KRFpower_runfile = KRFcombine_runfile<KRFpower_data>;
inline constexpr auto& KRFplus_runfile_scalar = KRFrunfile_number<KRFplus_data_scalar>;
inline constexpr auto& KRFminus_runfile_scalar = KRFrunfile_number<KRFminus_data_scalar>;
inline constexpr auto& KRFtimes_runfile_scalar = KRFrunfile_number<KRFtimes_data_scalar>;
inline constexpr auto& KRFdivide_runfile_scalar = KRFrunfile_number<KRFdivide_data_scalar>;
inline constexpr auto& KRFpower_runfile_scalar = KRFrunfile_number<KRFpower_data_scalar>;
inline constexpr auto& KRFplus_scalar_runfile = KRFnumber_runfile<KRFplus_scalar_data>;
inline constexpr auto& KRFminus_scalar_runfile = KRFnumber_runfile<KRFminus_scalar_data>;
inline constexpr auto& KRFtimes_scalar_runfile = KRFnumber_runfile<KRFtimes_scalar_data>;
inline constexpr auto& KRFdivide_scalar_runfile = KRFnumber_runfile<KRFdivide_scalar_data>;
inline constexpr auto& KRFpower_scalar_runfile = KRFnumber_runfile<KRFpower_scalar_data>;

inline constexpr auto& KRFlog_runfile = KRFfunction_runfile<KRFlog_data>;
inline constexpr auto& KRFlog10_runfile = KRFfunction_runfile<KRFlog10_data>;
inline constexpr auto& KRFexp_runfile = KRFfunction_runfile<KRFexp_data>;
inline constexpr auto& KRFsin_runfile = KRFfunction_runfile<KRFsin_data>;
inline constexpr auto& KRFcos_runfile = KRFfunction_runfile<KRFcos_data>;
inline constexpr auto& KRFtan_runfile = KRFfunction_runfile<KRFtan_data>;
inline constexpr auto& KRFsinh_runfile = KRFfunction_runfile<KRFsinh_data>;
inline constexpr auto& KRFcosh_runfile = KRFfunction_runfile<KRFcosh_data>;
inline constexpr auto& KRFtanh_runfile = KRFfunction_runfile<KRFtanh_data>;
inline constexpr auto& KRFderiv1x_runfile = KRFfunction_runfile<KRFderiv1x_data>;
inline constexpr auto& KRFderiv2x_runfile = KRFfunction_runfile<KRFderiv2x_data>;
// clang-format on

}  // namespace vx
