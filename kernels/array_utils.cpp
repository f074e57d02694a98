/*
 * Fills small matrices, turns per-group positions into global ones, and builds masks and equality
 * tests over plain arrays. The extreme searches share one scan, which serves both the masks of
 * extremes and the all-equal test; the masks then go through one filler that bounds its reads by
 * the shorter array. The offsets routine checks its whole input before it writes, so a refused
 * call leaves its outputs as they were. The array comparison picks between two builds of the same
 * loop at run time.
 */
#include "kernels/array_utils.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "kernels/paths.hpp"
#include "kernels/rank.hpp"

namespace vx {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHuge = std::numeric_limits<double>::max();

// The scan begins from a given start value, not from the first element: a comparison with NaN is
// false, so a leading NaN would otherwise stay the extreme to the end.
template <class T, class Better>
T extreme_of(Vec<const T> values, T start, Better better) {
  T e = start;
  for (Index i = 0; i < values.size(); ++i)
    if (better(values[i], e)) e = values[i];
  return e;
}

double largest(Vec<const double> values) {
  if (values.empty()) return -kHuge;
  // Starting from minus infinity keeps an array holding nothing but minus infinity correct: no
  // element replaces the start, yet the result still equals them all.
  return extreme_of(values, -kInf, [](double v, double e) { return v > e; });
}
double smallest(Vec<const double> values) {
  if (values.empty()) return kHuge;
  return extreme_of(values, kInf, [](double v, double e) { return v < e; });
}
std::int32_t largest(Vec<const std::int32_t> values) {
  return extreme_of(values, std::numeric_limits<std::int32_t>::lowest(),
                    [](std::int32_t v, std::int32_t e) { return v > e; });
}
std::int32_t smallest(Vec<const std::int32_t> values) {
  return extreme_of(values, std::numeric_limits<std::int32_t>::max(),
                    [](std::int32_t v, std::int32_t e) { return v < e; });
}

// Clears the mask and sets mask(j) where the value at j matches; positions without a value stay
// false.
template <class T, class Match>
void fill_mask(Vec<const T> values, Vec<bool> mask, const char* routine, Match match) {
  // Clearing the full length first covers the tail that the matching loop below does not reach
  // when the mask is longer.
  for (Index j = 0; j < mask.size(); ++j) mask[j] = false;
  // With a mask shorter than the values the surplus values are not tested, although an extreme was
  // still taken over all of them: values {1, 5} with a one-element mask give extreme 5 and a mask
  // of false.
  const Index n = std::min(values.size(), mask.size());
  for (Index j = 0; j < n; ++j) mask[j] = match(values[j]);
  if (mask.size() > values.size())
    KRBprintLine("Mask of " + std::to_string(mask.size()) + " elements longer than the " +
                 std::to_string(values.size()) + " values (" + routine + ")");
}

// Reading the first element is sound for empty input too: the two searches then return their
// opposite starting limits, which differ, so the undefined value is chosen instead.
template <class T>
void all_equal(Vec<const T> values, bool& equal, T* value, T undefined) {
  equal = largest(values) == smallest(values);
  if (value) *value = equal ? values[0] : undefined;
}

void set_rotation(Mat3& m, int axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // For axis 1 this gives i = 2 and j = 0, so -s lands in row 2, column 0 and s in row 0, column
  // 2.
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // the plane turned, in cyclic order
  m = Mat3{};
  m(axis, axis) = 1;
  m(i, i) = c;
  m(i, j) = -s;
  m(j, i) = s;
  m(j, j) = c;
}

}  // namespace

void KRFunit_matrix(Mat<double> m) {
  for (double& v : m.flat()) v = 0;
  for (Index i = 0; i < std::min(m.extent(0), m.extent(1)); ++i) m(i, i) = 1;
}

void KRFrotation_x(double angle, Mat3& m) { set_rotation(m, 0, angle); }
void KRFrotation_y(double angle, Mat3& m) { set_rotation(m, 1, angle); }
void KRFrotation_z(double angle, Mat3& m) { set_rotation(m, 2, angle); }

