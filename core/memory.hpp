// The memory module: arrays kept inside MATLAB arrays so that results reach MATLAB without a copy,
// the per-call registry that remembers which MATLAB array holds a pointer array's storage, and the
// owning plain arrays that never live in MATLAB.
//
// Each element type and rank is one instance (`_d1`..`_d4` reals, `_i1`..`_i4` 32-bit integers,
// `_c1` lists of texts); the generic templates below serve all of them and the suffixed names are
// one-line aliases.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <typeinfo>

#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"


namespace vx {

/// Opaque handle of a MATLAB array (the host's mxArray*).
using MxHandle = void*;

// ---------------------------------------------------------------------------------------------
// Registry

/// What a lookup of the registry finds.
struct MemoryLookup {
  bool owned = false;
  MxHandle mx_array = nullptr;
  bool handed_out = false;  // already stored into a result: MATLAB owns it now
};

/// Records that the storage of the pointer array is the data of `mx_array`.
template <class T, int R>
void KRFmemory_register(const PtrArray<T, R>& array, MxHandle mx_array, bool owned);
/// The (owned, MATLAB array) of the newest matching record, or (false, none).
template <class T, int R>
MemoryLookup KRFmemory_lookup(const PtrArray<T, R>& array, bool take_ownership, bool unlink);
/// The MATLAB array a sender stores into a result for this pointer array: the registered array
/// itself the first time (marked handed out, so that it is never released afterwards), a duplicate of
/// it on every later send, null when the storage is not MATLAB-backed.
template <class T, int R>
MxHandle KRFmemory_hand_out(const PtrArray<T, R>& array);
/// While one lives, the object is a working copy that nothing reads after the operation now using
/// it, so that operation may compute its result into the object's storage instead of new arrays.
/// A routine grants an object it was granted on to a part only for that part's last use.
class Consumable {
 public:
  template <class T>
  explicit Consumable(const T* object) : Consumable(object, typeid(T)) {}  // null grants nothing
  ~Consumable();
  Consumable(const Consumable&) = delete;
  Consumable& operator=(const Consumable&) = delete;

