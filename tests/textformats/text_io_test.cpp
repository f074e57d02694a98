// The text-file layer: lines in and out, and the list-directed and fixed-field number reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "scratch_folder.hpp"
#include "text_io_support.hpp"
#include "textformats/text_io.hpp"

namespace vx {
namespace {

using test::kInf;
using test::kNaN;
using test::read_bytes;
using test::write_bytes;

// Equal values, NaN equal to NaN and the sign of a zero counted.
bool same(double a, double b) {
  // NaN compares unequal even to itself, so without this branch an expected NaN could never match;
  // NaN against a number is a mismatch.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // 0.0 == -0.0 holds, so only the sign bit tells the -0.0 expected of "-1e-400" from a plain
  // zero.
  return a == b && std::signbit(a) == std::signbit(b);
}

// Comparing these words instead of the enum values makes a failed expectation print the outcomes
// by name.
std::string show(ReadOutcome r) {
  switch (r) {
    case ReadOutcome::ok: return "ok";
    case ReadOutcome::end_of_file: return "end_of_file";
    case ReadOutcome::error: return "error";
  }
  return "?";
}

// GoogleTest builds a new fixture object for each test. Within one test, open_with truncates and
// rewrites the same in.txt, so a table loop can call it for case after case, each with a new
// LineSource.
class TextIo : public ::testing::Test {
 protected:
  // A source open on a file holding the bytes given.
  void open_with(LineSource& source, const std::string& bytes) {
    const std::string name = scratch_.path("in.txt");
    write_bytes(name, bytes);
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(source.open(name));
  }
  // The line after a read, or "<eof>".
  static std::string rest(LineSource& source) {
    std::string_view line;
    // The view owns no characters, so the line is copied before it is handed out. An error gives
    // "<eof>" just as the end of the file does.
    return source.next_line(line) == ReadOutcome::ok ? std::string(line) : "<eof>";
  }
  test::ScratchFolder scratch_{"text_io"};
};

// ---- parse_fortran_real ----

struct RealCase {
  const char* text;
  // Empty means that the text must be refused.
  std::optional<double> value;
};

TEST(ParseFortranReal, FormsOfTheWritersAndOfFortranInput) {
  // A sign after the digits starts an exponent even without a letter: "1.5+3" is 1.5 times 10 to
  // the 3, so 1500. Too small a magnitude becomes a zero that keeps its sign, while too large a
  // one ("1e400") is refused. The whole text has to be the number, so a leading blank or a
  // trailing character is a refusal too.
  const RealCase cases[] = {
      {"1", 1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"-2.5", -2.5},
      {"+3", 3.0},
      {"-0.000E+00", -0.0},
      {"1.000E+02", 100.0},
      {"1.5D+02", 150.0},
      {"1.5d-2", 0.015},
      {"1.5e-3", 0.0015},
      {"2E3", 2000.0},
      {"2.5E02", 250.0},
      {"1.000+100", 1e100},
      {"-1.000-100", -1e-100},
      {"1.5+3", 1500.0},
      {"12345678901234567890", 12345678901234567890.0},
      {"NaN", kNaN},
      {"nan", kNaN},
      {"-NaN", kNaN},
      {"Infinity", kInf},
      {"-Infinity", -kInf},
      {"+inf", kInf},
      {"Inf", kInf},
      {"-INF", -kInf},
      {"INFINITY", kInf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e400", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"-.", std::nullopt},
      {"E5", std::nullopt},
      {"1.0E", std::nullopt},
      {"1.0E+", std::nullopt},
      {"1.0+", std::nullopt},
      {"1.0+-3", std::nullopt},
      {"1.0E+2.5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 2", std::nullopt},
      {" 1", std::nullopt},
      {"1,0", std::nullopt},
      {"0x10", std::nullopt},
      {"abc", std::nullopt},
      {"infin", std::nullopt},
      {"NaN1", std::nullopt},
      {"++1", std::nullopt},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    const std::optional<double> got = parse_fortran_real(c.text);
    // Stops the test on a mismatch, so that below a value in got means there is one in c.value to
    // dereference.
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (got) {
      EXPECT_TRUE(same(*got, *c.value)) << *got;
    }
  }
}

// ---- list_read ----

struct ListCase {
  const char* label;
  std::string bytes;
  // Selects the std::int32_t read instead of the double one.
  bool integers;
  // How many values are asked for; the values list must have the same length.
  std::size_t count;
  ReadOutcome outcome;
  std::vector<double> values;  // after the read; 7 stands for a value not read
  // Compared only when the outcome is ok; in the other rows the "<eof>" is a filler.
  std::string next;            // the line after the read
};

TEST_F(TextIo, ListDirectedReads) {
  // In the second case 1 and 2 come from the first line, the blank line is skipped, 3 comes from
  // the third, and 4 and 5 are dropped with the rest of that line, leaving "next". One comma, with
  // or without blanks, separates two values; a second one before the next value is an error, even
  // across a line end. Once the last value is read, what follows on its line no longer matters, as
  // with ",,, x".
  const ListCase cases[] = {
      {"one line", "1 2 3\nnext\n", false, 3, ReadOutcome::ok, {1, 2, 3}, "next"},
      {"over lines and a blank line, rest dropped", "1 2\n\n  3 4 5\nnext\n", false, 3, ReadOutcome::ok,
       {1, 2, 3}, "next"},
      {"commas, tabs, CRLF", "1,2 , 3\t4\r\nnext\r\n", false, 4, ReadOutcome::ok, {1, 2, 3, 4}, "next"},
      {"a comma before a line end", "1,\n2\nnext", false, 2, ReadOutcome::ok, {1, 2}, "next"},
      {"trailing separators dropped with the rest", "1 2,,, x\nnext", false, 2, ReadOutcome::ok, {1, 2},
       "next"},
      {"two commas", "1,,2\n", false, 2, ReadOutcome::error, {1, 7}, "<eof>"},
      {"two commas over a line end", "1,\n,2\n", false, 2, ReadOutcome::error, {1, 7}, "<eof>"},
      {"a leading comma", ",1\n", false, 1, ReadOutcome::error, {7}, "<eof>"},
      {"specials", "NaN Infinity -Infinity inf -nan\n", false, 5, ReadOutcome::ok, {kNaN, kInf, -kInf, kInf, kNaN},
       "<eof>"},
      {"exponents", "1.000E+02 1.5D+00 2.000+100 5e-3 -1.0-2\n", false, 5, ReadOutcome::ok,
       {100, 1.5, 2e100, 5e-3, -1e-2}, "<eof>"},
      {"file ends mid-read", "1 2\n\n", false, 3, ReadOutcome::end_of_file, {1, 2, 7}, "<eof>"},
      {"not a number", "1 x 3\n", false, 3, ReadOutcome::error, {1, 7, 7}, "<eof>"},
      {"no values consume a line", "skip me\nnext\n", false, 0, ReadOutcome::ok, {}, "next"},
      {"no values at the end", "", false, 0, ReadOutcome::end_of_file, {}, "<eof>"},
      {"integers", "12 -3 +4\nnext", true, 3, ReadOutcome::ok, {12, -3, 4}, "next"},
      {"integer limits", "2147483647 -2147483648", true, 2, ReadOutcome::ok, {2147483647.0, -2147483648.0},
       "<eof>"},
      {"integer with a point", "5 12.0\n", true, 2, ReadOutcome::error, {5, 7}, "<eof>"},
      {"integer with an exponent", "1e2\n", true, 1, ReadOutcome::error, {7}, "<eof>"},
      {"integer above the range", "2147483648\n", true, 1, ReadOutcome::error, {7}, "<eof>"},
      {"integer below the range", "-2147483649\n", true, 1, ReadOutcome::error, {7}, "<eof>"},
      {"integer of two signs", "+-5\n", true, 1, ReadOutcome::error, {7}, "<eof>"},
      {"integers end mid-read", "5\n", true, 2, ReadOutcome::end_of_file, {5, 7}, "<eof>"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.label);
    LineSource source;
    open_with(source, c.bytes);
    std::vector<double> got;
    ReadOutcome outcome;
    if (c.integers) {
      // Filled with 7 beforehand, so that a slot the read never reached can be told from one it
      // set.
      std::vector<std::int32_t> v(c.count, 7);
      outcome = list_read(source, std::span<std::int32_t>(v));
      // A double holds every std::int32_t exactly, so one comparison serves both kinds of read.
      got.assign(v.begin(), v.end());
    } else {
      got.assign(c.count, 7.0);
      outcome = list_read(source, std::span<double>(got));
    }
    EXPECT_EQ(show(outcome), show(c.outcome));
    // Guards the indexing of c.values in the loop below.
    ASSERT_EQ(got.size(), c.values.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], c.values[i])) << i << ": " << got[i];
    if (c.outcome == ReadOutcome::ok) {
      EXPECT_EQ(rest(source), c.next);
    }
  }
}

// ---- fixed_read ----

struct FixedCase {
  const char* label;
  std::string bytes;
  std::size_t count;
  ReadOutcome outcome;
  std::vector<double> values;  // 7 stands for a value not read
  std::string next;
};

TEST_F(TextIo, FixedFieldReads) {
  // Fields right-justified in ten columns.
  const auto row = [](std::initializer_list<std::string> fields) {
    std::string line;
    // A field may have at most ten characters: the subtraction is unsigned and would wrap for a
    // longer one.
    for (const std::string& f : fields) line += std::string(10 - f.size(), ' ') + f;
    return line;
  };
  const std::string eight = row({"1", "2", "3", "4", "5", "6", "7", "8"});
  // Blanks inside a field are ignored, so " 1 2     1" reads as 121. A blank field, or one past
  // the end of a short line, is 0, so an empty line yields zeros where list_read would skip it.
  // Eight fields fill 80 columns: the "99" beyond them is ignored and the ninth value comes from
  // the next line. In the last case the seventh value is a 7 that was read, the ninth an untouched
  // one.
  const FixedCase cases[] = {
      {"fields of ten", "         1       2.5 1.000E+02\n", 3, ReadOutcome::ok, {1, 2.5, 100}, "<eof>"},
      {"blanks within a field", " 1 2     1\n", 1, ReadOutcome::ok, {121}, "<eof>"},
      {"a blank field and one past a short line", "       1.0          \n", 3, ReadOutcome::ok, {1, 0, 0},
       "<eof>"},
      {"an empty line", "\nnext", 2, ReadOutcome::ok, {0, 0}, "next"},
      {"exponents with and without E", row({"1.000+100", "1.5+3", "2.0D-01", "1.5e-3"}) + "\n", 4, ReadOutcome::ok,
       {1e100, 1500, 0.2, 0.0015}, "<eof>"},
      {"specials", "       NaN  Infinity -Infinity      -Inf\n", 4, ReadOutcome::ok, {kNaN, kInf, -kInf, -kInf},
       "<eof>"},
      {"nine values over two lines", eight + "  99\n         9        10\nnext\n", 9, ReadOutcome::ok,
       {1, 2, 3, 4, 5, 6, 7, 8, 9}, "next"},
      {"no values consume a line", "### label\nnext\n", 0, ReadOutcome::ok, {}, "next"},
      {"CRLF", "         1\r\n         2\r\n", 1, ReadOutcome::ok, {1}, "         2"},
      {"not a number", "         1       abc\n", 2, ReadOutcome::error, {1, 7}, "<eof>"},
      {"file ends mid-read", eight + "\n", 9, ReadOutcome::end_of_file, {1, 2, 3, 4, 5, 6, 7, 8, 7}, "<eof>"},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.label);
    LineSource source;
    open_with(source, c.bytes);
    std::vector<double> got(c.count, 7.0);
    // Called without a layout, so these cases also pin the defaults of eight fields a line and ten
    // columns a field.
    EXPECT_EQ(show(fixed_read(source, got)), show(c.outcome));
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], c.values[i])) << i << ": " << got[i];
    if (c.outcome == ReadOutcome::ok) {
      EXPECT_EQ(rest(source), c.next);
    }
  }
}

