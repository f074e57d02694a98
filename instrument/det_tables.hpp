// The parameter tables of the detector kinds that have parameters of their own: one row per helium-3
// tube (gas pressure, wall thickness) and one row per solid detector (macroscopic cross-section), each
// row with a checksum that the tables carry and never read. A detector holds one table of each kind;
// the `type_index` of an element is its row in the table of its kind.
//
// The two tables are one design: a record with a checksum column and the real columns its
// `real_columns` lists, in field order. Every routine is written once over that list; the routine
// names callers use (`KRFfilter_det_he3`, `KRFsame_det_solid`) are one-line forms below.
//
// Columns are MATLAB-backed, so that they reach MATLAB without a copy. Nothing ties their lengths
// together (set replaces each given column by itself), so every routine that reads a row asks each
// column it reads whether it holds that row.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"

namespace vx {

struct KRTdet_he3 {
  static constexpr std::string_view class_name = "KRTdet_he3";

  KRTbase base;
  PtrArray<std::int32_t, 1> checksum;
  PtrArray<double, 1> gas_pressure;
  PtrArray<double, 1> wall_thickness;

  static constexpr auto fields = field_list(
      field("base", &KRTdet_he3::base).evident(),
      field("checksum", &KRTdet_he3::checksum)
          .holds("a number carried with each row, copied with it and read by nothing; row k of every column is the "
                 "tube of the detectors of kind 2 whose type_index is k; the check compares no column lengths"),
      field("gas_pressure", &KRTdet_he3::gas_pressure)
          .holds("each tube's gas pressure, in the unit it was given in (a definition file's own); no computation "
                 "uses it, the build of effective detectors compares it"),
      field("wall_thickness", &KRTdet_he3::wall_thickness)
          .holds("each tube's wall thickness, in the unit it was given in (a definition file's own); no computation "
                 "uses it, the build of effective detectors compares it"));
  /// A create keeps the base part (its entry name) and takes every column given.
  static constexpr ClassFlags flags{.create_resets = false};
  static constexpr std::array real_columns{&KRTdet_he3::gas_pressure, &KRTdet_he3::wall_thickness};
};

struct KRTdet_solid {
  static constexpr std::string_view class_name = "KRTdet_solid";

  KRTbase base;
  PtrArray<std::int32_t, 1> checksum;
  PtrArray<double, 1> macro_xs;

