// Spectrum counts: plain and compressed data sections deliver the same counts, the range and buffer
// tests, damaged descriptors and streams, live names, and files that shrink after they were opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reader_support.hpp"

namespace vx {
namespace {

using test::F;
using test::kGuard;
using test::Lines;
using test::printed;
using test::Words;
namespace syn = test::syn;

class ReaderCounts : public test::RawReaderTest {
 protected:
  // Cuts the expected values of some spectra out of a description whose counts are filled in. A
  // spectrum takes ntc1 + 1 values, so with ntc1 = 40 the call spectra(full, 3, 4) yields the
  // values from index 123 up to, but not including, 287. The range must lie inside full.counts,
  // since the iterators are used as they come.
  Words spectra(const syn::SyntheticRaw& full, std::int64_t first, std::int64_t count) {
    const std::int64_t per = full.ntc1 + 1;
    return Words(full.counts.begin() + first * per, full.counts.begin() + (first + count) * per);
  }
};

TEST_F(ReaderCounts, EveryLayoutDeliversTheSameCounts) {
  syn::SyntheticRaw base;
  base.nper = 3;
  base.ntc1 = 40;
  struct Layout {
    const char* label;
    std::int32_t ver1, ver8, compression, data_offset;
  } layouts[] = {
      {"version 2, plain", 2, 2, 0, 33},          {"version 2, plain at offset 50", 2, 2, 0, 50},
      {"version 2, compressed", 2, 2, 1, 33},     {"version 2, compressed at offset 40", 2, 2, 1, 40},
      {"version 2, data version 1", 2, 1, 0, 33}, {"version 1, plain", 1, 1, 0, 33},
      {"version 1, compressed", 1, 2, 1, 33},
  };
  // The expected counts are taken once from the base, before a layout field is changed, so that
  // all layouts are measured against the same numbers. With spectra 0 to 3 in each of 3 periods
  // there are 12 spectra of 41 values, 492 in all.
  const syn::SyntheticRaw full = syn::filled(base);
  // The qualified name is needed: a plain spectra would find the fixture's own method, which cuts
  // out values instead of giving the number of spectra.
  const auto total = static_cast<std::int32_t>(syn::spectra(base));
  int n = 0;
  for (const auto& l : layouts) {
    syn::SyntheticRaw raw = base;
    raw.ver1 = l.ver1;
    raw.ver8 = l.ver8;
    raw.compression = l.compression;
    raw.data_offset = l.data_offset;
    // A new name for each layout matters, because making the current name current again reads
    // nothing. With one shared name the second layout would be read through the first one's
    // header.
    const std::string name = write("layout" + std::to_string(n++) + ".raw", raw);
    make_current(name);
    const auto all = counts(name, 0, total, full.counts.size());
    EXPECT_EQ(all.error, 0) << l.label;
    EXPECT_EQ(all.values, full.counts) << l.label;
    EXPECT_TRUE(all.guard_intact) << l.label;
    // Steps of 5 read spectra 0, 5 and 10, which is one spectrum from each of the three periods of
    // four.
    for (std::int32_t s = 0; s < total; s += 5) {
      const auto one = counts(name, s, 1, 41);
      EXPECT_EQ(one.values, spectra(full, s, 1)) << l.label << " spectrum " << s;
    }
    // Spectra 3 to 6 cross from the first period into the second. The room is 10 words more than
    // the 164 needed, and those 10 must keep the guard value.
    const auto middle = counts(name, 3, 4, 4 * 41 + 10);
    Words expected = spectra(full, 3, 4);
    expected.resize(4 * 41 + 10, kGuard);
    EXPECT_EQ(middle.values, expected) << l.label;
    // CNT1 covers every period.
    const auto cnt1 = ints(name, "CNT1", full.counts.size());
    EXPECT_EQ(cnt1.error, 0) << l.label;
    EXPECT_EQ(cnt1.length, static_cast<std::int32_t>(full.counts.size())) << l.label;
    EXPECT_EQ(cnt1.values, full.counts) << l.label;
  }
  EXPECT_EQ(printed(), Lines{});
}

// The room is tested before the range: a first spectrum of -5 with 11 words of room gets the
// buffer message. A range outside the file is also error 4 but prints nothing. A count of -1 needs
// no room, so it passes the first test and is refused by the second.
TEST_F(ReaderCounts, RangeAndBuffer) {
  syn::SyntheticRaw raw;  // 2 periods of spectra 0 to 3: spectra 0 to 7, 6 counts each
  raw.compression = 1;
  const syn::SyntheticRaw full = syn::filled(raw);
  const std::string name = write("run.raw", raw);
  make_current(name);
  const Lines small = {F("GETDATbuffer not big enough for number of spectra requested")};
  struct Case {
    const char* label;
    std::int32_t first, count;
    std::size_t room;
    std::int32_t error;
    Lines messages;
  } cases[] = {
      {"no spectra", 0, 0, 0, 0, {}},
      {"no spectra from the last", 7, 0, 0, 0, {}},
      {"exactly the last spectrum", 7, 1, 6, 0, {}},
      {"the last two", 6, 2, 12, 0, {}},
      {"one more than the last", 7, 2, 12, 4, {}},
      {"first beyond the last", 8, 1, 6, 4, {}},
      {"negative first", -1, 1, 6, 4, {}},
      {"negative count", 2, -1, 6, 4, {}},
      {"buffer one word short", 0, 2, 11, 4, small},
      {"buffer short and range outside", -5, 2, 11, 4, small},
      {"no buffer", 0, 1, 0, 4, small},
  };
  for (const auto& c : cases) {
    const auto got = counts(name, c.first, c.count, c.room);
    EXPECT_EQ(got.error, c.error) << c.label;
    EXPECT_EQ(printed(), c.messages) << c.label;
    EXPECT_TRUE(got.guard_intact) << c.label;
    // Where the read is refused or asks for no spectra, the whole buffer must still hold the guard
    // value. A range that is only partly inside the file, such as 7 and 8 of 0 to 7, delivers
    // nothing either.
    if (c.error == 0 && c.count > 0) {
      EXPECT_EQ(got.values, spectra(full, c.first, c.count)) << c.label;
    } else {
      EXPECT_EQ(got.values, Words(c.room, kGuard)) << c.label;
    }
  }
}

// The header itself is accepted, or the read would give error 1. The type is refused only when
// counts are asked for, with error 6 and no message. The file holds 8 spectra of 6 counts, so 48
// words are exactly enough and 60 are more than enough.
TEST_F(ReaderCounts, CompressionTypeOtherThan0And1) {
  syn::SyntheticRaw raw;
  raw.compression = 2;
  const std::string name = write("run.raw", raw);
  make_current(name);
  EXPECT_EQ(counts(name, 0, 1, 6).error, 6);
  // CNT1 refused: the values untouched and the room given back as the length, whether it is just
  // the counts' or more.
  for (const std::size_t room : {std::size_t{48}, std::size_t{60}}) {
    const auto cnt1 = ints(name, "CNT1", room);
    EXPECT_EQ(cnt1.error, 6) << room;
    EXPECT_EQ(cnt1.length, static_cast<std::int32_t>(room));
    EXPECT_EQ(cnt1.values, Words(room, kGuard)) << room;
    EXPECT_TRUE(cnt1.guard_intact) << room;
  }
  EXPECT_EQ(printed(), Lines{});
}

// Damaged descriptors and streams of a compressed file: error 5, the spectra before it delivered.
TEST_F(ReaderCounts, DamagedStreams) {
  syn::SyntheticRaw raw;
  raw.compression = 1;
  raw.ntc1 = 9;  // 10 values a spectrum
  const syn::SyntheticRaw full = syn::filled(raw);
  const syn::RawAddresses a = syn::raw_addresses(raw);
  const Words good = syn::raw_words(raw);
  const std::int64_t file_words = static_cast<std::int64_t>(good.size());
  // A descriptor is two words, length and then offset, so the one of spectrum 2 starts 4 words
  // after the table. The result is an address that counts from 1, which is why 1 is taken off
  // before it indexes the vector.
  auto descriptor = [&](std::int32_t s) { return a.descriptors + 2 * s; };  // its length word
  struct Case {
    const char* label;
    std::int32_t spectrum;      // whose descriptor is changed
    // The length is in 4-byte words: 2 words are 8 bytes, too few for 10 values that take at least
    // one byte each, while 25 words are merely more than needed and the surplus is ignored. The
    // mark for keeping a word is -1000 because -1 and 0 are themselves tested.
    std::int64_t length;        // new length, or -1000 to keep
    std::int64_t offset;        // new offset, or -1000 to keep
    std::int32_t error;
  } cases[] = {
      {"negative length", 2, -1, -1000, 5},
      {"negative offset", 2, -1000, -1, 5},
      {"stream beyond the end of the file", 2, -1000, file_words, 5},
      {"stream reaching past the end", 2, 40, file_words - a.A - 20, 5},
      {"empty stream", 2, 0, -1000, 5},
      {"8 bytes for 10 values", 2, 2, -1000, 5},
      {"100 bytes for 10 values", 2, 25, -1000, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    Words w = good;
    const auto at = static_cast<std::size_t>(descriptor(c.spectrum) - 1);
    if (c.length != -1000) w[at] = static_cast<std::int32_t>(c.length);
    if (c.offset != -1000) w[at + 1] = static_cast<std::int32_t>(c.offset);
    const std::string name = write("damaged" + std::to_string(n++) + ".raw", w);
    make_current(name);
    const auto got = counts(name, 0, 4, 40);
    EXPECT_EQ(got.error, c.error) << c.label;
    EXPECT_EQ(printed(), Lines{}) << c.label;
    EXPECT_TRUE(got.guard_intact) << c.label;
    if (c.error == 0) {
      EXPECT_EQ(got.values, spectra(full, 0, 4)) << c.label;
    } else {
      // Reading stops at the damaged spectrum: spectrum 3 is intact but is not delivered. Of the
      // 40 words, 20 hold spectra 0 and 1, and the other 20 keep the guard value, so no
      // half-decoded values may be left there.
      Words expected = spectra(full, 0, 2);  // the two spectra before the damaged one
      expected.resize(40, kGuard);
      EXPECT_EQ(got.values, expected) << c.label;
    }
  }
}

// A stream longer than any fixed work buffer: the buffer grows to it.
TEST_F(ReaderCounts, LongStreams) {
  syn::SyntheticRaw raw;
  raw.compression = 1;
  raw.nsp1 = 1;
  raw.nper = 1;
  raw.ntc1 = 39999;
  raw.counts.resize(2 * 40000);
  // Neighbouring values jump by about 100000 up and down (0, 100001, 2, 100003), too far for a
  // difference of one byte, which makes the streams long.
  for (std::size_t i = 0; i < raw.counts.size(); ++i) raw.counts[i] = static_cast<std::int32_t>(i % 2 ? 100000 + i : i);
  const std::string name = write("long.raw", raw);
  make_current(name);
  const auto got = counts(name, 0, 2, raw.counts.size());
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.values, raw.counts);
  // Checks the test's own premise: the stream of the first spectrum is longer than 132000 bytes.
  // Without this, a change of the values could shorten the streams and the test would still pass.
  EXPECT_GT(syn::byte_deltas(std::span(raw.counts).first(40000)).size(), 33000u * 4);
}

// A CRPT name reads plain counts at the header's offset whatever the compression type says.
TEST_F(ReaderCounts, LiveNamesReadPlainCounts) {
  std::filesystem::create_directories(path("live"));
  syn::SyntheticRaw raw;
  raw.compression = 2;
  raw.data_offset = 45;
  const syn::SyntheticRaw full = syn::filled(raw);
  const std::string crpt = write("live/current.run", raw);
  ASSERT_TRUE(IS_CRPT_NAME(crpt));
  make_current(crpt);
  const auto got = counts(crpt, 0, 8, 48);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.values, full.counts);
  // The same description under an ordinary name is refused with error 6, so it is the name alone
  // that makes the reader pass over compression type 2.
  const std::string plain = write("plain.raw", raw);
  make_current(plain);
  EXPECT_EQ(counts(plain, 0, 8, 48).error, 6);
  EXPECT_EQ(printed(), Lines{});
}

// Characters 4 to 8 of the name "00000": counts and texts are delivered with error 2; the number
// readers refuse with a message.
TEST_F(ReaderCounts, RunIdentifier00000) {
  syn::SyntheticRaw raw;
  raw.compression = 1;
  const syn::SyntheticRaw full = syn::filled(raw);
  write("a00000.raw", raw);
  test::WorkingFolder here(folder_.dir());
  // The identifier is taken by position in the name as given: "./a" fills characters 1 to 3 and
  // "00000" characters 4 to 8. A full path would move the digits elsewhere, hence the change of
  // working folder and the relative name.
  const std::string name = "./a00000.raw";
  make_current(name);
  const auto got = counts(name, 0, 8, 48);
  EXPECT_EQ(got.error, 2);
  EXPECT_EQ(got.values, full.counts);
  EXPECT_EQ(printed(), Lines{});
  const auto ndet = ints(name, "NDET", 1);
  EXPECT_EQ(ndet.error, 2);
  EXPECT_EQ(ndet.length, 0);
  EXPECT_EQ(ndet.values, Words{kGuard});
  EXPECT_EQ(printed(), Lines{F("GETPARIRunid is 00000")});
  EXPECT_EQ(reals(name, "TTHE", 4).error, 2);
  EXPECT_EQ(printed(), Lines{F("GETPARRRunid is 00000")});
  const auto titl = texts(name, "TITL", 1, 80);
  EXPECT_EQ(titl.error, 2);
  EXPECT_EQ(titl.length, 1);
  EXPECT_EQ(trim(titl.elements[0]), full.run_title);
  EXPECT_EQ(texts(name, "NOPE", 1, 80).error, 3);
  // Other failures win over it.
  EXPECT_EQ(counts(name, 0, 9, 54).error, 4);
  EXPECT_EQ(printed(), Lines{});

  // The message carries severity F, facility 6 and code 2.
  ASSERT_TRUE(status_.initialised());
  EXPECT_EQ(status_.severity, kFatal);
  EXPECT_EQ(status_.messages[0].severity, kFatal);
  EXPECT_EQ(status_.messages[0].facility, kFacFiles);
  // Entry 0 is the later of the two refusals, the one from GETPARR, although GETPARI refused
  // first.
  EXPECT_EQ(status_.messages[0].code, 2);
  EXPECT_EQ(status_.messages[0].text.trimmed(), "GETPARRRunid is 00000");
}

// A file that shrinks after it was made current: failed reads are error 4 with the read message
// (texts are not tested: they stay blank).
TEST_F(ReaderCounts, FilesThatShrinkAfterTheOpen) {
  for (std::int32_t compression : {0, 1}) {
    syn::SyntheticRaw raw;
    raw.compression = compression;
    const std::string name = write("shrinks" + std::to_string(compression) + ".raw", raw);
    make_current(name);
    std::filesystem::resize_file(name, 4 * 20);  // the header block's first 20 words
    const Lines read_error = {F("GETDATError in reading data from file " + name)};
    EXPECT_EQ(counts(name, 0, 8, 48).error, 4) << compression;
    EXPECT_EQ(printed(), read_error) << compression;
    const auto tcb1 = ints(name, "TCB1", 6);
    EXPECT_EQ(tcb1.error, 4);
    EXPECT_EQ(tcb1.length, 6);
    EXPECT_EQ(printed(), Lines{F("GETPARIError in reading data from file " + name)});
    EXPECT_EQ(reals(name, "TIM1", 6).error, 4);
    EXPECT_EQ(printed(), Lines{F("GETPARRError in reading data from file " + name)});
    // CNT1 is asked for through GETPARI, but its counts are read by the GETDAT path, so the
    // message bears GETDAT's name.
    const auto cnt1 = ints(name, "CNT1", 48);
    EXPECT_EQ(cnt1.error, 4);
    EXPECT_EQ(printed(), read_error);
    const auto titl = texts(name, "TITL", 1, 80);
    EXPECT_EQ(titl.error, 0);
    EXPECT_EQ(titl.elements[0], std::string(80, ' '));
    // NDET comes from the header kept in memory, and the name is not a live one, so the shortened
    // file is not looked at again and stays current.
    EXPECT_EQ(ints(name, "NDET", 1).values, Words{4});  // cached
    EXPECT_EQ(printed(), Lines{});
  }
}

TEST_F(ReaderCounts, OnlyTheCurrentFile) {
  const std::string one = write("one.raw", syn::SyntheticRaw{});
  const std::string two = write("two.raw", syn::SyntheticRaw{});
  make_current(one);
  // GETDAT does not open a file by itself; it only compares the name, less trailing blanks, with
  // the current one. After CLOSE_DATA_FILE the current name is empty, which leaves two blanks
  // between "when" and "open" in the message.
  EXPECT_EQ(counts(two, 0, 1, 6).error, 1);
  EXPECT_EQ(printed(), Lines{F("GETDATAccess requested to " + two + " when " + one + " open")});
  EXPECT_EQ(counts(one + "   ", 0, 1, 6).error, 0);
  CLOSE_DATA_FILE();
  EXPECT_EQ(counts(one, 0, 1, 6).error, 1);
  EXPECT_EQ(printed(), Lines{F("GETDATAccess requested to " + one + " when  open")});
}

}  // namespace
}  // namespace vx
