// Moving values between MATLAB arrays and the library's typed fields.
//
// A value lives at a location inside a MATLAB parent: a named field of one element of a struct or
// class-object array, one cell of a cell array, or the parent itself (blank name, element 1, cell 0:
// how a gateway reads its own argument). Reads take `const MxArray*` parents; stores take the parent
// slot by reference, since a store into an empty slot fills the slot itself.
//
// Fields of class objects are properties: a read gives a copy and a store copies (KRBgetField,
// KRBsetField of the wrappers). The callers that descend into nested objects store the filled copy
// back (the operation engine).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/host.hpp"
#include "core/host_wrappers.hpp"
#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"

namespace vx {

// Locations and objects

/// The value at a location, or null. Under a struct parent the field's value itself; under an
/// object parent a copy of the property; under a cell parent a fresh duplicate of the cell's content
/// (cell 0 with a blank name: the cell array itself, a gateway's own argument); under any other
/// parent the parent itself.
MxArray* KRBgetFromParent(const MxArray* parent, std::string_view name, int field_number, std::int64_t element,
                          std::int64_t cell, KRTstatus& status);
/// True when `KRBgetFromParent` under this parent gives a fresh array that the caller may destroy.
bool KRBgetGivesCopy(const MxArray* parent, std::string_view name, std::int64_t cell);
/// Stores the value at a location (an empty slot receives the value itself).
void KRBputIntoBinding(MxArray*& parent_slot, std::string_view name, int field_number, std::int64_t element,
                       std::int64_t cell, MxArray* value, KRTstatus& status);
/// Number of elements of the array, 0 for none.
std::int64_t KRBnumberOfElements(const MxArray* array, KRTstatus& status);
/// How a field's refusals name it: the kind's prefix ("Integer*4 field '"), the classes it takes
/// ("double or int32") and the reading routine.
struct FieldClass {
  std::string_view prefix;
  std::string_view classes;
  std::string_view routine;
};
/// Called for a value of none of the classes the field takes: a value found inside an object (a
/// field's value, a cell of an object given as a cell array) that is not empty is refused with an
/// error naming the field, the class given and the classes taken, "Integer*4 field 'n' is of class
/// char, not double or int32 (KRBgetFromBinding_i0)"; left out without a word, it would leave the
/// field as it was. An empty value of any class stands for no value, and the value a gateway reads
/// itself (the parent) is the gateway's to judge: both pass.
void KRBrefuseFieldValue(const MxArray* parent, const MxArray* value, const FieldClass& field, std::string_view name,
                         KRTstatus& status);
/// Fills an empty slot with a duplicate of the template; an error when that leaves it empty.
void createMatlabPLHS(MxArray*& slot, const MxArray* templ, KRTstatus& status);
/// The value of the named field of that element (a copy for an object parent), or null with an error.
MxArray* createBindingFieldIfNeeded(const MxArray* parent, std::string_view name, std::int64_t element,
                                    KRTstatus& status);

// Scalars: `_c0` text, `_l0` logical, `_d0` real, `_i0` integer

void KRBgetFromBinding_c0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          char* text, std::size_t length, KRTstatus& status);
template <std::size_t N>
void KRBgetFromBinding_c0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          FixedText<N>& text, KRTstatus& status) {
  KRBgetFromBinding_c0(parent, name, element, cell, text.data(), N, status);
}
void KRBgetFromBinding_l0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          bool& value, KRTstatus& status);
void KRBgetFromBinding_d0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          double& value, KRTstatus& status);
void KRBgetFromBinding_i0(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          std::int32_t& value, KRTstatus& status);

void KRBsendToBinding_c0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         std::string_view text, KRTstatus& status);
void KRBsendToBinding_l0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         bool value, KRTstatus& status);
void KRBsendToBinding_d0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         double value, KRTstatus& status);
void KRBsendToBinding_i0(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         std::int32_t value, KRTstatus& status);

// Arrays of reals and integers, rank 1 to 4 (T = double or std::int32_t)

/// True for a two-dimensional array of at most one row or at most one column (empty ones included):
/// what a gateway's argument of rank 1 may be.
bool KRBisVector(const MxArray* array);
/// Points the field into a private duplicate of the MATLAB array, registered as owned. A field of
/// rank 1 takes the columns of a field's value; from a gateway's own argument (blank name, element 1,
/// cell 0) it takes a row or a column whole, as a row, and refuses any other shape.
template <class T, int R>
void KRBgetFromBindingPtr(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          PtrArray<T, R>& field, KRTstatus& status);
/// Allocates the field as a plain array of the MATLAB extents and copies the elements.
template <class T, int R>
void KRBgetFromBindingAlloc(const MxArray* parent, std::string_view name, std::int64_t element,
                            std::int64_t cell, PlainArray<T, R>& field, KRTstatus& status);
/// Copies the field's own element count into a field of settled extents.
template <class T, int R>
void KRBgetFromBinding(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                       Grid<T, R> field, KRTstatus& status);
/// Stores the field: its registered MATLAB array itself when it has one, else a new array copied.
template <class T, int R>
void KRBsendToBinding(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                      const PtrArray<T, R>& field, KRTstatus& status);
template <class T, int R>
void KRBsendToBinding(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                      Grid<const T, R> field, KRTstatus& status);

// Lists of texts

template <std::size_t N>
void KRBgetFromBindingAlloc_c1(const MxArray* parent, std::string_view name, std::int64_t element,
                               std::int64_t cell, PlainArray<FixedText<N>, 1>& field, KRTstatus& status);
template <std::size_t N>
void KRBgetFromBinding_c1(const MxArray* parent, std::string_view name, std::int64_t element, std::int64_t cell,
                          std::span<FixedText<N>> field, KRTstatus& status);
/// A list of texts as a character matrix as wide as its longest line; with full_width, as wide as
/// the texts' declared length (the plot labels, whose width callers rely on). A list of no lines is
/// an empty character array, so that it reads back as an allocated list of none.
template <std::size_t N>
void KRBsendToBinding_c1(MxArray*& parent, std::string_view name, std::int64_t element, std::int64_t cell,
                         std::span<const FixedText<N>> field, KRTstatus& status, bool full_width = false);

}  // namespace vx