TEST_F(TextIo, FixedReadOfOtherWidths) {
  LineSource source;
  open_with(source, "  1  2  3\n  4\n");
  // Starts as zeros, and no expected value is zero, so an unread slot would show.
  std::vector<double> got(4);
  EXPECT_EQ(fixed_read(source, got, 3, 3), ReadOutcome::ok);
  EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4}));
}

// ---- LineSource ----

TEST_F(TextIo, LinesWithoutTheirLineEnds) {
  LineSource source;
  // One carriage return before the newline belongs to the line end, but the one inside "c\rd" is
  // kept. The last line counts although no newline ends it.
  open_with(source, "a\r\nb\n\n\r\nc\rd\nlast");
  for (const char* want : {"a", "b", "", "", "c\rd", "last"}) EXPECT_EQ(rest(source), want);
  std::string_view line;
  EXPECT_EQ(source.next_line(line), ReadOutcome::end_of_file);
  // Asked again, because the end must keep being reported.
  EXPECT_EQ(source.next_line(line), ReadOutcome::end_of_file);
}

TEST_F(TextIo, LinesOfAnyLengthAcrossBlocks) {
  // A line longer than a block, then many short lines crossing block boundaries.
  const std::string longest(3'500'000, 'x');
  std::string bytes = longest + "\r\n";
  // Alternating the two line ends varies the line lengths, so block boundaries can fall at
  // different places in a line and its end.
  for (int i = 0; i < 200'000; ++i) bytes += "line " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  LineSource source;
  open_with(source, bytes);
  std::string_view line;
  ASSERT_EQ(source.next_line(line), ReadOutcome::ok);
  EXPECT_EQ(line.size(), longest.size());
  // Checks the content without printing millions of characters on a failure.
  EXPECT_EQ(line.find_first_not_of('x'), std::string_view::npos);
  for (int i = 0; i < 200'000; ++i) {
    ASSERT_EQ(source.next_line(line), ReadOutcome::ok);
    ASSERT_EQ(line, "line " + std::to_string(i));
  }
  EXPECT_EQ(source.next_line(line), ReadOutcome::end_of_file);
}

TEST_F(TextIo, SourceThatCannotOpen) {
  LineSource source;
  EXPECT_FALSE(source.open(scratch_.path("missing.txt")));
  // The explicit length keeps the embedded null character in the name; built from the literal
  // alone, the string would stop at "in".
  EXPECT_FALSE(source.open(std::string("in\0x", 4)));
  std::string_view line;
  // A source that never opened reports the end of the file, not an error.
  EXPECT_EQ(source.next_line(line), ReadOutcome::end_of_file);
}

// A folder opens for reading where only its reads fail: it is refused at the open, with their reason.
TEST_F(TextIo, AFolderIsRefusedAtTheOpen) {
  LineSource source;
  const std::string folder = scratch_.dir().string();
  EXPECT_FALSE(source.open(folder));
  // The second argument is appended to the system's reason in parentheses; the first becomes a
  // line of its own.
  EXPECT_EQ(source.failure("fixed", "reader"),
            (std::vector<std::string>{test::cannot_open(folder, EISDIR) + " (reader)", "fixed"}));
  std::string_view line;
  EXPECT_EQ(source.next_line(line), ReadOutcome::end_of_file);
}

// ---- LineSink ----

TEST_F(TextIo, SinkWritesLinesAndReplacesAFile) {
  const std::string name = scratch_.path("out.txt");
  // Longer than the 13 bytes written below, so any old tail left behind would show in the final
  // comparison.
  write_bytes(name, "old content that is longer\n");
  LineSink sink;
  ASSERT_TRUE(sink.create(name));
  EXPECT_TRUE(sink.ok());
  EXPECT_TRUE(sink.write_line("first"));
  EXPECT_TRUE(sink.write_line(""));
  EXPECT_TRUE(sink.write_line("third"));
  EXPECT_TRUE(sink.close());
  // ok() is false after a successful close as well, so the success of the whole file has to be
  // taken from what close() returns.
  EXPECT_FALSE(sink.ok());
  EXPECT_EQ(read_bytes(name), "first\n\nthird\n");
}

TEST_F(TextIo, SinkOfManyLines) {
  const std::string name = scratch_.path("big.txt");
  const std::string text(110, 'y');
  LineSink sink;
  ASSERT_TRUE(sink.create(name));
  for (int i = 0; i < 30'000; ++i) ASSERT_TRUE(sink.write_line(text));
  EXPECT_TRUE(sink.close());
  // Each line is 110 characters and a newline, 3,330,000 bytes in all.
  EXPECT_EQ(std::filesystem::file_size(name), 30'000u * 111u);
}

TEST_F(TextIo, SinkFailuresAreSeen) {
  // A folder's name and a name in a missing folder cannot be created.
  for (const std::string& name : {scratch_.dir().string(), scratch_.path("no/such/folder.txt")}) {
    SCOPED_TRACE(name);
    LineSink sink;
    EXPECT_FALSE(sink.create(name));
    EXPECT_FALSE(sink.ok());
    EXPECT_FALSE(sink.write_line("x"));
    EXPECT_FALSE(sink.close());
  }
  // The skip leaves the test here, after the names above have been checked.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  {
    // A failure when the last lines are written at the close.
    LineSink sink;
    ASSERT_TRUE(sink.create("/dev/full"));
    // /dev/full opens normally but fails writes with ENOSPC. This short line is still accepted
    // because it is held in memory, and the failure only comes out at the close.
    EXPECT_TRUE(sink.write_line("short"));
    EXPECT_FALSE(sink.close());
    EXPECT_FALSE(sink.ok());
  }
  {
    // A failure while writing: every later call fails too.
    LineSink sink;
    ASSERT_TRUE(sink.create("/dev/full"));
    const std::string text(1000, 'z');
    bool failed = false;
    // Up to about 5 MB is offered, which must exceed what the sink holds back before it writes;
    // the loop ends at the first refusal.
    for (int i = 0; i < 5000 && !failed; ++i) failed = !sink.write_line(text);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(sink.ok());
    EXPECT_FALSE(sink.write_line("more"));
    EXPECT_FALSE(sink.close());
  }
}

}  // namespace
}  // namespace vx
