// The synthetic raw-file writer against the file layout: words at the addresses the layout gives,
// the VAX bit patterns of its own converter and its byte-delta encoder.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "scratch_folder.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx::synthetic {
namespace {

using Words = std::vector<std::int32_t>;

// Addresses count words from 1, as the layout's own do, so address 1 is w[0]. The address 0 of an
// absent section wraps to a huge index, which vector::at rejects with an exception.
std::int32_t at(const Words& w, std::int64_t address) { return w.at(static_cast<std::size_t>(address - 1)); }

// Copies raw bytes from the start of the word at a 1-based address, so chars need not be a
// multiple of 4. Nothing checks the range here: the caller must keep the address and length within
// w.
std::string text_at(const Words& w, std::int64_t address, std::size_t chars) {
  std::string s(chars, ' ');
  std::memcpy(s.data(), w.data() + (address - 1), chars);
  return s;
}

std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

// The value of a VAX F_floating word, from its definition.
double vax_value(std::uint32_t word) {
  // The low half of the word carries the sign, the 8-bit exponent and the top 7 fraction bits, and
  // the high half the other 16 fraction bits. For 0x00004080, first is 0x4080, so s = 0, e = 129
  // and f = 0.
  const std::uint32_t first = word & 0xFFFFu, second = word >> 16;
  const std::uint32_t s = first >> 15, e = (first >> 7) & 0xFFu;
  const std::uint32_t f = ((first & 0x7Fu) << 16) | second;
  // A zero exponent reads as 0 whatever the fraction and sign bits hold.
  if (e == 0) return 0.0;
  // VAX defines the fraction as 0.1f with a bias of 128. Written as 1.f, the bias becomes 129: e =
  // 129 gives 1.0 and e = 128 gives 0.5.
  const double v = std::ldexp(1.0 + f / 8388608.0, static_cast<int>(e) - 129);
  return s ? -v : v;
}

// Expands one stream by the byte-delta rule.
Words expand(const std::vector<std::uint8_t>& bytes, std::size_t values) {
  Words out;
  // Unsigned, so that a running sum that passes the 32-bit range wraps instead of being undefined.
  std::uint32_t running = 0;
  std::size_t i = 0;
  // Stopping at the wanted number of values keeps the padding bytes of a stream's last word from
  // being read as further steps. A stream that ends early gives fewer values, which the comparison
  // with the counts then shows.
  while (out.size() < values && i < bytes.size()) {
    const auto b = static_cast<std::int8_t>(bytes[i++]);
    if (b == -128) {
      // After the marker -128 come four bytes, lowest first, that hold the value itself and not a
      // step, so they replace the running sum. A marker without its four bytes makes at() throw.
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(bytes.at(i++)) << (8 * k);
      running = v;
    } else {
      // The step is sign-extended before it is added: 0xFE becomes -2, so 8 goes to 6.
      running += static_cast<std::uint32_t>(static_cast<std::int32_t>(b));
    }
    out.push_back(static_cast<std::int32_t>(running));
  }
  return out;
}

// The inputs are given as IEEE bit patterns so that subnormals and the NaN are exact. A normal
// exponent field grows by 2 in VAX form (1.0: 127 to 129), so 253 is the largest that fits in 8
// bits. Anything larger, infinities included, is expected as the largest VAX value of its sign,
// and the NaN as the positive one.
TEST(WriterVax, BitPatterns) {
  // A subnormal is its fraction times 2^-149. So 1 << 22 is 2^-127, VAX exponent 2, and 1 << 21 is
  // 2^-128, exponent 1, the smallest there is. Below that only the sign bit is left.
  const std::uint32_t tiny_boundary = 1u << 22, low_boundary = 1u << 21;
  struct Case {
    const char* label;
    std::uint32_t ieee;
    std::uint32_t vax;
  } cases[] = {
      {"one", bits(1.0f), 0x00004080u},
      {"minus one", bits(-1.0f), 0x0000C080u},
      {"half", bits(0.5f), 0x00004000u},
      {"one and an ulp", bits(1.0f) + 1, 0x00014080u},
      {"largest kept exponent", bits(std::ldexp(1.0f, 126)), 0x00007F80u},
      {"largest float", bits(std::numeric_limits<float>::max()), 0xFFFF7FFFu},
      {"infinity", bits(std::numeric_limits<float>::infinity()), 0xFFFF7FFFu},
      {"minus infinity", bits(-std::numeric_limits<float>::infinity()), 0xFFFFFFFFu},
      {"not a number", 0x7FC00000u, 0xFFFF7FFFu},
      {"zero", 0x00000000u, 0x00000000u},
      {"minus zero", 0x80000000u, 0x00008000u},
      {"smallest normal", bits(std::numeric_limits<float>::min()), 0x00000180u},
      {"subnormal at exponent 2", tiny_boundary, 0x00000100u},
      {"subnormal above it", tiny_boundary + 1, 0x00020100u},
      {"subnormal just below it", tiny_boundary - 1, 0xFFFC00FFu},
      {"subnormal at exponent 1", low_boundary, 0x00000080u},
      {"subnormal below exponent 1", low_boundary - 1, 0x00000000u},
      {"negative subnormal below exponent 1", 0x80000000u | (low_boundary - 1), 0x00008000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vax_word(std::bit_cast<float>(c.ieee)), c.vax) << c.label;
  }
  // The constants above compare values; this compares the order in memory, which is what a file
  // receives: the half with sign and exponent comes first.
  const std::uint32_t one = vax_word(1.0f);
  unsigned char bytes[4];
  std::memcpy(bytes, &one, 4);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x40);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x00);
}

