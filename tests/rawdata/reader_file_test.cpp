// The current file: making a file current, the open failures, hostile headers, whole names of any
// length, live names and the refresh of their counts, the reporter, and word reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "reader_support.hpp"

namespace vx {
namespace {

using test::F;
using test::kGuard;
using test::Lines;
using test::printed;
using test::slice;
using test::Words;
namespace syn = test::syn;

// A DAE name starts with /.: or /... and ends in _dae once trailing blanks are dropped. A CRPT
// name has the same start and ends in _crpt, or holds CURRENT.RUN or current.run at any place,
// even as a folder; mixed case does not count. The empty and very short names check that the
// comparison of endings copes with names shorter than the ending.
TEST(ReaderNames, LiveNames) {
  struct Case {
    const char* name;
    bool dae, crpt;
  } cases[] = {
      {"/.:/host_dae", true, false},
      {"/.../cell/host_dae   ", true, false},
      {"/.:/_dae", true, false},
      {"host_dae", false, false},
      {"/data/host_dae", false, false},
      {"/.:/host_dae.raw", false, false},
      {"/.:/host_crpt", false, true},
      {"/.../host_crpt  ", false, true},
      {"/data/host_crpt", false, false},
      {"/data/CURRENT.RUN", false, true},
      {"/data/current.run/KST00001.RAW", false, true},
      {"current.run", false, true},
      {"/data/Current.Run", false, false},
      {"dae", false, false},
      {"", false, false},
      {"/.:/", false, false},
      {"/.:/ae", false, false},
      {"/.:/x_crp", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IS_DAE_NAME(c.name), c.dae) << c.name;
    EXPECT_EQ(IS_CRPT_NAME(c.name), c.crpt) << c.name;
  }
}

// The result is a position that counts from 1, so it equals the length without trailing blanks,
// and 0 means there is nothing but blanks. Blanks at the start or inside are counted: "ab c" gives
// 4.
TEST(ReaderNames, LastNonblank) {
  EXPECT_EQ(LAST_NONBLANK(""), 0);
  EXPECT_EQ(LAST_NONBLANK("    "), 0);
  EXPECT_EQ(LAST_NONBLANK("ab c  "), 4);
  EXPECT_EQ(LAST_NONBLANK("  x"), 3);
}

class ReaderFile : public test::RawReaderTest {};

TEST_F(ReaderFile, MakeCurrentAndOpen) {
  // The three values differ from each other and from the defaults, so outputs that were swapped or
  // taken from another file would show.
  syn::SyntheticRaw raw;
  raw.ntc1 = 7;
  raw.ndet = 5;
  raw.nuse = 3;
  const std::string name = write("run.raw", raw);
  EXPECT_TRUE(raw_header_state().name.empty());
  // The outputs start at -1, a value that no accepted header gives, so that an output left
  // untouched can be told from one that was set.
  std::int32_t ntc1 = -1, ndet = -1, nuse = -1, error = -1;
  {
    RawReporterScope scope(status_);
    OPEN_DATA_FILE(name + "  ", ntc1, ndet, nuse, error);
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ntc1, 7);
  EXPECT_EQ(ndet, 5);
  EXPECT_EQ(nuse, 3);
  const RawHeaderState& h = raw_header_state();
  const syn::RawAddresses a = syn::raw_addresses(raw);
  EXPECT_EQ(h.name, name);
  EXPECT_EQ(h.ver1, 2);
  // Entry k of the table is header word 22 + k of a version 2 file: entry 6 is word 28, the data
  // address, and entry 7 is word 29, the log address.
  EXPECT_EQ(h.table[0], a.R);
  EXPECT_EQ(h.table[6], a.A);
  EXPECT_EQ(h.table[7], a.L);
  EXPECT_EQ(h.ver, (std::array<std::int32_t, 8>{2, 2, 2, 2, 1, 1, 2, 2}));
  EXPECT_EQ(h.nsep, 2);
  EXPECT_EQ(h.nper, 2);
  EXPECT_EQ(h.nsp1, 3);
  EXPECT_EQ(h.ulen, 3);
  // The array counts from 0, so index 2 is DHDR(3), the offset at which the counts begin in the
  // data section.
  EXPECT_EQ(h.dhdr[2], 33);

  // The current name made current again reads nothing: the file may even be gone.
  std::filesystem::remove(name);
  ntc1 = ndet = nuse = -1;
  OPEN_DATA_FILE(name, ntc1, ndet, nuse, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ntc1, 7);
  // NTC1 is answered from the header in memory, which is why it still works although the file has
  // been removed.
  EXPECT_EQ(ints(name, "NTC1", 1).values, Words{7});

  // A missing file through READ_RAW_HEADER leaves the current file as it was.
  EXPECT_FALSE(READ_RAW_HEADER(path("missing.raw")));
  EXPECT_EQ(raw_header_state().name, name);
  // Through OPEN_DATA_FILE it leaves no file current and the outputs untouched.
  ntc1 = ndet = nuse = -1;
  {
    RawReporterScope scope(status_);
    OPEN_DATA_FILE(path("missing.raw") + " ", ntc1, ndet, nuse, error);
  }
  EXPECT_EQ(error, 1);
  EXPECT_EQ(ntc1, -1);
  EXPECT_TRUE(raw_header_state().name.empty());
  EXPECT_EQ(printed(), Lines{F("OPEN_DATA_FILEFile " + path("missing.raw") + " not found")});
  // GETPARI makes its file current itself; a blank name is never current.
  const std::string other = write("other.raw", syn::SyntheticRaw{});
  EXPECT_EQ(ints(other, "NDET", 1).values, Words{4});
  EXPECT_EQ(raw_header_state().name, other);
  EXPECT_EQ(ints("", "NDET", 1).error, 1);
  EXPECT_EQ(printed(), Lines{F("OPEN_DATA_FILEFile  not found")});
  // No file is current here, so the current name is empty and a blank name with its blanks dropped
  // would equal it. The access must be refused all the same. GETPARR does not try to open the
  // name, unlike GETPARI two lines above, so its message is the one about access.
  EXPECT_EQ(reals("  ", "TTHE", 1).error, 1);
  EXPECT_EQ(printed(), Lines{F("GETPARRAccess requested to  when  open")});
}

TEST_F(ReaderFile, ANameThatCannotBeOpened) {
  std::filesystem::create_directories(path("folder.raw"));
  ::testing::internal::CaptureStdout();
  bool ok = true;
  {
    RawReporterScope scope(status_);
    ok = READ_RAW_HEADER(path("folder.raw"));
  }
  // The captured text is fetched before the first check, because fetching it ends the capture; a
  // failure reported earlier would be swallowed by it. This kind of failure goes to standard
  // output and not to the reporter, so the list of messages stays empty.
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, " File could not be opened. Status=          21\n");
  EXPECT_EQ(printed(), Lines{});
  EXPECT_TRUE(raw_header_state().name.empty());
}

// The current name is the whole name, of any length, and every read uses it.
TEST_F(ReaderFile, LongNames) {
  const syn::SyntheticRaw raw;
  const syn::SyntheticRaw full = syn::filled(raw);
  const std::string base = folder_.dir().string();
  for (std::size_t length : {std::size_t{121}, std::size_t{200}, std::size_t{256}}) {
    // The folder name is padded so that the whole path has exactly the wanted length. With a base
    // of 30 characters the fixed part is 30 + 1 + 8 = 39, and a length of 121 takes 82 letters d.
    const std::size_t fixed = base.size() + std::string("/").size() + std::string("/run.raw").size();
    // The lengths are unsigned, so length - fixed would wrap round to a huge number if the scratch
    // path were longer than the wanted name. The test ends here before that can happen.
    ASSERT_LT(fixed + 1, length) << "the scratch folder's path is too long for this test";
    const std::string dir = base + "/" + std::string(length - fixed, 'd');
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/run.raw";
    ASSERT_EQ(name.size(), length);
    syn::write_raw(name, raw);
    std::int32_t ntc1 = 0, ndet = 0, nuse = 0, error = -1;
    OPEN_DATA_FILE(name, ntc1, ndet, nuse, error);
    EXPECT_EQ(error, 0) << length;
    EXPECT_EQ(raw_header_state().name, name);
    EXPECT_EQ(reals(name, "TTHE", 4).values, full.tthe) << length;
    EXPECT_EQ(counts(name, 0, 8, 48).values, full.counts) << length;
    EXPECT_EQ(trim(texts(name, "TITL", 1, 80).elements[0]), full.run_title) << length;
    EXPECT_EQ(ints(name, "NDET", 1).error, 0) << length;
    // A name that differs only after character 120 is another file.
    const std::string twin = dir + "/run.rax";
    EXPECT_EQ(reals(twin, "TTHE", 4).error, 1) << length;
    EXPECT_EQ(printed(), Lines{F("GETPARRAccess requested to " + twin + " when " + name + " open")});
    std::filesystem::remove_all(dir);
  }
}

struct Mutation {
  // The address counts words from 1, as the header's own addresses do. Address and value are kept
  // in 64 bits so that the sums and limits in the table can be written plainly; the value is
  // narrowed to 32 bits when it is put into the file.
  std::int64_t address;
  std::int64_t value;
};
struct HostileCase {
  const char* label;
  syn::SyntheticRaw raw;
  std::vector<Mutation> changes;  // words of the written file
  std::int64_t keep_words;        // the file is cut to this many words; -1: whole
  std::string message;            // after "GET"
};

std::vector<HostileCase> hostile_cases() {
  const syn::SyntheticRaw v2;
  syn::SyntheticRaw v2c;
  v2c.compression = 1;
  const syn::SyntheticRaw v1 = test::version1();
  syn::SyntheticRaw log0;
  log0.ver9 = 0;
  // The same field lies at another address in each kind of file, so each description has its own
  // set of addresses. A change must be paired with the set of the file it is made in.
  const auto a = syn::raw_addresses(v2);
  const auto ac = syn::raw_addresses(v2c);
  const auto a1 = syn::raw_addresses(v1);
  const auto al0 = syn::raw_addresses(log0);
  const auto words = static_cast<std::int64_t>(syn::raw_words(v2).size());
  // The largest counts check that sizes are not worked out in arithmetic that can wrap. NUSE of
  // 1000000000 times 4 detectors is already beyond 32 bits. NSP1 of kMax - 1 with NPER of kMax
  // gives about 4.6e18 spectra, and the 6 values of each bring it to about 2.8e19, beyond the
  // 9.2e18 of a signed 64-bit number.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::string instrument = "instrument section outside the file";
  const std::string data = "data section outside the file";
  const std::string log = "log section outside the file";
  // Header words 22 to 29 are the section addresses of version 2. Version 1 has no address for a
  // user section, so its data address is word 27 and its log address word 28. The message expected
  // is that of the check that fails, which may belong to a later section than the damage. For a
  // log of version 0, word 30 gives the end, and 20 words are one line of 80 characters.
  return {
      {"NDET negative", v2, {{a.I + 67, -1}}, -1, "NDET problem"},
      {"NMON negative", v2, {{a.I + 68, -4}}, -1, "NMON problem"},
      {"NUSE negative", v2, {{a.I + 69, -1}}, -1, "NUSE problem"},
      {"NUSE too large", v2, {{a.I + 69, 1000000000}}, -1, instrument},
      {"NDET too large", v2, {{a.I + 67, kMax}}, -1, instrument},
      {"NMON too large", v2, {{a.I + 68, kMax}}, -1, instrument},
      {"NSEP negative", v2, {{a.S + 65, -2}}, -1, "NSEP problem"},
      {"NSEP too large", v2, {{a.S + 65, 100000}}, -1, "SE section outside the file"},
      {"NSEP too large, SE version 1", v1, {{a1.S + 33, 100000}}, -1, "SE section outside the file"},
      {"DAE section across the end", v2, {{25, words - 70}}, -1, "DAE section outside the file"},
      {"NPER negative", v2, {{a.T + 3, -1}}, -1, "NPER problem"},
      {"NSP1 negative", v2, {{a.T + 260, -2}}, -1, "NSP1 problem"},
      {"NTC1 negative", v2, {{a.T + 261, -1}}, -1, "NTC1 problem"},
      {"NTC1 too large", v2, {{a.T + 261, 2000000000}}, -1, "TCB section outside the file"},
      {"NSP1 too large", v2, {{a.T + 260, 1000000}}, -1, data},
      {"NPER too large, compressed", v2c, {{ac.T + 3, 1000000}}, -1, data},
      {"counts whose product leaves 64 bits", v2, {{a.T + 260, kMax - 1}, {a.T + 3, kMax}}, -1, data},
      {"NTRG 2", v2, {{a.T + 1, 2}}, -1, "NTRG problem"},
      {"run section beyond the file", v2, {{22, words}}, -1, "run section outside the file"},
      {"run section across the end", v2, {{22, words - 50}}, -1, "run section outside the file"},
      {"instrument address 0", v2, {{23, 0}}, -1, instrument},
      {"SE address negative", v2, {{24, -5}}, -1, "SE section outside the file"},
      {"DAE address beyond the file", v2, {{25, kMax}}, -1, "DAE section outside the file"},
      {"TCB section across the end", v2, {{26, words - 100}}, -1, "TCB section outside the file"},
      {"user section after the data", v2, {{27, a.A + 5}}, -1, "ULEN problem"},
      {"user section beyond the file", v2, {{27, words + 10}}, -1, "user section outside the file"},
      {"data address beyond the file", v2, {{28, words + 1}}, -1, data},
      {"plain counts across the end", v2, {{a.A + 3, words - a.A - 10}}, -1, data},
      {"DHDR(3) negative", v2, {{a.A + 3, -1000000}}, -1, data},
      {"descriptor table across the end", v2c, {{ac.A + 3, words - ac.A - 3}}, -1, data},
      {"data address 0, version 1", v1, {{27, 0}}, -1, data},
      {"log address beyond the file", v2, {{29, words + 7}}, -1, log},
      {"log address negative, version 1", v1, {{28, -3}}, -1, log},
      {"NTNL negative", v2, {{a.L + 1, -1}}, -1, "NTNL problem"},
      {"NTNL too large", v2, {{a.L + 1, 1000000}}, -1, log},
      {"NTNL too large, version 1", v1, {{a1.L + 1, 1000000}}, -1, log},
      {"log line length negative", v2, {{a.L + 2, -5}}, -1, "log line length problem"},
      {"log line length too large", v2, {{a.L + 2, kMax}}, -1, log},
      {"log of version 0 that ends before it starts", log0, {{30, al0.L - 100}}, -1, "NTNL problem"},
      {"log of version 0 beyond the file", log0, {{30, al0.L + 20 * 1000}}, -1, log},
      {"empty file", v2, {}, 0, "header block outside the file"},
      {"cut in the header block", v2, {}, 20, "header block outside the file"},
      {"cut in the instrument section", v2, {}, a.I + 50, instrument},
      {"cut in the TCB section", v2, {}, a.T + 100, "TCB section outside the file"},
      {"cut in the counts", v2, {}, a.A + 50, data},
      {"cut in the streams, found by the log after them", v2c, {}, ac.streams + 3, log},
      {"cut in the log", v2, {}, a.L + 4, log},
  };
}

// A header whose counts or addresses do not fit the file is refused like a missing file.
TEST_F(ReaderFile, HostileHeaders) {
  const std::string good = write("good.raw", syn::SyntheticRaw{});
  int n = 0;
  for (const HostileCase& c : hostile_cases()) {
    Words w = syn::raw_words(c.raw);
    // The changes are made before the cut, since a shortened vector might no longer hold the
    // address.
    for (const auto& m : c.changes) w[static_cast<std::size_t>(m.address - 1)] = static_cast<std::int32_t>(m.value);
    if (c.keep_words >= 0) w.resize(static_cast<std::size_t>(c.keep_words));
    const std::string name = write("hostile" + std::to_string(n++) + ".raw", w);
    // A good file is made current before each attempt, so the empty name afterwards shows that a
    // refused header also ends the turn of the file before it. A missing file given to
    // READ_RAW_HEADER leaves that file current.
    make_current(good);
    {
      RawReporterScope scope(status_);
      EXPECT_FALSE(READ_RAW_HEADER(name)) << c.label;
    }
    EXPECT_EQ(printed(), Lines{F("GET" + c.message)}) << c.label;
    EXPECT_TRUE(raw_header_state().name.empty()) << c.label;
    // GETPARI tries to open the file again, so the reason for the refusal is printed a second
    // time, followed by OPEN_DATA_FILE's "not found", though the file exists. GETDAT does not try,
    // and reports only that no file is current.
    const auto ndet = ints(name, "NDET", 1);
    EXPECT_EQ(ndet.error, 1) << c.label;
    EXPECT_EQ(ndet.values, Words{kGuard}) << c.label;
    EXPECT_EQ(printed(), (Lines{F("GET" + c.message), F("OPEN_DATA_FILEFile " + name + " not found")})) << c.label;
    EXPECT_EQ(counts(name, 0, 1, 6).error, 1) << c.label;
    EXPECT_EQ(printed(), Lines{F("GETDATAccess requested to " + name + " when  open")}) << c.label;
  }
}

// A live file's counts are read again before every read; counts that no longer fit end its turn.
TEST_F(ReaderFile, LiveFilesAreRefreshed) {
  std::filesystem::create_directories(path("cycle"));
  syn::SyntheticRaw raw;
  const auto a = syn::raw_addresses(raw);
  const std::string name = write("cycle/CURRENT.RUN", raw);
  make_current(name);
  Words w = syn::raw_words(raw);

  // With NSP1 lowered from 3 to 2 there are 3 spectra in each of 2 periods, numbers 0 to 5. So
  // spectrum 5 can be read and spectrum 6, valid before the change, gives error 4 without the file
  // being opened anew.
  w[static_cast<std::size_t>(a.T + 260 - 1)] = 2;  // NSP1
  w[static_cast<std::size_t>(a.I + 68 - 1)] = 1;   // NMON
  syn::write_words(name, w);
  EXPECT_EQ(ints(name, "NSP1", 1).values, Words{2});
  EXPECT_EQ(ints(name, "NMON", 1).values, Words{1});
  EXPECT_EQ(raw_header_state().nsp1, 2);
  EXPECT_EQ(counts(name, 5, 1, 6).error, 0);
  EXPECT_EQ(counts(name, 6, 1, 6).error, 4);

  // Several time regimes: a line on standard output at each refresh, and the file stays current.
  w[static_cast<std::size_t>(a.T + 1 - 1)] = 2;
  syn::write_words(name, w);
  ::testing::internal::CaptureStdout();
  const auto stcb = ints(name, "STCB", 300);
  const auto ntrg = ints(name, "NTRG", 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " NTRG problem           2\n NTRG problem           2\n");
  EXPECT_EQ(stcb.error, 4);
  EXPECT_EQ(ntrg.error, 4);
  EXPECT_EQ(printed(), (Lines{F("GETPARIMultiple time regimes....GETPAR needs changing"),
                              F("GETPARIMultiple time regimes....GETPAR needs changing")}));
  EXPECT_EQ(raw_header_state().name, name);

  // A count that no longer fits: refused at the refresh, and no file is current.
  w[static_cast<std::size_t>(a.T + 1 - 1)] = 1;
  w[static_cast<std::size_t>(a.I + 67 - 1)] = -1;
  syn::write_words(name, w);
  EXPECT_EQ(reals(name, "TTHE", 4).error, 1);
  EXPECT_EQ(printed(), (Lines{F("GETNDET problem"), F("GETPARRAccess requested to " + name + " when  open")}));
  EXPECT_TRUE(raw_header_state().name.empty());

  // A file that shrinks under a live name.
  w[static_cast<std::size_t>(a.I + 67 - 1)] = 4;
  syn::write_words(name, w);
  // The refused refresh left no file current, and GETPARC does not open one itself, so the
  // repaired file has to be made current again before the next step.
  make_current(name);
  w.resize(static_cast<std::size_t>(a.A + 20));
  syn::write_words(name, w);
  // The cut falls in the counts, yet a request for the title fails too: the refresh checks all
  // sections before the item is looked at.
  EXPECT_EQ(texts(name, "TITL", 1, 80).error, 1);
  EXPECT_EQ(printed(), (Lines{F("GETdata section outside the file"),
                              F("GETPARCAccess requested to " + name + " when  open")}));
}

TEST_F(ReaderFile, AccessMessagesShowTheCurrentNameTrimmed) {
  const std::string one = write("one.raw", syn::SyntheticRaw{});
  const std::string two = write("two.raw", syn::SyntheticRaw{});
  make_current(one + "    ");
  EXPECT_EQ(raw_header_state().name, one);
  EXPECT_EQ(reals(two + "  ", "TTHE", 4).error, 1);
  EXPECT_EQ(texts(two, "TITL", 1, 80).error, 1);
  EXPECT_EQ(printed(), (Lines{F("GETPARRAccess requested to " + two + " when " + one + " open"),
                              F("GETPARCAccess requested to " + two + " when " + one + " open")}));
}

TEST_F(ReaderFile, MessagesNeedAReporter) {
  const std::string name = write("run.raw", syn::SyntheticRaw{});
  ASSERT_TRUE(READ_RAW_HEADER(name));
  std::int32_t length = 0, error = 0;
  Words values(1);
  // No reporter scope is open, so the refusal shows only in the error number. The same holds for
  // SE07 further down, after both scopes have ended.
  GETPARI(name, "SE09", values, length, error);
  EXPECT_EQ(error, 4);
  EXPECT_EQ(printed(), Lines{});
  // Scopes nest; the outer reporter is back when the inner one ends.
  KRTstatus inner;
  {
    RawReporterScope outer_scope(status_);
    {
      RawReporterScope inner_scope(inner);
      GETPARI(name, "SE09", values, length, error);
    }
    GETPARI(name, "SE08", values, length, error);
  }
  GETPARI(name, "SE07", values, length, error);
  EXPECT_EQ(printed(), (Lines{F("GETPARIInvalid SE block SE09"), F("GETPARIInvalid SE block SE08")}));
  // A message goes to the innermost scope alone: SE09 is in the inner status and SE08 in the outer
  // one.
  EXPECT_EQ(inner.messages[0].text.trimmed(), "GETPARIInvalid SE block SE09");
  EXPECT_EQ(status_.messages[0].text.trimmed(), "GETPARIInvalid SE block SE08");
  EXPECT_TRUE(failed(inner));
}

TEST_F(ReaderFile, WordReads) {
  const syn::SyntheticRaw raw;
  const Words w = syn::raw_words(raw);
  const auto words = static_cast<std::int64_t>(w.size());
  const std::string name = write("run.raw", raw);
  Words buffer(300, kGuard);
  std::int32_t status = 99;
  READ_RAW_WORDS(1, 10, buffer, status);
  EXPECT_EQ(status, -1);  // no file open
  make_current(name);
  READ_RAW_WORDS(1, 300, buffer, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buffer, slice(w, 1, 300));
  // Records are 128 words long, so words 120 to 139 take 9 words from the first record and 11 from
  // the second.
  READ_RAW_WORDS(120, 20, buffer, status);  // across a record boundary
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Words(buffer.begin(), buffer.begin() + 20), slice(w, 120, 20));
  // The status of a failed read is the number of the record that holds the first missing word.
  // Word w lies in record (w - 1) / 128 + 1, so word words + 1 lies in record words / 128 + 1. A
  // bad request, such as address 0 or more words than the buffer holds, gives -1 instead.
  READ_RAW_WORDS(words - 5, 10, buffer, status);
  EXPECT_EQ(status, words / 128 + 1);  // the record after the last
  READ_RAW_WORDS(words + 200, 1, buffer, status);
  EXPECT_EQ(status, (words + 199) / 128 + 1);
  READ_RAW_WORDS(0, 1, buffer, status);
  EXPECT_EQ(status, -1);
  READ_RAW_WORDS(1, 301, buffer, status);
  EXPECT_EQ(status, -1);
  // Reading no words succeeds and is not treated as a bad request.
  READ_RAW_WORDS(5, 0, buffer, status);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vx
