// The arithmetic of data objects: the two-dimensional dataset operation of the same name applied to
// their datasets, paired by position or row by row. This layer decides only how datasets pair and
// which operand lends the result its workspace and bridge; for two data objects it says which one
// that was through the structure code (1 the first, 2 the second, 0 no valid result).
//
// A result is released and reset before any operand is read, so it must be neither operand. A
// failure stops at its dataset: the datasets made so far stay, the result is not valid and has the
// default workspace and bridge. Counts that fit no pairing, and an operand without datasets in the
// one-operand forms, leave the default result without a message.
#pragma once

#include <cstdint>

#include "core/status.hpp"
#include "datasets/dataset_2d_arith.hpp"
#include "datasets/dataset_2d_deriv.hpp"
#include "runfile/data.hpp"

namespace vx {

/// The forms of one binary operation on data objects.
template <ArithOp op>
  requires(is_binary(op))
struct DataArith {
  /// first op second; `code` is written last, 0 unless the result is valid.
  static void data(KRTdata& result, const KRTdata& first, const KRTdata& second, std::int32_t& code,
                   KRTstatus& status);
  /// As `data` without the single-row pairings and without the code.
  static void data_simple(KRTdata& result, const KRTdata& first, const KRTdata& second, KRTstatus& status);
  /// Every dataset op the number, and the number op every dataset.
  static void data_number(KRTdata& result, const KRTdata& d, double number, KRTstatus& status);
  static void number_data(KRTdata& result, double number, const KRTdata& d, KRTstatus& status);
};

/// The function (or x-derivative) of every dataset.
using DatasetFunction = void (*)(KRTdataset_2d&, const KRTdataset_2d&, KRTstatus&);
void KRFfunction_data(KRTdata& result, const KRTdata& d, DatasetFunction function, KRTstatus& status);
template <DatasetFunction Function>
void KRFfunction_data(KRTdata& result, const KRTdata& d, KRTstatus& status) {
  KRFfunction_data(result, d, Function, status);
}

// clang-format off
inline constexpr auto& KRFplus_data = DataArith<ArithOp::plus>::data;
inline constexpr auto& KRFminus_data = DataArith<ArithOp::minus>::data;
inline constexpr auto& KRFtimes_data = DataArith<ArithOp::times>::data;
inline constexpr auto& KRFdivide_data = DataArith<ArithOp::divide>::data;
inline constexpr auto& KRFpower_data = DataArith<ArithOp::power>::data;
inline constexpr auto& KRFplus_data_simple = DataArith<ArithOp::plus>::data_simple;
inline constexpr auto& KRFplus_data_scalar = DataArith<ArithOp::plus>::data_number;
inline constexpr auto& KRFminus_data_scalar = DataArith<ArithOp::minus>::data_number;
inline constexpr auto& KRFtimes_data_scalar = DataArith<ArithOp::times>::data_number;
inline constexpr auto& KRFdivide_data_scalar = DataArith<ArithOp::divide>::data_number;
inline constexpr auto& KRFpower_data_scalar = DataArith<ArithOp::power>::data_number;
inline constexpr auto& KRFplus_scalar_data = DataArith<ArithOp::plus>::number_data;
inline constexpr auto& KRFminus_scalar_data = DataArith<ArithOp::minus>::number_data;
inline constexpr auto& KRFtimes_scalar_data = DataArith<ArithOp::times>::number_data;
inline constexpr auto& KRFdivide_scalar_data = DataArith<ArithOp::divide>::number_data;
inline constexpr auto& KRFpower_scalar_data = DataArith<ArithOp::power>::number_data;

inline constexpr auto& KRFlog_data = KRFfunction_data<KRFlog_dataset_2d>;
inline constexpr auto& KRFlog10_data = KRFfunction_data<KRFlog10_dataset_2d>;
inline constexpr auto& KRFexp_data = KRFfunction_data<KRFexp_dataset_2d>;
inline constexpr auto& KRFsin_data = KRFfunction_data<KRFsin_dataset_2d>;
inline constexpr auto& KRFcos_data = KRFfunction_data<KRFcos_dataset_2d>;
inline constexpr auto& KRFtan_data = KRFfunction_data<KRFtan_dataset_2d>;
inline constexpr auto& KRFsinh_data = KRFfunction_data<KRFsinh_dataset_2d>;
inline constexpr auto& KRFcosh_data = KRFfunction_data<KRFcosh_dataset_2d>;
inline constexpr auto& KRFtanh_data = KRFfunction_data<KRFtanh_dataset_2d>;
inline constexpr auto& KRFderiv1x_data = KRFfunction_data<KRFderiv1x_dataset_2d>;
inline constexpr auto& KRFderiv2x_data = KRFfunction_data<KRFderiv2x_dataset_2d>;
// clang-format on

}  // namespace vx
