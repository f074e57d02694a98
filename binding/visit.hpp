// Field visitors. A class's field visitor is generic code over its field list: the base part, then
// every field in declaration order, each handed to the typed field visitor of its kind (texts,
// reals, integers, logicals, fixed arrays, pointer arrays, allocatable arrays and lists, nested
// objects and arrays of them). The typed visitor carries out the operation's current mode on that
// one field.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/class_flags.hpp"
#include "binding/display.hpp"
#include "binding/operation.hpp"
#include "binding/transfer.hpp"
#include "binding/wrapped.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/memory.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "files/nexus_arrays.hpp"
#include "files/nexus_groups.hpp"
#include "files/nexus_text.hpp"

namespace vx {

// ---------------------------------------------------------------------------------------------
// Kinds of field

namespace detail {

// The traits here sort a member's type at compile time, and visit_member branches on them. The
// general template answers false and the specialization below answers true for a FixedText of any
// length. A const-qualified type does not match, so they are asked about the bare member type.
template <class T>
struct is_fixed_text : std::false_type {};
template <std::size_t N>
struct is_fixed_text<FixedText<N>> : std::true_type {};

// bool is left out on purpose of the dispatch: visit_member names it separately, since a single
// bool has a scalar visitor while arrays of numbers go through the grid routines, which take
// double or std::int32_t.
template <class T>
inline constexpr bool is_number_v = std::is_same_v<T, double> || std::is_same_v<T, std::int32_t>;

// The specialization also gives the element type, by which visit_member chooses between an array
// of objects, a list of texts and an array of numbers.
template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {
  using element = T;
};

// Matches arrays that own their storage, whatever their rank. They are kept apart from pointer
// arrays because the two differ on reading and on init: a plain array is filled by copying and
// left alone by init, a pointer array is pointed at a duplicate and set to null.
template <class T>
struct is_plain : std::false_type {};
template <class T, int R>
struct is_plain<PlainArray<T, R>> : std::true_type {
  using element = T;
  static constexpr int rank = R;
};

// Matches pointer arrays of any rank. Their element type is never examined for objects by
// visit_member, which hands them straight to visit_ptr_array.
template <class T>
struct is_ptr : std::false_type {};
template <class T, int R>
struct is_ptr<PtrArray<T, R>> : std::true_type {
  using element = T;
  static constexpr int rank = R;
};

// The get and set modes walk over the fields like the other modes, and this test decides which
// field acts. The fields that do not match leave the result, or themselves, unchanged.
inline bool name_matches(std::string_view field, const Text256& wanted) { return text_equal(field, wanted.view()); }

/// An empty array field is not written: an information line on the default status says so.
inline void skip_empty_field(std::string_view mode_word, std::string_view name) {
  // The message goes to the default status and not to the caller's, so an empty array does not
  // show up as a failure of the write. For a field "x " in a file write it reads "Filewrite: Field
  // x is NULL; ignoring".
  KRFstatus_add_default(kFacClass, kInformation, 1,
                        std::string(mode_word) + ": Field " + std::string(trim_right(name)) + " is NULL; ignoring");
}

/// An empty array field is not written to a file either, and an item of that name that an earlier
/// write left is removed: the entry reads back as the object written.
inline void skip_empty_item(const KRTfile_write_target& target, std::string_view name, KRTstatus& status) {
  // The note goes to the default status, but a failure to remove the old item is reported through
  // the caller's status, because the file would then hold a value that the object no longer has.
  skip_empty_field("Filewrite", name);
  KRBfileRemoveEntry(target.file, name, status);
}

}  // namespace detail

/// A class whose record begins with the base part.
template <class C>
concept HasBase = Record<C> && requires(C c) {
  { c.base } -> std::same_as<KRTbase&>;
};

/// Whether the field visitor visits the base part (see `ClassFlags::base_visited`).
template <class C>
constexpr bool visits_base() {
  // The flag is looked up for a class without a base part too, since short-circuiting does not
  // stop the expression from being compiled. class_flags must therefore accept any record.
  return HasBase<C> && class_flags<C>().base_visited;
}

// Declared ahead of its definition because the recursion runs through it: an object visits its
// members, a member may be an object or an array of objects, and each of those comes back here.
template <Record C>
void KRFvisit(KRToperation& op, std::string_view name, C& object, KRTstatus& status);
void KRFvisit_base(KRToperation& op, std::string_view name, KRTbase& base, KRTstatus& status);
// Opens the object's level unless go comes back false. In that case KRBoperationBegin has not run,
// so the caller must return without calling KRBoperationEnd.
void KRFvisit_begin(KRToperation& op, std::string_view class_name, std::string_view field_name,
                    KRTstatus& status, const KRTbase& base, bool& go);

// ---------------------------------------------------------------------------------------------
// Typed field visitors

/// One scalar field: text, real, integer or logical.
template <class S>
void visit_scalar(KRToperation& op, std::string_view name, S& f, KRTstatus& status) {
  // Counted before the mode is looked at and before any early return, so that a field keeps its
  // number even when it is skipped. If the counter stands at 4, this field is 5 and the next one
  // 6, whether or not this one holds a value. The MATLAB transfers take the number as the cell
  // index.
  op.counter() += 1;
  if (op.is<KRTdisplay_target>()) {
    // Only depths up to 1 are printed; the fields of objects nested deeper are counted but not
    // shown.
    if (op.depth > 1) return;
    // The last branch of this chain, and of the like ones below, takes whatever is not text, real
    // or integer. That is bool, because visit_member sends no other type here.
    if constexpr (detail::is_fixed_text<S>::value)
      display_text_field(op.depth, name, f.view(), status);
    else if constexpr (std::is_same_v<S, double>)
      display_real_field(op.depth, name, f, status);
    else if constexpr (std::is_same_v<S, std::int32_t>)
      display_integer_field(op.depth, name, f, status);
    else
      display_logical_field(op.depth, name, f, status);
  } else if (op.is<KRTmatlab_read_target>()) {
    // The location handed over is complete for any kind of parent: the name serves a struct or
    // object, the counter serves a cell array. For a cell array the order of the fields therefore
    // decides which cell is read.
    const MxArray* slot = current_read_slot(op);
    if constexpr (detail::is_fixed_text<S>::value)
      KRBgetFromBinding_c0(slot, name, op.element(), op.counter(), f, status);
    else if constexpr (std::is_same_v<S, double>)
      KRBgetFromBinding_d0(slot, name, op.element(), op.counter(), f, status);
    else if constexpr (std::is_same_v<S, std::int32_t>)
      KRBgetFromBinding_i0(slot, name, op.element(), op.counter(), f, status);
    else
      KRBgetFromBinding_l0(slot, name, op.element(), op.counter(), f, status);
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    // Held by reference, because the store may fill the parent's own slot; a copy of the pointer
    // would lose the new array.
    MxArray*& slot = current_write_slot(op);
    // Must come before the store. An empty slot receives the stored value itself, so without the
    // duplicate of the template the slot would end up holding this one field's value in place of
    // the object.
    createMatlabPLHS(slot, w->templ, status);
    if constexpr (detail::is_fixed_text<S>::value)
      KRBsendToBinding_c0(slot, name, op.element(), op.counter(), f.view(), status);
    else if constexpr (std::is_same_v<S, double>)
      KRBsendToBinding_d0(slot, name, op.element(), op.counter(), f, status);
    else if constexpr (std::is_same_v<S, std::int32_t>)
      KRBsendToBinding_i0(slot, name, op.element(), op.counter(), f, status);
    else
      KRBsendToBinding_l0(slot, name, op.element(), op.counter(), f, status);
  } else if (auto* g = op.as<KRTget_by_name_target>()) {
    // A null result means there is nowhere to put the answer, so a match is passed over without an
    // error.
    if (!detail::name_matches(name, g->name) || g->result == nullptr) return;
    if constexpr (detail::is_fixed_text<S>::value)
      KRFwrap(f.view(), *g->result, status);
    else
      KRFwrap(f, *g->result, status);
  } else if (auto* s = op.as<KRTset_by_name_target>()) {
    if (detail::name_matches(name, s->name)) KRFunwrap(s->value, f, status);
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    if constexpr (detail::is_fixed_text<S>::value)
      KRBfileWriteChar(fw->file, name, f.view(), status);
    else if constexpr (std::is_same_v<S, double>)
      KRBfileWriteReal(fw->file, name, f, status);
    else if constexpr (std::is_same_v<S, std::int32_t>)
      KRBfileWriteInteger(fw->file, name, f, status);
    else
      KRBfileWriteLogical(fw->file, name, f, status);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    if constexpr (detail::is_fixed_text<S>::value)
      KRBfileReadChar(fr->file, name, f, status);
    else if constexpr (std::is_same_v<S, double>)
      KRBfileReadReal(fr->file, name, f, status);
    else if constexpr (std::is_same_v<S, std::int32_t>)
      KRBfileReadInteger(fr->file, name, f, status);
    else
      KRBfileReadLogical(fr->file, name, f, status);
  } else if (op.is<KRTinit_target>()) {
    // Unset reals are NaN and unset texts "undefined", so both can be told from real data. An
    // unset integer is 0 and an unset logical false, which look the same as values given on
    // purpose.
    if constexpr (detail::is_fixed_text<S>::value)
      f = "undefined";
    else if constexpr (std::is_same_v<S, double>)
      f = fill_nan();
    else if constexpr (std::is_same_v<S, std::int32_t>)
      f = 0;
    else
      f = false;
  }
}

/// A fixed-shape numeric array (a view of its elements).
template <class T, int R>
void visit_fixed_array(KRToperation& op, std::string_view name, Grid<T, R> f, KRTstatus& status) {
  // The whole array takes one number, whatever its element count, since it is stored as one value.
  op.counter() += 1;
  if (op.is<KRTdisplay_target>()) {
    if (op.depth <= 1) runOperationPrint<T, R>(op.depth, name, Grid<const T, R>(f), status);
  } else if (op.is<KRTmatlab_read_target>()) {
    // The grid is a view passed by value, so the elements are written in the object itself and the
    // extents cannot change.
    KRBgetFromBinding<T, R>(current_read_slot(op), name, op.element(), op.counter(), f, status);
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    MxArray*& slot = current_write_slot(op);
    createMatlabPLHS(slot, w->templ, status);
    KRBsendToBinding<T, R>(slot, name, op.element(), op.counter(), Grid<const T, R>(f), status);
  } else if (auto* g = op.as<KRTget_by_name_target>()) {
    if (detail::name_matches(name, g->name) && g->result != nullptr) KRFwrap<T, R>(f, *g->result, status);
  } else if (auto* s = op.as<KRTset_by_name_target>()) {
    if (detail::name_matches(name, s->name)) KRFunwrap<T, R>(s->value, f, status);
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    KRBfileWrite(fw->file, name, Grid<const T, R>(f), status);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    KRBfileRead(fr->file, name, f, status);
  } else if (op.is<KRTinit_target>()) {
    // Walks the elements as one flat sequence, so the same loop serves any rank. Reals become NaN
    // and integers 0, as for scalars.
    for (T& v : f.flat()) {
      if constexpr (std::is_same_v<T, double>)
        v = fill_nan();
      else
        v = 0;
    }
  }
}

/// A fixed-size list of texts.
template <std::size_t N>
void visit_fixed_list(KRToperation& op, std::string_view name, std::span<FixedText<N>> f, KRTstatus& status) {
  op.counter() += 1;
  if (op.is<KRTdisplay_target>()) {
    if (op.depth <= 1) runOperationPrint1<N>(op.depth, name, std::span<const FixedText<N>>(f), status);
  } else if (op.is<KRTmatlab_read_target>()) {
    KRBgetFromBinding_c1<N>(current_read_slot(op), name, op.element(), op.counter(), f, status);
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    MxArray*& slot = current_write_slot(op);
    createMatlabPLHS(slot, w->templ, status);
    // The width argument is left at its default, so a fixed list goes out only as wide as its
    // longest line, even for a class whose flags ask for full width. That flag reaches allocatable
    // lists alone.
    KRBsendToBinding_c1<N>(slot, name, op.element(), op.counter(), std::span<const FixedText<N>>(f), status);
  } else if (auto* s = op.as<KRTset_by_name_target>()) {
    if (detail::name_matches(name, s->name)) KRFunwrap<N>(s->value, f, status);
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    KRBfileWriteList<N>(fw->file, name, std::span<const FixedText<N>>(f), status);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    KRBfileReadList<N>(fr->file, name, f, status);
  } else if (op.is<KRTinit_target>()) {
    for (auto& t : f) t = "undefined";
  }
  // Get by name: a list of 256-character texts is referred to in place.
  if constexpr (N == 256) {
    // Stands apart from the chain above because it compiles only for 256-character texts. For a
    // list of another length a get by name leaves the result untouched.
    if (auto* g = op.as<KRTget_by_name_target>())
      if (detail::name_matches(name, g->name) && g->result != nullptr)
        KRFwrap(Vec<Text256>(f.data(), static_cast<Index>(f.size())), *g->result, status);
  }
}

/// A pointer array: may be null; MATLAB-backed when it holds storage.
template <class T, int R>
void visit_ptr_array(KRToperation& op, std::string_view name, PtrArray<T, R>& f, KRTstatus& status) {
  op.counter() += 1;
  // Taken once, before the mode is acted on. Display, get and the two write modes use it to keep
  // away from the grid of a null pointer; the reads and the set may start from null.
  const bool present = f.associated();
  if (op.is<KRTdisplay_target>()) {
    if (op.depth > 1) return;
    if (present)
      runOperationPrint<T, R>(op.depth, name, Grid<const T, R>(f.grid()), status);
    else
      display_undefined_field(op.depth, name, status);
  } else if (op.is<KRTmatlab_read_target>()) {
    KRBgetFromBindingPtr<T, R>(current_read_slot(op), name, op.element(), op.counter(), f, status);
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    // Returning before the slot is touched leaves in MATLAB whatever the field held there, for
    // example the value that came with the template. The counter has already moved on, so later
    // fields keep their places.
    if (!present) {
      detail::skip_empty_field("matlabwrite", name);
      return;
    }
    MxArray*& slot = current_write_slot(op);
    createMatlabPLHS(slot, w->templ, status);
    // Passing the pointer array itself, and not its grid, picks the overload that can store the
    // registered MATLAB array as it is. With the grid the elements would be copied into a new
    // array.
    KRBsendToBinding<T, R>(slot, name, op.element(), op.counter(), f, status);
  } else if (auto* g = op.as<KRTget_by_name_target>()) {
    // A null pointer gives no answer even when the name matches: the result stays as the caller
    // left it, and no error is raised here.
    if (present && detail::name_matches(name, g->name) && g->result != nullptr)
      KRFwrap<T, R>(f.grid(), *g->result, status);
  } else if (auto* s = op.as<KRTset_by_name_target>()) {
    if (detail::name_matches(name, s->name)) KRFunwrap_ptr<T, R>(s->value, f, status);
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    // Unlike the MATLAB write, a file write must also remove an older item of this name, or a
    // later read would bring back data that the object does not have.
    if (!present) {
      detail::skip_empty_item(*fw, name, status);
      return;
    }
    KRBfileWrite(fw->file, name, Grid<const T, R>(f.grid()), status);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    KRBfileReadPtr<T, R>(fr->file, name, f, status);
  } else if (op.is<KRTinit_target>()) {
    f.nullify();  // nothing is released: the storage is not the field's own
  }
}

/// An allocatable numeric array or list of texts: may be unallocated. With full_width a list of
/// texts goes to MATLAB in rows of the texts' whole length, else trimmed to its longest line.
template <class T, int R>
void visit_alloc_array(KRToperation& op, std::string_view name, PlainArray<T, R>& f, KRTstatus& status,
                       bool full_width = false) {
  // A compile-time constant, so that T::length is named only in the branches where the element is
  // a text; number types have no such member.
  constexpr bool text = detail::is_fixed_text<T>::value;
  op.counter() += 1;
  const bool present = f.allocated();
  if (op.is<KRTdisplay_target>()) {
    if (op.depth > 1) return;
    if (!present)
      display_undefined_field(op.depth, name, status);
    else if constexpr (text)
      runOperationPrint1<T::length>(op.depth, name, std::span<const T>(f.flat()), status);
    else
      runOperationPrint<T, R>(op.depth, name, f.grid(), status);
  } else if (op.is<KRTmatlab_read_target>()) {
    if constexpr (text)
      KRBgetFromBindingAlloc_c1<T::length>(current_read_slot(op), name, op.element(), op.counter(), f, status);
    else
      KRBgetFromBindingAlloc<T, R>(current_read_slot(op), name, op.element(), op.counter(), f, status);
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    if (!present) {
      detail::skip_empty_field("matlabwrite", name);
      return;
    }
    MxArray*& slot = current_write_slot(op);
    createMatlabPLHS(slot, w->templ, status);
    // full_width matters only here, for texts. Numeric arrays ignore it, and so do the file modes.
    if constexpr (text)
      KRBsendToBinding_c1<T::length>(slot, name, op.element(), op.counter(), std::span<const T>(f.flat()), status,
                                     full_width);
    else
      KRBsendToBinding<T, R>(slot, name, op.element(), op.counter(), f.grid(), status);
  } else if (auto* g = op.as<KRTget_by_name_target>()) {
    if (!present || !detail::name_matches(name, g->name) || g->result == nullptr) return;
    if constexpr (text) {
      // Lists of texts can be handed out only at the length of 256; for another length this
      // compiles to nothing and the result is left as it was.
      if constexpr (T::length == 256) KRFwrap(f.vec(), *g->result, status);
    } else {
      KRFwrap<T, R>(f.grid(), *g->result, status);
    }
  } else if (auto* s = op.as<KRTset_by_name_target>()) {
    if (!detail::name_matches(name, s->name)) return;
    if constexpr (text)
      KRFunwrap_alloc<T::length>(s->value, f, status);
    else
      KRFunwrap_alloc<T, R>(s->value, f, status);
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    if (!present) {
      detail::skip_empty_item(*fw, name, status);
      return;
    }
    if constexpr (text)
      KRBfileWriteList<T::length>(fw->file, name, std::span<const T>(f.flat()), status);
    else
      KRBfileWrite(fw->file, name, f.grid(), status);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    if constexpr (text)
      KRBfileReadAllocList<T::length>(fr->file, name, f, status);
    else
      KRBfileReadAlloc<T, R>(fr->file, name, f, status);
  }
  // Init leaves allocatable arrays as they are.
}

// ---------------------------------------------------------------------------------------------
// Arrays of objects

/// Elements of an array of objects: by element name in the file modes, else at one array level.
template <Record C>
void visit_elements(KRToperation& op, std::string_view name, std::span<C> elements, KRTstatus& status) {
  // In the file modes no level is opened for the array itself. Each element is visited under its
  // own name, built from the array's name and its number counted from 1, so an array of 3 gives
  // elements 1, 2 and 3.
  if (KRBoperationIsFile(op)) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      op.element() = static_cast<std::int32_t>(i + 1);
      KRFvisit(op, KRBelementGroupName(name, static_cast<std::int32_t>(i + 1)), elements[i], status);
    }
    return;
  }
  // Outside the file modes the array has one level of its own, opened once before the loop and
  // closed once after it. An empty array still opens and closes it.
  KRBoperationBegin(op, short_class_name(C::class_name), name, status);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Set after KRBoperationBegin, as it must apply to the level that call opened. It is counted
    // from 1, so index 0 becomes element 1.
    op.element() = static_cast<std::int32_t>(i + 1);
    // The name is blank because an element has none of its own here; the element number set just
    // above tells the elements apart.
    KRFvisit(op, " ", elements[i], status);
  }
  KRBoperationEnd(op, name, status);
}

