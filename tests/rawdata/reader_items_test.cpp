// Items by name read back what the writer put, in both format versions, and the items' edge cases:
// refusals, advisories, derived items, rooms smaller than the item, block and table numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader_support.hpp"

namespace vx {
namespace {

using test::as_reals;
using test::F;
using test::kGuard;
using test::kRealGuard;
using test::Lines;
using test::printed;
using test::slice;
using test::text_at;
using test::Words;
namespace syn = test::syn;

// Gives the text as a fixed-length element holds it: cut to n characters or filled with blanks to
// n. For example, "short" with n = 7 becomes "short" and two blanks.
std::string padded(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}

// One file seen in four ways, so that an item can be checked against a table of the description or
// against the bare words at its address. The raw description is what gets written; its tables may
// be left empty, so expected values are taken from the full one.
struct Layout {
  syn::SyntheticRaw raw;   // as described
  syn::SyntheticRaw full;  // every table at its size
  syn::RawAddresses a;
  Words words;
};

Layout layout(const syn::SyntheticRaw& raw) {
  return {raw, syn::filled(raw), syn::raw_addresses(raw), syn::raw_words(raw)};
}

// Works out TIM1 independently of the reader: boundary * pre1 / 32, plus 4 times the 24th DAEP
// word in files other than version 1. A boundary of 32 with pre1 = 1 and a DAEP word of -3 gives 1
// - 12 = -11. The integers are not first rounded to single precision here, so it fits only values
// that single precision holds exactly; larger ones are tested with literal numbers.
std::vector<float> time_boundaries(const syn::SyntheticRaw& f) {
  const double offset = f.ver1 == 1 ? 0.0 : 4.0 * f.daep[23];
  std::vector<float> t;
  for (std::int32_t b : f.tcb1) t.push_back(static_cast<float>(b * 0.03125 * f.pre1 + offset));
  return t;
}

// An error of 4 with no values means a refusal that leaves the buffer untouched. An error of 4
// with values means that they are delivered all the same, as for SSEN.
struct IntCase {
  std::string item;
  Words values;
  std::int32_t error = 0;
  Lines messages = {};
};
struct RealCase {
  std::string item;
  std::vector<float> values;
  std::int32_t error = 0;
  Lines messages = {};
};

// Lists the integer items with what the file described by the layout must give. Items that are
// whole sections are compared with the words at their address, single tables with the description.
// The expectations follow the version of each section, not only that of the file, since the
// variants mix them.
std::vector<IntCase> integer_cases(const Layout& l, const std::string& name) {
  const auto& r = l.full;
  const auto& a = l.a;
  const auto& w = l.words;
  const std::int64_t nd = r.ndet;
  const bool v1 = r.ver1 == 1;
  const std::int64_t sins = 70 + 2 * r.nmon + (r.nuse + (r.ver2 == 1 ? 6 : 5)) * nd;
  // The first SE block follows 33 or 65 leading words, and the blocks are 24 words in version 1
  // and 32 later. Two blocks of the later kind give 66 + 32 * 2 = 130 words.
  const std::int64_t ssen = r.ver4 == 1 ? 34 + 24 * r.nsep : 66 + 32 * r.nsep;
  const std::int64_t sdae = 65 + (r.ver5 == 1 ? 3 : 5) * nd;
  std::int32_t longest = 80;
  // Logs of versions 0 and 1 have lines of 80 characters, and so does a version 2 log without
  // lines. Otherwise the length is that of the longest line in whole words.
  if (r.ver9 == 2) {
    longest = r.notes.empty() ? 80 : 0;
    // Rounds a line up to whole words of 4 characters: 7 characters give (7 - 1) / 4 + 1 = 2
    // words, so 8. The size is made signed first, so that an empty line gives -1 / 4 + 1 = 1 word;
    // unsigned, 0 - 1 would wrap round.
    for (const auto& n : r.notes) longest = std::max<std::int32_t>(longest, 4 * ((static_cast<std::int32_t>(n.size()) - 1) / 4 + 1));
  }
  const Lines se_message = {F("GETPARIGETPAR needs adjusting to take account of SE")};
  std::vector<IntCase> cases = {
      {"VER1", {r.ver1}},
      {"SFMT", slice(w, 1, 31)},
      {"SRUN", slice(w, a.R, 94)},
      {"VER2", {r.ver2}},
      {"RUN", {r.run}},
      {"RPB", r.rpb},
      {"IRPB", r.rpb},
      {"SINS", slice(w, a.I, sins)},
      {"VER3", {r.ver3}},
      {"IVPB", r.ivpb},
      {"NDET", {r.ndet}},
      {"NMON", {r.nmon}},
      {"NUSE", {r.nuse}},
      {"MDET", r.mdet},
      {"MONP", r.monp},
      {"SPEC", r.spec},
      r.ver3 == 1 ? IntCase{"CODE", {}, 4, {F("GETPARIError in reading data from file " + name)}}
                  : IntCase{"CODE", r.code},
      {"TIMR", r.timr},
      {"SSEN", slice(w, a.S, ssen), r.nsep != 0 ? 4 : 0, r.nsep != 0 ? se_message : Lines{}},
      {"VER4", {r.ver4}},
      {"SPB", r.spb},
      {"ISPB", r.spb},
      {"NSEP", {r.nsep}},
      {"SDAE", slice(w, a.D, sdae)},
      {"VER5", {r.ver5}},
      {"DAEP", r.daep},
      {"CRAT", r.crat},
      {"MODN", r.modn},
      {"MPOS", r.mpos},
      {"UDET", slice(w, a.D + 65 + 4 * nd, nd)},
      {"STCB", slice(w, a.T, r.ntc1 + 289)},
      {"VER6", {r.ver6}},
      {"NTRG", {1}},
      {"NFPP", {r.nfpp}},
      {"NPER", {r.nper}},
      {"PMAP", r.pmap},
      {"NSP1", {r.nsp1}},
      {"NTC1", {r.ntc1}},
      {"TCM1", r.tcm1},
      {"PRE1", {r.pre1}},
      {"TCB1", r.tcb1},
      {"DHDR", r.ver8 >= 2 ? slice(w, a.A + 1, 32) : Words(32, 0)},
      {"ULEN", {v1 ? 0 : r.ulen}},
      {"VER8", {r.ver8}},
      {"CNT1", r.counts},
      {"STAT", r.status},
      {"ISTAT", r.status},
      {"VER9", {r.ver9}},
      {"NTLL", {longest}},
      {"FORM", {r.form}},
      {"NTNL", {std::max<std::int32_t>(1, static_cast<std::int32_t>(r.notes.size()))}},
  };
  // Version 1 has no user section and so no VER7. What the reader does when asked for it there is
  // tested among the edge cases.
  if (!v1) cases.push_back({"VER7", {r.ver7}});
  // UDET is the fifth table of NDET words in a DAE section later than version 1, and is compared
  // here with the description as well as with the bare words. A version 1 section has three such
  // tables and ends before that address, so there only the bare words can be compared.
  if (r.ver5 != 1) cases.push_back({"UDET", r.udet});
  for (std::int32_t n = 1; n <= r.nsep; ++n) {
    const std::string item = "SE0" + std::to_string(n);
    if (r.ver4 == 1)
      cases.push_back({item, {}, 4, {F("GETPARIInvalid SE block " + item)}});
    else
      cases.push_back({item, r.se_blocks[static_cast<std::size_t>(n - 1)]});
  }
  return cases;
}

// The real items, again by section version. OMEG and PHI exist only with an instrument section of
// version 1, where both are the first UT table, and DELT only with later ones. A refused PHI
// prints no message, while OMEG and DELT do.
std::vector<RealCase> real_cases(const Layout& l, const std::string& name) {
  const auto& r = l.full;
  const bool v1 = r.ver1 == 1;
  const auto tim1 = time_boundaries(r);
  const RealCase cannot_omeg{"OMEG", {}, 4, {F("GETPARRCannot access OMEG")}};
  const RealCase cannot_delt{"DELT", {}, 4, {F("GETPARRCannot access DELT")}};
  std::vector<RealCase> cases = {
      {"LEN2", r.len2},
      r.ver3 == 1 ? RealCase{"OMEG", r.ut[0]} : cannot_omeg,
      r.ver3 != 1 ? RealCase{"DELT", r.delt} : cannot_delt,
      {"TTHE", r.tthe},
      r.ver3 == 1 ? RealCase{"PHI", r.ut[0]} : RealCase{"PHI", {}, 4},
      {"RSPB", as_reals(r.spb)},
      {"TCP1", r.tcp1},
      {"TIM1", tim1},
      {"TCB1", tim1, 0, {F("GETPARRPlease edit your code to specify 'TIM1' instead of 'TCB1'")}},
      {"RRPB", as_reals(r.rpb)},
      {"RVPB", as_reals(r.ivpb)},
      {"RSTAT", as_reals(r.status)},
  };
  for (std::size_t n = 0; n < r.ut.size(); ++n) cases.push_back({"UT0" + std::to_string(n + 1), r.ut[n]});
  // Both names stand for the user data. Without a user section the reader still delivers one
  // value, 0, with an advisory and no error.
  for (const char* item : {"DAT1", "UDAT"}) {
    if (v1)
      cases.push_back({item, {0.0f}, 0, {F("GETPARRNo user data in this file")}});
    else
      cases.push_back({item, r.udat});
  }
  for (std::int32_t n = 1; n <= r.nsep; ++n) {
    const std::string item = "RSE0" + std::to_string(n);
    if (r.ver4 == 1)
      cases.push_back({item, {}, 4, {F("GETPARRInvalid SE block " + item)}});
    else
      cases.push_back({item, as_reals(r.se_blocks[static_cast<std::size_t>(n - 1)])});
  }
  (void)name;
  return cases;
}

struct Variant {
  const char* label;
  syn::SyntheticRaw raw;
};

// Adds status words, so that STAT has something to deliver, and a gap between sections, so that a
// reader that took each section to start right after the last would be found out.
syn::SyntheticRaw with_status(syn::SyntheticRaw r) {
  r.status_words = 5;
  r.section_gap = 3;
  r.form = 7;
  return r;
}

// Between them the variants cover plain and compressed counts and log versions 0, 1 and 2. The
// compressed version 1 file needs data section version 2, because the compression type stands in
// the data header that version 1 sections lack.
std::vector<Variant> variants() {
  syn::SyntheticRaw v2 = with_status({});
  syn::SyntheticRaw v2c = v2;
  v2c.compression = 1;
  syn::SyntheticRaw v2log1 = v2;
  v2log1.ver9 = 1;
  syn::SyntheticRaw v1 = with_status(test::version1());
  syn::SyntheticRaw v1c = v1;
  v1c.ver8 = 2;
  v1c.compression = 1;
  v1c.ver9 = 0;
  return {{"version2", v2}, {"version2_compressed", v2c}, {"version2_log1", v2log1},
          {"version1", v1}, {"version1_compressed_log0", v1c}};
}

class ReaderItems : public test::RawReaderTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(ReaderItems, IntegersReadBackWhatTheWriterPut) {
  const Layout l = layout(GetParam().raw);
  const std::string name = write("run.raw", l.raw);
  make_current(name);
  for (const IntCase& c : integer_cases(l, name)) {
    // Three words more than the item needs, so that the end of the delivery can be seen: they must
    // keep the guard value while the length counts only the item.
    const std::size_t room = c.values.size() + 3;
    const auto got = ints(name, c.item, room);
    EXPECT_EQ(got.error, c.error) << c.item;
    EXPECT_EQ(printed(), c.messages) << c.item;
    EXPECT_TRUE(got.guard_intact) << c.item;
    // SSEN also gives error 4 when there are SE blocks, but its words are delivered, so it must go
    // on to the full comparison below.
    if (c.error == 4 && c.values.empty()) {  // refused: untouched, the room as length
      EXPECT_EQ(got.length, static_cast<std::int32_t>(room)) << c.item;
      EXPECT_EQ(got.values, Words(room, kGuard)) << c.item;
      continue;
    }
    EXPECT_EQ(got.length, static_cast<std::int32_t>(c.values.size())) << c.item;
    Words expected = c.values;
    expected.resize(room, kGuard);
    EXPECT_EQ(got.values, expected) << c.item;
  }
}

TEST_P(ReaderItems, RealsReadBackWhatTheWriterPut) {
  const Layout l = layout(GetParam().raw);
  const std::string name = write("run.raw", l.raw);
  make_current(name);
  for (const RealCase& c : real_cases(l, name)) {
    const std::size_t room = c.values.size() + 2;
    const auto got = reals(name, c.item, room);
    EXPECT_EQ(got.error, c.error) << c.item;
    EXPECT_EQ(printed(), c.messages) << c.item;
    EXPECT_TRUE(got.guard_intact) << c.item;
    // Among the reals an error of 4 means in each case that nothing was delivered, so the test on
    // empty values made for integers is not needed.
    if (c.error == 4) {
      EXPECT_EQ(got.length, static_cast<std::int32_t>(room)) << c.item;
      EXPECT_EQ(got.values, std::vector<float>(room, kRealGuard)) << c.item;
      continue;
    }
    EXPECT_EQ(got.length, static_cast<std::int32_t>(c.values.size())) << c.item;
    std::vector<float> expected = c.values;
    expected.resize(room, kRealGuard);
    EXPECT_EQ(got.values, expected) << c.item;
  }
}

TEST_P(ReaderItems, TextsReadBackWhatTheWriterPut) {
  const Layout l = layout(GetParam().raw);
  const auto& r = l.full;
  const std::string name = write("run.raw", l.raw);
  make_current(name);
  const std::string blank20(20, ' ');

  auto hdr = texts(name, "HDR", 2, 132);
  EXPECT_EQ(hdr.error, 0);
  EXPECT_EQ(hdr.length, 1);
  // HDR is the first 80 characters of the file as one element. The second element was offered but
  // not used, and is expected to come back blank, not left as it was.
  EXPECT_EQ(hdr.elements[0], padded(text_at(l.words, 1, 80), 132));
  EXPECT_EQ(hdr.elements[0].substr(0, 8), padded(r.run_id, 8));
  EXPECT_EQ(hdr.elements[1], std::string(132, ' '));

  auto titl = texts(name, "TITL", 1, 80);
  EXPECT_EQ(titl.length, 1);
  EXPECT_EQ(titl.elements[0], padded(r.run_title, 80));

  auto user = texts(name, "USER", 8, 20);
  EXPECT_EQ(user.length, 8);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(user.elements[i], padded(r.users[i], 20)) << i;

  auto inst = texts(name, "NAME", 1, 12);
  EXPECT_EQ(inst.length, 1);
  EXPECT_EQ(inst.elements[0], padded(r.inst_name, 12));

  auto crpb = texts(name, "CRPB", 32, 12);
  EXPECT_EQ(crpb.length, 32);
  for (std::size_t i = 0; i < 32; ++i) {
    // Just two of the 32 elements carry text: the end date in element 17 and the end time in
    // element 20, at indices 16 and 19. The others must be blank, including those just after the
    // date, although its 12 characters span three words.
    const std::string expected = i == 16 ? padded(r.end_date, 12) : i == 19 ? padded(r.end_time, 12) : padded("", 12);
    EXPECT_EQ(crpb.elements[i], expected) << i;
  }

  // The number of elements follows the SE section: 32 in version 1 and 64 later. The call offers
  // 64 in both cases, so the length shows which was taken.
  const std::size_t spb = r.ver4 == 1 ? 32 : 64;
  auto cspb = texts(name, "CSPB", 64, 40);
  EXPECT_EQ(cspb.length, static_cast<std::int32_t>(spb));
  EXPECT_EQ(cspb.elements[19], padded(r.cspb_text, 40));
  EXPECT_EQ(cspb.elements[18], padded("", 40));

  for (std::int32_t n = 1; n <= r.nsep; ++n) {
    const std::string item = "CSE0" + std::to_string(n);
    auto cse = texts(name, item, 32, 8);
    if (r.ver4 == 1) {
      EXPECT_EQ(cse.error, 4) << item;
      // A refused text item gives the length 1, where refused integers and reals give back the
      // room.
      EXPECT_EQ(cse.length, 1) << item;
      EXPECT_EQ(printed(), Lines{F("GETPARCInvalid SE block " + item)});
      continue;
    }
    EXPECT_EQ(cse.error, 0) << item;
    EXPECT_EQ(cse.length, 32) << item;
    const auto& block = r.se_blocks[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(cse.elements[0], text_at(block, 1, 8)) << item;
    // An element starts at the block word of its own number, so index 4 starts at word 5, and its
    // 8 characters take two words.
    EXPECT_EQ(cse.elements[4], text_at(block, 5, 8)) << item;
    EXPECT_EQ(cse.elements[0], "SENAME0" + std::to_string(n));
    // The name in element 1 runs on into word 2, but element 2 is expected blank and must not
    // repeat the name's second half.
    EXPECT_EQ(cse.elements[1], padded("", 8));
  }

  auto note = texts(name, "NOTE", 5, 60);
  EXPECT_EQ(note.error, 0);
  // The loop below indexes five elements by the number of notes, so a wrong length ends the test
  // here.
  ASSERT_EQ(note.length, static_cast<std::int32_t>(r.notes.size()));
  for (std::size_t i = 0; i < r.notes.size(); ++i) EXPECT_EQ(note.elements[i], padded(r.notes[i], 60)) << i;
  EXPECT_EQ(note.elements[3], padded("", 60));
  EXPECT_TRUE(hdr.guard_intact && user.guard_intact && crpb.guard_intact && cspb.guard_intact && note.guard_intact);
  EXPECT_EQ(printed(), Lines{});
}

// The labels become part of the test names, and GoogleTest accepts only letters, digits and
// underscores there. A label for a new variant must keep to these and be unique.
INSTANTIATE_TEST_SUITE_P(Versions, ReaderItems, ::testing::ValuesIn(variants()),
                         [](const auto& p) { return std::string(p.param.label); });

class ReaderItemEdges : public test::RawReaderTest {};

// The edge cases of single items, each on a file of its own.
TEST_F(ReaderItemEdges, Table) {
  syn::SyntheticRaw ten_notes;
  ten_notes.notes.clear();
  for (int i = 1; i <= 10; ++i) ten_notes.notes.push_back("note " + std::to_string(i));
  syn::SyntheticRaw no_notes;
  no_notes.notes.clear();
  syn::SyntheticRaw no_notes_v0 = no_notes;
  no_notes_v0.ver9 = 0;
  syn::SyntheticRaw no_log;
  no_log.has_log = false;
  syn::SyntheticRaw no_log_v1 = test::version1();
  no_log_v1.has_log = false;
  syn::SyntheticRaw long_status;
  // With 168 status words the section is longer than what is delivered: STAT and RSTAT give at
  // most 65 words. The length is therefore 10 for a room of 10 but 65 for a room of 100.
  long_status.status_words = 168;  // R = 200
  syn::SyntheticRaw no_ulen;
  no_ulen.ulen = 0;
  syn::SyntheticRaw log0 = {};
  log0.ver9 = 0;

  struct Case {
    const char* label;
    syn::SyntheticRaw raw;
    char kind;  // 'i', 'r' or 'c'
    std::string item;
    std::size_t room;
    std::int32_t error;
    std::int32_t length;
    Lines messages;  // "@" stands for the file's name
    std::vector<std::string> first_values = {};  // texts: the first elements, trimmed
  };
  // An advisory prints a message but leaves the error 0; a refusal is error 4; an unknown name is
  // error 3 without a message, with length 0 for numbers and 1 for texts. Names are compared with
  // their case, blanks after them are ignored and a blank before them is not. The number of a UT
  // table is not held against NUSE, whereas that of an SE block must not exceed NSEP.
  const std::vector<Case> cases = {
      {"VER7 of a version-1 file", test::version1(), 'i', "VER7", 4, 0, 4,
       {F("GETPARINo USER section, so no VER7 parameter")}},
      {"STAT without status section", {}, 'i', "STAT", 10, 0, 0, {F("GETPARISTATUS section is not available")}},
      {"ISTAT without status section", {}, 'i', "ISTAT", 10, 0, 0, {F("GETPARISTATUS section is not available")}},
      {"RSTAT without status section", {}, 'r', "RSTAT", 10, 0, 0, {F("GETPARRSTATUS section is not available")}},
      {"STAT, R = 200, room 10", long_status, 'i', "STAT", 10, 0, 10, {}},
      {"STAT, R = 200, room 100", long_status, 'i', "STAT", 100, 0, 65, {}},
      {"RSTAT, R = 200, room 100", long_status, 'r', "RSTAT", 100, 0, 65, {}},
      {"RSTAT, R = 200, room 20 cuts", long_status, 'r', "RSTAT", 20, 0, 20, {}},
      {"UDAT of a version-1 file", test::version1(), 'r', "UDAT", 5, 0, 1, {F("GETPARRNo user data in this file")}},
      {"DAT1 of a file with ULEN 0", no_ulen, 'r', "DAT1", 5, 0, 1, {F("GETPARRNo user data in this file")}},
      {"ULEN 0", no_ulen, 'i', "ULEN", 1, 0, 1, {}},
      {"NOTE, room 3 of 10 lines", ten_notes, 'c', "NOTE", 3, 0, 3,
       {F("GETPARCNot enough space to return all of NOTES section")}, {"note 1", "note 2", "note 3"}},
      {"NOTE without lines", no_notes, 'c', "NOTE", 3, 0, 1, {}, {"No notes were made"}},
      {"NOTE without lines, version 0", no_notes_v0, 'c', "NOTE", 3, 0, 1, {}, {"No notes were made"}},
      {"NOTE without log section", no_log, 'c', "NOTE", 3, 0, 1, {}, {"No notes were made"}},
      {"NOTE without log section, version 1", no_log_v1, 'c', "NOTE", 3, 0, 1, {}, {"No notes were made"}},
      {"NOTE of version 0", log0, 'c', "NOTE", 4, 0, 3, {}, {"First note of the run", "", "A third"}},
      {"NTNL of a log without lines", no_notes, 'i', "NTNL", 1, 0, 1, {}},
      {"NTNL without log section", no_log, 'i', "NTNL", 1, 0, 1, {}},
      {"NTNL of 10 lines", ten_notes, 'i', "NTNL", 1, 0, 1, {}},
      {"NTLL of version 2 without lines", no_notes, 'i', "NTLL", 1, 0, 1, {}},
      {"NTLL of version 0", log0, 'i', "NTLL", 1, 0, 1, {}},
      {"VER9 without log section", no_log, 'i', "VER9", 1, 0, 1, {}},
      {"UT9 with NUSE 2", {}, 'r', "UT9", 4, 0, 4, {}},
      {"UT09 with NUSE 2", {}, 'r', "UT09", 4, 0, 4, {}},
      {"UT 1", {}, 'r', "UT 1", 4, 0, 4, {}},
      {"UT1 and a blank", {}, 'r', "UT1 ", 4, 0, 4, {}},
      {"SE00", {}, 'i', "SE00", 32, 0, 32, {}},
      {"SE03 beyond NSEP", {}, 'i', "SE03", 32, 4, 32, {F("GETPARIInvalid SE block SE03")}},
      {"SEab", {}, 'i', "SEab", 32, 4, 32, {F("GETPARIInvalid SE block SEab")}},
      {"SE", {}, 'i', "SE", 32, 4, 32, {F("GETPARIInvalid SE block SE")}},
      {"SE-1", {}, 'i', "SE-1", 32, 4, 32, {F("GETPARIInvalid SE block SE-1")}},
      {"SE012", {}, 'i', "SE012", 32, 4, 32, {F("GETPARIInvalid SE block SE012")}},
      {"RSEx", {}, 'r', "RSEx ", 32, 4, 32, {F("GETPARRInvalid SE block RSEx")}},
      {"CSE1x", {}, 'c', "CSE1x", 32, 4, 1, {F("GETPARCInvalid SE block CSE1x")}},
      {"UTq", {}, 'r', "UTq ", 4, 4, 4, {F("GETPARRCannot access UTq")}},
      {"UT", {}, 'r', "UT", 4, 4, 4, {F("GETPARRCannot access UT")}},
      {"UT123", {}, 'r', "UT123", 4, 4, 4, {F("GETPARRUT array invalid: UT123")}},
      {"OMEG of version 2", {}, 'r', "OMEG", 4, 4, 4, {F("GETPARRCannot access OMEG")}},
      {"PHI of version 2", {}, 'r', "PHI", 4, 4, 4, {}},
      {"CODE of version 1", test::version1(), 'i', "CODE", 4, 4, 4,
       {F("GETPARIError in reading data from file @")}},
      {"SSEN, NSEP 2", {}, 'i', "SSEN", 200, 4, 130, {F("GETPARIGETPAR needs adjusting to take account of SE")}},
      {"ndet in lower case", {}, 'i', "ndet", 1, 3, 0, {}},
      {"an unknown real", {}, 'r', "NDET", 1, 3, 0, {}},
      {"an unknown text", {}, 'c', "TITLE", 1, 3, 1, {}},
      {"NDET with trailing blanks", {}, 'i', "NDET  ", 1, 0, 1, {}},
      {"NDET with a leading blank", {}, 'i', " NDET", 1, 3, 0, {}},
  };
  int file = 0;
  for (const Case& c : cases) {
    const std::string name = write("edge" + std::to_string(file++) + ".raw", c.raw);
    make_current(name);
    std::int32_t length = 0, error = 0;
    bool guard = true;
    std::vector<std::string> firsts;
    if (c.kind == 'i') {
      auto r = ints(name, c.item, c.room);
      length = r.length, error = r.error, guard = r.guard_intact;
    } else if (c.kind == 'r') {
      auto r = reals(name, c.item, c.room);
      length = r.length, error = r.error, guard = r.guard_intact;
    } else {
      auto r = texts(name, c.item, c.room, 80);
      length = r.length, error = r.error, guard = r.guard_intact;
      // Trimming also drops blanks at the front: the text for a log without lines starts with a
      // blank, which the expected values in the table leave out.
      for (const auto& e : r.elements) firsts.emplace_back(trim(e));
    }
    EXPECT_EQ(error, c.error) << c.label;
    EXPECT_EQ(length, c.length) << c.label;
    EXPECT_TRUE(guard) << c.label;
    Lines expected = c.messages;
    // The files are numbered in the loop, so a message that contains the name can be completed
    // only here.
    for (auto& m : expected)
      if (const auto at = m.find('@'); at != std::string::npos) m.replace(at, 1, name);
    EXPECT_EQ(printed(), expected) << c.label;
    for (std::size_t i = 0; i < c.first_values.size(); ++i) {
      ASSERT_LT(i, firsts.size()) << c.label;
      EXPECT_EQ(firsts[i].substr(0, c.first_values[i].size()), c.first_values[i]) << c.label << " element " << i;
    }
  }
}

// Checks the contents behind lengths that the table above only counts. Block n of the SE section
// starts at S + 34 + 32 n, so SE01 is at S + 66 and SE00 falls on the 32 words before it, which
// belong to the section's leading part.
TEST_F(ReaderItemEdges, ValuesOfDerivedAndStrayItems) {
  const syn::SyntheticRaw raw;  // version 2, NUSE 2, NDET 4
  const Layout l = layout(raw);
  const std::string name = write("run.raw", raw);
  make_current(name);
  // UT9 reads NDET reals from P + 13 NDET, whatever lies there.
  EXPECT_EQ(reals(name, "UT9", 4).values, as_reals(slice(l.words, l.a.P + 13 * 4, 4)));
  EXPECT_EQ(reals(name, "UT 1", 4).values, l.full.ut[0]);
  // SE00: the 32 words from S + 34.
  EXPECT_EQ(ints(name, "SE00", 32).values, slice(l.words, l.a.S + 34, 32));
  // SSEN of NSEP 2: its 130 words are delivered with the refusal.
  EXPECT_EQ(ints(name, "SSEN", 130).values, slice(l.words, l.a.S, 130));
  // Reading the messages also empties the list. Here this drops the SSEN refusal, so that the
  // later check finds only what comes after it.
  printed();

  syn::SyntheticRaw long_status;
  long_status.status_words = 168;
  const Layout ls = layout(long_status);
  const std::string s = write("status.raw", long_status);
  make_current(s);
  EXPECT_EQ(ints(s, "STAT", 10).values, slice(ls.words, 32, 10));
  auto stat = ints(s, "ISTAT", 100);
  // The status words begin at word 32 of the file. Of the 100 words of room, 65 are filled and 35
  // keep the guard value.
  Words expected = slice(ls.words, 32, 65);
  expected.resize(100, kGuard);
  EXPECT_EQ(stat.values, expected);

  // TCB1 of a version-1 file: TIM1 without offset.
  const syn::SyntheticRaw v1 = test::version1();
  const std::string one = write("v1.raw", v1);
  make_current(one);
  const auto tim1 = reals(one, "TIM1", 6);
  const auto tcb1 = reals(one, "TCB1", 6);
  EXPECT_EQ(tim1.values, tcb1.values);
  EXPECT_EQ(tim1.values, time_boundaries(syn::filled(v1)));
  // A literal number beside the helper's result, so that a mistake made in the same way by the
  // reader and by time_boundaries would not go unseen.
  EXPECT_EQ(tim1.values[0], 200.0f);
  // TIM1 and TCB1 deliver the same values, but only TCB1 prints the advice, so there is one line
  // for the two calls.
  EXPECT_EQ(printed(), Lines{F("GETPARRPlease edit your code to specify 'TIM1' instead of 'TCB1'")});
  // UDAT of a version-1 file: one value 0.
  EXPECT_EQ(reals(one, "UDAT", 3).values, (std::vector<float>{0.0f, kRealGuard, kRealGuard}));
  // VER7 of a version-1 file leaves the values untouched.
  EXPECT_EQ(ints(one, "VER7", 2).values, Words(2, kGuard));
  printed();

  syn::SyntheticRaw ten_notes;
  ten_notes.notes.clear();
  for (int i = 1; i <= 10; ++i) ten_notes.notes.push_back("note " + std::to_string(i));
  const std::string ten = write("ten.raw", ten_notes);
  make_current(ten);
  EXPECT_EQ(ints(ten, "NTNL", 1).values, Words{10});
  EXPECT_EQ(ints(ten, "NTLL", 1).values, Words{8});  // "note 10" takes two words
  syn::SyntheticRaw log0;
  log0.ver9 = 0;
  const std::string zero = write("log0.raw", log0);
  make_current(zero);
  EXPECT_EQ(ints(zero, "NTNL", 1).values, Words{3});
  EXPECT_EQ(ints(zero, "NTLL", 1).values, Words{80});
  syn::SyntheticRaw empty;
  empty.notes.clear();
  const std::string none = write("none.raw", empty);
  make_current(none);
  // A log without lines counts as one line, which matches the single element that NOTE delivers
  // for it.
  EXPECT_EQ(ints(none, "NTNL", 1).values, Words{1});
  EXPECT_EQ(ints(none, "NTLL", 1).values, Words{80});
  EXPECT_EQ(texts(none, "NOTE", 2, 24).elements[0], padded(" No notes were made", 24));
  EXPECT_EQ(printed(), Lines{});
}

// TIM1: each integer rounded to single precision, the product and sum in double, then single.
TEST_F(ReaderItemEdges, TimeBoundariesRoundAsStated) {
  syn::SyntheticRaw v1 = test::version1();
  v1.ntc1 = 2;
  v1.pre1 = 3;
  v1.tcb1 = {16777219, 1, -5};
  const std::string three = write("pre3.raw", v1);
  make_current(three);
  // 16777219 is 16777220 in single precision; 16777220 * 0.09375 = 1572864.375 (the integer itself
  // would give 1572864.28125, which is 1572864.25 in single precision).
  EXPECT_EQ(reals(three, "TIM1", 3).values, (std::vector<float>{1572864.375f, 0.09375f, -0.46875f}));
  // The second rounding shows in the first boundary: 3 * 16777216 / 32 is 1572864 exactly. With
  // 16777217 kept whole, the product would be 1572864.09375, which single precision turns into
  // 1572864.125.
  v1.pre1 = 16777217;  // 16777216 in single precision
  v1.tcb1 = {3, 0, 1};
  const std::string big = write("big.raw", v1);
  make_current(big);
  EXPECT_EQ(reals(big, "TIM1", 3).values, (std::vector<float>{1572864.0f, 0.0f, 524288.0f}));
  syn::SyntheticRaw v2;
  v2.ntc1 = 1;
  v2.tcb1 = {0, 32};
  v2.pre1 = 1;
  // The table is filled with zeros first so that index 23 exists and no other word has a say. The
  // offset is 4 * -3 = -12, and the boundaries 0 and 32 become 0 - 12 and 1 - 12.
  v2.daep.assign(64, 0);
  v2.daep[23] = -3;  // an offset of -12
  const std::string offset = write("offset.raw", v2);
  make_current(offset);
  EXPECT_EQ(reals(offset, "TIM1", 2).values, (std::vector<float>{-12.0f, -11.0f}));
  EXPECT_EQ(printed(), Lines{});
}

// Every item longer than the room is cut to it; nothing is written past the room.
TEST_F(ReaderItemEdges, ItemsAreCutToTheRoom) {
  syn::SyntheticRaw raw;
  // Without status words STAT and RSTAT would have nothing to deliver, and the cut could not be
  // seen.
  raw.status_words = 40;
  const Layout l = layout(raw);
  const auto& f = l.full;
  const std::string name = write("run.raw", raw);
  make_current(name);
  struct IntCut {
    const char* item;
    Words full;
  } int_cuts[] = {
      {"SE01", f.se_blocks[0]}, {"SRUN", slice(l.words, l.a.R, 94)}, {"SINS", slice(l.words, l.a.I, 100)},
      {"SSEN", slice(l.words, l.a.S, 130)}, {"STCB", slice(l.words, l.a.T, 294)}, {"PMAP", f.pmap},
      {"DHDR", slice(l.words, l.a.A + 1, 32)}, {"SFMT", slice(l.words, 1, 31)}, {"TCB1", f.tcb1},
      {"SPEC", f.spec}, {"DAEP", f.daep}, {"STAT", f.status}, {"RPB", f.rpb}, {"SPB", f.spb}, {"NDET", {f.ndet}},
  };
  for (const auto& c : int_cuts) {
    for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      const auto got = ints(name, c.item, room);
      EXPECT_TRUE(got.guard_intact) << c.item << " room " << room;
      // The length is that of the delivery, not of the item. A room of 3 holds the one word of
      // NDET and leaves two guards, while a room of 0 must give length 0 and write nothing.
      const std::size_t delivered = std::min(room, c.full.size());
      EXPECT_EQ(got.length, static_cast<std::int32_t>(delivered)) << c.item << " room " << room;
      Words expected(c.full.begin(), c.full.begin() + static_cast<std::ptrdiff_t>(delivered));
      expected.resize(room, kGuard);
      EXPECT_EQ(got.values, expected) << c.item << " room " << room;
    }
  }
  printed();  // the SSEN refusals
  struct RealCut {
    const char* item;
    std::vector<float> full;
  } real_cuts[] = {
      {"RSE01", as_reals(f.se_blocks[0])}, {"UDAT", f.udat}, {"RSTAT", as_reals(f.status)}, {"LEN2", f.len2},
      {"TIM1", time_boundaries(f)},        {"UT02", f.ut[1]}, {"RSPB", as_reals(f.spb)},   {"TCP1", f.tcp1},
  };
  for (const auto& c : real_cuts) {
    for (std::size_t room : {std::size_t{0}, std::size_t{2}}) {
      const auto got = reals(name, c.item, room);
      EXPECT_TRUE(got.guard_intact) << c.item << " room " << room;
      // The listed reals are all longer than two values, so the length equals the room and no
      // minimum has to be taken.
      EXPECT_EQ(got.length, static_cast<std::int32_t>(room)) << c.item;
      EXPECT_EQ(got.values, std::vector<float>(c.full.begin(), c.full.begin() + static_cast<std::ptrdiff_t>(room)))
          << c.item;
    }
  }
  printed();  // the RSTAT advisories of room 0
  // Texts: fewer elements than the item, and elements shorter than its texts.
  auto user = texts(name, "USER", 3, 4);
  EXPECT_TRUE(user.guard_intact);
  EXPECT_EQ(user.length, 3);
  EXPECT_EQ(user.elements, (std::vector<std::string>{"A. N", "Day ", "Day "}));
  // 17 elements just reach the end date and leave out the end time, which belongs in element 20.
  // The guard shows that the time is not written past the room.
  auto crpb = texts(name, "CRPB", 17, 5);
  EXPECT_TRUE(crpb.guard_intact);
  EXPECT_EQ(crpb.length, 17);
  EXPECT_EQ(crpb.elements[16], "02-JA");
  // The only text of this block is in element 20, one past the room of 19, so it must be left out
  // and not written after the end.
  auto cspb = texts(name, "CSPB", 19, 40);
  EXPECT_TRUE(cspb.guard_intact);
  EXPECT_EQ(cspb.length, 19);
  auto hdr = texts(name, "HDR", 1, 3);
  EXPECT_EQ(hdr.elements[0], "SYN");
  auto none = texts(name, "TITL", 0, 80);
  EXPECT_TRUE(none.guard_intact);
  EXPECT_EQ(none.length, 0);
  // Elements of no characters count as no room at all: the length is 0 although four were offered.
  auto zero_length = texts(name, "TITL", 4, 0);
  EXPECT_EQ(zero_length.length, 0);
  // CNT1 is tested against the room instead: too small a room is refused, the values untouched and
  // the room given back as the length.
  const std::size_t short_room = f.counts.size() - 1;
  const auto cnt1 = ints(name, "CNT1", short_room);
  EXPECT_EQ(cnt1.error, 4);
  EXPECT_EQ(cnt1.length, static_cast<std::int32_t>(short_room));
  EXPECT_EQ(cnt1.values, Words(short_room, kGuard));
  EXPECT_TRUE(cnt1.guard_intact);
  EXPECT_EQ(printed(), Lines{F("GETDATbuffer not big enough for number of spectra requested")});
}

// A version-2 SE parameter block is 256 characters; long version-2 log lines are cut to the element.
TEST_F(ReaderItemEdges, LongTexts) {
  syn::SyntheticRaw raw;
  std::string long_line;
  // The letters run through the alphabet and start again, so a piece taken from the wrong place in
  // the line would differ from the expected one.
  for (int i = 0; i < 300; ++i) long_line += static_cast<char>('a' + i % 26);
  raw.notes = {long_line, "short"};
  raw.cspb_text = std::string(40, 'Q');
  const std::string name = write("run.raw", raw);
  make_current(name);
  auto cut = texts(name, "NOTE", 2, 132);
  EXPECT_EQ(cut.length, 2);
  EXPECT_EQ(cut.elements[0], long_line.substr(0, 132));
  EXPECT_EQ(cut.elements[1], padded("short", 132));
  auto whole = texts(name, "NOTE", 2, 400);
  EXPECT_EQ(whole.elements[0], padded(long_line, 400));
  // Seven characters end in the middle of a word, so the cut must be made by characters and not by
  // words. Only this call offers fewer elements than there are lines, which is why the advisory
  // below appears once.
  auto odd = texts(name, "NOTE", 1, 7);
  EXPECT_EQ(odd.elements[0], "abcdefg");
  EXPECT_EQ(odd.length, 1);
  EXPECT_EQ(printed(), Lines{F("GETPARCNot enough space to return all of NOTES section")});
  // NTLL gives the length in the file, 75 words of 4 characters, whatever was cut when the line
  // was delivered.
  EXPECT_EQ(ints(name, "NTLL", 1).values, Words{300});
  auto cspb = texts(name, "CSPB", 64, 256);
  EXPECT_EQ(cspb.length, 64);
  EXPECT_EQ(cspb.elements[19], padded(std::string(40, 'Q'), 256));
}

}  // namespace
}  // namespace vx