TEST(WriterVax, NormalValuesKeepTheirValue) {
  // Every normal float whose exponent field is at most 253 is exact in VAX form.
  std::uint32_t x = 12345u;
  for (int i = 0; i < 2000; ++i) {
    // A fixed start and arithmetic modulo 2^32 give the same 2000 patterns in every run, so a
    // failure can be repeated.
    x = x * 1664525u + 1013904223u;
    // The remainder is 0 to 252, so the field runs from 1 to 253: 0 would be a subnormal or zero,
    // and 254 is beyond the VAX range.
    const std::uint32_t e = 1 + (x >> 8) % 253;
    const std::uint32_t ieee = (x & 0x80000000u) | (e << 23) | (x & 0x7FFFFFu);
    const float v = std::bit_cast<float>(ieee);
    // Equality can be exact because a double holds every float without rounding. The decoder in
    // this test shares no code with vax_word, so an error in the converter is not cancelled by the
    // same error here.
    EXPECT_EQ(vax_value(vax_word(v)), static_cast<double>(v)) << std::hex << ieee;
  }
}

TEST(WriterDeltas, EncodesStepsAndEscapes) {
  const Words counts = {5, 8, 6, 10000, 10001};
  // Steps start from 0: 5, then +3, then -2 (0xFE). The step of 9994 to 10000 does not fit a
  // signed byte, so 0x80 is followed by 10000 = 39 * 256 + 16, low byte first. The last step, 1,
  // is counted from that escaped value.
  const std::vector<std::uint8_t> expected = {5, 3, 0xFE, 0x80, 16, 39, 0, 0, 1};
  EXPECT_EQ(byte_deltas(counts), expected);

  // The byte 0x80 is the marker, so plain steps run from -127 to 127 and -128 has to escape, here
  // to -118 (0xFFFFFF8A). In the extremes, the step from INT32_MAX to INT32_MIN would be 1 if
  // taken in wrapping 32-bit arithmetic; the expected bytes demand an escape instead.
  struct Case {
    const char* label;
    Words counts;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}, {}},
      {"largest step", {127}, {127}},
      {"most negative plain step", {10, 10 - 127}, {10, 0x81}},
      {"a step of -128 escapes", {10, 10 - 128}, {10, 0x80, 0x8A, 0xFF, 0xFF, 0xFF}},
      {"a step of 128 escapes", {128}, {0x80, 128, 0, 0, 0}},
      {"extremes", {INT32_MAX, INT32_MIN, 0}, {0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0, 0, 0, 0x80, 0x80, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byte_deltas(c.counts), c.bytes) << c.label;
    EXPECT_EQ(expand(c.bytes, c.counts.size()), c.counts) << c.label;
  }
}

// The second argument is the number of words wanted: shorter text is filled with blanks (0x20) and
// longer text is cut. The first character sits in the lowest byte.
TEST(WriterText, PacksFourCharactersToAWordInFileOrder) {
  const Words w = text_words("ABCDE", 2);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(static_cast<std::uint32_t>(w[0]), 0x44434241u);
  EXPECT_EQ(static_cast<std::uint32_t>(w[1]), 0x20202045u);
  EXPECT_EQ(text_words("ABCDEFGHIJ", 1), text_words("ABCD", 1));
}

