// The text helpers that file-name resolution and the bookkeeping lists stand on.
#include <gtest/gtest.h>

#include <string>

#include "core/text.hpp"

namespace vx {
namespace {

TEST(Text, FindSubstringCountsFromOneAndReadsTheStartByItsMagnitude) {
  struct Case {
    const char* text;
    std::int64_t start;
    const char* pattern;
    std::int32_t at;
  };
  const Case cases[] = {
      {"data:::run.nxs", 1, ":::", 5},  {"data:::run.nxs", 0, ":::", 5},   {"data:::run.nxs", -1, ":::", 5},
      {"a:::b:::c", 3, ":::", 6},       {"a:::b:::c", -3, ":::", 6},       {"a:::b:::c", 7, ":::", 0},
      {"abc", 4, "", 4},                {"abc", 5, "c", 0},                {"plain name", 1, ":::", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KRFfind_substring(c.text, c.start, c.pattern), c.at) << c.text << " from " << c.start;
}

TEST(Text, UpcaseAndLeftJustifyKeepTheLength) {
  std::string s = "  Data:::x_1 ";
  KRFupcase(s);
  EXPECT_EQ(s, "  DATA:::X_1 ");
  KRFleft_justify(s);
  EXPECT_EQ(s, "DATA:::X_1   ");
  std::string blank = "   ";
  KRFleft_justify(blank);
  EXPECT_EQ(blank, "   ");
  Text256 t("  name");
  KRFleft_justify(t);
  EXPECT_EQ(t.trimmed(), "name");
  KRFupcase(t);
  EXPECT_EQ(t.trimmed(), "NAME");
}

}  // namespace
}  // namespace vx