/// A plain array of objects of fixed length.
template <Record C>
void KRFvisit_array(KRToperation& op, std::string_view name, std::span<C> array, KRTstatus& status) {
  // Starts as the array's own length and is read again after KRBoperationArray, which may put the
  // mode's count in its place.
  std::int32_t count = static_cast<std::int32_t>(array.size());
  KRBoperationArray(op, C::class_name, name, count, status);
  // The array cannot grow, so the count is limited to its length. With 4 elements, a count of 6
  // visits 4, a count of 2 visits the first 2 and a count of -1 visits none. The sign is tested
  // before the cast, since -1 as an unsigned size would become the largest value and pass as
  // "all".
  const std::size_t n = std::min(array.size(), static_cast<std::size_t>(count < 0 ? 0 : count));
  visit_elements(op, name, array.first(n), status);
}

/// An allocatable array of objects, resized to the count the mode gives.
template <Record C>
void KRFvisit_alloc(KRToperation& op, std::string_view name, PlainArray<C, 1>& array, KRTstatus& status) {
  if (op.is<KRTinit_target>()) return;
  // An unallocated array is announced as 0 elements; a reading mode may then raise the count.
  std::int32_t count = array.allocated() ? static_cast<std::int32_t>(array.size()) : 0;
  KRBoperationArray(op, C::class_name, name, count, status);
  // With nothing to visit, no level is opened and the array is not touched.
  if (count <= 0) return;
  // An array of the right length is kept and its elements are visited in place. With 3 elements
  // and a count of 5 it is replaced by 5 fresh ones, so references to the old elements do not
  // outlive this step.
  if (!array.allocated() || array.size() != count) {
    // Fresh elements are the default image; the old elements' parts go with the old array.
    array.release();
    array.allocate({count});
  }
  visit_elements(op, name, array.flat(), status);
}