bool KRFoffsets_from_counts(Vec<const std::int32_t> position, Vec<const std::int32_t> counts,
                            Vec<const std::int32_t> group, std::optional<Vec<std::int32_t>> index,
                            std::optional<Vec<std::int32_t>> order) {
  if (!index && !order) return true;
  const std::string tag = " (KRFoffsets_from_counts)";
  const Index n = index ? index->size() : position.size();
  if (position.size() < n || group.size() < n) {
    KRBprintLine("Lists of positions and groups shorter than the " + std::to_string(n) + " elements asked for" + tag);
    return false;
  }
  // Offsets in 64 bits: a sum of counts must not wrap.
  std::vector<std::int64_t> offset(static_cast<std::size_t>(counts.size()));
  std::int64_t sum = 0;
  // Each offset is stored before its own count is added: counts {3, 2, 4} give offsets 0, 3, 5,
  // and position 2 in group 3 becomes 7.
  for (Index g = 0; g < counts.size(); ++g) {
    offset[static_cast<std::size_t>(g)] = sum;
    sum += counts[g];
  }
  // Indexes the offsets without a check, so it may be called for an element only once its group is
  // known to be in range.
  auto global = [&](Index i) { return position[i] + offset[static_cast<std::size_t>(group[i] - 1)]; };
  // This pass only validates; writing starts after every element has passed, which also makes the
  // narrowing casts below lossless.
  for (Index i = 0; i < n; ++i) {
    if (group[i] < 1 || group[i] > counts.size()) {
      KRBprintLine("Group " + std::to_string(group[i]) + " of element " + std::to_string(i + 1) + " outside 1 to " +
                   std::to_string(counts.size()) + tag);
      return false;
    }
    const std::int64_t v = global(i);
    if (v < std::numeric_limits<std::int32_t>::lowest() || v > std::numeric_limits<std::int32_t>::max()) {
      KRBprintLine("Global position " + std::to_string(v) + " of element " + std::to_string(i + 1) +
                   " beyond 32-bit integers" + tag);
      return false;
    }
  }
  if (index) {
    for (Index i = 0; i < n; ++i) (*index)[i] = static_cast<std::int32_t>(global(i));
    if (order) KRFrank_i1(*index, *order);
  } else {
    // The ranking needs the positions in an array, so scratch storage stands in when the caller
    // wants the order alone.
    std::vector<std::int32_t> work(static_cast<std::size_t>(n));
    for (Index i = 0; i < n; ++i) work[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(global(i));
    KRFrank_i1(work, *order);
  }
  return true;
}

void KRFmask_max(Vec<const double> values, Vec<bool> mask, double& extreme) {
  const double e = extreme = largest(values);
  fill_mask(values, mask, "KRFmask_max", [e](double v) { return v == e; });
}

void KRFmask_min(Vec<const double> values, Vec<bool> mask, double& extreme) {
  const double e = extreme = smallest(values);
  fill_mask(values, mask, "KRFmask_min", [e](double v) { return v == e; });
}

void KRFmask_equal(Vec<const double> values, double v, Vec<bool> mask) {
  fill_mask(values, mask, "KRFmask_equal", [v](double u) { return u == v; });
}

void KRFmask_equal(Vec<const std::int32_t> values, std::int32_t v, Vec<bool> mask) {
  fill_mask(values, mask, "KRFmask_equal", [v](std::int32_t u) { return u == v; });
}

void KRFall_equal(Vec<const double> values, bool& equal, double* value) {
  all_equal(values, equal, value, std::numeric_limits<double>::quiet_NaN());
}

void KRFall_equal(Vec<const std::int32_t> values, bool& equal, std::int32_t* value) {
  all_equal(values, equal, value, std::int32_t{0});
}

namespace {

/// A mark as wide as the elements, set by one comparison each: GCC and Clang both vectorise that,
/// not a logical or.
inline bool differences_zero(const double* p, const double* q, std::size_t n) {
  std::int64_t differ = 0;
  // Once set, the mark stays set; the loop runs to the end without an early exit. Zeros of
  // opposite sign count as equal, and n = 0 yields true.
  for (std::size_t i = 0; i < n; ++i) differ = p[i] - q[i] != 0.0 ? 1 : differ;
  return differ == 0;
}
VX_AVX512 bool differences_zero_avx512(const double* p, const double* q, std::size_t n) {
  return differences_zero(p, q, n);
}

}  // namespace

bool KRFsame_values(std::span<const double> a, std::span<const double> b) {
  const std::size_t n = std::min(a.size(), b.size());
  // The AVX-512 build is chosen only when that path is in force; both run the same loop, so the
  // answer does not depend on the choice.
  return (kernels::avx512_in_force() ? differences_zero_avx512 : differences_zero)(a.data(), b.data(), n);
}

}  // namespace vx