  static constexpr auto fields = field_list(
      field("base", &KRTdet_solid::base).evident(),
      field("checksum", &KRTdet_solid::checksum)
          .holds("a number carried with each row, copied with it and read by nothing; row k of both columns is the "
                 "detector of kind 1 whose type_index is k; the check compares no column lengths"),
      field("macro_xs", &KRTdet_solid::macro_xs)
          .holds("each detector's macroscopic cross-section, in the unit it was given in (a definition file's "
                 "det_2); no computation uses it, the build of effective detectors compares it"));
  /// A create keeps the base part (its entry name) and takes every column given.
  static constexpr ClassFlags flags{.create_resets = false};
  static constexpr std::array real_columns{&KRTdet_solid::macro_xs};
};

/// A detector parameter table: base part, checksum column and the real columns listed.
template <class T>
concept DetTable = Record<T> && requires(T t) {
  { t.base } -> std::same_as<KRTbase&>;
  { t.checksum } -> std::same_as<PtrArray<std::int32_t, 1>&>;
  { t.*(T::real_columns[0]) } -> std::same_as<PtrArray<double, 1>&>;
};

template <DetTable T>
inline constexpr std::size_t kRealColumns = T::real_columns.size();

/// The rows that every column holds: the shortest column's length (0 when one is absent).
template <DetTable T>
Index rows_of_det_table(const T& table);

/// The entries of the given real columns whose mask entry is true, in order; the checksum column is
/// only brought to that many rows (zeros when it is allocated anew). The table becomes valid. Columns
/// and mask of different lengths are refused and the table is left as it was.
template <DetTable T>
void KRFfilter_det_table(T& table, const std::array<Vec<const double>, kRealColumns<T>>& columns, Vec<const bool> mask,
                         KRTstatus& status);
/// Every column to n rows (a negative n as 0): with preserve the first rows stay, new ones hold 0 and
/// NaN, and the table becomes valid; without it the columns are allocated anew unless they already
/// have n rows, and the valid flag is left as it was.
template <DetTable T>
void KRFresize_det_table(T& table, std::int32_t n, bool preserve, KRTstatus& status);
/// Row i of the reference into row j of the table (both 1-based). A row that some column of either
/// table does not hold, or an index below 1, is a warning and nothing is copied. The valid flag is
/// left as it was.
template <DetTable T>
void KRFcopy_index_from_det_table(const T& reference, std::int32_t i, std::int32_t j, T& table, KRTstatus& status);
/// The table becomes the reference rows list(1), list(2), ... and valid. An entry outside the rows of
/// the reference is refused and the table is left as it was.
template <DetTable T>
void KRFcreate_index_det_table(T& table, const T& reference, Vec<const std::int32_t> list, KRTstatus& status);
/// True when the listed rows hold one value in each real column, NaN values aside (an empty list, or
/// a column whose listed values are all NaN, gives false). The checksum is not compared. An entry
/// outside the rows of the real columns is refused: false with an error.
template <DetTable T>
bool KRFsame_det_table(const T& reference, Vec<const std::int32_t> list, KRTstatus& status);

// The table routines of each class.

inline void KRFfilter_det_he3(KRTdet_he3& t, Vec<const double> gas_pressure, Vec<const double> wall_thickness,
                              Vec<const bool> mask, KRTstatus& status) {
  KRFfilter_det_table(t, {gas_pressure, wall_thickness}, mask, status);
}
inline void KRFfilter_det_solid(KRTdet_solid& t, Vec<const double> macro_xs, Vec<const bool> mask, KRTstatus& status) {
  KRFfilter_det_table(t, {macro_xs}, mask, status);
}
inline void KRFresize_det_he3(KRTdet_he3& t, std::int32_t n, bool preserve, KRTstatus& status) {
  KRFresize_det_table(t, n, preserve, status);
}
inline void KRFresize_det_solid(KRTdet_solid& t, std::int32_t n, bool preserve, KRTstatus& status) {
  KRFresize_det_table(t, n, preserve, status);
}
inline void KRFcopy_index_from_det_he3(const KRTdet_he3& reference, std::int32_t i, std::int32_t j, KRTdet_he3& t,
                                       KRTstatus& status) {
  KRFcopy_index_from_det_table(reference, i, j, t, status);
}
inline void KRFcopy_index_from_det_solid(const KRTdet_solid& reference, std::int32_t i, std::int32_t j, KRTdet_solid& t,
                                         KRTstatus& status) {
  KRFcopy_index_from_det_table(reference, i, j, t, status);
}
inline void KRFcreate_index_det_he3(KRTdet_he3& t, const KRTdet_he3& reference, Vec<const std::int32_t> list,
                                    KRTstatus& status) {
  KRFcreate_index_det_table(t, reference, list, status);
}
inline void KRFcreate_index_det_solid(KRTdet_solid& t, const KRTdet_solid& reference, Vec<const std::int32_t> list,
                                      KRTstatus& status) {
  KRFcreate_index_det_table(t, reference, list, status);
}
inline bool KRFsame_det_he3(const KRTdet_he3& reference, Vec<const std::int32_t> list, KRTstatus& status) {
  return KRFsame_det_table(reference, list, status);
}
inline bool KRFsame_det_solid(const KRTdet_solid& reference, Vec<const std::int32_t> list, KRTstatus& status) {
  return KRFsame_det_table(reference, list, status);
}

#define VX_DET_TABLE_EXTERN(T)                                                                                \
  extern template Index rows_of_det_table<T>(const T&);                                                       \
  extern template void KRFfilter_det_table<T>(T&, const std::array<Vec<const double>, kRealColumns<T>>&,      \
                                              Vec<const bool>, KRTstatus&);                                   \
  extern template void KRFresize_det_table<T>(T&, std::int32_t, bool, KRTstatus&);                            \
  extern template void KRFcopy_index_from_det_table<T>(const T&, std::int32_t, std::int32_t, T&, KRTstatus&); \
  extern template void KRFcreate_index_det_table<T>(T&, const T&, Vec<const std::int32_t>, KRTstatus&);       \
  extern template bool KRFsame_det_table<T>(const T&, Vec<const std::int32_t>, KRTstatus&);
VX_DET_TABLE_EXTERN(KRTdet_he3)
VX_DET_TABLE_EXTERN(KRTdet_solid)
#undef VX_DET_TABLE_EXTERN

}  // namespace vx
