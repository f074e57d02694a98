// The status object, its severity merge and the console line writers, seen on the host's console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/status.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

// Status objects are filled, merged, reset and read back here, and the lines they print are
// compared character by character. An add both records a message in the object and flushes it to
// the console, so a test checks two places: the fields of the status and the text from
// standin::take_output. That call hands over what was printed since the previous take, so its
// position between the steps decides which lines a check sees. The later tests drive the line
// writers the same way and end with the blank-padded fixed-length texts.
class StatusTest : public testing::StandinTest {};

TEST_F(StatusTest, FirstAddInitialisesWithUnknownAndPrintsAtOnce) {
  KRTstatus s;
  EXPECT_FALSE(s.initialised());
  EXPECT_EQ(s.severity, 1);
  KRFstatus_add(s, kFacClass, kError, 2, "bad things (routine)");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, bad things (routine)\n");
  // The add found no arrays and set them up itself: 100 slots for messages, 100 for context names,
  // and "unknown" as the one name in use.
  EXPECT_EQ(s.message_capacity, 100);
  EXPECT_EQ(s.context_capacity, 100);
  EXPECT_EQ(s.context_depth, 1);
  EXPECT_EQ(s.message_count, 0);  // flushed
  // Flushing brings the count back to 0 but leaves the slot's content, so the last message can
  // still be read at index 0.
  const KRTmessage& m = s.messages[0];
  EXPECT_EQ(m.context, "unknown/");
  EXPECT_EQ(m.text, "bad things (routine)");
  EXPECT_EQ(m.facility, kFacClass);
  EXPECT_EQ(m.code, 2);
  EXPECT_EQ(m.severity, kError);
}

TEST_F(StatusTest, ARefusalNamesItsRoutineAsTheModuleSpellsIt) {
  struct Case {
    Refusals how;
    std::string_view routine;
    std::string printed;
    std::int32_t severity, code, facility;
  };
  // The join text replaces both the blank and the opening parenthesis, while the closing one is
  // still added: ",(" with KRFsome gives "no rows,(KRFsome)".
  const Case cases[] = {
      {{}, "", "+VEMOEXC-E, no rows\n", kError, 3, kFacClass},
      {{}, "KRFsome", "+VEMOEXC-E, no rows (KRFsome)\n", kError, 3, kFacClass},
      {{.join = "("}, "KRFsome", "+VEMOEXC-E, no rows(KRFsome)\n", kError, 3, kFacClass},
      {{.severity = kFatal, .join = ",("}, "KRFsome", "+VEMOEXC-F, no rows,(KRFsome)\n", kFatal, 3, kFacClass},
      {Refusals{.facility = kFacFiles}.with_code(2), "", "+VEMOEXC-E, no rows\n", kError, 2, kFacFiles},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    // An empty routine selects the call without that argument, which prints the text with no
    // parentheses after it.
    if (c.routine.empty()) c.how(s, "no rows");
    else c.how(s, "no rows", c.routine);
    EXPECT_EQ(standin::take_output(), c.printed);
    EXPECT_EQ(s.severity, c.severity);
    EXPECT_EQ(s.messages[0].code, c.code);
    EXPECT_EQ(s.messages[0].facility, c.facility);
  }
}

TEST_F(StatusTest, EverySeverityPrintsItsLetter) {
  // Severities count from 1, so the letter sits at sev - 1: 4 picks E and 6 picks F.
  const char letters[] = "SWIEDF";
  for (int sev = 1; sev <= 6; ++sev) {
    KRTstatus s;
    KRFstatus_add(s, kFacClass, sev, 2, "text");
    EXPECT_EQ(standin::take_output(), std::string("+VEMOEXC-") + letters[sev - 1] + ", text\n") << sev;
  }
}

TEST_F(StatusTest, TextIsCutAt256AndPercentShownAsPlus) {
  KRTstatus s;
  // The run of distinct letters straddles the cut: 250 + 6 = 256, so the kept text ends in
  // "bcdefg" and a cut one place off would show.
  const std::string long_text = std::string(250, 'a') + "bcdefghij" + std::string(41, 'z');  // 300
  KRFstatus_add(s, kFacClass, kWarning, 2, long_text);
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-W, " + long_text.substr(0, 256) + "\n");
  EXPECT_EQ(s.messages[0].text.str(), long_text.substr(0, 256));

  KRFstatus_add(s, kFacClass, kInformation, 1, "100% done, 5%s left");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-I, 100+ done, 5+s left\n");
  // The stored text keeps its percent signs; only the console shows plus signs.
  EXPECT_EQ(s.messages[0].text, "100% done, 5%s left");
  // The formatted line begins with a percent sign of its own; the plus at the head of the printed
  // lines comes from the same replacement on the way to the console.
  EXPECT_EQ(KRFstatus_format(s.messages[0]), "%VEMOEXC-I, 100% done, 5%s left");
}