TEST(WriterLayout, DefaultFileOfFormatTwo) {
  const SyntheticRaw r = filled(SyntheticRaw{});
  const Words w = raw_words(r);
  const RawAddresses a = raw_addresses(r);
  ASSERT_EQ(w.size() % 128, 0u);
  // The file is filled up to whole blocks of 128 words. The outer remainder covers a length that
  // is already a multiple, where nothing is added; 300 words would get 84 more.
  EXPECT_EQ(static_cast<std::int64_t>(w.size()) - a.words, (128 - a.words % 128) % 128);

  // Sections one after the other at the sizes the layout gives.
  const std::int32_t ndet = 4, nmon = 2, nuse = 2, nsep = 2, ntc1 = 5, ulen = 3, nspec = 8;
  // With the default sizes these come to R 32, I 126, P 200, S 228, D 358, T 443, U 737, A 742,
  // counts 775, L 823 and end 846. Each start depends on the one before, so one wrong section size
  // shifts all that follow.
  EXPECT_EQ(a.R, 32);
  EXPECT_EQ(a.I, a.R + 94);
  EXPECT_EQ(a.P, a.I + 70 + 2 * nmon);
  EXPECT_EQ(a.S, a.I + 70 + 2 * nmon + (nuse + 5) * ndet);
  EXPECT_EQ(a.D, a.S + 66 + 32 * nsep);
  EXPECT_EQ(a.T, a.D + 65 + 5 * ndet);
  EXPECT_EQ(a.U, a.T + ntc1 + 289);
  EXPECT_EQ(a.A, a.U + 2 + ulen);
  EXPECT_EQ(a.counts, a.A + 33);
  EXPECT_EQ(a.L, a.A + 33 + nspec * (ntc1 + 1));
  // After two leading words, each note takes a length word and its text in whole words: 21
  // characters need 6 and 41 need 11. The empty note still has one text word.
  EXPECT_EQ(a.end, a.L + 2 + (1 + 6) + (1 + 1) + (1 + 11));

  EXPECT_EQ(text_at(w, 1, 80), "SYN12345A. N. Experimenter  Synthetic run           01-JAN-2000 10:00:00   12.50");
  const Words table = {2, a.R, a.I, a.S, a.D, a.T, a.U, a.A, a.L, a.end, 0};
  // Iterators count from 0 and addresses from 1, so w.begin() + k is the word at address k + 1.
  // The table therefore starts at address 21, right after the 80 characters of the header. The
  // slices below that begin at a section's address likewise start at its second word.
  EXPECT_EQ(Words(w.begin() + 20, w.begin() + 31), table);

  EXPECT_EQ(at(w, a.R), 2);
  EXPECT_EQ(at(w, a.R + 1), 12345);
  EXPECT_EQ(text_at(w, a.R + 2, 80), r.run_title + std::string(80 - r.run_title.size(), ' '));
  EXPECT_EQ(text_at(w, a.R + 22 + 5 * 4, 20), "Institute           ");
  EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.R + 62 + 7)), vax_word(12.5f));
  EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.R + 62 + 8)), vax_word(13.25f));
  EXPECT_EQ(text_at(w, a.R + 62 + 16, 12), "02-JAN-2000 ");
  EXPECT_EQ(text_at(w, a.R + 62 + 19, 8), "11:30:00");
  EXPECT_EQ(at(w, a.R + 62), r.rpb[0]);

  EXPECT_EQ(at(w, a.I), 2);
  EXPECT_EQ(text_at(w, a.I + 1, 8), "SYNTH   ");
  EXPECT_EQ(at(w, a.I + 3 + 63), r.ivpb[63]);
  EXPECT_EQ(Words(w.begin() + a.I + 66, w.begin() + a.I + 69), (Words{ndet, nmon, nuse}));
  EXPECT_EQ(at(w, a.I + 70 + 1), r.mdet[1]);
  EXPECT_EQ(at(w, a.I + 70 + nmon), r.monp[0]);
  // Both sections store whole tables one after the other, ndet words each, and not one record per
  // detector. In the run section the user tables follow the five fixed ones, so ut[1] is the
  // seventh table, at 6 * ndet.
  for (std::int32_t d = 0; d < ndet; ++d) {
    EXPECT_EQ(at(w, a.P + d), r.spec[d]);
    EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.P + ndet + d)), vax_word(r.delt[d]));
    EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.P + 2 * ndet + d)), vax_word(r.len2[d]));
    EXPECT_EQ(at(w, a.P + 3 * ndet + d), r.code[d]);
    EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.P + 4 * ndet + d)), vax_word(r.tthe[d]));
    EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.P + 6 * ndet + d)), vax_word(r.ut[1][d]));
    EXPECT_EQ(at(w, a.D + 65 + d), r.crat[d]);
    EXPECT_EQ(at(w, a.D + 65 + ndet + d), r.modn[d]);
    EXPECT_EQ(at(w, a.D + 65 + 2 * ndet + d), r.mpos[d]);
    EXPECT_EQ(at(w, a.D + 65 + 3 * ndet + d), r.timr[d]);
    EXPECT_EQ(at(w, a.D + 65 + 4 * ndet + d), r.udet[d]);
  }

  EXPECT_EQ(at(w, a.S), 2);
  EXPECT_EQ(at(w, a.S + 65), nsep);
  EXPECT_EQ(text_at(w, a.S + 20, 40), "Synthetic sample environment            ");
  // Blocks are numbered from 1 in this formula, so the first starts at a.S + 66, directly after
  // the count at a.S + 65.
  EXPECT_EQ(text_at(w, a.S + 34 + 32 * 1, 8), "SENAME01");
  EXPECT_EQ(text_at(w, a.S + 34 + 32 * 2 + 4, 8), "UNITS002");
  EXPECT_EQ(at(w, a.S + 34 + 32 * 2 + 31), r.se_blocks[1][31]);

  EXPECT_EQ(at(w, a.D), 2);
  EXPECT_EQ(at(w, a.D + 24), 8);

  EXPECT_EQ(at(w, a.T), 1);
  EXPECT_EQ(Words(w.begin() + a.T, w.begin() + a.T + 3), (Words{1, 1, 2}));
  // The map's 256 words fill a.T + 4 to a.T + 259. The 5 and 20 words of tcm1 and tcp1 end at a.T
  // + 286, and the ntc1 + 1 channel boundaries run from a.T + 288 up to the next section.
  EXPECT_EQ(at(w, a.T + 4 + 255), r.pmap[255]);
  EXPECT_EQ(at(w, a.T + 260), 3);
  EXPECT_EQ(at(w, a.T + 261), ntc1);
  EXPECT_EQ(at(w, a.T + 262 + 4), r.tcm1[4]);
  EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.T + 267 + 19)), vax_word(r.tcp1[19]));
  EXPECT_EQ(at(w, a.T + 287), 32);
  EXPECT_EQ(at(w, a.T + 288 + ntc1), r.tcb1[ntc1]);

  EXPECT_EQ(at(w, a.U), 1);
  EXPECT_EQ(a.A - a.U - 2, ulen);
  EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.U + 2 + 2)), vax_word(r.udat[2]));

  EXPECT_EQ(at(w, a.A), 2);
  EXPECT_EQ(at(w, a.A + 1), 0);
  EXPECT_EQ(at(w, a.A + 3), 33);
  EXPECT_EQ(Words(w.begin() + a.counts - 1, w.begin() + a.counts - 1 + nspec * (ntc1 + 1)), r.counts);
  EXPECT_EQ(r.counts.size(), static_cast<std::size_t>(nspec * (ntc1 + 1)));

  EXPECT_EQ(at(w, a.L), 2);
  EXPECT_EQ(at(w, a.L + 1), 3);
  EXPECT_EQ(at(w, a.L + 2), 21);
  EXPECT_EQ(text_at(w, a.L + 3, 21), "First note of the run");
  // The second note's length word follows the first note's 1 + 6 words, and the third's comes 2
  // words later. The text of 41 characters is read as 44 to include its blank filling.
  EXPECT_EQ(at(w, a.L + 2 + 7), 0);
  EXPECT_EQ(at(w, a.L + 2 + 9), 41);
  EXPECT_EQ(text_at(w, a.L + 2 + 10, 44), "A third, longer line of notes: 0123456789   ");
}

