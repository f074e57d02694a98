// The text helpers that file-name resolution and the bookkeeping lists stand on.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "core/text.hpp"

namespace vx {
namespace {

using namespace std::string_view_literals;

// Searching, upper-casing, left-justifying and blank-stripping are checked on small inputs, each
// with its exact result. The in-place forms keep the length of their text, while the form that
// copies into a field pads it with blanks or cuts it to the room given. Source texts with a NUL
// inside are written as string_view literals, since a plain C string would end there.
TEST(Text, FindSubstringCountsFromOneAndReadsTheStartByItsMagnitude) {
  struct Case {
    const char* text;
    std::int64_t start;
    const char* pattern;
    std::int32_t at;
  };
  // In "a:::b:::c" the separators start at 2 and 6, so a search from 3 finds 6 and one from 7
  // finds nothing, reported as 0. A start of 0 reads as 1, and an empty pattern matches one past
  // the end.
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

TEST(Text, LeftJustifyIntoAFieldCopiesFromTheFirstToTheLastNonBlank) {
  struct Case {
    std::string_view source;
    std::size_t room;
    std::string_view field;
  };
  const Case cases[] = {{"  ab  "sv, 4, "ab  "sv}, {"\tab\r"sv, 3, "ab "sv}, {"  abc"sv, 2, "ab"sv},
                        {" \0 "sv, 2, "  "sv},     {"x"sv, 0, ""sv}};
  for (const Case& c : cases) {
    // The filler shows up in the comparison wherever the copy leaves a place unwritten.
    std::string field(c.room, '#');
    KRFleft_justify(c.source, std::span<char>(field));
    EXPECT_EQ(field, c.field) << testing::PrintToString(std::string(c.source));
  }
  Text32 t("   in place");
  // Source and target are the same storage here, so the copy must cope with overlap.
  KRFleft_justify(t.view(), t);
  EXPECT_EQ(t.view().substr(0, 9), "in place ");
}

TEST(Text, TheBlanksOfTextFiles) {
  for (char c : " \t\r\0"sv) EXPECT_TRUE(is_blank_char(c)) << int(c);
  // Line feed, form feed and vertical tab do not count as blanks.
  for (char c : "x\n\f\v!"sv) EXPECT_FALSE(is_blank_char(c)) << int(c);
  EXPECT_EQ(strip_blank_chars("\0 \tab c\r \0"sv), "ab c");
  EXPECT_EQ(strip_blank_chars(" \t"), "");
}

}  // namespace
}  // namespace vx
