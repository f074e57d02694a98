// Lists of texts in object files: a list of n texts of L characters is one NX_INT8 item of rank 2,
// dimensions n, L (slowest first), each row one text with its trailing blanks, no terminator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/array.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/file_table.hpp"
#include "files/fileio.hpp"

namespace vx {

/// Texts of a list read from an item: `count` rows of `length` bytes.
struct TextRows {
  std::vector<char> bytes;
  Index length = 0;
  Index count = 0;
  [[nodiscard]] std::string_view row(Index i) const {
    return {bytes.data() + i * length, static_cast<std::size_t>(length)};
  }
};

namespace detail {
/// 1 when the rows went into the item (and the units, when given, into its "units" attribute if it
/// had none); 0 otherwise.
int write_text_rows(OpenFile& file, std::string_view name, const char* rows, Index length, Index count,
                    const std::string* units);
/// 1 when the item was read, 0 otherwise; `absent` (when given) tells that there is no such item.
int read_text_rows(OpenFile& file, std::string_view name, TextRows& rows, bool* absent);
/// 1 when the item has a "units" attribute, read into `units`; 0 otherwise.
int read_units(OpenFile& file, std::string_view name, std::string& units);
/// The open file for a list routine; null after the reason was added, or inside a missing group.
OpenFile* list_file(const KRTfileio& file, std::string_view routine, KRTstatus& status);
/// Adds "Error in <routine> of '<name>'".
void report_list(const KRTfileio& file, std::string_view routine, std::string_view name, KRTstatus& status);
}  // namespace detail

/// Writes the list (in the open file's current group) as one NX_INT8 item, with a "units" attribute when
/// units are given. 1 on success, 0 on failure.
template <std::size_t N>
int NXUwritedata_c1(OpenFile& file, std::string_view name, std::span<const FixedText<N>> list,
                    const std::string* units = nullptr) {
  static_assert(sizeof(FixedText<N>) == N);  // a list is its rows, one after another
  return detail::write_text_rows(file, name, reinterpret_cast<const char*>(list.data()), N,
                                 static_cast<Index>(list.size()), units);
}

/// Allocates the list with the item's texts, each cut at N or blank-padded; when units are asked
/// for, also reads the "units" attribute, whose read then decides the result. 1 or 0.
template <std::size_t N>
int NXUreaddata_c1(OpenFile& file, std::string_view name, PlainArray<FixedText<N>, 1>& list,
                   std::string* units = nullptr) {
  TextRows rows;
  if (detail::read_text_rows(file, name, rows, nullptr) == 0) return 0;
  list.allocate({rows.count});
  for (Index i = 0; i < rows.count; ++i) list(i) = rows.row(i);
  return units == nullptr ? 1 : detail::read_units(file, name, *units);
}

/// Writes the whole list as an NX_INT8 item of rank 2.
template <std::size_t N>
void KRBfileWriteList(const KRTfileio& file, std::string_view name, std::span<const FixedText<N>> list,
                      KRTstatus& status) {
  constexpr std::string_view routine = "KRBfileWrite";
  OpenFile* f = detail::list_file(file, routine, status);
  if (f == nullptr || NXUwritedata_c1<N>(*f, name, list) == 0) detail::report_list(file, routine, name, status);
}

/// Reads into a list of fixed length m: the first min(m, stored) texts; texts beyond the stored
/// ones become "undefined". The list is unchanged when the read fails.
template <std::size_t N>
void KRBfileReadList(const KRTfileio& file, std::string_view name, std::span<FixedText<N>> list,
                     KRTstatus& status) {
  constexpr std::string_view routine = "KRBfileRead";
  OpenFile* f = detail::list_file(file, routine, status);
  TextRows rows;
  if (f == nullptr || detail::read_text_rows(*f, name, rows, nullptr) == 0) {
    detail::report_list(file, routine, name, status);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i] = static_cast<Index>(i) < rows.count ? rows.row(static_cast<Index>(i)) : std::string_view("undefined");
}

/// Makes the plain list hold exactly the item's texts. An item that is absent leaves the list
/// unallocated without an error: empty lists are not written.
template <std::size_t N>
void KRBfileReadAllocList(const KRTfileio& file, std::string_view name, PlainArray<FixedText<N>, 1>& list,
                          KRTstatus& status) {
  constexpr std::string_view routine = "KRBfileReadAlloc";
  OpenFile* f = detail::list_file(file, routine, status);
  TextRows rows;
  bool absent = false;
  if (f != nullptr && detail::read_text_rows(*f, name, rows, &absent) == 1) {
    const std::int32_t n = static_cast<std::int32_t>(rows.count);
    realloc_plain_array(list, std::span<const std::int32_t>(&n, 1), false, status);
    if (!list.allocated() || list.size() != rows.count) return;  // the memory module has told why
    for (Index i = 0; i < rows.count; ++i) list(i) = rows.row(i);
    return;
  }
  if (absent)
    free_plain_array(list, status);
  else
    detail::report_list(file, routine, name, status);
}

inline void KRBfileWrite_c1(const KRTfileio& f, std::string_view n, std::span<const Text256> l, KRTstatus& s) { KRBfileWriteList<256>(f, n, l, s); }
inline void KRBfileRead_c1(const KRTfileio& f, std::string_view n, std::span<Text256> l, KRTstatus& s) { KRBfileReadList<256>(f, n, l, s); }
inline void KRBfileReadAlloc_c1(const KRTfileio& f, std::string_view n, PlainArray<Text256, 1>& l, KRTstatus& s) { KRBfileReadAllocList<256>(f, n, l, s); }

}  // namespace vx
