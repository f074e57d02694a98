// The reader's VAX F_floating conversions and the byte-delta expansion, without files.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "rawdata/raw_reader.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx {
namespace {

// Comparing bit patterns tells -0 from +0, which compare equal as floats, and shows subnormals
// exactly.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }
// A VAX word from its two 16-bit halves: the first (sign, exponent, high fraction) is the low one.
constexpr std::uint32_t vax(std::uint32_t first, std::uint32_t second) { return first | (second << 16); }

// The VAX exponent field is two higher than the IEEE one for the same value: 1.0 has 129 in 0x4080
// and 127 in IEEE. Exponents 1 and 2 therefore land among the IEEE subnormals, where the fraction
// is shifted right and truncated, not rounded: 0x800007 >> 2 gives 0x200001. Exponent 0 gives
// zero, or -0 if the sign is set.
TEST(ReaderVax, ToIeee) {
  struct Case {
    const char* label;
    std::uint32_t word;
    std::uint32_t ieee;
  } cases[] = {
      {"one", vax(0x4080, 0), bits(1.0f)},
      {"minus one", vax(0xC080, 0), bits(-1.0f)},
      {"half", vax(0x4000, 0), bits(0.5f)},
      {"fraction in both halves", vax(0x40C1, 0x0001), (127u << 23) | (0x41u << 16) | 1u},
      {"zero", 0, 0},
      {"zero with fraction bits", vax(0x007F, 0xFFFF), 0},
      {"reserved operand", vax(0x8000, 0), 0x80000000u},
      {"reserved operand with fraction", vax(0x8012, 0x3456), 0x80000000u},
      {"exponent 1", vax(0x0080, 0), 0x00200000u},
      {"exponent 1 with fraction", vax(0x0080, 0x0007), 0x00200001u},  // low bits dropped
      {"exponent 2", vax(0x0100, 0), 0x00400000u},
      {"negative exponent 2", vax(0x8100 | 0x7F, 0xFFFF), 0x80000000u | ((0x800000u + 0x7FFFFFu) >> 1)},
      {"exponent 3 is the smallest normal", vax(0x0180, 0), bits(std::numeric_limits<float>::min())},
      {"largest magnitude", vax(0x7FFF, 0xFFFF), bits(std::numeric_limits<float>::infinity())},
      {"negative largest magnitude", vax(0xFFFF, 0xFFFF), bits(-std::numeric_limits<float>::infinity())},
      {"exponent 255 below the largest", vax(0x7FFF, 0xFFFE), (253u << 23) | 0x7FFFFEu},
  };
  for (const auto& c : cases) EXPECT_EQ(bits(vax_to_ieee_float(c.word)), c.ieee) << c.label;

  // 1.0 is the file bytes 80 40 00 00.
  const unsigned char one[4] = {0x80, 0x40, 0x00, 0x00};
  // Copying the bytes keeps the host's order, so the expected 0x00004080 holds on a little-endian
  // machine.
  std::uint32_t w = 0;
  std::memcpy(&w, one, 4);
  EXPECT_EQ(vax_to_ieee_float(w), 1.0f);
}

// Going to VAX adds two to the exponent field, so field 253 becomes 255, the last that fits. Field
// 254, infinities and not-a-number saturate to the largest magnitude. Subnormals are normalised
// first: 0x00400001 shifts left once to 0x800002, giving exponent 2 and fraction 2. Below
// 0x00200000 no exponent is left and just the sign remains.
TEST(ReaderVax, ToVax) {
  const float largest = std::numeric_limits<float>::max();
  struct Case {
    const char* label;
    std::uint32_t ieee;
    std::uint32_t word;
  } cases[] = {
      {"one", bits(1.0f), vax(0x4080, 0)},
      {"minus two", bits(-2.0f), vax(0xC100, 0)},
      {"exponent field 253", bits(std::ldexp(1.0f, 126)), vax(0x7F80, 0)},
      {"exponent field 254", bits(largest), vax(0x7FFF, 0xFFFF)},
      {"infinity", bits(std::numeric_limits<float>::infinity()), vax(0x7FFF, 0xFFFF)},
      {"minus infinity", bits(-std::numeric_limits<float>::infinity()), vax(0xFFFF, 0xFFFF)},
      {"not a number", 0x7FC00000u, vax(0x7FFF, 0xFFFF)},
      {"zero", 0, 0},
      {"minus zero gives the reserved operand", 0x80000000u, vax(0x8000, 0)},
      {"subnormal to exponent 2", 0x00400001u, vax(0x0100, 0x0002)},
      {"subnormal to exponent 1", 0x00200001u, vax(0x0080, 0x0004)},
      {"subnormal too small", 0x001FFFFFu, 0},
      {"negative subnormal too small", 0x801FFFFFu, vax(0x8000, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(ieee_to_vax_float(std::bit_cast<float>(c.ieee)), c.word) << c.label;
}

TEST(ReaderVax, RoundTripsAndAgreesWithTheWriter) {
  // A fixed seed and unsigned wraparound give the same 5000 patterns on each run.
  std::uint32_t x = 987654321u;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1664525u + 1013904223u;
    const float v = std::bit_cast<float>(x);
    const std::uint32_t e = (x >> 23) & 0xFFu;
    EXPECT_EQ(ieee_to_vax_float(v), synthetic::vax_word(v)) << std::hex << x;
    // Field 254 saturates and the smallest subnormals become zero, so exact round trips are
    // required just for fields 1 to 253.
    if (e >= 1 && e <= 253) {
      EXPECT_EQ(bits(vax_to_ieee_float(ieee_to_vax_float(v))), x) << std::hex << x;
    }
  }
}

struct ExpandCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  // Counted from 1; 0 is refused with status 2.
  std::int32_t first;
  std::size_t wanted;
  std::int32_t status;
  // May be shorter than wanted when expansion stops early; slots after these are not checked.
  std::vector<std::int32_t> values;  // the values written, from the first
};

TEST(ReaderExpand, Statuses) {
  // Signed steps from a start of 0: 5, then +3 is 8, then 0xFE (-2) is 6. 0x80 is an escape: the
  // next four bytes, low byte first, are the value itself and not a step, 16 + 39 * 256 = 10000.
  // The last step gives 10001.
  const std::vector<std::uint8_t> example = {5, 3, 0xFE, 0x80, 16, 39, 0, 0, 1};
  // Status 1 is success, 2 no bytes or a bad first value, 3 more than five bytes a value with the
  // values still written, 4 fewer bytes than values, and 6 bytes that run out midway, keeping the
  // values already expanded.
  const ExpandCase cases[] = {
      {"the example", example, 1, 5, 1, {5, 8, 6, 10000, 10001}},
      {"from the third value", example, 3, 3, 1, {6, 10000, 10001}},
      {"fewer values than bytes allow", example, 1, 2, 1, {5, 8}},
      {"no bytes", {}, 1, 3, 2, {}},
      {"too few bytes", std::vector<std::uint8_t>(9, 1), 1, 10, 4, {}},
      {"escape without its four bytes", {1, 1, 0x80, 0, 0}, 1, 3, 6, {1, 2}},
      {"escape at the very end", {1, 0x80}, 1, 2, 6, {1}},
      {"bytes run out after escapes", {0x80, 1, 0, 0, 0, 0x80, 2, 0, 0, 0}, 1, 3, 6, {1, 2}},
      {"100 bytes for 10 values", std::vector<std::uint8_t>(100, 2), 1, 10, 3, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"exactly five bytes a value", std::vector<std::uint8_t>(50, 1), 1, 10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a first value below 1", example, 0, 3, 2, {}},
      {"wraps as 32 bits", {0x80, 0xFF, 0xFF, 0xFF, 0x7F, 1}, 1, 2, 1, {2147483647, -2147483647 - 1}},
      {"negative steps", {0x81, 0x81}, 1, 2, 1, {-127, -254}},
  };
  for (const auto& c : cases) {
    // Two extra slots behind the span reveal a write past the wanted count.
    std::vector<std::int32_t> out(c.wanted + 2, -7);
    const std::int32_t status = EXPAND_BYTE_DELTAS(c.bytes, c.first, std::span(out).first(c.wanted));
    EXPECT_EQ(status, c.status) << c.label;
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(out[i], c.values[i]) << c.label << " value " << i;
    EXPECT_EQ(out[c.wanted], -7) << c.label;
    EXPECT_EQ(out[c.wanted + 1], -7) << c.label;
  }
}

TEST(ReaderExpand, ExpandsWhatTheWriterEncodes) {
  std::vector<std::int32_t> counts;
  for (std::int32_t c = 0; c < 300; ++c) counts.push_back(synthetic::pattern_count(7, c));
  counts.push_back(std::numeric_limits<std::int32_t>::min());
  // The step up from the minimum is 2147483520, too large for a signed byte. As a 32-bit value,
  // -128 also has 0x80 as its low byte, the same as the escape mark.
  counts.push_back(-128);
  const auto bytes = synthetic::byte_deltas(counts);
  std::vector<std::int32_t> out(counts.size());
  EXPECT_EQ(EXPAND_BYTE_DELTAS(bytes, 1, out), 1);
  EXPECT_EQ(out, counts);
}

}  // namespace
}  // namespace vx