TEST(WriterLayout, FormatOneSectionTableAndVersionOneSections) {
  SyntheticRaw d;
  d.ver1 = d.ver2 = d.ver3 = d.ver4 = d.ver5 = 1;
  d.ver8 = 1;
  d.ver9 = 0;
  d.status_words = 7;
  d.form = 1;
  const SyntheticRaw r = filled(d);
  const Words w = raw_words(r);
  const RawAddresses a = raw_addresses(r);
  const std::int32_t ndet = 4, nmon = 2, nuse = 2, nsep = 2;
  // The seven status words stand between the section table and the run section, which moves R from
  // 32 to 39.
  EXPECT_EQ(a.R, 39);
  EXPECT_EQ(a.S, a.I + 70 + 2 * nmon + (nuse + 6) * ndet);  // a version-1 run section counts one table more
  EXPECT_EQ(a.D, a.S + 34 + 24 * nsep);
  EXPECT_EQ(a.T, a.D + 65 + 3 * ndet);
  EXPECT_EQ(a.U, 0);
  EXPECT_EQ(a.A, a.T + 5 + 289);
  EXPECT_EQ(a.counts, a.A + 1);
  EXPECT_EQ(a.L, a.A + 1 + 8 * 6);
  // Notes of this version have a fixed 20 words each, so the division gives their number and drops
  // the two leading words: 62 / 20 = 3.
  EXPECT_EQ((a.end - a.L) / 20, 3);
  // This format has no entry for U, so A and all after it stand one word earlier than in format 2.
  const Words table = {1, a.R, a.I, a.S, a.D, a.T, a.A, a.L, a.end, 0, 1};
  EXPECT_EQ(Words(w.begin() + 20, w.begin() + 31), table);
  EXPECT_EQ(Words(w.begin() + 31, w.begin() + 38), r.status);
  EXPECT_EQ(at(w, a.S + 33), nsep);
  EXPECT_EQ(text_at(w, a.S + 34, 8), "SENAME01");
  EXPECT_EQ(text_at(w, a.S + 34 + 24, 8), "SENAME02");
  EXPECT_EQ(text_at(w, a.S + 20, 40), "Synthetic sample environment            ");
  for (std::int32_t i = 0; i < ndet; ++i) {
    EXPECT_EQ(at(w, a.P + ndet + i), r.timr[i]);  // TIMR in DELT's place
    EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.P + 5 * ndet + i)), vax_word(r.ut[0][i]));  // also OMEG, PHI
    // The eighth table, the one a version-1 section counts in addition, is left at zero.
    EXPECT_EQ(at(w, a.P + 7 * ndet + i), 0);
  }
  EXPECT_EQ(at(w, a.A), 1);
  EXPECT_EQ(Words(w.begin() + a.A, w.begin() + a.A + 48), r.counts);
  EXPECT_EQ(at(w, a.L), 0);
  EXPECT_EQ(text_at(w, a.L + 2 + 20, 80), std::string(80, ' '));
  EXPECT_EQ(text_at(w, a.L + 2 + 40, 10), "A third, l");
}

