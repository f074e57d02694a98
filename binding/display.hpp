// Display lines of fields: what the display mode of the operation engine prints for each field.
// Every line goes through KRFwrite_line_indented with the prefix "-" repeated `depth` times.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

/// " name = 'text'" (text cut at 1300 characters; a blank text shows as one blank).
void display_text_field(int depth, std::string_view name, std::string_view text, KRTstatus& status);
/// " name = " and the value in Fortran G9.3.
void display_real_field(int depth, std::string_view name, double value, KRTstatus& status);
/// " name = " and the value right-aligned in 8 columns.
void display_integer_field(int depth, std::string_view name, std::int32_t value, KRTstatus& status);
/// " name = true" or " name = false".
void display_logical_field(int depth, std::string_view name, bool value, KRTstatus& status);
/// " name = <undefined>": an empty pointer array or an unallocated array or list.
void display_undefined_field(int depth, std::string_view name, KRTstatus& status);
/// The head line " name[e1,e2,...]" and, for an array of at most one element, its value line.
template <class T, int R>
void runOperationPrint(int depth, std::string_view name, Grid<const T, R> array, KRTstatus& status);
/// The same for a list of texts.
template <std::size_t N>
void runOperationPrint1(int depth, std::string_view name, std::span<const FixedText<N>> list, KRTstatus& status);

// The forms by rank, for real and integer arrays, const or not.
template <class T>
void runOperationPrint1(int depth, std::string_view name, Grid<T, 1> array, KRTstatus& status) {
  runOperationPrint<std::remove_const_t<T>, 1>(depth, name, array, status);
}
template <class T>
void runOperationPrint2(int depth, std::string_view name, Grid<T, 2> array, KRTstatus& status) {
  runOperationPrint<std::remove_const_t<T>, 2>(depth, name, array, status);
}
template <class T>
void runOperationPrint3(int depth, std::string_view name, Grid<T, 3> array, KRTstatus& status) {
  runOperationPrint<std::remove_const_t<T>, 3>(depth, name, array, status);
}
template <class T>
void runOperationPrint4(int depth, std::string_view name, Grid<T, 4> array, KRTstatus& status) {
  runOperationPrint<std::remove_const_t<T>, 4>(depth, name, array, status);
}

}  // namespace vx
