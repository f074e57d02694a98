// VAX F_floating reals, as the 32-bit little-endian words of a raw file, to IEEE single and back.
// The word's low half holds the sign (bit 15), the excess-128 exponent (bits 14 to 7) and the seven
// high fraction bits; its high half the sixteen low fraction bits. The VAX exponent is the IEEE one
// plus 2, so exponents 1 and 2 become IEEE subnormals and the largest VAX magnitude infinity.
#include <bit>
#include <cstdint>

#include "rawdata/raw_reader.hpp"

namespace vx {

float vax_to_ieee_float(std::uint32_t word) {
  const std::uint32_t first = word & 0xFFFFu;
  const std::uint32_t sign = (first >> 15) << 31;
  const std::uint32_t e = (first >> 7) & 0xFFu;
  const std::uint32_t f = ((first & 0x7Fu) << 16) | (word >> 16);
  std::uint32_t bits = 0;
  if (e == 0)
    bits = sign;  // zero; the reserved operand becomes -0
  else if (e <= 2)
    bits = sign | ((0x800000u + f) >> (3 - e));
  else if (e == 255 && f == 0x7FFFFFu)
    bits = sign | 0x7F800000u;
  else
    bits = sign | ((e - 2) << 23) | f;
  return std::bit_cast<float>(bits);
}

std::uint32_t ieee_to_vax_float(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = (bits >> 31) << 15;
  const std::uint32_t E = (bits >> 23) & 0xFFu;
  const std::uint32_t F = bits & 0x7FFFFFu;
  std::uint32_t exponent = 0, fraction = 0;
  if (E >= 254)
    return (sign | 0x7FFFu) | (0xFFFFu << 16);  // too large, infinity, not-a-number: the largest magnitude
  if (E >= 1) {
    exponent = E + 2;
    fraction = F;
  } else if (F >= 0x400000u) {
    exponent = 2;
    fraction = (F - 0x400000u) * 2;
  } else if (F >= 0x200000u) {
    exponent = 1;
    fraction = (F - 0x200000u) * 4;
  }
  const std::uint32_t first = sign | (exponent << 7) | (fraction >> 16);
  return first | ((fraction & 0xFFFFu) << 16);
}

}  // namespace vx
