// The standard routines of every class whose record begins with the base part, written once over
// the class's field list. A class supplies its record and field list; where it has consistency
// tests it adds a member `void check(KRTstatus&) const`. Callers call these routines by their
// generic names (`KRFcopy`, `KRFdisplay_array`).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "binding/operation.hpp"
#include "binding/visit.hpp"
#include "core/base.hpp"
#include "core/format.hpp"
#include "core/memory.hpp"
#include "core/options.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "files/data_source.hpp"
#include "files/entry_mark.hpp"
#include "files/file_table.hpp"
#include "files/fileio.hpp"
#include "files/nexus_groups.hpp"

namespace vx {

/// The class's own consistency tests (none unless the class has a `check` member).
template <Record C>
void KRFcheck(const C& object, KRTstatus& status) {
  if constexpr (std::is_same_v<C, KRTbase>)
    KRFcheck_base(object, status);
  else if constexpr (requires(KRTstatus& s) { object.check(s); })
    object.check(status);
}

// Valid flags and the initialised marker (one object, arrays)

template <HasBase C>
bool KRFvalid(const C& o) {
  return o.base.valid;
}
template <HasBase C>
void KRFmark_valid(C& o) {
  o.base.valid = true;
}
template <HasBase C>
void KRFclear_valid(C& o) {
  o.base.valid = false;
}
template <HasBase C>
bool KRFinitialised(const C& o) {
  return KRFinitialised(o.base);
}
/// True when the array has elements and every one, from the first, is valid.
template <HasBase C>
bool KRFvalid_array(std::span<const C> a) {
  bool r = false;
  for (const C& o : a) {
    r = KRFvalid(o);
    if (!r) break;
  }
  return r;
}
template <HasBase C>
bool KRFinitialised_array(std::span<const C> a) {
  bool r = false;
  for (const C& o : a) {
    r = KRFinitialised(o);
    if (!r) break;
  }
  return r;
}
template <HasBase C>
void KRFmark_valid_array(std::span<C> a) {
  for (C& o : a) KRFmark_valid(o);
}
template <HasBase C>
void KRFclear_valid_array(std::span<C> a) {
  for (C& o : a) KRFclear_valid(o);
}

/// Every field undefined and the base part reset.
template <Record C>
void KRFinit(C& o, KRTstatus& status) {
  KRToperation op;
  KRBsetOperationInit(op, 0, status);
  KRFvisit(op, " ", o, status);
  KRBclearOperation(op, status);
}
template <Record C>
void KRFinit_array(std::span<C> a, KRTstatus& status) {
  for (C& o : a) KRFinit(o, status);
}

// Destroy: the valid flag cleared and every allocatable or pointer part released.

template <Record C>
void KRFdestroy(C& o, KRTstatus& status);
template <Record C>
void KRFdealloc(PlainArray<C, 1>& a, KRTstatus& status);

namespace detail {
template <class M>
void release_member(M& m, KRTstatus& status) {
  if constexpr (std::is_same_v<M, KRTbase>)
    KRFdestroy_base(m, status);
  else if constexpr (Record<M>)
    KRFdestroy(m, status);
  else if constexpr (is_ptr<M>::value)
    KRFdeallocDims(m, status);
  else if constexpr (is_plain<M>::value) {
    if constexpr (Record<typename is_plain<M>::element>)
      KRFdealloc(m, status);
    else
      free_plain_array(m, status);
  } else if constexpr (is_std_array<M>::value) {
    if constexpr (Record<typename is_std_array<M>::element>)
      for (auto& e : m) KRFdestroy(e, status);
  }
}
}  // namespace detail

/// Releases every part the object owns and clears its valid flag. A class whose destroy also gives
/// plain values back their defaults (distribution flags, a one-line title) says so in a member
/// `void after_destroy()`; a class whose destroy is its own altogether (one that leaves even the
/// valid flag) supplies a member `void destroy(KRTstatus&)`, run in its place.
template <Record C>
void KRFdestroy(C& o, KRTstatus& status) {
  if constexpr (std::is_same_v<C, KRTbase>) {
    KRFdestroy_base(o, status);
  } else if constexpr (requires { o.destroy(status); }) {
    o.destroy(status);
  } else {
    for_each_field(o, [&](std::string_view, auto& m) { detail::release_member(m, status); });
    if constexpr (requires { o.after_destroy(); }) o.after_destroy();
    if constexpr (HasBase<C>) KRFclear_valid(o);
  }
}
template <Record C>
void KRFdestroy_array(std::span<C> a, KRTstatus& status) {
  for (C& o : a) KRFdestroy(o, status);
}

/// Releases an allocated array of objects, their parts first.
template <Record C>
void KRFdealloc(PlainArray<C, 1>& a, KRTstatus& status) {
  if (!a.allocated()) return;
  KRFdestroy_array(a.flat(), status);
  a.release();
}

namespace detail {
template <class M>
void release_lists(M& m, KRTstatus& status) {
  if constexpr (std::is_same_v<M, KRTbase>) {
  } else if constexpr (Record<M>) {
    for_each_field(m, [&](std::string_view, auto& f) { release_lists(f, status); });
  } else if constexpr (is_plain<M>::value) {
    if constexpr (Record<typename is_plain<M>::element>)
      KRFdealloc(m, status);
    else
      free_plain_array(m, status);
  }
}
}  // namespace detail

/// The default image again. Lists (titles, captions) are released; arrays that may be MATLAB-backed
/// are dropped, not released: the memory registry releases what was not handed over at the call's end.
template <Record C>
void KRFreset(C& o, KRTstatus& status) {
  detail::release_lists(o, status);
  o = C{};
}

/// Allocates the array with max(n, 0) default elements.
template <Record C>
void KRFalloc(PlainArray<C, 1>& a, std::int32_t n, KRTstatus& status) {
  const std::int32_t len = n < 1 ? 0 : n;
  try {
    a.allocate({len});
  } catch (const std::bad_alloc&) {
    a.release();
    add_error(status, "KRFalloc error (" + std::string(short_class_name(C::class_name)) +
                          ", size = " + fortran_int(n, 8) + ", allocate stat = " + fortran_int(1, 3) + ")");
  }
}

template <Record C>
void KRFcopy(const C& source, C& destination, KRTstatus& status);

/// Copies element by element; arrays of different lengths are refused.
template <Record C>
void KRFcopy_array(std::span<const C> source, std::span<C> copy, KRTstatus& status) {
  if (source.size() != copy.size()) {
    add_error(status, "original and copy array of structures must be of same length (KRFcopy)");
    return;
  }
  for (std::size_t i = 0; i < source.size(); ++i) KRFcopy(source[i], copy[i], status);
}

/// Changes the length of an array of objects, keeping the first elements with preserve.
template <Record C>
void KRFrealloc(PlainArray<C, 1>& a, std::int32_t n, bool preserve, KRTstatus& status) {
  if (!a.allocated()) {
    KRFalloc(a, n, status);
    return;
  }
  const std::int32_t len = n < 1 ? 0 : n;
  if (a.size() == len) {
    if (!preserve) KRFdestroy_array(a.flat(), status);
    return;
  }
  if (!preserve) {
    KRFdealloc(a, status);
    KRFalloc(a, n, status);
    return;
  }
  PlainArray<C, 1> tmp;
  try {
    tmp.allocate({a.size()});
  } catch (const std::bad_alloc&) {
    KRFstatus_add(status, kFacMemory, kFatal, 2, "Failed to allocate array(KRFrealloc)");
    return;
  }
  for (Index i = 0; i < a.size(); ++i) KRFcopy(a.flat()[static_cast<std::size_t>(i)], tmp.flat()[static_cast<std::size_t>(i)], status);
  KRFdealloc(a, status);
  KRFalloc(a, n, status);
  const Index keep = std::min(tmp.size(), a.size());
  for (Index i = 0; i < keep; ++i) KRFcopy(tmp.flat()[static_cast<std::size_t>(i)], a.flat()[static_cast<std::size_t>(i)], status);
  KRFdestroy_array(tmp.flat(), status);
}

// Set from a reference object, and copy.

namespace detail {
template <class M>
void copy_member(M& dst, const M& src, KRTstatus& status) {
  if constexpr (std::is_same_v<M, KRTbase>) {
    // The base part travels separately (the copy sets it from the source at the end).
  } else if constexpr (Record<M>) {
    KRFcopy(src, dst, status);
  } else if constexpr (is_ptr<M>::value) {
    // Numbers are copied into storage the object owns, MATLAB-backed so that they can go back
    // without a copy; an absent source leaves the copy absent too (its old target is not released:
    // it may be shared).
    if (src.associated()) {
      const auto view = Grid<const typename is_ptr<M>::element, is_ptr<M>::rank>(src.grid());
      KRFset_array(dst, &view, status);
    } else {
      dst.nullify();
    }
  } else if constexpr (is_plain<M>::value) {
    using E = typename is_plain<M>::element;
    if constexpr (Record<E>) {
      if (!src.allocated()) {
        KRFdealloc(dst, status);
        return;
      }
      KRFrealloc(dst, static_cast<std::int32_t>(src.size()), false, status);
      KRFcopy_array<E>(src.flat(), dst.flat(), status);
    } else {
      dst = src;  // an unallocated source leaves the copy unallocated
    }
  } else if constexpr (is_std_array<M>::value) {
    if constexpr (Record<typename is_std_array<M>::element>)
      KRFcopy_array<typename is_std_array<M>::element>(src, dst, status);
    else
      dst = src;
  } else {
    dst = src;
  }
}
}  // namespace detail

namespace detail {
/// The name of a class's routine: "KRF", the verb, "_" and the short name ("KRFset_map").
template <HasBase C>
std::string routine_of(std::string_view verb) {
  return "KRF" + std::string(verb) + "_" + std::string(short_class_name(C::class_name));
}
/// The first test of a set: a reference given must be valid, else the object itself. True when
/// the set may go on (no error in the status, also none from before the call).
template <HasBase C>
bool set_may_proceed(const C& object, const C* reference, KRTstatus& status) {
  constexpr std::int32_t code = class_flags<C>().set_refusal_code;
  if (reference != nullptr) {
    if (!KRFvalid(*reference))
      add_error(status, "Reference object MUST be initialised (" + routine_of<C>("set") + ")", kFacClass, code);
  } else if (!KRFvalid(object)) {
    add_error(status, "Set can only be called on an initialised object (" + routine_of<C>("set") + ")", kFacClass,
              code);
  }
  return !failed(status);
}
/// Whether a hook's list of field names (`kept_by_set`, `given_when_valid`, ...) holds the name.
template <class Names>
constexpr bool names_field(const Names& names, std::string_view name) {
  return std::ranges::find(names, name) != std::ranges::end(names);
}

/// The object valid, holding every field of the reference. A class whose reference passes only
/// some fields takes them in a member `void take_reference(const C&, KRTstatus&)`; one whose set
/// with a reference leaves some fields as they are names them in `ClassFlags::kept_by_set`.
template <HasBase C>
void take_reference(C& object, const C& reference, KRTstatus& status) {
  KRFmark_valid(object);
  if (&reference == &object) return;
  if constexpr (requires { object.take_reference(reference, status); }) {
    object.take_reference(reference, status);
  } else {
    const auto kept = [](std::string_view name) { return names_field(class_flags<C>().kept_by_set, name); };
    std::apply(
        [&](const auto&... f) {
          ((kept(f.name) ? void() : copy_member(object.*(f.member), reference.*(f.member), status)), ...);
        },
        C::fields);
  }
}
}  // namespace detail

/// Set with a reference object: the reference must be valid; the object becomes valid and takes
/// every field of the reference, then its check runs.
template <HasBase C>
void KRFset_from_reference(C& object, const C& reference, KRTstatus& status) {
  if (!detail::set_may_proceed(object, &reference, status)) return;
  detail::take_reference(object, reference, status);
  KRFcheck(object, status);
}

/// Copies one object: every field when the source is valid, the base part in every case. A class
/// whose set with a reference takes only some fields supplies a member
/// `void set_reference(const C&, KRTstatus&)`, which the copy of a valid source then runs.
template <Record C>
void KRFcopy(const C& source, C& destination, KRTstatus& status) {
  if constexpr (std::is_same_v<C, KRTbase>) {
    KRFset_base(destination, status, {.reference = &source});
  } else if constexpr (HasBase<C>) {
    if (KRFvalid(source)) {
      if constexpr (requires { destination.set_reference(source, status); })
        destination.set_reference(source, status);
      else
        KRFset_from_reference(destination, source, status);
    }
    KRFset_base(destination.base, status, {.reference = &source.base});
  } else {
    destination = source;
  }
}

// Create, check and display.

/// The class's check; the object is marked valid unless the status then holds an error.
template <Record C>
void KRFcreate_one(C& o, KRTstatus& status) {
  KRFcheck(o, status);
  if constexpr (HasBase<C>)
    if (!failed(status)) KRFmark_valid(o);
}
template <Record C>
void KRFcheck_array(std::span<const C> a, KRTstatus& status) {
  for (const C& o : a) KRFcheck(o, status);
}
/// Check and mark each element in turn, stopping at the first error (a base part on its own is
/// checked the same way, and keeps its flag). A class without a valid flag has nothing to mark:
/// every element is checked.
template <Record C>
void KRFcreate_array(std::span<C> a, KRTstatus& status) {
  if constexpr (HasBase<C> || std::is_same_v<C, KRTbase>) {
    for (C& o : a) {
      KRFcheck(o, status);
      if (failed(status)) return;
      if constexpr (HasBase<C>) KRFmark_valid(o);
    }
  } else {
    KRFcheck_array<C>(a, status);
  }
}

/// Prints the object on the command window under the title "<class> class".
template <Record C>
void KRFdisplay(C& o, KRTstatus& status) {
  KRToperation op;
  KRBsetOperationDisplay(op, std::string(C::class_name) + " class", status);
  KRFvisit(op, " ", o, status);
  KRBclearOperation(op, status);
}
/// Displays the first five elements at most.
template <Record C>
void KRFdisplay_array(std::span<C> a, KRTstatus& status) {
  if (a.size() > 5)
    KRFstatus_add(status, kFacClass, kInformation, 2, "Array size > 5; only displaying first 5 entries");
  for (std::size_t i = 0; i < std::min<std::size_t>(a.size(), 5); ++i) KRFdisplay(a[i], status);
}

// Get and set by name: every field of that name, at every depth of the object, is matched.

/// The value of the last field of that name met in visiting order (the result keeps its tag 0 when
/// nothing matches). Arrays are referred to in place.
template <Record C>
void KRFget_by_name(C& o, std::string_view name, KRTwrapped& result, KRTstatus& status) {
  KRToperation op;
  KRBsetOperationGet(op, KRTget_by_name_target{&result, Text256(name)}, status);
  KRFvisit(op, " ", o, status);
  KRBclearOperation(op, status);
}
/// Sets every field of that name in the object's tree from the wrapped value.
template <Record C>
void KRFset_by_name(C& o, std::string_view name, const KRTwrapped& value, KRTstatus& status) {
  KRToperation op;
  KRBsetOperationSet(op, KRTset_by_name_target{value, Text256(name)}, status);
  KRFvisit(op, " ", o, status);
  KRBclearOperation(op, status);
}

// NeXus files

namespace detail {
/// The walk over the object in the entry's group, made and opened (write) or opened (read); the
/// fields are visited when `begun`, called with the group open, says that the walk may go on.
template <Record C, class Target, class Begun>
void file_walk(C& o, const KRTfileio& file, const Text256& entry_name, KRTstatus& status, Begun begun) {
  KRToperation op;
  const KRTfile_target target{file, entry_name};
  if constexpr (std::is_same_v<Target, KRTfile_read_target>)
    KRBsetOperationFileRead(op, target, status);
  else
    KRBsetOperationFileWrite(op, target, status);
  KRBoperationBegin(op, C::class_name, entry_name.trimmed(), status);
  if (begun()) KRFvisit(op, " ", o, status);
  KRBoperationEnd(op, entry_name.trimmed(), status);
  KRBclearOperation(op, status);
}
template <Record C, class Target>
void file_walk(C& o, const KRTfileio& file, const Text256& entry_name, KRTstatus& status) {
  file_walk<C, Target>(o, file, entry_name, status, [] { return true; });
}

template <Record C, class Target>
void file_run(C& o, const KRTfileio& file, Text256& entry_name, KRTstatus& status) {
  if (entry_name.blank()) entry_name = short_class_name(C::class_name);
  // Refused before the group is made or opened: the file stays as it was and the object unread.
  constexpr bool read = std::is_same_v<Target, KRTfile_read_target>;
  const std::string routine = std::string(read ? "KRFfile_read_" : "KRFfile_write_") +
                              std::string(short_class_name(C::class_name));
  const std::string_view entry = entry_name.trimmed();
  if (!KRBcheckNexusName("entry name", entry, routine, status)) return;
  if (KRFfile_given_up(file, routine, status)) return;
  if constexpr (read) {
    // A marked entry is refused before anything of it is read: it may hold parts of two objects.
    if (KRFfile_entry_readable(file, entry, C::class_name, routine, status))
      file_walk<C, Target>(o, file, entry_name, status);
  } else {
    if (!KRFfile_entry_writable(file, entry, routine, status)) return;
    // The entry is marked before the walk changes anything of it, and the mark goes only when the
    // whole object is in the file: what this write reports is told apart from what came before.
    KRTstatus own = status;
    own.severity = kSuccess;
    file_walk<C, Target>(o, file, entry_name, own, [&] { return KRFfile_mark_entry(file, entry, routine, own); });
    KRFfile_flush(file, routine, entry, own);
    if (!failed(own)) KRFfile_unmark_entry(file, entry, routine, own);
    KRFstatus_take(status, own);
  }
}
}  // namespace detail

namespace detail {
/// The read or write of an unstored class: its text, and nothing else.
template <Unstored C>
void unstored(std::string_view text, KRTstatus& status) {
  if constexpr (unstored_fails<C>())
    add_error(status, text);
  else
    KRFwrite_line(text, status);
}
}  // namespace detail

/// Reads one object from the open file, from the group named by the entry name (blank: short name).
/// An unstored class touches no file and leaves the object as it was.
template <Record C>
void KRFfile_read(C& o, const KRTfileio& file, Text256& entry_name, KRTstatus& status) {
  if constexpr (Unstored<C>)
    detail::unstored<C>(C::unstored_read, status);
  else
    detail::file_run<C, KRTfile_read_target>(o, file, entry_name, status);
}
/// Writes one object to the open file as the group named by the entry name (blank: short name).
template <Record C>
void KRFfile_write(C& o, const KRTfileio& file, Text256& entry_name, KRTstatus& status) {
  if constexpr (Unstored<C>)
    detail::unstored<C>(C::unstored_write, status);
  else
    detail::file_run<C, KRTfile_write_target>(o, file, entry_name, status);
}

/// The warning of a populate-from-file that finds no file of its class in the data source: the
/// class's full name, this, its short name and ")".
inline constexpr std::string_view kNotInDataSource = " file not defined in data_source (KRFpopulate_file_";

/// Reads the object from the NeXus file that the data source names for its class: the short name is
/// both the datatype looked up and the entry read, and the object keeps the valid flag it was stored
/// with. Without such an item a warning, and the object stays as it was.
template <Record C>
void KRFpopulate_file(C& o, const KRTdata_source& source, KRTstatus& status) {
  constexpr std::string_view short_name = short_class_name(C::class_name);
  static_assert(is_datatype_keyword(short_name), "the class's datatype is missing from kDatatypeKeywords");
  Text256 path, object_name;  // the object name is not used: the entry is the short name
  bool found = false;
  KRFfindpath_data_source(source, short_name, path, object_name, found, status);
  if (!found) {
    KRFstatus_add(status, kFacClass, kWarning, 4,
                  std::string(C::class_name) + std::string(kNotInDataSource) + std::string(short_name) + ")");
    return;
  }
  KRTfileio file;
  KRFfile_open(file, path.trimmed(), kFileRead, status);
  // Only a file that did not open stops the read: an earlier error in the status must not leave an
  // open file behind.
  if (file_table_find(file) == nullptr) return;
  Text256 entry(short_name);
  KRFfile_read(o, file, entry, status);
  KRFfile_close(file, status);
  KRFcheck(o, status);
}

/// Reads the object from a NeXus file given by name, then checks it.
template <Record C>
void KRFread_nexus(C& o, std::string_view file_name, KRTstatus& status, std::string_view entry_name = {}) {
  KRTfileio file;
  KRFfile_open(file, file_name, kFileRead, status);
  if (file_table_find(file) == nullptr) return;  // as above
  Text256 entry(entry_name.empty() ? short_class_name(C::class_name) : entry_name);
  KRFfile_read(o, file, entry, status);
  KRFfile_close(file, status);
  KRFcheck(o, status);
}

}  // namespace vx
