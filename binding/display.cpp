#include "binding/display.hpp"

#include <algorithm>
#include <string>

#include "core/format.hpp"
#include "core/kinds.hpp"

namespace vx {

namespace {

// Line buffers of the display: what does not fit is cut before the line is printed.
constexpr std::size_t kFieldLineLength = 1320;  // field lines and the heads of ranks 2 to 4
constexpr std::size_t kValueLineLength = 2640;  // value lines and the heads of rank 1
constexpr std::size_t kTextShown = 1300;        // characters of a text field shown between the quotes
constexpr Index kValuesShown = 10;              // values per line, rows and slices at most
constexpr Index kMostElementsShown = 1;         // larger arrays show their head alone

std::string cut(std::string line, std::size_t length) {
  if (line.size() > length) line.resize(length);
  return line;
}

/// A field line: trailing blanks dropped, the prefix "-" repeated depth times.
void field_line(const std::string& line, int depth, KRTstatus& status) {
  KRFwrite_line_indented(trim_right(line), depth, "-", status);
}

/// A value line of an array: trailing blanks dropped (at least one character kept), the prefix
/// " " repeated depth times.
void value_line(std::string line, int depth, KRTstatus& status) {
  if (line.size() > kValueLineLength) line = "Overflow in runOperationPrint1";
  line.resize(std::max<std::size_t>(1, trimmed_length(line)));
  KRFwrite_line_indented(line, depth, " ", status);
}

std::string real_form(double value) { return fortran_g(value, 9, 3); }

std::string value_form(double value) { return real_form(value); }
std::string value_form(std::int32_t value) { return fortran_int(value, 5); }

/// " name = " and the value, as every scalar line begins.
std::string assigned(std::string_view name) { return " " + std::string(trim_right(name)) + " = "; }

/// Up to ten values of a row (or of a whole rank-1 array) on one line.
template <class T>
void print_row(int depth, Vec<const T> row, KRTstatus& status) {
  std::string line = " ";
  const Index n = std::min(row.size(), kValuesShown);
  for (Index i = 0; i < n; ++i) line += value_form(row[i]) + " ";
  value_line(std::move(line), depth, status);
}

/// The values of an array without its head: rows of a rank-2 array, slices along the last index
/// of ranks 3 and 4, ten of each at most.
template <class T, int R>
void print_values(int depth, Grid<const T, R> array, KRTstatus& status) {
  if constexpr (R == 1) {
    print_row(depth, array.vec(), status);
  } else if constexpr (R == 2) {
    const Index rows = std::min(array.extent(0), kValuesShown);
    for (Index i = 0; i < rows; ++i) print_row(depth, array.row(i), status);
  } else {
    typename Grid<const T, R - 1>::Extents inner{};
    Index slab = 1;
    for (int d = 0; d < R - 1; ++d) {
      inner[static_cast<std::size_t>(d)] = array.extent(d);
      slab *= array.extent(d);
    }
    const Index slices = std::min(array.extent(R - 1), kValuesShown);
    for (Index k = 0; k < slices; ++k)
      print_values<T, R - 1>(depth, Grid<const T, R - 1>(array.data() + k * slab, inner), status);
  }
}

/// The head " name[e1,e2,...]": extents written in 9 columns, then every blank after the first
/// character removed.
template <std::size_t R>
void print_head(int depth, std::string_view name, const std::array<Index, R>& extents, KRTstatus& status) {
  std::string line = " " + std::string(trim_right(name)) + "[";
  for (std::size_t d = 0; d < R; ++d) {
    if (d > 0) line += ",";
    line += fortran_int(extents[d], 9);
  }
  line += "]";
  line = cut(std::move(line), R == 1 ? kValueLineLength : kFieldLineLength);
  line.erase(std::remove(line.begin() + 1, line.end(), ' '), line.end());
  field_line(line, depth, status);
}

}  // namespace

void display_text_field(int depth, std::string_view name, std::string_view text, KRTstatus& status) {
  std::string_view shown = trim_right(text).substr(0, std::min(trimmed_length(text), kTextShown));
  if (shown.empty()) shown = " ";
  field_line(cut(assigned(name) + "'" + std::string(shown) + "'", kFieldLineLength), depth, status);
}

void display_real_field(int depth, std::string_view name, double value, KRTstatus& status) {
  field_line(cut(assigned(name) + real_form(value), kFieldLineLength), depth, status);
}

void display_integer_field(int depth, std::string_view name, std::int32_t value, KRTstatus& status) {
  field_line(cut(assigned(name) + fortran_int(value, 8), kFieldLineLength), depth, status);
}

void display_logical_field(int depth, std::string_view name, bool value, KRTstatus& status) {
  field_line(cut(" " + std::string(trim_right(name)) + (value ? " = true" : " = false"), kFieldLineLength), depth,
             status);
}

void display_undefined_field(int depth, std::string_view name, KRTstatus& status) {
  field_line(cut(" " + std::string(trim_right(name)) + " = <undefined>", kFieldLineLength), depth, status);
}

template <class T, int R>
void runOperationPrint(int depth, std::string_view name, Grid<const T, R> array, KRTstatus& status) {
  if (!trim_right(name).empty()) print_head(depth, name, array.extents(), status);
  const Index n = array.size();
  if (n > 0 && n <= kMostElementsShown) print_values<T, R>(depth, array, status);
}

template <std::size_t N>
void runOperationPrint1(int depth, std::string_view name, std::span<const FixedText<N>> list, KRTstatus& status) {
  const Index n = static_cast<Index>(list.size());
  if (!trim_right(name).empty()) print_head<1>(depth, name, {n}, status);
  if (n == 0 || n > kMostElementsShown) return;
  for (Index i = 0; i < std::min(n, kValuesShown); ++i)
    value_line(" " + std::string(list[static_cast<std::size_t>(i)].view()), depth, status);
}

// Every kind's routines, made here for the other files.
#define VX_DISPLAY_ARRAY(T, R) \
  template void runOperationPrint<T, R>(int, std::string_view, Grid<const T, R>, KRTstatus&);
VX_EVERY_ARRAY_KIND(VX_DISPLAY_ARRAY)
#undef VX_DISPLAY_ARRAY
#define VX_DISPLAY_TEXTS(N) \
  template void runOperationPrint1<N>(int, std::string_view, std::span<const FixedText<N>>, KRTstatus&);
VX_EVERY_TEXT_LENGTH(VX_DISPLAY_TEXTS)
#undef VX_DISPLAY_TEXTS

}  // namespace vx
