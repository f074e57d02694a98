#include "instrument/det_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "kernels/array_utils.hpp"

namespace vx {

namespace {

/// "det_he3", and "he3" as the messages name the table's kind ("ref_he3", "det_he3").
template <DetTable T>
constexpr std::string_view short_name = short_class_name(T::class_name);
template <DetTable T>
constexpr std::string_view kind_name = short_name<T>.substr(4);

template <DetTable T>
std::string routine(std::string_view operation) {
  return "KRF" + std::string(operation) + "_" + std::string(short_name<T>);
}

/// f(column) for the checksum and then every real column.
template <DetTable T, class F>
void for_each_column(T& table, F&& f) {
  f(table.checksum);
  for (auto member : T::real_columns) f(table.*member);
}

/// The caller's values, or a copy of them in `keep` when they lie in the storage of one of the
/// table's columns, which resizing the table may let go.
template <DetTable T, class E>
Vec<const E> detached(Vec<const E> given, T& table, std::vector<E>& keep) {
  if (given.empty()) return given;
  const auto address = [](const auto* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const E* first = given.data();
  const E* last = given.data() + (given.size() - 1) * given.stride();
  const std::uintptr_t lo = std::min(address(first), address(last));
  const std::uintptr_t hi = std::max(address(first), address(last)) + sizeof(E);
  bool shared = false;
  for_each_column(table, [&](const auto& column) {
    if (column.size() == 0) return;
    shared = shared || (lo < address(column.data() + column.size()) && address(column.data()) < hi);
  });
  if (!shared) return given;
  keep.resize(static_cast<std::size_t>(given.size()));
  for (Index k = 0; k < given.size(); ++k) keep[static_cast<std::size_t>(k)] = given[k];
  return Vec<const E>(keep.data(), given.size());
}

/// The entry of the list that lies outside 1..rows, if any (0-based position, or -1).
Index first_outside(Vec<const std::int32_t> list, Index rows) {
  for (Index k = 0; k < list.size(); ++k)
    if (list[k] < 1 || list[k] > rows) return k;
  return -1;
}

/// An index list names a row that the reference does not hold.
template <DetTable T>
void refuse_entry(std::string_view operation, std::int32_t entry, Index rows, KRTstatus& status) {
  add_error(status,
            "index list entry " + std::to_string(entry) + " outside 1 to " + std::to_string(rows) +
                ", the rows of ref_" + std::string(kind_name<T>) + " (" + routine<T>(operation) + ")",
            kFacClass, 3);
}

}  // namespace

template <DetTable T>
Index rows_of_det_table(const T& table) {
  Index rows = table.checksum.size();
  for (auto member : T::real_columns) rows = std::min(rows, (table.*member).size());
  return rows;
}

template <DetTable T>
void KRFfilter_det_table(T& table, const std::array<Vec<const double>, kRealColumns<T>>& columns, Vec<const bool> mask,
                         KRTstatus& status) {
  for (const Vec<const double>& column : columns)
    if (column.size() != mask.size()) {
      add_error(status,
                "parameter column of " + std::to_string(column.size()) + " entries against a mask of " +
                    std::to_string(mask.size()) + " (" + routine<T>("filter") + ")",
                kFacClass, 3);
      return;
    }
  Index m = 0;
  for (Index k = 0; k < mask.size(); ++k) m += mask[k] ? 1 : 0;
  const std::int32_t rows = static_cast<std::int32_t>(m);
  std::array<std::vector<double>, kRealColumns<T>> keep;
  std::array<Vec<const double>, kRealColumns<T>> from;
  for (std::size_t c = 0; c < kRealColumns<T>; ++c) from[c] = detached(columns[c], table, keep[c]);
  // No input supplies checksums: a column that already has m rows keeps its values.
  KRFreallocDims_ext_i1(table.checksum, rows, false, status);
  for (std::size_t c = 0; c < kRealColumns<T>; ++c) {
    PtrArray<double, 1>& column = table.*(T::real_columns[c]);
    KRFreallocDims_ext_d1(column, rows, false, status);
    if (column.size() != m) continue;  // the memory module has reported it
    Index r = 0;
    for (Index k = 0; k < mask.size(); ++k)
      if (mask[k]) column.data()[r++] = from[c][k];
  }
  KRFmark_valid(table.base);
}

template <DetTable T>
void KRFresize_det_table(T& table, std::int32_t n, bool preserve, KRTstatus& status) {
  const std::int32_t rows = std::max(n, std::int32_t{0});
  for_each_column(table, [&](auto& column) { KRFreallocDims(column, {rows}, preserve, status); });
  if (preserve) KRFmark_valid(table.base);
}

template <DetTable T>
void KRFcopy_index_from_det_table(const T& reference, std::int32_t i, std::int32_t j, T& table, KRTstatus& status) {
  const auto warn = [&](const std::string& text) {
    KRFstatus_add(status, kFacClass, kWarning, 3, text + " (" + routine<T>("copy_index_from") + ")");
  };
  const auto too_short = [](std::string_view side) {
    return std::string(side) + "_" + std::string(kind_name<T>) + " array lengths are too short for supplied index";
  };
  if (i < 1 || j < 1) return warn("supplied index below 1");
  // Every column is asked, not only the first real one: set may have left them of different lengths.
  if (rows_of_det_table(reference) < i) return warn(too_short("ref"));
  if (rows_of_det_table(table) < j) return warn(too_short("det"));
  table.checksum.data()[j - 1] = reference.checksum.data()[i - 1];
  for (auto member : T::real_columns) (table.*member).data()[j - 1] = (reference.*member).data()[i - 1];
}

template <DetTable T>
void KRFcreate_index_det_table(T& table, const T& reference, Vec<const std::int32_t> list, KRTstatus& status) {
  const Index rows = rows_of_det_table(reference);
  if (const Index k = first_outside(list, rows); k >= 0) {
    refuse_entry<T>("create_index", list[k], rows, status);
    return;
  }
  // The reference may be the table itself: its columns are read before the table lets them go.
  const T source = reference;
  KRFreset(table, status);
  const std::int32_t n = static_cast<std::int32_t>(list.size());
  const auto pick = [&]<class E>(PtrArray<E, 1>& column, const PtrArray<E, 1>& from) {
    KRFallocDims(column, {n}, status);
    if (column.size() != n) return;
    for (Index k = 0; k < n; ++k) column.data()[k] = from.data()[list[k] - 1];
  };
  pick(table.checksum, source.checksum);
  for (auto member : T::real_columns) pick(table.*member, source.*member);
  KRFmark_valid(table.base);
}

template <DetTable T>
bool KRFsame_det_table(const T& reference, Vec<const std::int32_t> list, KRTstatus& status) {
  // Only the real columns are read: a short checksum column does not matter here.
  Index rows = (reference.*(T::real_columns[0])).size();
  for (auto member : T::real_columns) rows = std::min(rows, (reference.*member).size());
  if (const Index k = first_outside(list, rows); k >= 0) {
    refuse_entry<T>("same", list[k], rows, status);
    return false;
  }
  std::vector<double> values(static_cast<std::size_t>(list.size()));
  for (auto member : T::real_columns) {
    const PtrArray<double, 1>& column = reference.*member;
    for (Index k = 0; k < list.size(); ++k) values[static_cast<std::size_t>(k)] = column.data()[list[k] - 1];
    bool equal = false;
    KRFall_equal(Vec<const double>(values), equal);
    if (!equal) return false;
  }
  return true;
}

#define VX_DET_TABLE_INSTANCE(T)                                                                                   \
  template Index rows_of_det_table<T>(const T&);                                                                   \
  template void KRFfilter_det_table<T>(T&, const std::array<Vec<const double>, kRealColumns<T>>&, Vec<const bool>, \
                                       KRTstatus&);                                                                \
  template void KRFresize_det_table<T>(T&, std::int32_t, bool, KRTstatus&);                                        \
  template void KRFcopy_index_from_det_table<T>(const T&, std::int32_t, std::int32_t, T&, KRTstatus&);             \
  template void KRFcreate_index_det_table<T>(T&, const T&, Vec<const std::int32_t>, KRTstatus&);                   \
  template bool KRFsame_det_table<T>(const T&, Vec<const std::int32_t>, KRTstatus&);
VX_DET_TABLE_INSTANCE(KRTdet_he3)
VX_DET_TABLE_INSTANCE(KRTdet_solid)
#undef VX_DET_TABLE_INSTANCE

}  // namespace vx
