#include "core/checked_key.hpp"

#include <sys/random.h>

#include <chrono>

namespace vx {

namespace {

/// Two random words; without the system's source (it never fails on Linux once booted), the clock
/// and where this start's frame lies stand in for it.
std::uint64_t random_words() {
  std::uint64_t r = 0;
  if (::getrandom(&r, sizeof r, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof r)) return r;
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (now * 0x9E3779B97F4A7C15u) ^ reinterpret_cast<std::uintptr_t>(&r);
}

}  // namespace

KeySeries::KeySeries(std::int32_t limit) : limit_(limit < 1 ? 1 : limit) {
  const std::uint64_t r = random_words();
  seed_ = static_cast<std::uint32_t>(r >> 32);
  // The first key is the one after it: anywhere from 1 to the limit.
  last_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) % static_cast<std::uint32_t>(limit_));
}

std::int32_t KeySeries::next() {
  last_ = last_ >= limit_ || last_ < 1 ? 1 : last_ + 1;
  return last_;
}

std::int32_t KeySeries::check_word(std::int32_t slot, std::int32_t generation) const {
  // Each step is one to one, so a change to the slot alone or to the generation alone changes it.
  auto x = static_cast<std::uint32_t>(slot) * 2654435761u;
  x ^= static_cast<std::uint32_t>(generation) * 2246822519u;
  x ^= seed_;
  x ^= x >> 15;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return static_cast<std::int32_t>(x ^ 0x5BD1E995u);
}

}  // namespace vx
