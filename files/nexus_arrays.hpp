// Numeric array items of object files: 32-bit integers (NX_INT32) and reals (NX_FLOAT64) of rank 1
// to 4, stored uncompressed as items of the array's shape (dimensions listed slowest first, so the
// extents reversed; data in memory order). One generic operation each for reading into a fixed
// shape, into a plain (allocatable) array, into a MATLAB-backed pointer array, and for writing; the
// suffixed names are aliases.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "core/array.hpp"
#include "core/status.hpp"
#include "files/fileio.hpp"

namespace vx {

namespace detail {
template <class T, int R>
void file_read_fixed(const KRTfileio& file, std::string_view name, T* data, const std::array<Index, R>& extents,
                     Index stride, KRTstatus& status);
template <class T, int R>
void file_write(const KRTfileio& file, std::string_view name, const T* data, const std::array<Index, R>& extents,
                Index stride, KRTstatus& status);
}  // namespace detail

/// Reads the item into an array of fixed shape, whose extents it must have exactly.
template <class T, int R>
void KRBfileRead(const KRTfileio& file, std::string_view name, Grid<T, R> array, KRTstatus& status) {
  detail::file_read_fixed<T, R>(file, name, array.data(), array.extents(), 1, status);
}
/// The same for a rank-1 section of a larger array (any stride).
template <class T>
void KRBfileRead(const KRTfileio& file, std::string_view name, Vec<T> array, KRTstatus& status) {
  detail::file_read_fixed<T, 1>(file, name, array.data(), {array.size()}, array.stride(), status);
}
/// Sizes the plain array to the item's extents (contents not kept) and reads the item into it. An
/// item that is absent leaves the array unallocated without an error: empty arrays are not written.
template <class T, int R>
void KRBfileReadAlloc(const KRTfileio& file, std::string_view name, PlainArray<T, R>& array, KRTstatus& status);
/// Makes the pointer array refer to MATLAB-backed storage of the item's extents and reads the item
/// into it. An item that is absent leaves the array unassociated without an error.
template <class T, int R>
void KRBfileReadPtr(const KRTfileio& file, std::string_view name, PtrArray<T, R>& array, KRTstatus& status);
/// Writes the whole array as the item: made when absent; an existing item must have this type and
/// rank and at least these extents, and afterwards reads back as this array alone.
template <class T, int R>
void KRBfileWrite(const KRTfileio& file, std::string_view name, Grid<T, R> array, KRTstatus& status) {
  detail::file_write<std::remove_const_t<T>, R>(file, name, array.data(), array.extents(), 1, status);
}
template <class T>
void KRBfileWrite(const KRTfileio& file, std::string_view name, Vec<T> array, KRTstatus& status) {
  detail::file_write<std::remove_const_t<T>, 1>(file, name, array.data(), {array.size()}, array.stride(), status);
}

// clang-format off
inline void KRBfileRead_i1(const KRTfileio& f, std::string_view n, Vec<std::int32_t> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_i2(const KRTfileio& f, std::string_view n, Grid<std::int32_t, 2> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_i3(const KRTfileio& f, std::string_view n, Grid<std::int32_t, 3> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_i4(const KRTfileio& f, std::string_view n, Grid<std::int32_t, 4> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_d1(const KRTfileio& f, std::string_view n, Vec<double> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_d2(const KRTfileio& f, std::string_view n, Grid<double, 2> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_d3(const KRTfileio& f, std::string_view n, Grid<double, 3> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }
inline void KRBfileRead_d4(const KRTfileio& f, std::string_view n, Grid<double, 4> a, KRTstatus& s) { KRBfileRead(f, n, a, s); }

inline void KRBfileReadAlloc_i1(const KRTfileio& f, std::string_view n, PlainArray<std::int32_t, 1>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_i2(const KRTfileio& f, std::string_view n, PlainArray<std::int32_t, 2>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_i3(const KRTfileio& f, std::string_view n, PlainArray<std::int32_t, 3>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_i4(const KRTfileio& f, std::string_view n, PlainArray<std::int32_t, 4>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_d1(const KRTfileio& f, std::string_view n, PlainArray<double, 1>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_d2(const KRTfileio& f, std::string_view n, PlainArray<double, 2>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_d3(const KRTfileio& f, std::string_view n, PlainArray<double, 3>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }
inline void KRBfileReadAlloc_d4(const KRTfileio& f, std::string_view n, PlainArray<double, 4>& a, KRTstatus& s) { KRBfileReadAlloc(f, n, a, s); }

inline void KRBfileReadPtr_i1(const KRTfileio& f, std::string_view n, PtrArray<std::int32_t, 1>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_i2(const KRTfileio& f, std::string_view n, PtrArray<std::int32_t, 2>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_i3(const KRTfileio& f, std::string_view n, PtrArray<std::int32_t, 3>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_i4(const KRTfileio& f, std::string_view n, PtrArray<std::int32_t, 4>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_d1(const KRTfileio& f, std::string_view n, PtrArray<double, 1>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_d2(const KRTfileio& f, std::string_view n, PtrArray<double, 2>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_d3(const KRTfileio& f, std::string_view n, PtrArray<double, 3>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }
inline void KRBfileReadPtr_d4(const KRTfileio& f, std::string_view n, PtrArray<double, 4>& a, KRTstatus& s) { KRBfileReadPtr(f, n, a, s); }

inline void KRBfileWrite_i1(const KRTfileio& f, std::string_view n, Vec<const std::int32_t> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_i2(const KRTfileio& f, std::string_view n, Grid<const std::int32_t, 2> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_i3(const KRTfileio& f, std::string_view n, Grid<const std::int32_t, 3> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_i4(const KRTfileio& f, std::string_view n, Grid<const std::int32_t, 4> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_d1(const KRTfileio& f, std::string_view n, Vec<const double> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_d2(const KRTfileio& f, std::string_view n, Grid<const double, 2> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_d3(const KRTfileio& f, std::string_view n, Grid<const double, 3> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
inline void KRBfileWrite_d4(const KRTfileio& f, std::string_view n, Grid<const double, 4> a, KRTstatus& s) { KRBfileWrite(f, n, a, s); }
// clang-format on

}  // namespace vx
