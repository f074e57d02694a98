#include "kernels/sort.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace vx {
namespace {

// Ranges of at most this many elements are not partitioned; the closing pass orders them.
constexpr Index kLongestUnpartitioned = 17;

template <class T>
bool is_nan(T v) {
  if constexpr (std::is_floating_point_v<T>)
    return std::isnan(v);
  else
    return false;
}

// The scans of the partition step as written: one element at a time.
template <class T>
struct PlainScan {
  Vec<T> x;
  /// The first q in [a, b] with x(q) > p, or -1.
  Index first_above(Index a, Index b, T p) const {
    for (Index q = a; q <= b; ++q)
      if (x[q] > p) return q;
    return -1;
  }
  /// The last q in [a, b] with x(q) <= p, or -1.
  Index last_not_above(Index a, Index b, T p) const {
    for (Index q = b; q >= a; --q)
      if (x[q] <= p) return q;
    return -1;
  }
  void swap(Index i, Index j) const { std::swap(x[i], x[j]); }
};

// The same scans, answered from the largest and smallest value of each block of 32 elements (a
// tree over the blocks, NaN passed over), so that a scan over a long stretch that holds no stop
// costs O(log n). Kept up to date on every exchange it makes; `refresh` brings a range up to date
// after plain scans have worked on it.
template <class T>
class IndexedScan {
 public:
  static constexpr Index kBlock = 32;

  explicit IndexedScan(Vec<T> x) : x_(x) {
    const Index blocks = (x.size() + kBlock - 1) / kBlock;
    leaves_ = static_cast<Index>(std::bit_ceil(static_cast<std::uint64_t>(blocks)));
    hi_.assign(static_cast<std::size_t>(2 * leaves_), kNan);
    lo_.assign(static_cast<std::size_t>(2 * leaves_), kNan);
  }

  void refresh(Index first, Index last) {
    const Index b0 = first / kBlock, b1 = last / kBlock;
    for (Index b = b0; b <= b1; ++b) set_leaf(b);
    for (Index a = (leaves_ + b0) / 2, c = (leaves_ + b1) / 2; a >= 1; a /= 2, c /= 2) {
      for (Index v = a; v <= c; ++v) pull(v);
      if (a == 1) break;
    }
  }

  Index first_above(Index a, Index b, T p) const {
    if (a > b) return -1;
    const Index ba = a / kBlock, bb = b / kBlock;
    if (ba == bb) return scan_up(a, b, p);
    if (const Index q = scan_up(a, ba * kBlock + kBlock - 1, p); q >= 0) return q;
    if (ba + 1 <= bb - 1) {
      const Index blk = find_first(1, 0, leaves_ - 1, ba + 1, bb - 1, p);
      if (blk >= 0) return scan_up(blk * kBlock, blk * kBlock + kBlock - 1, p);
    }
    return scan_up(bb * kBlock, b, p);
  }

  Index last_not_above(Index a, Index b, T p) const {
    if (a > b) return -1;
    const Index ba = a / kBlock, bb = b / kBlock;
    if (ba == bb) return scan_down(a, b, p);
    if (const Index q = scan_down(bb * kBlock, b, p); q >= 0) return q;
    if (ba + 1 <= bb - 1) {
      const Index blk = find_last(1, 0, leaves_ - 1, ba + 1, bb - 1, p);
      if (blk >= 0) return scan_down(blk * kBlock, blk * kBlock + kBlock - 1, p);
    }
    return scan_down(a, ba * kBlock + kBlock - 1, p);
  }

  void swap(Index i, Index j) {
    std::swap(x_[i], x_[j]);
    update(i / kBlock);
    if (j / kBlock != i / kBlock) update(j / kBlock);
  }

 private:
  static constexpr T kNan = std::numeric_limits<T>::quiet_NaN();
  static T upper(T a, T b) { return (std::isnan(a) || b > a) ? b : a; }
  static T lower(T a, T b) { return (std::isnan(a) || b < a) ? b : a; }