 private:
  Consumable(const void* object, const std::type_info& type);
  bool granted_;
};
/// Whether a living Consumable names the object (by its address and type).
template <class T>
bool KRFmemory_is_consumable(const T* object) {
  return is_consumable(object, typeid(T));
}
bool is_consumable(const void* object, const std::type_info& type);
/// Points `to` at the storage of `from`, an array of a consumable object (the caller has asked),
/// when that storage is an array the library made in this call and has not sent: the result then
/// takes it over, and is what gets sent. False leaves `to` as it is.
template <class T, int R>
bool KRFmemory_take_storage(PtrArray<T, R>& to, const PtrArray<T, R>& from);
/// Empties the registry of one instance.
template <class T, int R>
void KRFmemory_cleanup(KRTstatus& status);
/// Empties all nine registries, `_d1`..`_d4`, `_i1`..`_i4`, `_c1`.
void KRFmemory_cleanup_all(KRTstatus& status);
/// Number of records held by one instance (for tests and diagnostics).
template <class T, int R>
std::size_t memory_registry_size();

/// Points the array at a raw block with the given extents (first R entries, negative as 0).
template <class T, int R>
void KRFmemory_set_pointer(PtrArray<T, R>& array, T* address, std::span<const std::int32_t> extents);

/// Releases a MATLAB-backed array (destroying the MATLAB array when owned) and makes it null.
template <class T, int R>
void KRFdeallocDims(PtrArray<T, R>& array, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// MATLAB-backed arrays

/// Points the array at the data of a new MATLAB array of the given extents, registered as owned.
template <class T, int R>
void KRFallocDims(PtrArray<T, R>& array, std::span<const std::int32_t> extents, KRTstatus& status);
/// Changes the extents; with preserve the elements keep their places in storage order.
template <class T, int R>
void KRFreallocDims(PtrArray<T, R>& array, std::span<const std::int32_t> extents, bool preserve, KRTstatus& status);

template <class T, int R>
void KRFallocDims(PtrArray<T, R>& array, std::initializer_list<std::int32_t> extents, KRTstatus& status) {
  KRFallocDims(array, std::span<const std::int32_t>(extents.begin(), extents.size()), status);
}
template <class T, int R>
void KRFreallocDims(PtrArray<T, R>& array, std::initializer_list<std::int32_t> extents, bool preserve,
                    KRTstatus& status) {
  KRFreallocDims(array, std::span<const std::int32_t>(extents.begin(), extents.size()), preserve, status);
}

/// Copies between an array and a flat block of n elements; a count other than n is refused.
template <class T>
void copyToVector(std::span<const T> array, std::span<T> vector, Index n, KRTstatus& status);
template <class T>
void copyFromVector(std::span<const T> vector, std::span<T> array, Index n, KRTstatus& status);
template <class T>
void copyToMemory(std::span<const T> array, T* block, Index n, KRTstatus& status);
template <class T>
void copyFromMemory(const T* block, std::span<T> array, Index n, KRTstatus& status);

/// A new real MATLAB numeric array of the named class ("double", "int32", "char"), or null.
MxHandle KRBcreateNumericArray(int ndims, std::span<const std::int32_t> dims, std::string_view class_name);
/// MATLAB's class identifier of "double" (6), "char" (4), "int32" (12), else 0.
int KRBclassIDFromClassName(std::string_view class_name);
int krClassIDFromClassName(const char* name);

/// Destroys the MATLAB array when the handle is not null and sets the handle to null.
void KRBdestroyArray(MxHandle& handle);
void* KRBgetData(MxHandle handle);
MxHandle KRBduplicateUnlessOwned(MxHandle handle, bool owned);
void KRFpeek_integer(const void* address, std::int32_t& value);

/// Per-call start: nothing to prepare, returns 0.
int KRFcall_start();
/// Per-call end: empties every registry, prints pending messages, resets the status.
void KRFcall_end(KRTstatus& status);

// clang-format off
// Suffixed names of the instances.
inline void KRFallocDims_d1(PtrArray<double, 1>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_d1(PtrArray<double, 1>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_d1(PtrArray<double, 1>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_d2(PtrArray<double, 2>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_d2(PtrArray<double, 2>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_d2(PtrArray<double, 2>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_d3(PtrArray<double, 3>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_d3(PtrArray<double, 3>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_d3(PtrArray<double, 3>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_d4(PtrArray<double, 4>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_d4(PtrArray<double, 4>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_d4(PtrArray<double, 4>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_ext_d1(PtrArray<double, 1>& a, std::int32_t n, KRTstatus& s) { KRFallocDims(a, {n}, s); }
inline void KRFallocDims_ext_d2(PtrArray<double, 2>& a, std::int32_t n1, std::int32_t n2, KRTstatus& s) {
  KRFallocDims(a, {n1, n2}, s);
}
inline void KRFreallocDims_ext_d1(PtrArray<double, 1>& a, std::int32_t n, bool p, KRTstatus& s) {
  KRFreallocDims(a, {n}, p, s);
}
inline void KRFallocDims_i1(PtrArray<std::int32_t, 1>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_i1(PtrArray<std::int32_t, 1>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_i1(PtrArray<std::int32_t, 1>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_i2(PtrArray<std::int32_t, 2>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_i2(PtrArray<std::int32_t, 2>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_i2(PtrArray<std::int32_t, 2>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_i3(PtrArray<std::int32_t, 3>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_i3(PtrArray<std::int32_t, 3>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_i3(PtrArray<std::int32_t, 3>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_i4(PtrArray<std::int32_t, 4>& a, std::span<const std::int32_t> e, KRTstatus& s) { KRFallocDims(a, e, s); }
inline void KRFreallocDims_i4(PtrArray<std::int32_t, 4>& a, std::span<const std::int32_t> e, bool p, KRTstatus& s) { KRFreallocDims(a, e, p, s); }
inline void KRFdeallocDims_i4(PtrArray<std::int32_t, 4>& a, KRTstatus& s) { KRFdeallocDims(a, s); }
inline void KRFallocDims_ext_i1(PtrArray<std::int32_t, 1>& a, std::int32_t n, KRTstatus& s) { KRFallocDims(a, {n}, s); }
inline void KRFallocDims_ext_i2(PtrArray<std::int32_t, 2>& a, std::int32_t n1, std::int32_t n2, KRTstatus& s) {
  KRFallocDims(a, {n1, n2}, s);
}
inline void KRFreallocDims_ext_i1(PtrArray<std::int32_t, 1>& a, std::int32_t n, bool p, KRTstatus& s) {
  KRFreallocDims(a, {n}, p, s);
}
// clang-format on

// ---------------------------------------------------------------------------------------------
// Plain arrays

/// Fill value of new elements of a preserving resize: NaN for reals, 0 for integers, "NaN" for texts.
template <class T>
T plain_fill_value() {
  if constexpr (std::is_floating_point_v<T>)
    return fill_nan();
  else if constexpr (std::is_integral_v<T>)
    return T{0};
  else
    return T("NaN");
}

/// Releases the array when it is allocated.
template <class T, int R>
void free_plain_array(PlainArray<T, R>& array, KRTstatus& status);
/// Allocates with the given extents (negative as 0), releasing it first when allocated.
template <class T, int R>
void alloc_plain_array(PlainArray<T, R>& array, std::span<const std::int32_t> extents, KRTstatus& status);
/// Changes the extents; with preserve the contents stay in storage order, new elements get the fill.
template <class T, int R>
void realloc_plain_array(PlainArray<T, R>& array, std::span<const std::int32_t> extents, bool preserve,
                         KRTstatus& status);

template <class T, int R>
void alloc_plain_array(PlainArray<T, R>& array, std::initializer_list<std::int32_t> extents, KRTstatus& status) {
  alloc_plain_array(array, std::span<const std::int32_t>(extents.begin(), extents.size()), status);
}
template <class T, int R>
void realloc_plain_array(PlainArray<T, R>& array, std::initializer_list<std::int32_t> extents, bool preserve,
                         KRTstatus& status) {
  realloc_plain_array(array, std::span<const std::int32_t>(extents.begin(), extents.size()), preserve, status);
}

}  // namespace vx

#include "core/plain_array_impl.hpp"
