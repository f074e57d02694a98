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
void KRFset_det_table(T& table, KRTstatus& status, const DetTableColumns<T>& given, const T* reference) {
  // Both refusals look at the valid flag, whatever their words say.
  if (reference != nullptr) {
    if (!reference->base.valid) add_error(status, "Reference object MUST be initialised (" + routine<T>("set") + ")");
  } else if (!table.base.valid) {
    add_error(status, "Set can only be called on an initialised object (" + routine<T>("set") + ")");
  }
  if (failed(status)) return;
  if (reference != nullptr) KRFmark_valid(table.base);
  // A column given replaces the reference's outright; given values that lie in the table's own
  // storage are copied out before any column is resized.
  std::vector<std::int32_t> keep_checksum;
  std::array<std::vector<double>, kRealColumns<T>> keep_reals;
  std::array<Grid<const double, 1>, kRealColumns<T>> reals;
  Grid<const std::int32_t, 1> checksum;
  const auto own = [&]<class E>(const Grid<const E, 1>* g, std::vector<E>& keep, Grid<const E, 1>& out) {
    if (g == nullptr) return static_cast<const Grid<const E, 1>*>(nullptr);
    const Vec<const E> v = detached(g->vec(), table, keep);
    out = Grid<const E, 1>(v.data(), {v.size()});
    return static_cast<const Grid<const E, 1>*>(&out);
  };
  const Grid<const std::int32_t, 1>* given_checksum = own(given.checksum, keep_checksum, checksum);
  std::array<const Grid<const double, 1>*, kRealColumns<T>> given_reals{};
  for (std::size_t c = 0; c < kRealColumns<T>; ++c) given_reals[c] = own(given.reals[c], keep_reals[c], reals[c]);
  const auto replace = [&]<class E>(PtrArray<E, 1>& column, const Grid<const E, 1>* source,
                                    const PtrArray<E, 1>* from_reference) {
    if (source != nullptr) {
      KRFset_array(column, source, status);
    } else if (from_reference != nullptr) {
      if (!from_reference->associated()) {
        column.nullify();  // the old storage may be shared: the registry releases it
        return;
      }
      if (column.associated() && column.data() == from_reference->data() && column.size() == from_reference->size())
        return;  // the reference is the table itself, or shares its storage
      const Grid<const E, 1> view(from_reference->grid());
      KRFset_array(column, &view, status);
    }
  };
  replace(table.checksum, given_checksum, reference != nullptr ? &reference->checksum : nullptr);
  for (std::size_t c = 0; c < kRealColumns<T>; ++c) {
    const auto member = T::real_columns[c];
    replace(table.*member, given_reals[c], reference != nullptr ? &(reference->*member) : nullptr);
  }
  KRFcheck(table, status);
}

template <DetTable T>
void KRFget_det_table(const T& table, KRTstatus& status, const DetTableOutputs<T>& out) {
  if (out.whole != nullptr) KRFcopy(table, *out.whole, status);
  KRFget_integer(table.checksum, out.checksum, status);
  for (std::size_t c = 0; c < kRealColumns<T>; ++c) KRFget_real(table.*(T::real_columns[c]), out.reals[c], status);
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

void KRFcopy_det_he3(const KRTdet_he3& source, KRTdet_he3& copy, KRTstatus& status) { KRFcopy(source, copy, status); }
void KRFcopy_det_solid(const KRTdet_solid& source, KRTdet_solid& copy, KRTstatus& status) {
  KRFcopy(source, copy, status);
}
void KRFdestroy_det_he3(KRTdet_he3& t, KRTstatus& status) { KRFdestroy(t, status); }
void KRFdestroy_det_solid(KRTdet_solid& t, KRTstatus& status) { KRFdestroy(t, status); }

#define VX_DET_TABLE_INSTANCE(T)                                                                                   \
  template Index rows_of_det_table<T>(const T&);                                                                   \
  template void KRFset_det_table<T>(T&, KRTstatus&, const DetTableColumns<T>&, const T*);                          \
  template void KRFget_det_table<T>(const T&, KRTstatus&, const DetTableOutputs<T>&);                              \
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
