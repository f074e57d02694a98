// Keys of library tables that cross MATLAB as plain integers (open files, live connections): a
// slot, a generation and a check word, so that a forged, stale or altered key names nothing.
#pragma once

#include <cstdint>

namespace vx {

/// The check word of a slot and a generation: any change to either misses it.
constexpr std::int32_t key_check_word(std::int32_t slot, std::int32_t generation) {
  auto x = static_cast<std::uint32_t>(slot) * 2654435761u;
  x ^= static_cast<std::uint32_t>(generation) * 2246822519u;
  x ^= x >> 15;
  return static_cast<std::int32_t>(x ^ 0x5BD1E995u);
}

/// The generation after `last`: generations only grow, wrapping within 1 to `limit`, so a key of an
/// earlier use of a slot does not match again for `limit` uses.
constexpr std::int32_t next_generation(std::int32_t last, std::int32_t limit = INT32_MAX) {
  return last >= limit || last < 1 ? 1 : last + 1;
}

}  // namespace vx
