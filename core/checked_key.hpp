// Keys of library tables that cross MATLAB as plain integers (open files, live connections): a
// slot, a generation and a check word, so that a forged, stale or altered key names nothing. A key
// outlives the table that gave it: MATLAB keeps a copy over a clear, and a host that unloads the
// library starts its tables afresh on the next load. So every table draws its first generation and
// the seed of its check words at random when it starts, and a key of an earlier start does not match.
#pragma once

#include <cstdint>

namespace vx {

class KeySeries {
 public:
  /// Generations of this table run from 1 to `limit`.
  explicit KeySeries(std::int32_t limit = INT32_MAX);

  /// The generation of the next key. Generations only grow, wrapping within 1 to `limit`, so a key
  /// of an earlier use of a slot does not match again for `limit` uses.
  std::int32_t next();
  /// The check word of a slot and a generation: any change to either, or a key of another start of
  /// the table, misses it.
  [[nodiscard]] std::int32_t check_word(std::int32_t slot, std::int32_t generation) const;

 private:
  std::uint32_t seed_;
  std::int32_t limit_;
  std::int32_t last_;
};

}  // namespace vx
