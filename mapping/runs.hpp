// Runs of positions: a workspace's spectra stand at positions first to first + count - 1 of a
// spectrum list (1-based). Maps and bridges set from MATLAB hold whatever they were given, so every
// walk over runs goes through these bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vx {

/// A run as 0-based bounds inside a list of n positions.
struct Run {
  std::size_t first = 0;
  std::size_t count = 0;
};

/// Whether the run of `count` positions from `first` (1-based) lies inside a list of n; a negative
/// count is an empty run, which lies anywhere.
inline bool run_fits(std::int32_t count, std::int32_t first, std::size_t n) {
  if (count <= 0) return true;
  return first >= 1 && static_cast<std::int64_t>(first) - 1 + count <= static_cast<std::int64_t>(n);
}

/// The part of the run that lies inside a list of n (all of it when it fits; a negative count is
/// empty).
inline Run run_of(std::int32_t count, std::int32_t first, std::size_t n) {
  if (count <= 0) return {};
  const std::int64_t lo = std::max<std::int64_t>(first, 1) - 1;
  const std::int64_t hi = std::min<std::int64_t>(static_cast<std::int64_t>(first) - 1 + count, static_cast<std::int64_t>(n));
  if (hi <= lo) return {};
  return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo)};
}

/// Whether counts and first positions have one length, no count is negative, and every run lies
/// inside a list of n.
inline bool runs_inside(std::span<const std::int32_t> counts, std::span<const std::int32_t> firsts, std::size_t n) {
  if (counts.size() != firsts.size()) return false;
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] < 0 || !run_fits(counts[i], firsts[i], n)) return false;
  return true;
}

}  // namespace vx