TEST_F(StatusTest, TrailingBlanksOfTheTextAreNotPrinted) {
  KRTstatus s;
  KRFstatus_add(s, kFacClass, kWarning, 2, "padded   ");
  // With an empty text the blank after the comma is a trailing one too, so the line ends at the
  // comma.
  KRFstatus_add(s, kFacClass, kWarning, 2, "");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-W, padded\n+VEMOEXC-W,\n");
}

struct MergeCase {
  std::vector<int> severities;
  int overall;
  bool error;  // KRFstatus_at_least(4)
};

TEST_F(StatusTest, SeverityMergeRules) {
  // Each add folds its severity into the running one, which starts at 1. For {2, 6, 3} that gives
  // 2 (even after odd), 6 (the larger even), then 6 again (odd after even keeps the larger). Order
  // matters: {2, 3} ends at 3 but {3, 2} at 2.
  const MergeCase cases[] = {
      {{}, 1, false},
      {{2, 3}, 3, false},  // odd after even: the larger
      {{4, 3}, 4, true},
      {{6, 4}, 6, true},
      {{3, 2}, 2, false},  // even after odd: the even one whatever its size
      {{5, 2}, 2, false},
      {{5, 4}, 4, true},
      {{4, 2}, 4, true},
      {{2, 4}, 4, true},
      {{4, 6, 4}, 6, true},
      {{3, 5}, 5, false},
      {{1, 3, 1}, 3, false},
      {{6, 5}, 6, true},
      {{2, 6, 3}, 6, true},
  };
  for (const MergeCase& c : cases) {
    KRTstatus s;
    for (int sev : c.severities) KRFstatus_add(s, kFacClass, sev, 2, "m");
    standin::take_output();
    std::string what;
    for (int sev : c.severities) what += std::to_string(sev) + " ";
    EXPECT_EQ(s.severity, c.overall) << what;
    // An odd overall severity does not reach the even level 4, however large: {3, 5} ends at 5 and
    // still counts as no error.
    EXPECT_EQ(KRFstatus_at_least(s, 4), c.error) << what;
    EXPECT_EQ(failed(s), c.error) << what;
    EXPECT_EQ(KRFstatus_not_at_least(s, 4), !c.error) << what;
  }
}

TEST_F(StatusTest, AtLeastWithOddAndEvenLevels) {
  KRTstatus s;
  EXPECT_TRUE(KRFstatus_at_least(s, 1));  // an empty status is a success, an odd severity
  // This is not a plain comparison of sizes: severity 1 passes the odd level 3 but not the even
  // level 2, and the warning below does the reverse.
  EXPECT_TRUE(KRFstatus_at_least(s, 3));
  EXPECT_FALSE(KRFstatus_at_least(s, 2));
  KRFstatus_add(s, kFacClass, kWarning, 2, "w");
  EXPECT_TRUE(KRFstatus_at_least(s, 2));
  EXPECT_FALSE(KRFstatus_at_least(s, 3));
  EXPECT_FALSE(KRFstatus_at_least(s, 4));
  KRFstatus_add(s, kFacClass, kFatal, 2, "f");
  EXPECT_TRUE(KRFstatus_at_least(s, 6));
  EXPECT_TRUE(KRFstatus_at_least(s, 4));
  standin::take_output();
}

TEST_F(StatusTest, InitStoresTheContextAndReleasesWhatWasThere) {
  KRTstatus s;
  KRFstatus_add(s, kFacClass, kError, 2, "before");
  // Init on a status in use starts it afresh: the severity falls back to 1 and the new name
  // replaces "unknown" at index 0 instead of being pushed above it. The earlier message was
  // printed by its own add, so its line still appears below.
  KRFstatus_init("domatlabcall", s);
  EXPECT_EQ(s.severity, 1);
  EXPECT_FALSE(failed(s));
  EXPECT_EQ(s.context_depth, 1);
  EXPECT_EQ(s.context_names[0], "domatlabcall");
  KRFstatus_add(s, kFacClass, kWarning, 2, "after");
  EXPECT_EQ(s.messages[0].context, "domatlabcall/");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, before\n+VEMOEXC-W, after\n");

  // A context name holds 80 characters; the other 20 are dropped.
  KRFstatus_init(std::string(100, 'c'), s);
  EXPECT_EQ(s.context_names[0].str(), std::string(80, 'c'));
}

