// Raw-file objects: open and create, the reopen rule, the live test, the size rule, the typed
// getters and the count readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/search_paths.hpp"
#include "raw_file_support.hpp"

namespace vx {
namespace {

namespace syn = vx::synthetic;

using test::E;
using test::Lines;
using test::printed;
using test::RawFileTest;

class RawFileOpen : public RawFileTest {};

// The order here, ntc1, nsp1, ndet, nper, nmon, nuse, is the order of the literals the tests
// compare with. A changed order would silently pair a count with the wrong number.
std::array<std::int32_t, 6> counts_of(const KRTraw_file& r) { return {r.ntc1, r.nsp1, r.ndet, r.nper, r.nmon, r.nuse}; }

TEST_F(RawFileOpen, CreateResolvesTheNameAndReadsTheSixCounts) {
  syn::SyntheticRaw d;
  d.ntc1 = 7, d.nsp1 = 4, d.ndet = 6, d.nper = 3, d.nmon = 1, d.nuse = 3;
  const std::string name = write("RUN00001.RAW", d);
  KRTstatus status;
  KRTraw_file raw;
  // Non-zero values are put in beforehand so that the later check for {0, 0} shows that create
  // resets the object and does not just fill in the counts.
  raw.daeh = {5, 6};  // the defaults come first
  // The blanks around the name must be gone afterwards: runid is compared with the bare name, and
  // so is the name the reader holds as its current file.
  KRFcreate_raw_file("   " + name + "  ", raw, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(raw.runid.str(), name);
  EXPECT_TRUE(raw.found);
  EXPECT_EQ(counts_of(raw), (std::array<std::int32_t, 6>{7, 4, 6, 3, 1, 3}));
  EXPECT_EQ(raw.daeh, (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(raw_header_state().name, name);
}

TEST_F(RawFileOpen, AMissingFileLeavesNoCountsAndSaysSo) {
  KRTraw_file raw;
  raw.runid = path("absent.raw");
  raw.found = true;
  // Stale values, found as true and six nines, stand in for an object that was open before. A
  // failed open has to clear them, or a caller could size arrays from counts of another file,
  // while runid keeps the name that was tried.
  raw.ntc1 = raw.nsp1 = raw.ndet = raw.nper = raw.nmon = raw.nuse = 9;
  KRTstatus status;
  KRFopen_raw_file(raw, status);
  EXPECT_TRUE(failed(status));
  // The order matters: the reader's own message with the system error comes first, then the line
  // that names the raw file.
  EXPECT_EQ(printed(), (Lines{E(test::cannot_open(path("absent.raw"), ENOENT) + " (KRFopen_raw_file)"),
                              E("unable to open raw file " + path("absent.raw"))}));
  EXPECT_FALSE(raw.found);
  EXPECT_EQ(counts_of(raw), (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(raw.runid.str(), path("absent.raw"));
}

TEST_F(RawFileOpen, LiveNamesAreExactlyThoseBeginningDAE) {
  struct Case {
    const char* runid;
    bool live;
    const char* host;
  };
  // The colon belongs to the prefix: "DAE:" is live with an empty host, "DAE" is not live. Case
  // counts and a leading blank is not skipped, so "dae:ndxhost" and " DAE:ndxhost" are ordinary
  // names and give an empty host.
  for (const Case& c : {Case{"DAE:ndxhost", true, "ndxhost"}, Case{"dae:ndxhost", false, ""},
                        Case{" DAE:ndxhost", false, ""}, Case{"DAE:", true, ""}, Case{"DAE", false, ""}}) {
    KRTraw_file raw;
    raw.runid = c.runid;
    EXPECT_EQ(KRFis_live_raw_file(raw), c.live) << c.runid;
    EXPECT_EQ(KRFlive_host_raw_file(raw).str(), c.host) << c.runid;
  }
  KRTraw_file raw;
  raw.runid = "DAE:" + std::string(100, 'h');  // the host is 80 characters at most
  EXPECT_EQ(KRFlive_host_raw_file(raw).str(), std::string(80, 'h'));
}

TEST_F(RawFileOpen, EveryReadReopensItsOwnFile) {
  syn::SyntheticRaw a, b;
  a.ntc1 = 5, b.ntc1 = 9;
  // The reader has one current file, and opening rb makes it the second one. Reading NTC1 from ra
  // and rb in turn therefore forces a switch at each call; without the reopen, ra would answer 9
  // instead of 5. The second round returns to files that were already left once.
  KRTraw_file ra = opened(write("A0000001.RAW", a)), rb = opened(write("B0000001.RAW", b));
  for (int round = 0; round < 2; ++round) {
    KRTstatus status;
    std::int32_t na = 0, nb = 0;
    KRFget_par_i0(ra, "NTC1", na, status);
    KRFget_par_i0(rb, "NTC1", nb, status);
    EXPECT_EQ(na, 5);
    EXPECT_EQ(nb, 9);
    EXPECT_FALSE(failed(status));
  }
  // The counts are renewed by every reopen, whatever the object held.
  ra.ntc1 = 1000;
  // Neither 1000 nor -1 can come from the file, so finding 5 and a.nper after the reopen shows
  // both were read again.
  ra.nper = -1;
  KRTstatus status;
  KRFreopen_raw_file(ra, status);
  EXPECT_EQ(ra.ntc1, 5);
  EXPECT_EQ(ra.nper, a.nper);
}

TEST_F(RawFileOpen, AFileThatDisappearedGivesThePresets) {
  const std::string name = write("GONE0001.RAW");
  KRTraw_file raw = opened(name);
  std::filesystem::remove(name);
  // On POSIX a removed file can still be read through a descriptor that is already open. The reset
  // makes the reader drop its state, so the getter has to open the name again and meets ENOENT.
  raw_reader_reset();
  KRTstatus status;
  std::vector<double> values(3, 1.0);
  std::int32_t code = 77;
  KRFget_par_d1(raw, "TIM1", Vec<double>(values), status, &code);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(),
            (Lines{E(test::cannot_open(name, ENOENT) + " (KRFopen_raw_file)"), E("unable to open raw file " + name)}));
  for (double v : values) EXPECT_TRUE(test::preset_nan(v));
  EXPECT_EQ(code, 77);  // not set when the call stops before reading
  EXPECT_FALSE(raw.found);
}

TEST_F(RawFileOpen, NamesOfUpTo256CharactersAreUsedWhole) {
  // The reader once kept 120 characters of the current name: every name here is longer. They are
  // made under a short folder of their own, as the scratch folder's path depends on the build's.
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("vxlong" + std::to_string(::getpid()));
  struct Remove {
    std::filesystem::path p;
    // A destructor cleans up even when an ASSERT leaves the test early. The error_code form of
    // remove_all is used because an exception must not leave a destructor.
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } remove{base};
  for (std::size_t length : {121u, 200u, 256u}) {
    const std::string dir = base.string() + "/";
    // This guards the unsigned subtraction below. The tail "/SYN00001.RAW" takes 13 characters, so
    // length must be at least dir.size() + 13, or the count of d's would wrap to a huge number.
    // With a 30 character dir and length 121, 78 d's are added: 30 + 78 + 13 = 121.
    ASSERT_LT(dir.size() + 12, length);
    const std::string sub = dir + std::string(length - dir.size() - 13, 'd');
    std::filesystem::create_directories(sub);
    const std::string name = sub + "/SYN00001.RAW";
    ASSERT_EQ(name.size(), length);
    syn::write_raw(name, {});
    KRTraw_file raw = opened(name);
    KRTstatus status;
    // A spectrum has ntc1 + 1 counts, channels 0 to ntc1. The -1 filling shows up if the read
    // leaves the array untouched.
    std::vector<std::int32_t> counts(static_cast<std::size_t>(raw.ntc1) + 1, -1);
    // The counts and the header go through different getters, so a name cut short on either path
    // would show here.
    KRFget_data_i1(raw, 2, Vec<std::int32_t>(counts), status);
    Text80 header;
    KRFget_par_c0(raw, "HDR", header, status);
    EXPECT_FALSE(failed(status)) << length << ": " << ::testing::PrintToString(printed());
    EXPECT_EQ(counts[1], test::count_of(syn::filled({}), 2, 1)) << length;
    EXPECT_EQ(header.view().substr(0, 8), "SYN12345") << length;
  }
  // A name that does not fit the field is refused, not cut.
  KRTstatus status;
  KRTraw_file raw;
  const std::string too_long = "/" + std::string(300, 'x');
  KRFcreate_raw_file(too_long, raw, status);
  EXPECT_TRUE(failed(status));
  const Lines lines = printed();
  // This has to be an ASSERT, as the next line indexes the vector and would read past its end if
  // nothing had been printed.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], E("file name longer than 256 characters (KRFcreate_raw_file)"));
  EXPECT_FALSE(raw.found);
}

TEST_F(RawFileOpen, ASearchPathNameWorksForOpenAndEveryRead) {
  write("SYN00007.RAW");
  KRTstatus status;
  // The first folder is one this test does not create and the file lies in the second, so the
  // lookup must go on after a miss.
  const std::array<Text256, 2> dirs{Text256(path("none")), Text256(folder_.dir().string())};
  KRFaddpath("rawtest", dirs, status);
  ASSERT_FALSE(failed(status));
  struct Remove {
    // The search path outlives the raw-file object, so it is taken away at the end of the scope;
    // otherwise later tests in the same process would still find "rawtest".
    ~Remove() {
      KRTstatus s;
      KRFdelpath("rawtest", s);
    }
  } remove;
  KRTraw_file raw;
  raw.runid = "rawtest:::SYN00007.RAW";
  KRFopen_raw_file(raw, status);
  // The array sizes come from the counts that the open has just filled, so the open must stay
  // ahead of these lines.
  std::vector<std::int32_t> spec(static_cast<std::size_t>(raw.ndet));
  KRFget_par_i1(raw, "SPEC", Vec<std::int32_t>(spec), status);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(raw.ntc1) + 1);
  KRFget_data_i1(raw, 1, Vec<std::int32_t>(counts), status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  EXPECT_TRUE(raw.found);
  EXPECT_EQ(raw.runid.str(), "rawtest:::SYN00007.RAW");  // the object keeps the name it was given
  EXPECT_EQ(spec, syn::filled({}).spec);
  EXPECT_EQ(counts[3], test::count_of(syn::filled({}), 1, 3));
}

TEST_F(RawFileOpen, CloseLeavesTheDefaultsAndNoCurrentFile) {
  // Two objects are used so that the close is seen to reset both elements, not just the one whose
  // file is current.
  std::vector<KRTraw_file> raws{opened(write("SYN00001.RAW")), opened(write("SYN00002.RAW"))};
  KRTstatus status;
  KRFclose_array_raw_file(raws, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(raw_header_state().name.empty());
  for (const KRTraw_file& r : raws) {
    EXPECT_TRUE(r.runid.blank());
    EXPECT_FALSE(r.found);
    EXPECT_EQ(counts_of(r), (std::array<std::int32_t, 6>{}));
  }
}

// ---------------------------------------------------------------------------------------------
// The size rule

class RawFileSize : public RawFileTest {
 protected:
  void SetUp() override {
    RawFileTest::SetUp();
    // The expected sizes below follow from these numbers. SPEC gives 5 because ndet is 5, TIM1
    // gives 7 because 6 channels have 7 boundaries, and CNT1 gives (6 + 1) * (3 + 1) * 2 = 56.
    // Change one and the table in the next test must change too.
    d_.ntc1 = 6, d_.nsp1 = 3, d_.ndet = 5, d_.nper = 2, d_.nmon = 2, d_.nuse = 2;
    raw_ = opened(write("SIZE0001.RAW", d_));
  }
  syn::SyntheticRaw d_;
  KRTraw_file raw_;
};

TEST_F(RawFileSize, EachRuleGivesItsCount) {
  struct Case {
    const char* item;
    std::int32_t size;
  };
  const Case cases[] = {
      {"IRPB", 32}, {"CRPB", 32}, {"RRPB", 32}, {"RSPB", 64}, {"ISPB", 64}, {"IVPB", 64}, {"RVPB", 64},
      {"SE01", 24}, {"SE02", 1},  {"DAEP", 64}, {"TCM1", 5},  {"TCP1", 20}, {"TCB1", 7},  {"TIM1", 7},
      {"MDET", 2},  {"MONP", 2},  {"USER", 8},  {"NTC1", 1},  {"HDR", 1},   {"UT", 1},    {"XY", 1},
      {"SPEC", 5},  {"DELT", 5},  {"LEN2", 5},  {"CODE", 5},  {"TTHE", 5},  {"PHI", 5},   {"UDET", 5},
      {"CRAT", 5},  {"MODN", 5},  {"MPOS", 5},  {"TIMR", 5},  {"UT1", 5},   {"UT02", 5},  {"TIM1  ", 7},
      // Every period: 4 spectra of 7 counts in each of 2 periods.
      {"CNT1", 56},
      // Every log line: the writer's three notes.
      {"NOTE", 3},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    // Starting at -1, which is no valid size, makes an output that was not set fail the
    // comparison.
    std::int32_t size = -1;
    KRFsize_raw_i(raw_, c.item, size, status);
    EXPECT_FALSE(failed(status)) << c.item;
    EXPECT_EQ(size, c.size) << c.item;
  }
  std::array<std::int32_t, 2> dims{};
  KRTstatus status;
  KRFdims_raw_i(raw_, "CNT1", dims, status);
  // The first dimension is the length of one spectrum, 7, the second the spectra of both periods,
  // 4 * 2 = 8; their product is the 56 of the size rule. A plain list such as SPEC has 1 as its
  // second dimension.
  EXPECT_EQ(dims, (std::array<std::int32_t, 2>{7, 8}));
  KRFdims_raw_i(raw_, "SPEC", dims, status);
  EXPECT_EQ(dims, (std::array<std::int32_t, 2>{5, 1}));
}

TEST_F(RawFileSize, UserTablesOutsideOneToNuseAreRefused) {
  struct Case {
    const char* item;
    const char* message;
  };
  // Two refusals are told apart. One or two digits that make a number above nuse, here 2, give the
  // "less than or equal" message, as for UT3 and UT10. Zero, three or more digits, signs, blanks
  // and letters give "invalid". The two blanks before the 2 are part of the expected text.
  const Case cases[] = {
      {"UT3", "UT array number: 3, must be less than or equal to  2 (KRFsize_raw_i)"},
      {"UT10", "UT array number: 10, must be less than or equal to  2 (KRFsize_raw_i)"},
      {"UT00", "UT array invalid: UT00 (KRFsize_raw_i)"},
      {"UT0", "UT array invalid: UT0 (KRFsize_raw_i)"},
      {"UTX", "UT array invalid: UTX (KRFsize_raw_i)"},
      {"UT1X", "UT array invalid: UT1X (KRFsize_raw_i)"},
      {"UT-1", "UT array invalid: UT-1 (KRFsize_raw_i)"},
      {"UT 1", "UT array invalid: UT 1 (KRFsize_raw_i)"},
      {"UT123", "UT array invalid: UT123 (KRFsize_raw_i)"},
      {"UT00001", "UT array invalid: UT00001 (KRFsize_raw_i)"},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    std::int32_t size = -1;
    KRFsize_raw_i(raw_, c.item, size, status);
    EXPECT_TRUE(failed(status)) << c.item;
    // A refused item still gets size 1, not 0 or the old -1, so the failure has to be seen in the
    // status.
    EXPECT_EQ(size, 1) << c.item;
    // Exactly one line is expected in each round, which works because printed() hands over the
    // lines since its last call.
    EXPECT_EQ(printed(), Lines{E(c.message)});
    EXPECT_EQ(status.messages.at(0).code, 3);
    EXPECT_EQ(status.messages.at(0).facility, kFacClass);
  }
}

TEST_F(RawFileSize, TheRoomOfEveryItemIsWhatTheReaderFillsAndNoMore) {
  // CNT1 holds every period: the room the size rule gives is accepted whole.
  KRTstatus status;
  std::int32_t n = 0;
  KRFsize_raw_i(raw_, "CNT1", n, status);
  // Three elements more than the view are allocated and filled with -7. The getter is told of n
  // only, so a write past the room changes a -7 and does not damage foreign memory.
  std::vector<std::int32_t> all(static_cast<std::size_t>(n) + 3, -7);
  std::int32_t code = -1;
  KRFget_par_i1(raw_, "CNT1", Vec<std::int32_t>(all.data(), n), status, &code);
  EXPECT_EQ(code, kRawOk);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  const syn::SyntheticRaw f = syn::filled(d_);
  EXPECT_EQ(std::vector<std::int32_t>(all.begin(), all.begin() + n), f.counts);
  EXPECT_EQ(std::vector<std::int32_t>(all.begin() + n, all.end()), std::vector<std::int32_t>(3, -7));
  // Items with a size of their own: nothing beyond the room is written.
  for (const char* item : {"SPEC", "UDET", "MDET", "IRPB", "TCB1", "DAEP"}) {
    KRFsize_raw_i(raw_, item, n, status);
    std::vector<std::int32_t> values(static_cast<std::size_t>(n) + 2, -7);
    KRFget_par_i1(raw_, item, Vec<std::int32_t>(values.data(), n), status);
    EXPECT_EQ(values[static_cast<std::size_t>(n)], -7) << item;
    EXPECT_EQ(values[static_cast<std::size_t>(n) + 1], -7) << item;
  }
  // Takes away whatever the loop above printed; the loop looks at the two guard elements and not
  // at messages.
  printed();
}

// ---------------------------------------------------------------------------------------------
// Typed getters

class RawFileGetters : public RawFileTest {
 protected:
  void SetUp() override {
    RawFileTest::SetUp();
    raw_ = opened(write("GETS0001.RAW", d_));
    // f_ is the source of the expected values: d_ with its unset content filled in the way the
    // writer does it.
    f_ = syn::filled(d_);
  }
  syn::SyntheticRaw d_, f_;
  KRTraw_file raw_;
};

TEST_F(RawFileGetters, NamesAreUpperCasedAndPresetsStandBeyondTheItem) {
  KRTstatus status;
  std::vector<std::int32_t> spec(static_cast<std::size_t>(d_.ndet) + 2, 99);
  std::int32_t code = -1;
  KRFget_par_i1(raw_, "spec", Vec<std::int32_t>(spec), status, &code);
  EXPECT_EQ(code, kRawOk);
  // Two elements more than ndet were asked for. They must be 0, the integer preset, and not the 99
  // they held before the call.
  std::vector<std::int32_t> want = f_.spec;
  want.insert(want.end(), {0, 0});
  EXPECT_EQ(spec, want);

  std::vector<float> tim1(static_cast<std::size_t>(d_.ntc1) + 3, 1.0f);
  KRFget_par_r1(raw_, "Tim1", Vec<float>(tim1), status);
  std::vector<double> wide(tim1.size(), 1.0);
  KRFget_par_d1(raw_, "TIM1", Vec<double>(wide), status);
  for (std::size_t i = 0; i < tim1.size(); ++i) {
    // The item has ntc1 + 1 values, so index ntc1 is still data; the last two of the ntc1 + 3
    // elements are presets.
    if (i <= static_cast<std::size_t>(d_.ntc1)) {
      EXPECT_EQ(wide[i], static_cast<double>(tim1[i])) << i;  // widened, not recomputed
    } else {
      // A NaN is unequal to itself, so the real preset cannot be compared with EXPECT_EQ. It is
      // recognised as a NaN with its sign bit set.
      EXPECT_TRUE(std::isnan(tim1[i]) && std::signbit(tim1[i])) << i;
      EXPECT_TRUE(test::preset_nan(wide[i])) << i;
    }
  }

  // USER fills eight texts; the ninth and tenth are there to show that the remainder becomes
  // blank.
  std::array<FixedText<20>, 10> user;
  KRFget_par_c1<20>(raw_, "user", user, status, &code);
  EXPECT_EQ(code, kRawOk);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(user[k].str(), f_.users[k]) << k;
  EXPECT_TRUE(user[8].blank());
  EXPECT_TRUE(user[9].blank());
  EXPECT_FALSE(failed(status));
}

TEST_F(RawFileGetters, AnUnknownItemIsNoErrorAndLeavesThePresets) {
  KRTstatus status;
  struct Codes {
    // A separate code for each getter, starting at -1, shows that all five set kRawNoItem
    // themselves and that none merely inherits it from the call before.
    std::int32_t i = -1, r = -1, d = -1, c0 = -1, c1 = -1;
  } codes;
  std::int32_t i = 5;
  float r = 5;
  double d = 5;
  Text256 c0 = "x";
  std::array<Text256, 2> c1{Text256("x"), Text256("y")};
  KRFget_par_i0(raw_, "NOPE", i, status, &codes.i);
  KRFget_par_r0(raw_, "NDET", r, status, &codes.r);  // an integer item is no real item
  KRFget_par_d0(raw_, "NOPE", d, status, &codes.d);
  KRFget_par_c0(raw_, "NOPE", c0, status, &codes.c0);
  KRFget_par_c1<256>(raw_, "NOPE", c1, status, &codes.c1);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(std::isnan(r) && std::signbit(r));
  EXPECT_TRUE(test::preset_nan(d));
  EXPECT_TRUE(c1[0].blank() && c1[1].blank());
  for (std::int32_t c : {codes.i, codes.r, codes.d, codes.c0, codes.c1}) EXPECT_EQ(c, kRawNoItem);
}

TEST_F(RawFileGetters, MatricesAreFilledInColumnOrderAndSectionsThroughACopy) {
  KRTstatus status;
  // IRPB as 4 by 8: element (i, j) is entry i + 4 j.
  std::vector<std::int32_t> m(32);
  KRFget_par_i2(raw_, "IRPB", Grid<std::int32_t, 2>(m.data(), {4, 8}), status);
  // By the rule above, entry 5 is element (1, 1), since 1 + 4 * 1 = 5. Row order would place that
  // element at entry 9.
  EXPECT_EQ(m[5], f_.rpb[5]);
  std::vector<double> dm(static_cast<std::size_t>(d_.ntc1) + 1);
  KRFget_par_d2(raw_, "TIM1", Grid<double, 2>(dm.data(), {static_cast<Index>(dm.size()), 1}), status);
  EXPECT_EQ(dm, test::boundaries(raw_));
  // A row of a 3 by n matrix: a strided section of the caller's array.
  const Index n = d_.ndet;
  std::vector<std::int32_t> rows(static_cast<std::size_t>(3 * n), -1);
  // Starts at the second row and steps by 3, so entries 1, 4, 7 and so on receive SPEC. The loop
  // below checks that the first and third rows keep their -1, which fails if a contiguous block is
  // written back.
  KRFget_par_i1(raw_, "SPEC", Vec<std::int32_t>(rows.data() + 1, n, 3), status);
  for (Index j = 0; j < n; ++j) {
    EXPECT_EQ(rows[static_cast<std::size_t>(1 + 3 * j)], f_.spec[static_cast<std::size_t>(j)]);
    EXPECT_EQ(rows[static_cast<std::size_t>(3 * j)], -1);
    EXPECT_EQ(rows[static_cast<std::size_t>(2 + 3 * j)], -1);
  }
  std::vector<float> rr(32);
  KRFget_par_r2(raw_, "RRPB", Grid<float, 2>(rr.data(), {8, 4}), status);
  // In an 8 by 4 grid entry 7 is the last row of the first column.
  EXPECT_EQ(rr[7], d_.good_charge);
  EXPECT_FALSE(failed(status));
}

TEST_F(RawFileGetters, AStatusInErrorStopsBeforeTheReadWithThePresets) {
  KRTstatus status = test::failed_status();
  std::int32_t code = -5;
  std::array<Text256, 2> texts{Text256("a"), Text256("b")};
  KRFget_par_c1<256>(raw_, "USER", texts, status, &code);
  // A call stopped by the incoming status leaves "undefined" in texts, unlike an unknown item,
  // which leaves them blank. The code also keeps its -5 here, as no read was made to report on.
  EXPECT_EQ(texts[0].str(), "undefined");
  EXPECT_EQ(texts[1].str(), "undefined");
  EXPECT_EQ(code, -5);
  std::vector<std::int32_t> counts(6, 4);
  KRFget_data_i1(raw_, 1, Vec<std::int32_t>(counts), status);
  EXPECT_EQ(counts, std::vector<std::int32_t>(6, 0));
  printed();
}

// ---------------------------------------------------------------------------------------------
// Counts

TEST(RawFileRuns, ConsecutiveNumbersMakeOneRun) {
  // position counts from 1 and is both input and output: it says where the next run begins. The
  // run 3, 4, 5 moves it from 1 to 4, and 9, 10 moves it to 6, one past the end of the list, which
  // is how a caller sees that the list is used up.
  const std::vector<std::int32_t> list{3, 4, 5, 9, 10};
  std::int32_t first = 0, length = 0, position = 1;
  KRFnext_spectrum_run(list, first, length, position);
  EXPECT_EQ((std::array{first, length, position}), (std::array{3, 3, 4}));
  KRFnext_spectrum_run(list, first, length, position);
  EXPECT_EQ((std::array{first, length, position}), (std::array{9, 2, 6}));
  // Falling and repeated numbers do not join, so each is a run of length 1. The last entry is the
  // largest 32-bit integer, where adding one to look for a successor would overflow.
  const std::vector<std::int32_t> down{5, 4, 7, 7, 2147483647};
  position = 1;
  for (std::int32_t want : {5, 4, 7, 7, 2147483647}) {
    KRFnext_spectrum_run(down, first, length, position);
    EXPECT_EQ(first, want);
    EXPECT_EQ(length, 1);
  }
  EXPECT_EQ(position, 6);
}

class RawFileCounts : public RawFileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RawFileCounts, ListsAreReadRunByRunWhateverTheLayout) {
  syn::SyntheticRaw d = *syn::named_variant(GetParam());
  // With these sizes a period has 7 spectra and the file has 14, numbered 0 to 13 across both
  // periods.
  d.nsp1 = 6;
  d.nper = 2;
  const syn::SyntheticRaw f = syn::filled(d);
  KRTraw_file raw = opened(write("CNTS0001.RAW", d));
  // The list mixes the cases: 0, 1, 2 and 3, 4 are runs, 13, 12 falls and so makes two requests,
  // and 9 and 13 lie in the second period, as 9 = 7 + 2. Results must stand in list order, not in
  // file order.
  const std::vector<std::int32_t> list{0, 1, 2, 9, 13, 12, 3, 4};
  const Index rows = raw.ntc1 + 1;
  std::vector<std::int32_t> m(static_cast<std::size_t>(rows) * (list.size() + 1), -3);
  KRTstatus status;
  // One column more than the list: it is preset and left.
  KRFget_data_i2(raw, list, Grid<std::int32_t, 2>(m.data(), {rows, static_cast<Index>(list.size()) + 1}), status);
  EXPECT_FALSE(failed(status)) << ::testing::PrintToString(printed());
  for (std::size_t j = 0; j < list.size(); ++j)
    for (Index i = 0; i < rows; ++i)
      EXPECT_EQ(m[j * static_cast<std::size_t>(rows) + static_cast<std::size_t>(i)], test::count_of(f, list[j], static_cast<std::int32_t>(i)))
          << j << "," << i;
  // The extra column begins at list.size() * rows, as columns lie one after another. Zeros here,
  // not -3, show that it was preset.
  for (std::size_t k = list.size() * static_cast<std::size_t>(rows); k < m.size(); ++k) EXPECT_EQ(m[k], 0);

  // Columns longer than a spectrum: one spectrum a request, the rest of each column 0.
  std::vector<std::int32_t> tall(static_cast<std::size_t>(rows + 2) * 3, -3);
  KRFget_data_i2(raw, std::span(list).first(3), Grid<std::int32_t, 2>(tall.data(), {rows + 2, 3}), status);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(tall[j * static_cast<std::size_t>(rows + 2) + 1], test::count_of(f, list[j], 1));
    // Index rows is the first element beyond the spectrum in each column. Had the three spectra
    // been read as one block, the next spectrum would start there and shift the later columns.
    EXPECT_EQ(tall[j * static_cast<std::size_t>(rows + 2) + static_cast<std::size_t>(rows)], 0);
  }
  // A list longer than the matrix: only as many as it has columns.
  std::vector<std::int32_t> two(static_cast<std::size_t>(rows) * 2 + 1, -3);
  KRFget_data_i2(raw, list, Grid<std::int32_t, 2>(two.data(), {rows, 2}), status);
  // The one element behind the two columns is the guard: the eight entries of the list must not
  // run past the matrix.
  EXPECT_EQ(two.back(), -3);
  EXPECT_FALSE(failed(status));
}

// The strings are passed to named_variant, whose result the test dereferences at once, so a name
// added here must be one it knows.
INSTANTIATE_TEST_SUITE_P(Layouts, RawFileCounts, ::testing::Values("v1", "v1c", "v2", "v2c", "v2h"));

TEST_F(RawFileOpen, AFailedCountReadIsReportedAndStops) {
  KRTraw_file raw = opened(write("CNTS0002.RAW"));
  // Spectra are numbered from 0, so their total is the first number outside the file: with nsp1 =
  // 6 and nper = 2 it would be 14, while the last valid one is 13.
  const std::int32_t spectra = (raw.nsp1 + 1) * raw.nper;
  std::vector<std::int32_t> one(static_cast<std::size_t>(raw.ntc1) + 1, 8);
  KRTstatus status;
  KRFget_data_i1(raw, spectra, Vec<std::int32_t>(one), status);
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("KRTraw_file failure, error reading raw file data (KRFget_data_i1)")});
  EXPECT_EQ(status.messages.at(0).code, 3);
  EXPECT_EQ(one, std::vector<std::int32_t>(one.size(), 0));

  // A fresh status is needed, as one already in error would stop the next call before it reads
  // anything.
  KRTstatus s2;
  std::vector<std::int32_t> m(one.size() * 3, 8);
  // No two neighbours are consecutive, so this makes three requests. Spectrum 0 can be read, -1
  // fails, and 2 is not tried: its column holds the preset 0 and neither data nor the old 8.
  const std::vector<std::int32_t> list{0, -1, 2};
  KRFget_data_i2(raw, list, Grid<std::int32_t, 2>(m.data(), {static_cast<Index>(one.size()), 3}), s2);
  EXPECT_EQ(printed(), Lines{E("KRTraw_file failure, error reading raw file data (KRFget_data_i2)")});
  EXPECT_EQ(m[one.size() * 2 + 1], 0);  // the read stopped at the failure
}

}  // namespace
}  // namespace vx
