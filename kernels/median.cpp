#include "kernels/median.hpp"

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace vx {
namespace {

// Pads that complete the last group of seven, and the starting bounds of the final pick. They
// must lie at or beyond every value: the infinities for reals, the extreme integers for integers
// (a value equal to a pad is ranked correctly all the same).
template <class T>
constexpr T pad_low() {
  if constexpr (std::is_floating_point_v<T>)
    return -std::numeric_limits<T>::infinity();
  else
    return std::numeric_limits<T>::lowest();
}
template <class T>
constexpr T pad_high() {
  if constexpr (std::is_floating_point_v<T>)
    return std::numeric_limits<T>::infinity();
  else
    return std::numeric_limits<T>::max();
}

// The selection over x(1..n) without NaN, n >= 1. Positions below are 1-based: w[0] is unused.
template <class T>
class Selection {
 public:
  explicit Selection(Vec<const T> x) : x_(x), n_(x.size()), w_(static_cast<std::size_t>(n_ + 7)) {}

  T run() {
    Index m = (n_ + 1) / 2;
    if (n_ <= 34) return small(m);

    for (Index s = 1; s <= n_ - 6; s += 7) {
      min_to_front(s, 7);
      for (Index i = s + 2; i <= s + 6; ++i) insert_left(i, s);
    }
    const Index r = 7 * (n_ / 7);
    Index t = n_;
    if (r < n_) {
      for (Index i = r + 1; i <= n_; ++i) w(i) = X(i);
      bool high = true;
      for (Index i = n_ + 1; i <= r + 7; ++i, high = !high) {
        w(i) = high ? pad_high<T>() : pad_low<T>();
        if (!high) ++m;  // a low pad sits below every value and shifts the wanted rank up
      }
      for (Index i = r + 2; i <= r + 7; ++i) insert_left(i, r + 1);
      t = r + 7;
    }

    const Index g = t / 7;
    std::vector<T> medians(static_cast<std::size_t>(g));
    for (Index k = 0; k < g; ++k) medians[static_cast<std::size_t>(k)] = w(7 * k + 4);
    const T p = Selection<T>(Vec<const T>(medians)).run();

    lo_.resize(static_cast<std::size_t>(g));
    hi_.resize(static_cast<std::size_t>(g));
    Index at_most = 0, equal = 0;
    for (Index k = 0; k < g; ++k) {
      const Index s = 7 * k + 1;
      Index j = s + 3;
      if (w(s + 3) > p)
        j = w(s + 1) > p ? s : (w(s + 1) < p ? s + 2 : s + 1);
      else if (w(s + 3) < p)
        j = w(s + 5) > p ? s + 4 : (w(s + 5) < p ? s + 6 : s + 5);
      Index l = j, h = j + 1;
      if (w(j) > p) {
        at_most += j - s;
        l = j - 1;
        h = j;
      } else if (w(j) < p) {
        at_most += j - s + 1;
      } else {
        at_most += j - s + 1;
        ++equal;
        for (l = j - 1; l >= s && w(l) == p; --l) ++equal;
        for (; h <= s + 6 && w(h) == p; ++h) ++equal, ++at_most;
      }
      lo_[static_cast<std::size_t>(k)] = l;
      hi_[static_cast<std::size_t>(k)] = h;
    }

    if (at_most - equal >= m) return pick_below(g, at_most - equal - m + 1);
    if (at_most >= m) return p;
    return pick_above(g, m - at_most);
  }

 private:
  T X(Index i) const { return x_[i - 1]; }
  T& w(Index i) { return w_[static_cast<std::size_t>(i)]; }

  // Copies x(s..s+len-1) to w with the smallest value brought to w(s).
  void min_to_front(Index s, Index len) {
    const Index e = s + len - 1;
    T v;
    if (X(e) > X(s)) {
      v = X(s);
      w(e) = X(e);
    } else {
      v = X(e);
      w(e) = X(s);
    }
    for (Index i = e - 1; i > s; --i) {
      if (X(i) < v) {
        w(i) = v;
        v = X(i);
      } else {
        w(i) = X(i);
      }
    }
    w(s) = v;
  }

  // Straight insertion of w(i) into w(floor..i-1); the move never goes below floor.
  void insert_left(Index i, Index floor) {
    const T v = w(i);
    Index j = i;
    for (; j > floor && w(j - 1) > v; --j) w(j) = w(j - 1);
    w(j) = v;
  }

  T small(Index m) {
    min_to_front(1, n_);
    for (Index i = 3; i <= m; ++i) insert_left(i, 1);
    for (Index i = m + 1; i <= n_; ++i) {
      if (!(w(i) < w(m))) continue;
      const T v = w(i);
      Index j = m;  // the old w(m) is dropped
      for (; j > 1 && w(j - 1) > v; --j) w(j) = w(j - 1);
      w(j) = v;
    }
    return w(m);
  }

  // The list w(1..K), sharing w with the groups: its c-th entry is written only after at least c
  // values have been read, in increasing position, so no unread group value is overwritten.

  // The K-th largest of the values below the pivot: the list in descending order.
  T pick_below(Index g, Index K) {
    Index c = 0;
    T t = pad_low<T>();
    auto insert = [&](T v) {
      Index q = c < K ? ++c : K;
      for (; q > 1 && w(q - 1) < v; --q) w(q) = w(q - 1);
      w(q) = v;
      t = w(c);
    };
    for (Index k = 0; k < g; ++k) {
      const Index s = 7 * k + 1, l = lo_[static_cast<std::size_t>(k)];
      if (c < K) {
        for (Index q = s; q <= l; ++q) {
          const T v = w(q);
          if (v > t) {
            insert(v);
          } else if (c < K) {
            w(++c) = v;
            t = v;
          }
        }
      } else {
        for (Index q = l; q >= s && w(q) > t; --q) insert(w(q));
      }
    }
    return t;
  }

  // The K-th smallest of the values above the pivot: the list in ascending order.
  T pick_above(Index g, Index K) {
    Index c = 0;
    T t = pad_high<T>();
    auto insert = [&](T v) {
      Index q = c < K ? ++c : K;
      for (; q > 1 && w(q - 1) > v; --q) w(q) = w(q - 1);
      w(q) = v;
      t = w(c);
    };
    for (Index k = 0; k < g; ++k) {
      const Index s = 7 * k + 1, h = hi_[static_cast<std::size_t>(k)];
      if (c < K) {
        for (Index q = h; q <= s + 6; ++q) {
          const T v = w(q);
          if (v < t) {
            insert(v);
          } else if (c < K) {
            w(++c) = v;
            t = v;
          }
        }
      } else {
        for (Index q = h; q <= s + 6 && w(q) < t; ++q) insert(w(q));
      }
    }
    return t;
  }

  Vec<const T> x_;
  Index n_;
  std::vector<T> w_;
  std::vector<Index> lo_, hi_;  // per group: last position below, first above the pivot
};

}  // namespace

template <class T>
T KRFmedian(Vec<const T> x) {
  if (x.empty()) {
    if constexpr (std::is_floating_point_v<T>)
      return std::numeric_limits<T>::quiet_NaN();
    else
      return 0;
  }
  if constexpr (std::is_floating_point_v<T>) {
    for (Index i = 0; i < x.size(); ++i)
      if (std::isnan(x[i])) return x[i];
  }
  return Selection<T>(x).run();
}

template double KRFmedian<double>(Vec<const double>);
template float KRFmedian<float>(Vec<const float>);
template std::int32_t KRFmedian<std::int32_t>(Vec<const std::int32_t>);

}  // namespace vx
