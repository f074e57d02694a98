// The run summary and the generic item names of raw files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/format.hpp"
#include "raw_file_support.hpp"
#include "rawdata/raw_summary.hpp"

namespace vx {
namespace {

namespace syn = vx::synthetic;

using test::E;
using test::Lines;
using test::printed;

/// What KRFget_generic gave.
struct Generic {
  std::int32_t type = -1;
  std::vector<double> reals;
  std::vector<std::int32_t> integers;
  std::vector<std::string> texts;  // trimmed
  bool full_width = true;          // every text holds 256 characters
};

// Copies all three result arrays whatever the type, so that a test can also check that the two not
// in use stayed empty.
Generic get_generic(KRTraw_file& raw, const std::string& name, KRTstatus& status) {
  PtrArray<double, 1> reals;
  PtrArray<std::int32_t, 1> integers;
  PlainArray<Text256, 1> texts;
  Generic g;
  KRFget_generic(raw, name, reals, integers, texts, g.type, status);
  g.reals.assign(reals.flat().begin(), reals.flat().end());
  g.integers.assign(integers.flat().begin(), integers.flat().end());
  for (const Text256& t : texts.flat()) g.texts.push_back(t.str());
  return g;
}

// Uses the default description; f_ is its filled form and supplies the expected values of every
// item.
class RawSummary : public test::RawFileTest {
 protected:
  void SetUp() override {
    RawFileTest::SetUp();
    f_ = syn::filled(d_);
    raw_ = opened(write("SUMM0001.RAW", d_));
  }
  syn::SyntheticRaw d_, f_;
  KRTraw_file raw_;
};

TEST_F(RawSummary, EveryGenericNameGivesItsPartOfItsItem) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::vector<double> reals;
    std::vector<std::int32_t> integers;
    std::vector<std::string> texts;
  };
  // resize both cuts and pads: a title of 30 characters is cut to 24, a shorter one is filled with
  // blanks that trim_right then removes.
  const auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  // Each name fills just one of the three lists, the one its type announces. Several names pick a
  // single element out of a longer item, such as one user line or one integer of the run
  // parameters.
  const Case cases[] = {
      {"RID", kRawResultText, {}, {}, {"SYN12345"}},
      {"SHORT_TITLE", kRawResultText, {}, {}, {std::string(trim_right(pad(f_.title, 24)))}},
      {"START_DATE", kRawResultText, {}, {}, {f_.start_date}},
      {"START_TIME", kRawResultText, {}, {}, {f_.start_time}},
      {"UA_HOURS", kRawResultText, {}, {}, {f_.ua_hours}},
      {"USER_NAME", kRawResultText, {}, {}, {f_.users[0]}},
      {"USER_DAY1", kRawResultText, {}, {}, {f_.users[1]}},
      {"USER_DAY2", kRawResultText, {}, {}, {f_.users[2]}},
      {"USER_NIGHT", kRawResultText, {}, {}, {f_.users[3]}},
      {"USER_INST", kRawResultText, {}, {}, {f_.users[4]}},
      {"RUN_DURATION", kRawResultInteger, {}, {f_.rpb[0]}, {}},
      {"RUN_SCALAR", kRawResultInteger, {}, {f_.rpb[1]}, {}},
      {"GOOD_CHARGE", kRawResultReal, {f_.good_charge}, {}, {}},
      {"TOTAL_CHARGE", kRawResultReal, {f_.total_charge}, {}, {}},
      {"GOOD_FRAMES", kRawResultInteger, {}, {f_.rpb[9]}, {}},
      {"TOTAL_FRAMES", kRawResultInteger, {}, {f_.rpb[10]}, {}},
      {"END_DATE", kRawResultText, {}, {}, {f_.end_date}},
      {"END_TIME", kRawResultText, {}, {}, {f_.end_time}},
      {"TCHAN1", kRawResultReal, test::boundaries(raw_), {}, {}},
      // Case does not matter, for items and generic names alike.
      {"good_charge", kRawResultReal, {f_.good_charge}, {}, {}},
      {"ntc1", kRawResultInteger, {}, {d_.ntc1}, {}},
  };
  for (const Case& c : cases) {
    KRTstatus status;
    const Generic g = get_generic(raw_, c.name, status);
    EXPECT_FALSE(failed(status)) << c.name << ": " << ::testing::PrintToString(printed());
    EXPECT_EQ(g.type, c.type) << c.name;
    // All three lists are compared, so a value that also turned up under another type would fail.
    EXPECT_EQ(g.reals, c.reals) << c.name;
    EXPECT_EQ(g.integers, c.integers) << c.name;
    EXPECT_EQ(g.texts, c.texts) << c.name;
  }
}

TEST_F(RawSummary, ItemsComeWhole) {
  // One status serves all three calls and is checked once at the end.
  KRTstatus status;
  const Generic rrpb = get_generic(raw_, "RRPB", status);
  EXPECT_EQ(rrpb.type, kRawResultReal);
  EXPECT_EQ(rrpb.reals.size(), 32u);
  // Element 7 of the whole block is the value that GOOD_CHARGE gives alone. Widening a float to
  // double is exact, so equality holds.
  EXPECT_EQ(rrpb.reals[7], static_cast<double>(f_.good_charge));
  const Generic user = get_generic(raw_, "USER", status);
  EXPECT_EQ(user.type, kRawResultText);
  EXPECT_EQ(user.texts, std::vector<std::string>(f_.users.begin(), f_.users.end()));
  const Generic spec = get_generic(raw_, "SPEC", status);
  EXPECT_EQ(spec.type, kRawResultInteger);
  EXPECT_EQ(spec.integers, f_.spec);
  EXPECT_FALSE(failed(status));
}

