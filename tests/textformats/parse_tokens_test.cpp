// The pieces of a description-file line: blanks, words, names, keywords, integers, ranges and reals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "console_lines.hpp"
#include "core/text.hpp"
#include "textformats/tokens.hpp"

namespace vx {
namespace {

using namespace std::string_view_literals;

// Checks the token readers from single characters up to whole lists, mostly through tables of
// texts and expected results. The tests share one convention: positions count from 1, a reader
// leaves the position just after what it took, and the number readers report a failure by making
// it negative. A negative position passed back in is taken by its magnitude, so a caller can go on
// from the place of the failure. The list readers build on the same rules for numbers, ranges and
// separators.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Characters and texts

TEST(ParseTokens, TheFourBlanksTrimAndSkip) {
  struct Case {
    std::string_view text;
    std::int32_t start, next, trimmed;
  };
  // Blank, tab, carriage return and zero character count as blanks; a newline does not. A start
  // below 1 is taken as 1, and a search that finds nothing returns the length plus one, as "ab"
  // from 5 gives 3. The sv suffix keeps the zero characters inside the texts.
  const Case cases[] = {
      {" \tx "sv, 1, 3, 3},   {" \tx "sv, 0, 3, 3},     {" \tx "sv, -2, 3, 3}, {"\0\r y\r\0\t"sv, 1, 4, 4},
      {"ab"sv, 5, 3, 2},      {"  \t\r\0"sv, 1, 6, 0},  {""sv, 1, 1, 0},       {"a\nb"sv, 2, 2, 3},
      {"x  y"sv, 2, 4, 4},    {"x  y"sv, 4, 4, 4},
  };
  for (const Case& c : cases) {
    // PrintToString makes tabs and zero characters visible in a failure message.
    EXPECT_EQ(KRFnext_nonblank(c.text, c.start), c.next) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(KRFlen_trim(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
  }
}

TEST(ParseTokens, NameCharacters) {
  for (char c : "AZaz09$_%"sv) EXPECT_TRUE(KRFis_name_char(c)) << c;
  for (char c : " -.,;!\"'>\t"sv) EXPECT_FALSE(KRFis_name_char(c)) << c;
}

TEST(ParseTokens, IntToText) {
  struct Case {
    std::int32_t value;
    std::size_t room;
    std::string_view field;
    std::int32_t written;
  };
  // A field that is too short keeps the last characters, so the sign is lost first: -42 in two
  // places becomes "42" and 12345 in three becomes "345". The result counts the characters stored,
  // without the padding. The smallest integer has a row of its own because its magnitude does not
  // fit in 32 bits.
  const Case cases[] = {
      {-42, 8, "-42     ", 3},  {0, 3, "0  ", 1},     {7, 1, "7", 1},       {12345, 3, "345", 3},
      {-42, 2, "42", 2},        {-42, 3, "-42", 3},   {-420, 3, "420", 3},  {kMin, 11, "-2147483648", 11},
      {kMax, 12, "2147483647  ", 10}, {5, 0, "", 0},
  };
  for (const Case& c : cases) {
    // The filler shows up in the comparison if the padding blanks are not written.
    std::string field(c.room, '#');
    EXPECT_EQ(KRFint_to_text(c.value, std::span<char>(field)), c.written) << c.value << " into " << c.room;
    EXPECT_EQ(field, c.field) << c.value << " into " << c.room;
  }
  FixedText<4> f("abcd");
  EXPECT_EQ(KRFint_to_text(-7, f), 2);
  EXPECT_EQ(f.view(), "-7  ");
}

// Words and names

struct WordCase {
  std::string_view text;
  std::int32_t position_in;
  std::string_view stored;  // the field's first characters; the rest must be blank
  std::int32_t count, position_out;
};

void expect_word(const WordCase& c, std::int32_t count, std::int32_t position, const Text32& field) {
  const std::string shown = testing::PrintToString(std::string(c.text)) + " from " + std::to_string(c.position_in);
  EXPECT_EQ(count, c.count) << shown;
  EXPECT_EQ(position, c.position_out) << shown;
  // Comparing whole fields also proves that the rest of the field was blanked.
  EXPECT_EQ(field.view(), Text32(c.stored).view()) << shown;
}

TEST(ParseTokens, ReadWord) {
  // A count of 0 stands both for an empty quoted word and for no word; the position tells them
  // apart. The pair of quotes in the "x" row ends at 3, just after it, while a blank text ends at
  // its length plus one. In the first row the closing quote is character 9, so reading resumes at
  // 10, and the doubled quotes inside are stored as single ones.
  const WordCase cases[] = {
      {R"("a ""b""" more)", 1, R"(a "b")", 5, 10},  // a doubled quote stands for one
      {"abc,def next", 1, "abc,def", 7, 8},         // "," and ";" belong to the word
      {"  word\tnext", 0, "word", 4, 7},
      {"  word", -3, "word", 4, 7},                 // a failed reader's position, by its magnitude
      {"abc", -3, "c", 1, 4},
      {"abc", -4, "", 0, 4},                        // below -length: made positive, nothing read
      {"abc", -10, "", 0, 10},
      {"abc", 9, "", 0, 4},
      {" \t\r", 1, "", 0, 4},
      {R"("" x)", 1, "", 0, 3},
      {R"(" in quotes " x)", 1, " in quotes ", 11, 14},  // blanks inside the quotes count
      {"\"open  \t", 1, "open", 4, 9},              // unclosed: to the end, trailing blanks dropped
      {R"(x"y z)", 1, R"(x"y)", 3, 4},              // a quote inside a word is just a character
      {"first second", 6, "second", 6, 13},
  };
  for (const WordCase& c : cases) {
    Text32 field("########");
    std::int32_t position = c.position_in;
    const std::int32_t count = KRFread_word(c.text, position, field);
    expect_word(c, count, position, field);
  }
}

TEST(ParseTokens, ReadWordCutsAtTheField) {
  struct Case {
    std::string_view text;
    std::string_view field;
    std::int32_t count, position;
  };
  // The word is cut to the field but skipped as a whole: "abcdef x" stores "abc" and goes on at 7,
  // so the lost part is not read as the next word. The count is that of the stored characters.
  const Case cases[] = {{"abcdef x", "abc", 3, 7}, {R"("ab""cdef" x)", R"(ab")", 3, 11}, {R"("abcd  )", "abc", 3, 8}};
  for (const Case& c : cases) {
    std::string field(3, '#');
    std::int32_t position = 1;
    EXPECT_EQ(KRFread_word(c.text, position, std::span<char>(field)), c.count) << c.text;
    EXPECT_EQ(field, c.field) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(ParseTokens, ReadName) {
  // A name ends at the first character that cannot belong to one, and that character is left for
  // the caller: " =x" gives no name and stops at 2, on the "=". Quotes have no special meaning
  // here.
  const WordCase cases[] = {
      {"  Tube_1$% rest", 1, "Tube_1$%", 8, 11}, {"ab-cd", 1, "ab", 2, 3},  {"ab-cd", 4, "cd", 2, 6},
      {" =x", 1, "", 0, 2},                      {"   ", 1, "", 0, 4},      {"ab", -5, "", 0, 5},
      {"ab", -2, "b", 1, 3},                     {"\"q\"", 1, "", 0, 1},
  };
  for (const WordCase& c : cases) {
    Text32 field("########");
    std::int32_t position = c.position_in;
    const std::int32_t count = KRFread_name(c.text, position, field);
    expect_word(c, count, position, field);
  }
  std::string shorter(2, '#');
  std::int32_t position = 1;
  // As with words, the name is cut to the field while the position moves past all four letters.
  EXPECT_EQ(KRFread_name("name next", position, std::span<char>(shorter)), 2);
  EXPECT_EQ(shorter, "na");
  EXPECT_EQ(position, 5);
}

TEST(ParseTokens, MatchKeyword) {
  using List = std::vector<std::string_view>;
  const List banks{"TUBE_PLANE", "TUBE_STRIP"};
  struct Case {
    List keywords;
    std::string_view word;
    std::int32_t match;
  };
  // The result is the keyword's place counted from 1, 0 for no match, or -1 when the word is
  // ambiguous. An abbreviation must fit exactly one keyword unless some keyword matches in full,
  // wherever that one stands in the list. Case and outer blanks do not matter, and a word longer
  // than the keyword does not match.
  const Case cases[] = {
      {banks, "tube_p", 1},          {banks, "TUBE_P", 1},          {banks, "Tube_S", 2},
      {banks, " tube_plane ", 1},    {banks, "TUBE", -1},           {banks, "TUBE_PLANES", 0},
      {banks, "", 0},                {banks, " \t ", 0},            {banks, "X", 0},
      {{"TUBE_PLANE", "TUBE_STRIP", "TUBE"}, "tube", 3},  // an exact match after an ambiguity wins
      {{"TUBE", "TUBE_PLANE"}, "tube", 1},                // abbreviations after an exact match are ignored
      {{"TUBE", "TUBE_PLANE", "TUBE_STRIP"}, "tub", -1},
      {{"MONITOR", "DUMMY", "monitor"}, "Monitor", -1},   // two exact matches
      {{"   ", "DUMMY"}, "d", 2},                         // a blank keyword never matches
      {{"  DUMMY  ", "MONITOR"}, "dum", 1},               // keywords are taken without their blanks
      {{}, "x", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KRFmatch_keyword(std::span<const std::string_view>(c.keywords), c.word), c.match)
        << testing::PrintToString(std::string(c.word));

  // The same word is ambiguous over both keywords; limiting the search to the first one settles
  // it.
  EXPECT_EQ(KRFmatch_keyword(banks, 1, "TUBE"), 1);  // only the first count keywords
  EXPECT_EQ(KRFmatch_keyword(banks, 0, "TUBE"), 0);
  EXPECT_EQ(KRFmatch_keyword(banks, -3, "TUBE"), 0);
  EXPECT_EQ(KRFmatch_keyword(banks, 9, "tube_s"), 2);  // a count beyond the list stops at its end
  // Fixed-length keywords carry padding blanks, which must be ignored for abbreviations to work.
  const std::array<Text32, 2> fixed{Text32("TUBE_PLANE"), Text32("TUBE_STRIP")};
  EXPECT_EQ(KRFmatch_keyword(std::span<const Text32>(fixed), 2, "tube_st"), 2);
  EXPECT_EQ(KRFmatch_keyword(std::span<const Text32>(fixed), 2, "tube"), -1);
}

// Numbers

TEST(ParseTokens, ReadInt) {
  struct Case {
    std::string_view text;
    std::int32_t position_in, value, position_out;
  };
  // A failure gives 0 and the negative position of the character that stopped the reader.
  // "2147483648" fails at its tenth digit, where the value leaves the 32-bit range, hence -10.
  // When the text ends too early the position is the length plus one, so "-" gives -2. Leading
  // zeros do not count towards the range.
  const Case cases[] = {
      {"42", 1, 42, 3},           {"  -17 x", 0, -17, 6},       {"+5", -1, 5, 3},
      {"x 7", 3, 7, 4},           {"x 7", -3, 7, 4},            {"12ab", 1, 12, 3},  // what follows is not looked at
      {"\t\r9\0"sv, 1, 9, 4},     {"- 5", 1, 0, -2},            {"-", 1, 0, -2},
      {"+", 1, 0, -2},            {"   ", 1, 0, -4},            {"abc", 1, 0, -1},
      {"1.5", 2, 0, -2},          {"2147483647", 1, kMax, 11},  {"-2147483648", 1, kMin, 12},
      {"2147483648", 1, 0, -10},  {"-2147483649", 1, 0, -11},   {" 99999999999", 1, 0, -11},
      {"00000000000012", 1, 12, 15},
  };
  for (const Case& c : cases) {
    std::int32_t position = c.position_in;
    EXPECT_EQ(KRFread_int(c.text, position), c.value) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(position, c.position_out) << testing::PrintToString(std::string(c.text));
  }
}

TEST(ParseTokens, ReadReal) {
  const double inf = test::kInf;
  struct Case {
    std::string_view text;
    double value;
    std::int32_t position_out;
  };
  // An exponent letter without digits is passed over and counts as no exponent: "5E-" is 5 and
  // ends at 4. A value too large or too small for a double is no failure and becomes infinity or
  // zero. An exponent that does not fit in 32 bits is one, so "1e-2147483648" reads as 0 while
  // "1e-2147483649" fails at its last digit.
  const Case cases[] = {
      {".5", 0.5, 3},         {"5.", 5.0, 3},          {"1.5e3", 1500.0, 6},    {"1.5D3", 1500.0, 6},
      {"1.5d+3 x", 1500.0, 7}, {"-2.5E-2", -0.025, 8}, {"+4", 4.0, 3},         {"5e", 5.0, 3},
      {"5E-", 5.0, 4},         {"2e x", 2.0, 3},       {"2ex", 2.0, 3},        {"1.2.3", 1.2, 4},
      {"3x", 3.0, 2},          {" \t0.25\r"sv, 0.25, 7}, {"-0", -0.0, 3},      {"0e400", 0.0, 6},
      {"1e400", inf, 6},       {"-1e400", -inf, 7},    {"1e-400", 0.0, 7},     {"1e-2147483648", 0.0, 14},
      {".", 0.0, -2},          {"- ", 0.0, -2},        {"-", 0.0, -2},         {"+.", 0.0, -3},
      {".e5", 0.0, -2},        {"e5", 0.0, -1},        {"  ", 0.0, -3},        {"1e2147483648", 0.0, -12},
      {"1e-2147483649", 0.0, -13},
  };
  for (const Case& c : cases) {
    std::int32_t position = 1;
    const double v = KRFread_real(c.text, position);
    // This comparison allows a few units in the last place; the next test demands the exact
    // double.
    EXPECT_DOUBLE_EQ(v, c.value) << testing::PrintToString(std::string(c.text));
    // Needed because -0.0 and 0.0 compare equal, so the lost sign of "-0" would go unnoticed.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(position, c.position_out) << testing::PrintToString(std::string(c.text));
  }
}

TEST(ParseTokens, ReadRealGivesTheDoubleNearestToTheText) {
  // Digit sums times powers of ten are off by a unit in the last place for many of these.
  struct Case {
    std::string_view text;
    double value;
  };
  // Four spellings of 12345.6 must give the same double. 9007199254740993 is 2 to the power 53
  // plus 1, which a double cannot hold; it lies halfway between two doubles and goes to the even
  // one, 9007199254740992. The last three rows are the smallest positive double, one just below
  // the normal range, and the largest finite one.
  const Case cases[] = {
      {"12345.6", 12345.6},
      {"123.456", 123.456},
      {"0.0125e1", 0.125},
      {"3e-5", 3e-5},
      {"1234.56D1", 12345.6},
      {".123456e5", 12345.6},
      {"123456e-1", 12345.6},
      {"-2.675", -2.675},
      {"0.1", 0.1},
      {"9007199254740993", 9007199254740992.0},
      {"4.9e-324", 4.9e-324},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    std::int32_t position = 1;
    // Exact equality is intended here, since one unit in the last place is the error being looked
    // for.
    EXPECT_EQ(KRFread_real(c.text, position), c.value) << c.text;
    EXPECT_EQ(position, static_cast<std::int32_t>(c.text.size()) + 1) << c.text;
  }
}

TEST(ParseTokens, SkipSeparator) {
  struct Case {
    std::string_view text;
    std::int32_t position, next;
  };
  // At most one "," or ";" is taken, with the blanks before it: "1 ,2" goes from 2 to 4, but
  // "1,,2" stops at 3, on the second comma. If there are only blanks, the position stays before
  // them. Something else directly after the number is refused with a negative position, as in
  // "1x".
  const Case cases[] = {
      {"1 2", 2, 2},   {"1, 2", 2, 3},  {"1 ,2", 2, 4},  {"1;2", 2, 3},  {"1x", 2, -2}, {"1", 2, 2},
      {"1", 5, 2},     {"1  ", 2, 2},   {"1,,2", 2, 3},  {"1,,2", 3, 4}, {"1 x", 2, 2}, {"1 \t; x", -2, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KRFskip_separator(c.text, c.position), c.next) << c.text << " at " << c.position;
}

TEST(ParseTokens, ReadIntRange) {
  struct Case {
    std::string_view text;
    IntRange kind;
    std::int32_t first, second, position;
  };
  // The blanks decide what a "-" means. In "5 -3" it is the sign of a second number, so 5 stands
  // alone; in "5-3" and "5 - 3" it makes a range. A ">" cannot be a sign and makes a range in
  // either spacing. When no number follows, as in "5-x", the reader falls back to the single 5 and
  // leaves the position on the "-".
  const Case cases[] = {
      {"5-3", kIntegerRange, 5, 3, 4},     {"5 - 3", kIntegerRange, 5, 3, 6},  {"5>3", kIntegerRange, 5, 3, 4},
      {"5 >3", kIntegerRange, 5, 3, 5},    {"5--2", kIntegerRange, 5, -2, 5},  {"5 --2", kIntegerRange, 5, -2, 6},
      {"5 -3", kSingleInteger, 5, 0, 2},   {"5-", kSingleInteger, 5, 0, 2},    {"5-x", kSingleInteger, 5, 0, 2},
      {"5 7", kSingleInteger, 5, 0, 2},    {"5, 7", kSingleInteger, 5, 0, 2},  {"-3>-1", kIntegerRange, -3, -1, 6},
      {"x", kNoInteger, 0, 0, -1},         {"  ", kNoInteger, 0, 0, -3},
  };
  for (const Case& c : cases) {
    std::int32_t position = 1, first = 0, second = 0;
    EXPECT_EQ(KRFread_int_range(c.text, position, first, second), c.kind) << c.text;
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(ParseTokens, ReadItems) {
  struct Case {
    std::string_view text;
    std::int32_t position_in, result, value, position_out, error_position;
    bool also_real = true;
  };
  // An item is a number together with its separator, so "7, 8" leaves the position at 3, after the
  // comma. On a failure the value is untouched, the position stays at the start of the item and
  // the error position tells where it went wrong. A blank rest of the line also returns 0, but
  // with error position 0 and the position moved to the end; that is how a caller tells the end
  // from a mistake.
  const Case cases[] = {
      {"7, 8", 1, 1, 7, 3, 0},       {"7, 8", 4, 1, 8, 5, 0},  {"7 8", -1, 1, 7, 2, 0},
      {"7x", 1, 0, -1, 1, 2},        {"   ", 1, 0, -1, 4, 0},  {" a", 1, 0, -1, 1, 2},
      {" , 3", 1, 0, -1, 1, 2},      {"1 2147483648", 2, 0, -1, 2, 12, false},  // beyond the integers only
  };
  for (const Case& c : cases) {
    // The odd starting values show whether the reader wrote to its results: -1 must survive a
    // failure, while 99 must be replaced even by 0.
    std::int32_t position = c.position_in, value = -1, error = 99;
    EXPECT_EQ(KRFread_int_item(c.text, position, value, &error), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(position, c.position_out) << c.text;
    EXPECT_EQ(error, c.error_position) << c.text;
    // 2147483648 is too large for an integer but an ordinary real, so that row would not fail for
    // the reals.
    if (!c.also_real) continue;
    // The reals follow the same rules.
    double real = -1.0;
    position = c.position_in;
    error = 99;
    EXPECT_EQ(KRFread_real_item(c.text, position, real, &error), c.result) << c.text;
    EXPECT_EQ(real, static_cast<double>(c.value)) << c.text;
    EXPECT_EQ(position, c.position_out) << c.text;
    EXPECT_EQ(error, c.error_position) << c.text;
  }
  std::int32_t position = 1, value = 0;
  EXPECT_EQ(KRFread_int_item("x", position, value), 0);  // no error position asked for
  double real = 0.0;
  position = 1;
  EXPECT_EQ(KRFread_real_item("2.5e1;", position, real), 1);
  EXPECT_EQ(real, 25.0);
  EXPECT_EQ(position, 7);
}

TEST(ParseTokens, ReadIntList) {
  using Ints = std::vector<std::int32_t>;
  struct Case {
    std::string_view text;
    std::size_t room;
    std::int32_t maximum;
    Ints values;
    std::int32_t position, error_position;
  };
  // Reading stops at the smaller of room and maximum. A range that does not fit is stored as far
  // as there is room and still skipped whole: "1-1000000 5" with a maximum of 4 stores 1 to 4 and
  // stops at 10, before the 5. After a mistake the items already stored remain and the position is
  // where the bad item starts: "1 2x 3" keeps 1, stops at 2 and reports 4.
  const Case cases[] = {
      {"1-3, 7;9 12>10", 20, 20, {1, 2, 3, 7, 9, 12, 11, 10}, 15, 0},
      {"5 -3", 20, 20, {5, -3}, 5, 0},
      {"5-", 20, 20, {}, 1, 2},                         // the "-" fails as a separator
      {"1-1000000", 4, 20, {1, 2, 3, 4}, 10, 0},        // the range fills the array
      {"1-1000000 5", 20, 4, {1, 2, 3, 4}, 10, 0},      // the maximum bounds it as well
      {"1,,2", 20, 20, {1}, 3, 3},
      {"5--2", 20, 20, {5, 4, 3, 2, 1, 0, -1, -2}, 5, 0},
      {"5 - 3", 20, 20, {5, 4, 3}, 6, 0},
      {"5>3", 20, 20, {5, 4, 3}, 4, 0},
      {"5 >3", 20, 20, {5, 4, 3}, 5, 0},
      {"-3-1 , 4", 20, 20, {-3, -2, -1, 0, 1, 4}, 9, 0},
      {"1 2 3", 20, 2, {1, 2}, 4, 0},
      {"1 2 3", 20, 0, {}, 1, 0},
      {"1 2x 3", 20, 20, {1}, 2, 4},
      {"1 5-3x 9", 20, 20, {1}, 2, 6},                  // a range whose separator fails stores nothing
      {"2147483646-2147483647", 20, 20, {kMax - 1, kMax}, 22, 0},
      {"7 2147483648", 20, 20, {7}, 2, 12},
      {"   ", 20, 20, {}, 4, 0},
  };
  for (const Case& c : cases) {
    Ints values(c.room, -99);
    std::int32_t position = 1, error = 99;
    const std::int32_t n = KRFread_int_list(c.text, position, values, c.maximum, &error);
    // Only the first n elements were written, so the untouched rest is dropped before the
    // comparison.
    values.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(values, c.values) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
    EXPECT_EQ(error, c.error_position) << c.text;
  }
  Ints values(3, -99);
  std::int32_t position = 3;
  EXPECT_EQ(KRFread_int_list("x 4 5", position, values, 3), 2);  // no error position asked for
  // The third element still has its filler: slots beyond the returned count are not cleared.
  EXPECT_EQ(values, (Ints{4, 5, -99}));
}

TEST(ParseTokens, ReadRealList) {
  using Reals = std::vector<double>;
  struct Case {
    std::string_view text;
    std::size_t room;
    std::int32_t maximum;
    Reals values;
    std::int32_t position, error_position;
  };
  // The same rules hold without ranges, so "1-3" stores nothing and reports the "-" at 2. A second
  // comma in a row is an error at its own place, after the first value has been stored. A negative
  // maximum reads nothing, and the position stays where it was.
  const Case cases[] = {
      {"1.5, 2e1;.5 3", 20, 20, {1.5, 20.0, 0.5, 3.0}, 14, 0},
      {"1 2 x", 20, 20, {1.0, 2.0}, 4, 5},
      {"1,,2", 20, 20, {1.0}, 3, 3},
      {"1-3", 20, 20, {}, 1, 2},  // no ranges: the "-" follows the 1 directly
      {"1 2 3", 2, 20, {1.0, 2.0}, 4, 0},
      {"1 2 3", 20, 1, {1.0}, 2, 0},
      {"1 2 3", 20, -1, {}, 1, 0},
      {"  ", 20, 20, {}, 3, 0},
  };
  for (const Case& c : cases) {
    Reals values(c.room, -99.0);
    std::int32_t position = 1, error = 99;
    const std::int32_t n = KRFread_real_list(c.text, position, values, c.maximum, &error);
    values.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(values, c.values) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
    EXPECT_EQ(error, c.error_position) << c.text;
  }
}

}  // namespace
}  // namespace vx
