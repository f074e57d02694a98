#include "kernels/rank.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace vx {
namespace {

template <class T>
bool is_nan(T v) {
  if constexpr (std::is_floating_point_v<T>)
    return std::isnan(v);
  else
    return false;
}

// IEEE comparisons as written (every comparison with a NaN is false).
struct AsWritten {
  template <class T>
  static bool lt(T a, T b) {
    return a < b;
  }
  template <class T>
  static bool le(T a, T b) {
    return a <= b;
  }
};

// NaN after every other value: the distinct values come out in order whatever NaN the array
// holds. Without NaN the same as AsWritten.
struct NanLast {
  template <class T>
  static bool lt(T a, T b) {
    return a < b || (is_nan(b) && !is_nan(a));
  }
  template <class T>
  static bool le(T a, T b) {
    return !lt(b, a);
  }
};

template <class T, class Cmp>
class Ranker {
 public:
  Ranker(Vec<const T> x, Vec<std::int32_t> r)
      : x_(x), r_(r), n_(std::min({x.size(), r.size(), Index{std::numeric_limits<std::int32_t>::max()}})) {
    buffer_.reserve(static_cast<std::size_t>(std::max<Index>(n_, 0)));
  }

  [[nodiscard]] Index n() const { return n_; }

  /// Ordered pairs; `strict` keeps a pair only when its first value is below its second.
  void pairs(bool strict) {
    for (Index i = 1; i < n_; i += 2) {
      const bool keep = strict ? Cmp::lt(x_[i - 1], x_[i]) : Cmp::le(x_[i - 1], x_[i]);
      r_[i - 1] = pos(keep ? i - 1 : i);
      r_[i] = pos(keep ? i : i - 1);
    }
    if (n_ % 2 == 1) r_[n_ - 1] = pos(n_ - 1);
  }

  /// Runs of four from neighbouring pairs, merged in place by fixed comparisons.
  void fours() {
    for (Index b = 0; b + 2 < n_; b += 4) {  // a tail of one or two needs nothing
      const std::int32_t a1 = r_[b], a2 = r_[b + 1];
      if (b + 4 <= n_) {
        const std::int32_t b1 = r_[b + 2], b2 = r_[b + 3];
        if (le(a2, b1)) continue;
        std::int32_t out[4] = {b1, b2, a1, a2};
        if (le(a1, b1) || le(a1, b2)) {
          out[0] = le(a1, b1) ? a1 : b1;
          out[1] = le(a1, b1) ? b1 : a1;
          out[2] = le(a2, b2) ? a2 : b2;
          out[3] = le(a2, b2) ? b2 : a2;
        }
        for (int k = 0; k < 4; ++k) r_[b + k] = out[k];
      } else {  // a tail of three
        const std::int32_t b1 = r_[b + 2];
        if (!le(a2, b1)) {
          const bool a1_first = le(a1, b1);
          r_[b] = a1_first ? a1 : b1;
          r_[b + 1] = a1_first ? b1 : a1;
          r_[b + 2] = a2;
        }
        return;
      }
    }
  }

  /// One doubling pass: each pair of neighbouring runs of length len merged into one.
  void doubling_pass(Index len) {
    for (Index s = 0; s + len < n_; s += 2 * len) merge(s, len, std::min(s + 2 * len, n_));
  }

  /// The last merge of runs r(1..len) and r(len+1..n), keeping the first entry of each distinct
  /// value; returns their count.
  std::int32_t merge_unique(Index len) {
    const Index left = std::min(len, n_);
    copy_left(0, left);
    Index a = 0, b = left;
    std::int32_t count = 0;
    T last{};
    for (Index step = 0; step < n_; ++step) {
      std::int32_t e;
      if (b >= n_ || (a < left && !Cmp::lt(value(r_[b]), value(buffer_[a]))))
        e = buffer_[static_cast<std::size_t>(a++)];
      else
        e = r_[b++];
      const T v = value(e);
      if (is_nan(v)) continue;
      // The first value taken is the smallest and is always listed: this stands for starting one
      // step below it, which the smallest integer and minus infinity do not have.
      if (count == 0 || v > last) {
        last = v;
        r_[count++] = e;
      }
    }
    return count;
  }

 private:
  static std::int32_t pos(Index i) { return static_cast<std::int32_t>(i + 1); }
  T value(std::int32_t p) const { return x_[p - 1]; }
  bool le(std::int32_t p, std::int32_t q) const { return Cmp::le(value(p), value(q)); }

  void copy_left(Index s, Index len) {
    buffer_.resize(static_cast<std::size_t>(len));
    for (Index k = 0; k < len; ++k) buffer_[static_cast<std::size_t>(k)] = r_[s + k];
  }

  // Left run r(s+1..s+len) from a copy; the right run is consumed in place, since the merged
  // output never overtakes its unread part.
  void merge(Index s, Index len, Index e) {
    // Runs already in order stay as they are, as the merge would leave them where the comparison
    // orders every value (not so for NaN compared as written).
    if (kTotal && !Cmp::lt(value(r_[s + len]), value(r_[s + len - 1]))) return;
    copy_left(s, len);
    Index out = s, a = 0, b = s + len;
    while (a < len && b < e) {
      if (Cmp::lt(value(r_[b]), value(buffer_[static_cast<std::size_t>(a)])))
        r_[out++] = r_[b++];
      else
        r_[out++] = buffer_[static_cast<std::size_t>(a++)];
    }
    while (a < len) r_[out++] = buffer_[static_cast<std::size_t>(a++)];
  }

  static constexpr bool kTotal = !std::is_floating_point_v<T> || std::is_same_v<Cmp, NanLast>;
  Vec<const T> x_;
  Vec<std::int32_t> r_;
  Index n_;
  std::vector<std::int32_t> buffer_;
};

}  // namespace

template <class T>
void KRFrank(Vec<const T> x, Vec<std::int32_t> r) {
  Ranker<T, AsWritten> k(x, r);
  const Index n = k.n();
  if (n <= 0) return;
  if (n == 1) {
    r[0] = 1;
    return;
  }
  k.pairs(false);
  Index len = 2;
  if (n > 2) {
    k.fours();
    len = 4;
  }
  for (; len < n; len *= 2) k.doubling_pass(len);
}

template <class T>
void KRFrank_unique(Vec<const T> x, Vec<std::int32_t> r, std::int32_t& count) {
  Ranker<T, NanLast> k(x, r);
  const Index n = k.n();
  count = static_cast<std::int32_t>(std::max<Index>(n, 0));
  if (n <= 0) return;
  if (n == 1) {
    r[0] = 1;
    count = is_nan(x[0]) ? 0 : 1;
    return;
  }
  k.pairs(true);
  Index len = 2;
  if (n > 4) {
    k.fours();
    len = 4;
  }
  for (; 2 * len < n; len *= 2) k.doubling_pass(len);
  count = k.merge_unique(len);
}

template void KRFrank<double>(Vec<const double>, Vec<std::int32_t>);
template void KRFrank<float>(Vec<const float>, Vec<std::int32_t>);
template void KRFrank<std::int32_t>(Vec<const std::int32_t>, Vec<std::int32_t>);
template void KRFrank_unique<double>(Vec<const double>, Vec<std::int32_t>, std::int32_t&);
template void KRFrank_unique<float>(Vec<const float>, Vec<std::int32_t>, std::int32_t&);
template void KRFrank_unique<std::int32_t>(Vec<const std::int32_t>, Vec<std::int32_t>, std::int32_t&);

}  // namespace vx
