// Wrappers over the host's MEX and MX interface: text wrappers (KRB...) convert the library's
// blank-padded texts to NUL-terminated ones and back; thin wrappers (kr..., vex...) turn the library's
// 1-based element, cell and field numbers into the host's 0-based ones. The library reaches the host
// only through these (the entry point aside).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.hpp"
#include "core/text.hpp"

namespace vx {

// Text conversion

/// The text without trailing blanks, but at least one character (a blank text gives " ").
std::string KRBtoCString(std::string_view text);
/// Blank-fills the destination, then copies up to the first NUL, n characters or m source characters.
template <std::size_t N>
void KRBfromCString(const char* source, std::size_t m, FixedText<N>& destination) {
  std::size_t k = 0;
  while (k < m && k < N && source[k] != '\0') ++k;
  destination.assign(std::string_view(source, k));
}

// Text wrappers

int KRBisClass(const MxArray* array, std::string_view class_name);
/// MATLAB's result (0 success, 1 when the text did not fit or is not text); the text is cut at N.
int KRBgetString(const MxArray* array, char* text, std::size_t n);
template <std::size_t N>
int KRBgetString(const MxArray* array, FixedText<N>& text) {
  char buf[N];
  const int r = KRBgetString(array, buf, N);
  text.assign(std::string_view(buf, N));
  return r;
}
/// The field of element `element` (1-based), or null when the field or the value is missing.
MxArray* KRBgetField(const MxArray* array, std::int64_t element, std::string_view field_name);
/// The 1-based field number, 0 when there is no such field.
int KRBgetFieldNumber(const MxArray* array, std::string_view field_name);
std::string KRBgetClassName(const MxArray* array);
MxArray* KRBcreateString(std::string_view text);
int KRBaddField(MxArray* array, std::string_view field_name);
/// Prints the text without its trailing blanks (a single blank for an empty text); no newline added.
void KRBprintf(std::string_view text);
int KRBcallMATLAB(int nout, MxArray** out, int nin, MxArray** in, std::string_view function_name);
/// A new n-by-L character array, row i holding text i in its full length, trailing blanks included.
MxArray* KRBcreateCharMatrix(std::span<const std::string> texts, std::size_t length);
/// The texts trimmed on their way to MATLAB: as wide as the longest text, at least one character,
/// or as wide as `width` when one is given.
template <std::size_t N>
MxArray* KRBcreateCharMatrix(std::span<const FixedText<N>> texts, std::size_t width = 0) {
  std::vector<std::string> rows;
  rows.reserve(texts.size());
  const bool longest = width == 0;
  if (longest) width = 1;
  for (const auto& t : texts) {
    rows.emplace_back(t.trimmed());
    if (longest) width = std::max(width, rows.back().size());
  }
  return KRBcreateCharMatrix(rows, width);
}

// Fields of records. A library object reaches the binding as a MATLAB class object, whose fields are
// properties (read as copies, written by copying); a plain struct has fields. These treat both alike,
// so that nothing above them knows the difference.

/// A MATLAB class object (classdef) rather than a struct, cell or numeric array.
bool KRBisObject(const MxArray* array);
/// A struct or a class object: a value whose fields are reached by name.
bool KRBisRecord(const MxArray* array);
/// Whether the host's `isa` holds for the value and the class name: a class object of that class or
/// of a subclass of it.
bool KRBisa(const MxArray* array, std::string_view class_name);
/// Stores the value in the named field of element `element` (1-based): a struct field is added when
/// missing and takes the value itself; an object property takes a copy. Returns false when nothing
/// could be stored (no such property, element out of range, not a record).
bool KRBsetField(MxArray* array, std::int64_t element, std::string_view field_name, MxArray* value);

// Thin wrappers (1-based numbers)

int vexCallMATLAB(int nout, MxArray** out, int nin, MxArray** in, const char* name);
void vexPrintf(const char* text);
MxArray* krCreateDoubleScalar(double value);
MxArray* krCreateLogicalScalar(std::int32_t value);
MxArray* krCreateString(const char* text);
MxArray* krCreateNumericArray(int ndims, const std::int64_t* dims, mxClassID class_id);
MxArray* krCreateCellArray(int ndims, const std::int64_t* dims);
MxArray* krCreateCharMatrixFromStrings(std::size_t n, const char* rows, std::size_t row_stride);
int krAddField(MxArray* array, const char* name);
void krDestroyArray(MxArray* array);
MxArray* krDuplicateArray(const MxArray* array);
MxArray* krGetCell(const MxArray* array, std::int64_t cell);
void krSetCell(MxArray* array, std::int64_t cell, MxArray* value);
MxArray* krGetField(const MxArray* array, std::int64_t element, const char* name);
MxArray* krGetFieldByNumber(const MxArray* array, std::int64_t element, int field);
void krSetFieldByNumber(MxArray* array, std::int64_t element, int field, MxArray* value);
int krGetFieldNumber(const MxArray* array, const char* name);
std::string krGetClassName(const MxArray* array, std::size_t n);
void* krGetData(const MxArray* array);
double krGetScalar(const MxArray* array);
int krGetString(const MxArray* array, char* buffer, std::size_t length);
std::int64_t krGetNumberOfDimensions(const MxArray* array);
std::int64_t krGetNumberOfElements(const MxArray* array);
std::int64_t krGetM(const MxArray* array);
std::int64_t krGetN(const MxArray* array);
void krSetM(MxArray* array, std::int64_t m);
void krSetN(MxArray* array, std::int64_t n);
int krIsCell(const MxArray* array);
int krIsChar(const MxArray* array);
int krIsClass(const MxArray* array, const char* name);
int krIsDouble(const MxArray* array);
int krIsInt32(const MxArray* array);
int krIsLogical(const MxArray* array);
int krIsStruct(const MxArray* array);
int krIsSparse(const MxArray* array);
int krIsComplex(const MxArray* array);
/// Number of fields of a struct (0 for anything else: a class object has properties, not fields).
int krGetNumberOfFields(const MxArray* array);
/// 1 for a logical scalar holding true, 0 for any other logical, -1 for a non-logical array.
int krGetLogicalScalar(const MxArray* array);
/// Copies the extents; prints "error in krGetDimensions" when the rank differs from the expected one.
void krGetDimensions(const MxArray* array, std::span<std::int64_t> extents, int expected);
/// Copies n 16-bit character codes; prints "Error in krCopyPtrToInteger2" when something is missing.
void krCopyPtrToInteger2(const mxChar* const* address, std::int16_t* destination, std::int64_t n);

}  // namespace vx
