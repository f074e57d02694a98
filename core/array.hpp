// Array views and arrays of rank 1 to 4: column-major storage, the first index fastest.
//
// `Vec` is a strided rank-1 view (a column or a row of a larger array, used in place).
// `Grid` is a contiguous rank-R view. `PtrArray` is a nullable, non-owning Grid: the fields whose
// storage may be the data of a MATLAB array. `PlainArray` owns its storage and is never registered.
// Indices taken by the C++ accessors are 0-based; indices that are part of the library's interface
// (bin numbers, positions in messages) stay 1-based where the routines say so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <type_traits>
#include <vector>

namespace vx {

using Index = std::ptrdiff_t;

/// Strided rank-1 view.
template <class T>
class Vec {
 public:
  Vec() = default;
  Vec(T* p, Index n, Index stride = 1) : p_(p), n_(n < 0 ? 0 : n), s_(stride) {}
  // A brace list of numbers such as {0, 1, 2} would otherwise become (null, 1, 2).
  Vec(std::nullptr_t, Index, Index = 1) = delete;
  Vec(std::span<T> s) : p_(s.data()), n_(static_cast<Index>(s.size())) {}  // NOLINT
  template <class A>
    requires requires(A& a) { std::span<T>(a); }
  Vec(A& a) : Vec(std::span<T>(a)) {}  // NOLINT: vectors and arrays view as Vec
  template <class U>
    requires std::is_same_v<const U, T>
  Vec(const Vec<U>& o) : p_(o.data()), n_(o.size()), s_(o.stride()) {}  // NOLINT

  T& operator[](Index i) const { return p_[i * s_]; }
  [[nodiscard]] Index size() const { return n_; }
  [[nodiscard]] Index stride() const { return s_; }
  [[nodiscard]] T* data() const { return p_; }
  [[nodiscard]] bool empty() const { return n_ == 0; }
  [[nodiscard]] bool contiguous() const { return s_ == 1; }
  /// Elements [first, first + count).
  [[nodiscard]] Vec sub(Index first, Index count) const { return Vec(p_ + first * s_, count, s_); }

 private:
  T* p_ = nullptr;
  Index n_ = 0;
  Index s_ = 1;
};

/// Number of elements of a list of extents, a negative extent counting as 0.
template <std::size_t R>
Index element_count(const std::array<Index, R>& ext) {
  Index n = 1;
  for (Index e : ext) n *= (e < 0 ? 0 : e);
  return n;
}

/// Contiguous column-major rank-R view.
template <class T, int R>
class Grid {
  static_assert(R >= 1 && R <= 4);

 public:
  using Extents = std::array<Index, R>;
  static constexpr int rank = R;

  Grid() { ext_.fill(0); }
  Grid(T* p, const Extents& ext) : p_(p), ext_(ext) {
    for (auto& e : ext_)
      if (e < 0) e = 0;
  }
  template <class U>
    requires std::is_same_v<const U, T>
  Grid(const Grid<U, R>& o) : p_(o.data()), ext_(o.extents()) {}  // NOLINT

  [[nodiscard]] T* data() const { return p_; }
  [[nodiscard]] const Extents& extents() const { return ext_; }
  [[nodiscard]] Index extent(int d) const { return ext_[static_cast<std::size_t>(d)]; }
  [[nodiscard]] Index size() const { return element_count(ext_); }
  [[nodiscard]] std::span<T> flat() const { return {p_, static_cast<std::size_t>(size())}; }
  [[nodiscard]] Vec<T> vec() const { return Vec<T>(p_, size()); }

  template <class... I>
    requires(sizeof...(I) == R)
  T& operator()(I... idx) const {
    const Index ii[] = {static_cast<Index>(idx)...};
    Index off = 0, mul = 1;
    for (int d = 0; d < R; ++d) {
      off += ii[d] * mul;
      mul *= ext_[static_cast<std::size_t>(d)];
    }
    return p_[off];
  }

  /// Column j (all first-index positions at one second-index position): one spectrum.
  [[nodiscard]] Vec<T> column(Index j) const
    requires(R == 2)
  {
    return Vec<T>(p_ + j * ext_[0], ext_[0], 1);
  }
  /// Row i, strided across the columns.
  [[nodiscard]] Vec<T> row(Index i) const
    requires(R == 2)
  {
    return Vec<T>(p_ + i, ext_[1], ext_[0]);
  }