TEST_F(StatusTest, PushAndPopBuildTheContextFromTheTopDown) {
  KRTstatus s;
  KRFstatus_init("domatlabcall", s);
  KRFstatus_push(s, "inner");
  EXPECT_EQ(s.context_depth, 2);
  EXPECT_EQ(KRFstatus_context(s), "inner/domatlabcall/");
  KRFstatus_add(s, kFacClass, kWarning, 2, "w");
  EXPECT_EQ(s.messages[0].context, "inner/domatlabcall/");
  KRFstatus_pop(s);
  EXPECT_EQ(s.context_depth, 1);
  // Pop blanks the slot it leaves as well as lowering the depth.
  EXPECT_TRUE(s.context_names[1].blank());
  EXPECT_EQ(KRFstatus_context(s), "domatlabcall/");
  standin::take_output();
  // A context deeper than its 80 characters is cut, never overrun.
  for (int i = 0; i < 20; ++i) KRFstatus_push(s, "level" + std::to_string(i));
  // The newest names come first, and level19/ down to level10/ take 8 characters each, which fills
  // the 80 exactly; the older names fall off the end.
  EXPECT_EQ(KRFstatus_context(s).view().size(), 80u);
  EXPECT_EQ(KRFstatus_context(s).view().substr(0, 8), "level19/");
}

TEST_F(StatusTest, ResetClearsTheErrorAndTheNextAddStartsAgain) {
  KRTstatus s;
  KRFstatus_init("domatlabcall", s);
  KRFstatus_add(s, kFacClass, kError, 2, "e");
  ASSERT_TRUE(failed(s));
  KRFstatus_reset(s);
  EXPECT_FALSE(failed(s));
  EXPECT_FALSE(s.initialised());
  EXPECT_EQ(s.message_capacity, 0);
  EXPECT_EQ(s.context_capacity, 0);
  EXPECT_EQ(s.context_depth, 0);
  EXPECT_EQ(s.severity, 1);
  // The name given to init went with the reset, so this add sets the arrays up again under
  // "unknown".
  KRFstatus_add(s, kFacClass, kInformation, 1, "again");
  EXPECT_EQ(s.messages[0].context, "unknown/");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-E, e\n+VEMOEXC-I, again\n");
}

TEST_F(StatusTest, ResetPrintsPendingMessagesUnlessTold) {
  // Messages are pending only when placed without an add; reset prints them first by default.
  auto with_pending = [] {
    KRTstatus s;
    // The message slots written below exist only once the status is initialised.
    KRFstatus_init("x", s);
    s.messages[0].text = "pending one";
    s.messages[0].severity = kWarning;
    s.messages[1].text = "pending two";
    s.messages[1].severity = kError;
    // The count marks slots as pending; without it the reset would find nothing to print.
    s.message_count = 2;
    return s;
  };
  KRTstatus a = with_pending();
  KRFstatus_reset(a);
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-W, pending one\n+VEMOEXC-E, pending two\n");
  KRTstatus b = with_pending();
  // With false the pending messages are dropped unprinted, but the arrays are released all the
  // same.
  KRFstatus_reset(b, false);
  EXPECT_EQ(standin::take_output(), "");
  EXPECT_FALSE(b.initialised());
}

TEST_F(StatusTest, FlushAndResetOfAnEmptyStatusDoNothing) {
  KRTstatus s;
  KRFstatus_flush(s);
  KRFstatus_reset(s);
  EXPECT_FALSE(s.initialised());
  EXPECT_EQ(standin::take_output(), "");
}

TEST_F(StatusTest, DefaultStatusPrintsAndKeepsItsSeverity) {
  KRFstatus_add_default(kFacBinding, kInformation, 1, "field missing (default)");
  EXPECT_EQ(standin::take_output(), "+VEMOEXC-I, field missing (default)\n");
  // The default status outlives the call that added to it, so the message can be looked up through
  // the accessor.
  EXPECT_EQ(KRFstatus_default().messages[0].context, "unknown/");
  EXPECT_TRUE(KRFstatus_default().initialised());
}