TEST(WriterLayout, CompressedDataSection) {
  for (const std::int32_t ver1 : {1, 2}) {
    SyntheticRaw d;
    d.ver1 = ver1;
    d.compression = 1;
    d.data_offset = 40;
    d.dhdr[1] = 77;
    const SyntheticRaw r = filled(d);
    const Words w = raw_words(r);
    const RawAddresses a = raw_addresses(r);
    // A's entry is at address 27 in format 1 and 28 in format 2.
    EXPECT_EQ(at(w, ver1 == 1 ? 27 : 28), a.A);
    EXPECT_EQ(Words(w.begin() + a.A, w.begin() + a.A + 3), (Words{1, 77, 40}));
    EXPECT_EQ(a.descriptors, a.A + 40);
    EXPECT_EQ(a.counts, 0);
    // Each spectrum has a pair of words, its stream's length in words and its offset from a.A.
    // Adding up the lengths shows that the streams leave no gap and that the log begins right
    // after the last one.
    std::int32_t next = a.streams - a.A;
    const std::size_t per = 6;
    for (std::int32_t s = 0; s < 8; ++s) {
      const std::int32_t length = at(w, a.descriptors + 2 * s), offset = at(w, a.descriptors + 2 * s + 1);
      EXPECT_EQ(offset, next) << "streams follow one another";
      next += length;
      std::vector<std::uint8_t> bytes(4 * static_cast<std::size_t>(length));
      std::memcpy(bytes.data(), w.data() + (a.A + offset - 1), bytes.size());
      const Words want(r.counts.begin() + s * per, r.counts.begin() + (s + 1) * per);
      EXPECT_EQ(expand(bytes, per), want) << "spectrum " << s;
      // Streams are rounded up to whole words: 9 bytes take 3.
      EXPECT_EQ(static_cast<std::size_t>(length), (byte_deltas(want).size() + 3) / 4);
    }
    EXPECT_EQ(a.L, a.A + next);
  }
  // The counts pattern has jumps beyond a signed byte.
  EXPECT_GT(pattern_count(0, 2) - pattern_count(0, 1), 127);
}