 private:
  T* p_ = nullptr;
  Extents ext_;
};

template <class T>
using Mat = Grid<T, 2>;

/// A nullable, non-owning array reference: null or associated with storage it does not own.
/// An associated array with no elements may have no data address.
template <class T, int R>
class PtrArray {
 public:
  using Extents = typename Grid<T, R>::Extents;
  static constexpr int rank = R;
  using value_type = T;

  PtrArray() = default;
  [[nodiscard]] bool associated() const { return associated_; }
  void nullify() {
    associated_ = false;
    grid_ = Grid<T, R>();
  }
  void associate(T* p, const Extents& ext) {
    grid_ = Grid<T, R>(p, ext);
    associated_ = true;
  }
  [[nodiscard]] const Grid<T, R>& grid() const { return grid_; }
  [[nodiscard]] T* data() const { return grid_.data(); }
  [[nodiscard]] const Extents& extents() const { return grid_.extents(); }
  [[nodiscard]] Index extent(int d) const { return grid_.extent(d); }
  [[nodiscard]] Index size() const { return associated_ ? grid_.size() : 0; }
  [[nodiscard]] std::span<T> flat() const { return associated_ ? grid_.flat() : std::span<T>(); }
  [[nodiscard]] Vec<T> vec() const { return associated_ ? grid_.vec() : Vec<T>(); }
  template <class... I>
  T& operator()(I... idx) const {
    return grid_(idx...);
  }
  [[nodiscard]] Vec<T> column(Index j) const
    requires(R == 2)
  {
    return grid_.column(j);
  }
  [[nodiscard]] Vec<T> row(Index i) const
    requires(R == 2)
  {
    return grid_.row(i);
  }

 private:
  Grid<T, R> grid_;
  bool associated_ = false;
};

/// An owning array, allocated or not. Never registered with the memory registry.
template <class T, int R>
class PlainArray {
 public:
  using Extents = typename Grid<T, R>::Extents;
  static constexpr int rank = R;
  using value_type = T;

  PlainArray() { ext_.fill(0); }
  [[nodiscard]] bool allocated() const { return allocated_; }
  /// Allocates with the given extents (negative ones as 0), replacing what was there. Elements are
  /// value-initialised.
  void allocate(const Extents& ext) {
    ext_ = ext;
    for (auto& e : ext_)
      if (e < 0) e = 0;
    data_.assign(static_cast<std::size_t>(element_count(ext_)), T{});
    allocated_ = true;
  }
  void release() {
    data_.clear();
    data_.shrink_to_fit();
    ext_.fill(0);
    allocated_ = false;
  }
  [[nodiscard]] const Extents& extents() const { return ext_; }
  [[nodiscard]] Index extent(int d) const { return ext_[static_cast<std::size_t>(d)]; }
  [[nodiscard]] Index size() const { return static_cast<Index>(data_.size()); }
  T* data() { return data_.data(); }
  [[nodiscard]] const T* data() const { return data_.data(); }
  std::span<T> flat() { return data_; }
  [[nodiscard]] std::span<const T> flat() const { return data_; }
  Grid<T, R> grid() { return Grid<T, R>(data_.data(), ext_); }
  [[nodiscard]] Grid<const T, R> grid() const { return Grid<const T, R>(data_.data(), ext_); }
  Vec<T> vec() { return Vec<T>(data_.data(), size()); }
  [[nodiscard]] Vec<const T> vec() const { return Vec<const T>(data_.data(), size()); }
  template <class... I>
  T& operator()(I... idx) {
    return grid()(idx...);
  }
  template <class... I>
  const T& operator()(I... idx) const {
    return grid()(idx...);
  }
  friend bool operator==(const PlainArray& a, const PlainArray& b) {
    return a.allocated_ == b.allocated_ && a.ext_ == b.ext_ && a.data_ == b.data_;
  }

 private:
  std::vector<T> data_;
  Extents ext_;
  bool allocated_ = false;
};

/// The quiet NaN with the sign bit set (FFF8000000000000): the fill of new real elements.
inline double fill_nan() { return -std::numeric_limits<double>::quiet_NaN(); }

}  // namespace vx