  Index scan_up(Index a, Index b, T p) const {
    for (Index q = a; q <= b; ++q)
      if (x_[q] > p) return q;
    return -1;
  }
  Index scan_down(Index a, Index b, T p) const {
    for (Index q = b; q >= a; --q)
      if (x_[q] <= p) return q;
    return -1;
  }
  void set_leaf(Index b) {
    T h = kNan, l = kNan;
    const Index end = std::min(x_.size(), (b + 1) * kBlock);
    for (Index q = b * kBlock; q < end; ++q) {
      h = upper(h, x_[q]);
      l = lower(l, x_[q]);
    }
    hi_[static_cast<std::size_t>(leaves_ + b)] = h;
    lo_[static_cast<std::size_t>(leaves_ + b)] = l;
  }
  void pull(Index v) {
    const auto u = static_cast<std::size_t>(v);
    hi_[u] = upper(hi_[2 * u], hi_[2 * u + 1]);
    lo_[u] = lower(lo_[2 * u], lo_[2 * u + 1]);
  }
  void update(Index b) {
    set_leaf(b);
    for (Index v = (leaves_ + b) / 2; v >= 1; v /= 2) pull(v);
  }
  // The first (last) block in [lo, hi] holding a value above (not above) p.
  Index find_first(Index node, Index nl, Index nr, Index lo, Index hi, T p) const {
    if (nr < lo || nl > hi || !(hi_[static_cast<std::size_t>(node)] > p)) return -1;
    if (nl == nr) return nl;
    const Index mid = nl + (nr - nl) / 2;
    const Index q = find_first(2 * node, nl, mid, lo, hi, p);
    return q >= 0 ? q : find_first(2 * node + 1, mid + 1, nr, lo, hi, p);
  }
  Index find_last(Index node, Index nl, Index nr, Index lo, Index hi, T p) const {
    if (nr < lo || nl > hi || !(lo_[static_cast<std::size_t>(node)] <= p)) return -1;
    if (nl == nr) return nl;
    const Index mid = nl + (nr - nl) / 2;
    const Index q = find_last(2 * node + 1, mid + 1, nr, lo, hi, p);
    return q >= 0 ? q : find_last(2 * node, nl, mid, lo, hi, p);
  }