TEST(WriterLayout, GapsNoLogAndOtherCompressionTypes) {
  SyntheticRaw d;
  d.section_gap = 3;
  d.has_log = false;
  d.compression = 2;
  d.ver9 = 1;
  const SyntheticRaw r = filled(d);
  const Words w = raw_words(r);
  const RawAddresses a = raw_addresses(r);
  EXPECT_EQ(a.I, a.R + 94 + 3);
  // The word just before a section lies in the gap, which is filled with a pattern so that reading
  // there does not look like an empty value.
  EXPECT_EQ(static_cast<std::uint32_t>(at(w, a.I - 1)), 0x5A5A5A5Au);
  EXPECT_EQ(a.A, a.U + 2 + 3);  // ULEN = A - U - 2 leaves no room for a gap
  EXPECT_EQ(at(w, 29), 0);
  EXPECT_EQ(a.L, 0);
  // The end entry follows the 48 counts directly: with no log after them, no gap is added.
  EXPECT_EQ(at(w, 30), a.A + 33 + 48);
  EXPECT_EQ(at(w, a.A + 1), 2);
  EXPECT_EQ(a.counts, a.A + 33);  // a type other than 1 keeps the plain layout

  SyntheticRaw v1;
  v1.ver1 = 1;
  v1.has_log = false;
  EXPECT_EQ(raw_words(v1)[27], 0);
}

TEST(WriterLayout, GivenTablesAreCutOrPaddedAndNotesOfVersionOne) {
  SyntheticRaw d;
  d.ndet = 3;
  d.spec = {7};
  d.tthe = {1.0f, 2.0f, 3.0f, 4.0f};
  d.counts = {9};
  d.ver9 = 1;
  d.notes = {std::string(100, 'x')};
  // One given value of three is padded with zeros, four are cut to three, and the single count is
  // padded to the full 48.
  const SyntheticRaw r = filled(d);
  EXPECT_EQ(r.spec, (Words{7, 0, 0}));
  EXPECT_EQ(r.tthe, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(r.counts.size(), 48u);
  EXPECT_EQ(r.counts[0], 9);
  EXPECT_EQ(r.counts[1], 0);
  EXPECT_EQ(r.ut.size(), 2u);
  EXPECT_EQ(r.ut[0].size(), 3u);
  const Words w = raw_words(r);
  const RawAddresses a = raw_addresses(r);
  EXPECT_EQ(at(w, a.L), 1);
  EXPECT_EQ(at(w, a.L + 1), 1);
  // The 100 characters are cut to the 80 that a version-1 note holds, so the section is 2 + 20
  // words long.
  EXPECT_EQ(text_at(w, a.L + 2, 80), std::string(80, 'x'));
  EXPECT_EQ(a.end, a.L + 22);

  SyntheticRaw bad;
  bad.ndet = -1;
  EXPECT_THROW(raw_words(bad), std::invalid_argument);
  SyntheticRaw overlap;
  // The section's header takes 33 words, so an offset of 32 would put the first count on the
  // header's last word.
  overlap.data_offset = 32;
  EXPECT_THROW(raw_words(overlap), std::invalid_argument);
}

TEST(WriterFile, WritesTheWordsAsBytes) {
  test::ScratchFolder folder("writer");
  const std::string name = folder.path("SYN00001.RAW");
  SyntheticRaw d;
  d.compression = 1;
  write_raw(name, d);
  std::ifstream in(name, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Both calls get the same description without a call to filled() first, so the file and the
  // words must be completed alike for the bytes to agree.
  const Words w = raw_words(d);
  ASSERT_EQ(bytes.size(), 4 * w.size());
  EXPECT_EQ(bytes.size() % 512, 0u);
  EXPECT_EQ(std::memcmp(bytes.data(), w.data(), bytes.size()), 0);
  // Missing folders are not created. The error is a runtime_error, unlike the invalid_argument
  // thrown for a bad description.
  EXPECT_THROW(write_raw(folder.path("no/such/folder/x.raw"), d), std::runtime_error);
}

}  // namespace
}  // namespace vx::synthetic