// ---------------------------------------------------------------------------------------------
// Dispatch by the kind of a member

template <class M>
void visit_member(KRToperation& op, std::string_view name, M& m, KRTstatus& status, bool full_width = false) {
  // Asked anew for each member, so once the operation stops being active the remaining fields are
  // passed over, without being counted. KRFvisit still closes the level it opened.
  if (!op.active()) return;
  // Tested before the general record case, so the base part goes straight to its own visitor,
  // which also restores the default image on init.
  if constexpr (std::is_same_v<M, KRTbase>) {
    KRFvisit_base(op, name, m, status);
  } else if constexpr (Record<M>) {
    KRFvisit(op, name, m, status);
  } else if constexpr (detail::is_fixed_text<M>::value || detail::is_number_v<M> || std::is_same_v<M, bool>) {
    visit_scalar(op, name, m, status);
  } else if constexpr (detail::is_std_array<M>::value) {
    using E = typename detail::is_std_array<M>::element;
    if constexpr (Record<E>)
      KRFvisit_array(op, name, std::span<E>(m), status);
    else if constexpr (detail::is_fixed_text<E>::value)
      visit_fixed_list<E::length>(op, name, std::span<E>(m), status);
    else
      visit_fixed_array<E, 1>(op, name, Grid<E, 1>(m.data(), {static_cast<Index>(m.size())}), status);
  } else if constexpr (detail::is_ptr<M>::value) {
    visit_ptr_array(op, name, m, status);
  } else if constexpr (detail::is_plain<M>::value) {
    using E = typename detail::is_plain<M>::element;
    if constexpr (Record<E>)
      KRFvisit_alloc(op, name, m, status);
    else
      visit_alloc_array(op, name, m, status, full_width);
  } else {
    // The condition depends on M, so it fails only when a member of an unsupported type is really
    // visited. A new kind of field must get its branch above this one.
    static_assert(sizeof(M) == 0, "no field visitor for this member type");
  }
}