  Vec<T> x_;
  Index leaves_ = 1;
  std::vector<T> hi_, lo_;
};

// One partition of x(first..last), 0-based and inclusive; returns the first position k of the
// upper part. Median of three, then the two scans as written.
template <class T, class Scan>
Index partition(Vec<T> x, Index first, Index last, Scan& scan) {
  const Index mid = first + (last - first) / 2;
  if (x[mid] < x[first]) scan.swap(first, mid);
  if (x[mid] > x[last]) {
    scan.swap(mid, last);
    if (x[mid] < x[first]) scan.swap(first, mid);
  }
  const T p = x[mid];
  Index i = first, j = last;
  for (;;) {
    const Index up = scan.first_above(i + 1, j - 1, p);  // left scan
    if (up < 0) return j;
    i = up;
    const Index down = scan.last_not_above(i + 1, j, p);  // right scan
    if (down < 0) return i;
    j = down;
    scan.swap(i, j);
  }
}

template <class T>
void heap_sort(Vec<T> x) {
  const Index n = x.size();
  auto sift = [&](Index root, Index end) {
    for (;;) {
      Index c = 2 * root + 1;
      if (c >= end) return;
      if (c + 1 < end && x[c] < x[c + 1]) ++c;
      if (!(x[root] < x[c])) return;
      std::swap(x[root], x[c]);
      root = c;
    }
  };
  for (Index i = n / 2; i-- > 0;) sift(i, n);
  for (Index end = n - 1; end > 0; --end) {
    std::swap(x[0], x[end]);
    sift(0, end);
  }
}

struct Range {
  Index first, last, depth;
  bool indexed;
};

// The partition step over the whole array. The shorter part of each split is done first while
// the longer waits, so at most log2(n) ranges wait at any time. A range nested deeper than twice
// log2(n) is heap-sorted when the order is unique (`exact` false: no NaN, not both signed zeros,
// so only the ascending arrangement can come out); otherwise it goes on with the indexed scans,
// which make the very same exchanges.
template <class T>
void KRFsort_range(Vec<T> x, bool exact) {
  const Index n = x.size();
  const auto budget = static_cast<Index>(2 * std::bit_width(static_cast<std::uint64_t>(n)));
  PlainScan<T> plain{x};
  // Integers never need the indexed scans: their ascending arrangement is unique.
  std::optional<std::conditional_t<std::is_floating_point_v<T>, IndexedScan<T>, PlainScan<T>>> indexed;
  std::array<Range, 64> waiting{};
  int top = 0;
  Range r{0, n - 1, 0, false};
  for (;;) {
    bool split = r.last - r.first + 1 > kLongestUnpartitioned;
    if (split && r.depth > budget && !r.indexed) {
      if constexpr (std::is_floating_point_v<T>) {
        if (exact) {
          if (!indexed) indexed.emplace(x);
          indexed->refresh(r.first, r.last);
          r.indexed = true;
        }
      }
      if (!r.indexed) {
        heap_sort(x.sub(r.first, r.last - r.first + 1));
        split = false;
      }
    }
    if (split) {
      Index k;
      if constexpr (std::is_floating_point_v<T>)
        k = r.indexed ? partition(x, r.first, r.last, *indexed) : partition(x, r.first, r.last, plain);
      else
        k = partition(x, r.first, r.last, plain);
      const Range lower{r.first, k - 1, r.depth + 1, r.indexed}, upper{k, r.last, r.depth + 1, r.indexed};
      const bool lower_shorter = k - r.first < r.last - k + 1;
      waiting[static_cast<std::size_t>(top++)] = lower_shorter ? upper : lower;
      r = lower_shorter ? lower : upper;
      continue;
    }
    if (top == 0) return;
    r = waiting[static_cast<std::size_t>(--top)];
  }
}

// The closing straight-insertion pass as written.
template <class T>
void KRFsort_insertion(Vec<T> x) {
  for (Index i = 1; i < x.size(); ++i) {
    const T v = x[i];
    if (x[i - 1] <= v) continue;
    x[i] = x[i - 1];
    Index j = i - 2;
    while (j >= 0 && !(x[j] <= v)) {
      x[j + 1] = x[j];
      --j;
    }
    x[j + 1] = v;
  }
}

// The closing pass on an array holding NaN, where elements can travel far. Its outcome, worked out
// directly: each value is put after the last value at most itself, so the values other than NaN
// end in ascending order, equal ones in the order they are met; each NaN goes to the very front,
// and from then on stays just before the value that was first at that moment (the smallest, the
// earliest of equal ones), or at the end when there was none; the NaNs before one value stand
// latest first.
template <class T>
void insertion_with_nan(Vec<T> x) {
  const Index n = x.size();
  std::vector<Index> values;
  std::vector<Index> head(static_cast<std::size_t>(n + 1), -1);  // latest NaN before each value; n: the end
  std::vector<Index> next(static_cast<std::size_t>(n), -1);
  Index first = -1;
  for (Index i = 0; i < n; ++i) {
    if (std::isnan(x[i])) {
      const auto before = static_cast<std::size_t>(first < 0 ? n : first);
      next[static_cast<std::size_t>(i)] = head[before];
      head[before] = i;
    } else {
      values.push_back(i);
      if (first < 0 || x[i] < x[first]) first = i;
    }
  }
  std::stable_sort(values.begin(), values.end(), [&](Index a, Index b) { return x[a] < x[b]; });
  std::vector<T> out;
  out.reserve(static_cast<std::size_t>(n));
  auto put_nans = [&](Index before) {
    for (Index q = head[static_cast<std::size_t>(before)]; q >= 0; q = next[static_cast<std::size_t>(q)])
      out.push_back(x[q]);
  };
  for (const Index v : values) {
    put_nans(v);
    out.push_back(x[v]);
  }
  put_nans(n);
  for (Index i = 0; i < n; ++i) x[i] = out[static_cast<std::size_t>(i)];
}

}  // namespace

template <class T>
void KRFsort(Vec<T> x) {
  if (x.size() < 2) return;
  bool has_nan = false, exact = false;
  if constexpr (std::is_floating_point_v<T>) {
    bool plus_zero = false, minus_zero = false;
    for (Index i = 0; i < x.size(); ++i) {
      if (is_nan(x[i]))
        has_nan = true;
      else if (x[i] == 0)
        (std::signbit(x[i]) ? minus_zero : plus_zero) = true;
    }
    exact = has_nan || (plus_zero && minus_zero);
  }
  if (x.size() > kLongestUnpartitioned) KRFsort_range(x, exact);
  if (has_nan)
    insertion_with_nan(x);
  else
    KRFsort_insertion(x);
}

template void KRFsort<double>(Vec<double>);
template void KRFsort<float>(Vec<float>);
template void KRFsort<std::int32_t>(Vec<std::int32_t>);

}  // namespace vx
