#include "binding/display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/format.hpp"
#include "standin.hpp"

namespace vx {
namespace {

using test::kInf;
using test::kNaN;
using test::Lines;
using test::printed;

// The reset before a test clears what others left, and the one after it leaves nothing behind. The
// status is handed to every call but its outcome is not checked here: the printed text is the
// result.
class Display : public ::testing::Test {
 protected:
  void SetUp() override { standin::reset(); }
  void TearDown() override { standin::reset(); }

  KRTstatus status;
};

// The general numeric form of width 9 with 3 significant digits, and the line it gives.
TEST_F(Display, RealForm) {
  struct Case {
    double value;
    const char* form;
  };
  // Rounding comes before the choice of form: 999.6 becomes 1000 at three digits and needs an
  // exponent, while 0.09996 becomes 0.100 and does not. Fixed forms end in four blanks where the
  // exponent would stand. Negative fractions give up the leading zero to fit, and an exponent of
  // three digits pushes out the E, as in 0.100+101.
  const Case cases[] = {
      {1.5, " 1.50    "},     {150, " 150.    "},     {0.15, "0.150    "},     {0.05, "0.500E-01"},
      {-1.5, "-1.50    "},    {-150, "-150.    "},    {-0.15, "-.150    "},     {-0.05, "-.500E-01"},
      {0.1, "0.100    "},     {10, " 10.0    "},     {999.4, " 999.    "},     {999.6, "0.100E+04"},
      {0.09996, "0.100    "}, {1234.5, "0.123E+04"},  {1e-5, "0.100E-04"},    {6.02e23, "0.602E+24"},
      {1e100, "0.100+101"},   {0.0, " 0.00    "},     {-0.0, " 0.00    "},     {kNaN, "      NaN"},
      {kInf, " Infinity"},    {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fortran_g(c.value, 9, 3), c.form);
    display_real_field(1, "v", c.value, status);
    std::string form = c.form;
    // The line loses the trailing blanks of the form but keeps its leading one, which is why 1.5
    // shows two blanks after the equals sign.
    form.erase(form.find_last_not_of(' ') + 1);
    EXPECT_EQ(printed(), Lines{"- v = " + form});
  }
}

TEST_F(Display, ScalarLines) {
  display_real_field(1, "energy", 1.5, status);
  display_integer_field(1, "n", 5, status);
  // Written as a subtraction because 2147483648 does not fit an int. The number needs 11
  // characters in a field of 8, so stars are shown instead.
  display_integer_field(1, "n", -2147483647 - 1, status);
  display_logical_field(1, "x_distribution", true, status);
  display_logical_field(1, "flag", false, status);
  display_undefined_field(1, "signal", status);
  display_text_field(1, "title", "run 42  ", status);
  display_text_field(1, "title", "  indented", status);
  display_text_field(1, "title", "", status);
  // A text of nothing but blanks prints like the empty one, as a single quoted blank.
  display_text_field(1, "title", std::string(256, ' '), status);
  // A percent sign appears as a plus in the printed line.
  display_text_field(1, "ratio", "100%", status);
  EXPECT_EQ(printed(), (Lines{
                           "- energy =  1.50",
                           "- n =        5",
                           "- n = ********",
                           "- x_distribution = true",
                           "- flag = false",
                           "- signal = <undefined>",
                           "- title = 'run 42'",
                           "- title = '  indented'",
                           "- title = ' '",
                           "- title = ' '",
                           "- ratio = '100+'",
                       }));
}

TEST_F(Display, PrefixFollowsDepth) {
  // At depth 0 there is no dash, but the blank before the name stays.
  display_integer_field(0, "n", 5, status);
  display_integer_field(2, "n", 5, status);
  const double one = 1.5;
  // The value line is indented by depth + 1 blanks. At depth 2 that is three, and the number's own
  // leading blank makes four.
  runOperationPrint<double, 1>(2, "a", Grid<const double, 1>(&one, {1}), status);
  EXPECT_EQ(printed(), (Lines{" n =        5", "-- n =        5", "-- a[1]", "    1.50"}));
}

TEST_F(Display, LongTextIsCutAtTheConsoleWidth) {
  display_text_field(1, "t", std::string(2000, 'a'), status);
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 1u);
  // The prefix up to and including the opening quote takes 7 of the 512 characters. 505 letters
  // remain, and the closing quote is lost.
  EXPECT_EQ(lines[0], "- t = '" + std::string(512 - 7, 'a'));
}

TEST_F(Display, RealArrays) {
  // Twenty-four values are enough for the largest grid read from here, 2 * 3 * 4.
  const std::vector<double> v = {1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const double nan = kNaN;
  runOperationPrint<double, 1>(1, "x", Grid<const double, 1>(v.data(), {3}), status);
  runOperationPrint<double, 1>(1, "x", Grid<const double, 1>(v.data(), {1}), status);
  // A zero extent goes with a null pointer, so the header has to be printed without looking at the
  // data.
  runOperationPrint<double, 1>(1, "x", Grid<const double, 1>(nullptr, {0}), status);
  runOperationPrint<double, 1>(1, "x", Grid<const double, 1>(&nan, {1}), status);
  runOperationPrint<double, 2>(1, "signal", Grid<const double, 2>(v.data(), {3, 4}), status);
  runOperationPrint<double, 2>(1, "signal", Grid<const double, 2>(v.data(), {0, 4}), status);
  runOperationPrint<double, 3>(1, "s3", Grid<const double, 3>(v.data(), {2, 3, 4}), status);
  // The number of elements decides, not the rank: four extents of 1 still show their value.
  runOperationPrint<double, 4>(1, "s4", Grid<const double, 4>(v.data(), {1, 1, 1, 1}), status);
  // Extents are printed at their full width, unlike values, which turn into stars when they are
  // too long.
  runOperationPrint<double, 2>(1, "big", Grid<const double, 2>(v.data(), {1234567, 0}), status);
  EXPECT_EQ(printed(), (Lines{
                           "- x[3]",
                           "- x[1]",
                           "   1.50",
                           "- x[0]",
                           "- x[1]",
                           "        NaN",
                           "- signal[3,4]",
                           "- signal[0,4]",
                           "- s3[2,3,4]",
                           "- s4[1,1,1,1]",
                           "   1.50",
                           "- big[1234567,0]",
                       }));
}

TEST_F(Display, IntegerArrays) {
  // Array elements have a field of 5, narrower than the 8 of a scalar: 123456 no longer fits and
  // becomes five stars.
  const std::int32_t seven = 7, minus = -42, wide = 123456;
  runOperationPrint<std::int32_t, 2>(1, "m", Grid<const std::int32_t, 2>(&seven, {1, 1}), status);
  runOperationPrint<std::int32_t, 1>(1, "v", Grid<const std::int32_t, 1>(&minus, {1}), status);
  runOperationPrint<std::int32_t, 1>(1, "v", Grid<const std::int32_t, 1>(&wide, {1}), status);
  runOperationPrint<std::int32_t, 3>(1, "c", Grid<const std::int32_t, 3>(&seven, {1, 1, 1}), status);
  // One zero among the extents leaves no element, so only the header appears.
  runOperationPrint<std::int32_t, 4>(1, "q", Grid<const std::int32_t, 4>(&seven, {1, 1, 0, 1}), status);
  EXPECT_EQ(printed(), (Lines{"- m[1,1]", "      7", "- v[1]", "    -42", "- v[1]", "  *****", "- c[1,1,1]", "      7",
                              "- q[1,1,0,1]"}));
}

TEST_F(Display, BlankNameShowsValuesOnly) {
  const double one = 0.05;
  runOperationPrint<double, 1>(1, "", Grid<const double, 1>(&one, {1}), status);
  // Without a name there is no header, and two elements show no values, so this call prints
  // nothing at all.
  runOperationPrint<double, 1>(1, "   ", Grid<const double, 1>(&one, {2}), status);
  EXPECT_EQ(printed(), Lines{"  0.500E-01"});
}

TEST_F(Display, RankFormsTakeAnyGrid) {
  std::vector<double> v = {2.5};
  std::vector<std::int32_t> k = {3};
  // The rank forms accept grids of mutable and of const elements alike and work out the element
  // type themselves.
  runOperationPrint1(1, "a", Grid<double, 1>(v.data(), {1}), status);
  runOperationPrint2(1, "b", Grid<std::int32_t, 2>(k.data(), {1, 1}), status);
  runOperationPrint3(1, "c", Grid<const double, 3>(v.data(), {1, 1, 1}), status);
  runOperationPrint4(1, "d", Grid<std::int32_t, 4>(k.data(), {1, 1, 1, 1}), status);
  EXPECT_EQ(printed(),
            (Lines{"- a[1]", "   2.50", "- b[1,1]", "      3", "- c[1,1,1]", "   2.50", "- d[1,1,1,1]", "      3"}));
}

TEST_F(Display, TextLists) {
  // The two leading blanks belong to the text and come after the two of the indent, four in all.
  const std::vector<Text256> one = {Text256("  first line")};
  const std::vector<Text256> two = {Text256("a"), Text256("b")};
  const std::vector<Text256> blank = {Text256()};
  const std::vector<Text32> units = {Text32("meV")};
  runOperationPrint1<256>(1, "title", std::span<const Text256>(one), status);
  runOperationPrint1<256>(1, "title", std::span<const Text256>(two), status);
  runOperationPrint1<256>(1, "title", std::span<const Text256>(), status);
  runOperationPrint1<256>(1, "title", std::span<const Text256>(blank), status);
  // The text length is a template argument, so lists of 32 characters follow the same rules as
  // those of 256.
  runOperationPrint1<32>(2, "units", std::span<const Text32>(units), status);
  // A blank element keeps one blank of its own; the console drops trailing blanks down to one.
  EXPECT_EQ(printed(), (Lines{"- title[1]", "    first line", "- title[2]", "- title[0]", "- title[1]", " ",
                              "-- units[1]", "   meV"}));
}

}  // namespace
}  // namespace vx