// The width is chosen per class and not per field: KRFvisit passes this one answer along with each
// member.
template <class C>
constexpr bool sends_full_width_lists() {
  return class_flags<C>().full_width_lists;
}

/// The field visitor of a class: base part first (for classes that have one), then every field.
template <Record C>
void KRFvisit(KRToperation& op, std::string_view name, C& object, KRTstatus& status) {
  // The base part must not take the general path below, which would skip the reset to the default
  // image that KRFvisit_base makes on init.
  if constexpr (std::is_same_v<C, KRTbase>) {
    KRFvisit_base(op, name, object, status);
  } else {
    if constexpr (visits_base<C>()) {
      bool go = true;
      KRFvisit_begin(op, C::class_name, name, status, object.base, go);
      // Leaves before any field is visited and without KRBoperationEnd, because no level was
      // opened. In an array of 3 objects whose second is not valid, a MATLAB write still handles
      // elements 1 and 3. Classes whose base part is not visited have no such test.
      if (!go) return;
    } else {
      KRBoperationBegin(op, C::class_name, name, status);
    }
    // The member comes by reference, so the reading, setting and init modes change the object
    // itself.
    for_each_field(object, [&](std::string_view field, auto& member) {
      visit_member(op, field, member, status, sends_full_width_lists<C>());
    });
    // Reached even when a field reported an error or the operation went inactive, so that each
    // opened level is closed again.
    KRBoperationEnd(op, name, status);
  }
}

// Named typed visitors, as the rest of the library calls them.
inline void KRBoperationField_c0(KRToperation& op, std::string_view n, Text256& f, KRTstatus& s) { visit_scalar(op, n, f, s); }
inline void KRBoperationField_d0(KRToperation& op, std::string_view n, double& f, KRTstatus& s) { visit_scalar(op, n, f, s); }
inline void KRBoperationField_i0(KRToperation& op, std::string_view n, std::int32_t& f, KRTstatus& s) { visit_scalar(op, n, f, s); }
inline void KRBoperationField_l0(KRToperation& op, std::string_view n, bool& f, KRTstatus& s) { visit_scalar(op, n, f, s); }
// Takes the default width, so a list sent to MATLAB by this route is as wide as its longest line.
inline void KRBoperationFieldAlloc_c1(KRToperation& op, std::string_view n, PlainArray<Text256, 1>& f, KRTstatus& s) {
  visit_alloc_array(op, n, f, s);
}

}  // namespace vx
