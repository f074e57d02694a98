// The writer's files through the reader: every named variant (the files of the Octave tests) reads
// back with the section table and counts the writer chose, and the two VAX converters agree.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "reader_support.hpp"

namespace vx::test {
namespace {

class WriterThroughReader : public RawReaderTest {};

TEST_F(WriterThroughReader, NamedVariantsReadBack) {
  for (const std::string_view variant : syn::kVariantNames) {
    SCOPED_TRACE(std::string(variant));
    const syn::SyntheticRaw r = syn::filled(*syn::named_variant(variant));
    const syn::RawAddresses a = syn::raw_addresses(r);
    const std::string name = write("SYN00001.RAW", r);
    make_current(name);
    const RawHeaderState& h = raw_header_state();
    EXPECT_EQ(h.ver1, r.ver1);
    EXPECT_EQ(h.table[0], a.R);
    EXPECT_EQ(h.table[4], a.T);
    EXPECT_EQ(h.table[r.ver1 == 1 ? 5 : 6], a.A);
    EXPECT_EQ(h.ver, (std::array<std::int32_t, 8>{r.ver2, r.ver3, r.ver4, r.ver5, r.ver6,
                                                  r.ver1 == 1 ? 0 : r.ver7, r.ver8, r.ver9}));
    EXPECT_EQ(h.ulen, r.ver1 == 1 ? 0 : r.ulen);
    EXPECT_EQ(h.dhdr[0], r.ver8 >= 2 ? r.compression : 0);
    EXPECT_EQ((std::array<std::int32_t, 6>{h.ndet, h.nmon, h.nuse, h.nsep, h.nsp1, h.ntc1}),
              (std::array<std::int32_t, 6>{r.ndet, r.nmon, r.nuse, r.nsep, r.nsp1, r.ntc1}));

    const IntResult all = counts(name, 0, syn::spectra(r), syn::count_words(r));
    EXPECT_EQ(all.error, 0);
    EXPECT_EQ(all.values, r.counts);
    const IntResult last = counts(name, syn::spectra(r) - 1, 1, static_cast<std::size_t>(r.ntc1) + 1);
    EXPECT_EQ(last.values, Words(r.counts.end() - (r.ntc1 + 1), r.counts.end()));

    EXPECT_EQ(reals(name, "TTHE", static_cast<std::size_t>(r.ndet)).values, r.tthe);
    EXPECT_EQ(ints(name, "SPEC", static_cast<std::size_t>(r.ndet)).values, r.spec);
    const TextResult notes = texts(name, "NOTE", 3, 80);
    EXPECT_EQ(notes.length, 3);
    EXPECT_EQ(trim_right(notes.elements[2]), r.notes[2]);
  }
  EXPECT_FALSE(syn::named_variant("v3").has_value());
}

TEST(WriterVaxAgainstReader, ConvertersAgree) {
  // Every exponent field with fractions at the edges, both signs, and the not-a-numbers.
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t e = 0; e < 256; ++e) {
    for (const std::uint32_t f : {0u, 1u, 0x1FFFFFu, 0x200000u, 0x3FFFFFu, 0x400000u, 0x400001u, 0x7FFFFFu}) {
      patterns.push_back((e << 23) | f);
      patterns.push_back(0x80000000u | (e << 23) | f);
    }
  }
  for (const std::uint32_t p : patterns) {
    const float v = std::bit_cast<float>(p);
    EXPECT_EQ(ieee_to_vax_float(v), syn::vax_word(v)) << std::hex << p;
    const std::uint32_t e = (p >> 23) & 0xFFu;
    const float back = vax_to_ieee_float(syn::vax_word(v));
    if (e == 253 && (p & 0x7FFFFFu) == 0x7FFFFFu) {
      EXPECT_EQ(back, std::copysign(std::numeric_limits<float>::infinity(), v));  // the largest VAX magnitude
    } else if (e >= 1 && e <= 253) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back), p) << std::hex << p;  // every other normal comes back
    }
  }
}

}  // namespace
}  // namespace vx::test