TEST_F(RawSummary, ANameThatIsNeitherIsRefused) {
  KRTstatus status;
  // The message shows the name in capitals and without its trailing blanks.
  const Generic g = get_generic(raw_, "nope  ", status);
  EXPECT_EQ(printed(), Lines{E("Invalid raw file parameter: NOPE (KRFget_generic)")});
  EXPECT_EQ(status.messages.at(0).code, 3);
  // After a refusal the type says that there is no result, and none of the three arrays has
  // elements.
  EXPECT_EQ(g.type, kRawResultNone);
  EXPECT_TRUE(g.reals.empty() && g.integers.empty() && g.texts.empty());
  // The size rule's own refusals come first.
  KRTstatus s2;
  // UT3 is taken as UT with array number 3, which exceeds the limit of 2. The error therefore
  // comes from KRFsize_raw_i and not from the check for unknown names.
  get_generic(raw_, "UT3", s2);
  EXPECT_EQ(printed(), Lines{E("UT array number: 3, must be less than or equal to  2 (KRFsize_raw_i)")});
  // The lookup ignores trailing blanks but needs the whole name: a prefix one letter short finds
  // nothing.
  EXPECT_TRUE(KRFgeneric_raw_item("GOOD_CHARGE  ") != nullptr);
  EXPECT_TRUE(KRFgeneric_raw_item("GOOD_CHARG") == nullptr);
}

// Has no file of its own, since each test needs different headers.
class RawHead : public test::RawFileTest {};

TEST_F(RawHead, OneFileGivesThreeLines) {
  syn::SyntheticRaw d;
  // The trailing blanks must not reach the printed line, which ends right after the name.
  d.users[4] = "Institute of One   ";
  KRTraw_file raw = opened(write("HEAD0001.RAW", d));
  const syn::SyntheticRaw f = syn::filled(d);
  KRTstatus status;
  std::vector<KRTraw_file> raws{raw};
  KRFhead_raw_file(raws, status);
  EXPECT_FALSE(failed(status));
  // With one file the charge has two decimals in its field of eight characters; with several files
  // the sum below has three.
  EXPECT_EQ(printed(), (Lines{"Run ID : SYN12345        User: A. N. Experimenter    Inst: Institute of One",
                              "Protons:    12.50 uAhrs  Date: 01-JAN-2000 10:00:00 to 02-JAN-2000 11:30:00",
                              f.run_title}));
}

TEST_F(RawHead, SeveralFilesSumTheChargeAndSpanFirstToLast) {
  std::vector<KRTraw_file> raws;
  // These values are exact in binary, so adding them as floats loses nothing: the sum is 103.875
  // and the expected text does not depend on rounding.
  const float charges[] = {1.5f, 2.25f, 100.125f};
  const char* ends[] = {"03-JAN-2000", "04-JAN-2000", "05-FEB-2001"};
  for (int k = 0; k < 3; ++k) {
    syn::SyntheticRaw d;
    d.run_id = "RUN0000" + std::to_string(k + 1);
    d.good_charge = charges[k];
    d.end_date = ends[k];
    d.users[4] = "Inst " + std::to_string(k + 1);
    d.run_title = "Title " + std::to_string(k + 1);
    // The later files start after all the end dates, so a start taken from any file but the first
    // would show in the output.
    d.start_date = k == 0 ? "01-JAN-2000" : "09-SEP-2009";
    raws.push_back(opened(write("RUN0000" + std::to_string(k + 1) + ".RAW", d)));
  }
  KRTstatus status;
  KRFhead_raw_file(raws, status);
  EXPECT_FALSE(failed(status));
  // Lines are grouped by kind, not by file: the run lines, then a single line for charge and
  // dates, then the titles. The end date is that of the last file in the list.
  EXPECT_EQ(printed(), (Lines{"Run ID : RUN00001        User: A. N. Experimenter    Inst: Inst 1",
                              "Run ID : RUN00002        User: A. N. Experimenter    Inst: Inst 2",
                              "Run ID : RUN00003        User: A. N. Experimenter    Inst: Inst 3",
                              "Protons: " + fortran_f(1.5 + 2.25 + 100.125, 8, 3) +
                                  " uAhrs  Date: 01-JAN-2000 10:00:00 to 05-FEB-2001 11:30:00",
                              "Title 1", "Title 2", "Title 3"}));
}

TEST_F(RawHead, NoFilePrintsNothingAndAMissingFilePrintsThePresets) {
  KRTstatus status;
  KRFhead_raw_file({}, status);
  EXPECT_TRUE(printed().empty());
  std::vector<KRTraw_file> raws(1);
  // Only the name is set, without KRFcreate_raw_file, so opening is first tried while the summary
  // is being made.
  raws[0].runid = path("absent.raw");
  KRFhead_raw_file(raws, status);
  EXPECT_TRUE(failed(status));
  const Lines lines = printed();
  // Asserted because the checks below index five lines: two errors, then the summary, which is
  // printed even though the file could not be opened.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], E(test::cannot_open(path("absent.raw"), ENOENT) + " (KRFopen_raw_file)"));
  EXPECT_EQ(lines[1], E("unable to open raw file " + path("absent.raw")));
  // The header preset "undefined" cut into its fields; each item read once, each failing alike.
  EXPECT_EQ(lines[2], "Run ID : undefine        User: d" + std::string(19, ' ') + "  Inst: undefined");
  // The nine letters of the preset are used up by the run and user fields, so the charge and the
  // start come out blank, 8 and 20 characters wide. The end date and time each show the preset
  // whole.
  EXPECT_EQ(lines[3], "Protons: " + std::string(8, ' ') + " uAhrs  Date: " + std::string(20, ' ') +
                          " to undefined undefined");
  EXPECT_EQ(lines[4], "undefined");
}

}  // namespace
}  // namespace vx