TEST_F(StatusTest, PrintLineCutsAt512AndShowsPercentAsPlus) {
  // The percent sign stands at index 500, inside the 512 characters kept, and 11 of the 99 that
  // follow it survive the cut.
  const std::string text = std::string(500, 'x') + "%" + std::string(99, 'y');  // 600 characters
  KRBprintLine(text);
  std::string expected = text.substr(0, 512);
  expected[500] = '+';
  EXPECT_EQ(standin::take_output(), expected + "\n");

  // A line that is empty or all blanks is printed as a single blank, not as an empty line.
  KRBprintLine("");
  EXPECT_EQ(standin::take_output(), " \n");
  KRBprintLine("     ");
  EXPECT_EQ(standin::take_output(), " \n");
  KRBprintLine("  two leading, three trailing   ");
  EXPECT_EQ(standin::take_output(), "  two leading, three trailing\n");
  KRBprintLine("%d %s %%");  // never a format for the host
  EXPECT_EQ(standin::take_output(), "+d +s ++\n");

  KRTstatus s;
  KRFwrite_line("through the status", s);
  EXPECT_EQ(standin::take_output(), "through the status\n");
  // Writing a line through a status neither records a message nor sets the status up.
  EXPECT_FALSE(s.initialised());
}

struct IndentCase {
  std::string text;
  int count;
  std::string prefix;
  std::string printed;
};

TEST_F(StatusTest, WriteLineIndented) {
  // The limit of 512 covers prefixes and text together, and a count of 0 or below adds no prefix.
  // Trailing blanks go last, so an empty text behind two blank prefixes comes out as one blank.
  const IndentCase cases[] = {
      {"bare", 0, "-", "bare\n"},
      {"bare", -2, "-", "bare\n"},
      {"text", 3, "-", "---text\n"},
      {"text", 2, " ", "  text\n"},
      {"", 2, "-", "--\n"},
      {"", 2, " ", " \n"},
      {"dropped", 600, "-", std::string(512, '-') + "\n"},
      {"t", 300, "ab", [] {
         std::string s;
         // 256 copies of the two-character prefix make 512, so the other 44 copies and the text
         // find no room.
         for (int i = 0; i < 256; ++i) s += "ab";
         return s + "\n";
       }()},
      // 170 copies of "abc" fit in 512 characters; the text then keeps its first 2.
      {"xyz", 200, "abc", [] {
         std::string s;
         for (int i = 0; i < 170; ++i) s += "abc";
         return s + "xy\n";
       }()},
      {std::string(600, 't'), 1, "-", "-" + std::string(511, 't') + "\n"},
      {"50%", 1, "%", "+50+\n"},
  };
  KRTstatus s;
  for (const IndentCase& c : cases) {
    KRFwrite_line_indented(c.text, c.count, c.prefix, s);
    EXPECT_EQ(standin::take_output(), c.printed) << c.text.substr(0, 10) << " " << c.count << " '" << c.prefix << "'";
  }
}

TEST(FixedTextTest, PaddingCuttingAndComparison) {
  Text32 t("units");
  EXPECT_EQ(t.view().size(), 32u);
  // Five letters and 27 blanks fill the 32 places; comparison ignores such trailing blanks but not
  // leading ones.
  EXPECT_EQ(t.view().substr(5), std::string(27, ' '));
  EXPECT_EQ(t.trimmed(), "units");
  EXPECT_TRUE(t == "units   ");
  EXPECT_FALSE(t == " units");
  Text32 cut(std::string(40, 'q'));
  EXPECT_EQ(cut.str(), std::string(32, 'q'));
  EXPECT_TRUE(Text32().blank());
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(trim_right("  a b  "), "  a b");
  EXPECT_TRUE(iequals("KRTdataset_1d_PLUS", "krtDATASET_1d_plus"));
  EXPECT_FALSE(iequals("KRTdataset_1d_plus", "KRTdataset_1d_plu"));
  // In ASCII these two signs lie 32 apart, just as upper and lower case letters do, so a fold that
  // only flips that bit would wrongly match them.
  EXPECT_FALSE(iequals("a[", "A{"));  // only letters fold
  std::string s = "MiXeD_09";
  lower_case_in_place(s);
  EXPECT_EQ(s, "mixed_09");
}

}  // namespace
}  // namespace vx
