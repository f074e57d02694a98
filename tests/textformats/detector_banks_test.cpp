// The pieces the bank readers share: the record table, the bank error report, the bank's message
// name, the calibrated pixel, reading bank lines, and the checks of a bank's detector numbers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "console_lines.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/detector_banks_support.hpp"

namespace vx {
namespace {

using test::Lines;
using test::printed;

// Each field gets its own value, apart from det_no and w_y, which both hold 7, so a column filled
// from the wrong field shows up. The second row differs from the first only in det_no.
TEST(DetectorTable, RecordsGoInAndComeBackColumnByColumn) {
  DetectorTable t;
  DetectorRecord r;
  r.det_no = 7, r.offset = 1, r.l2 = 2, r.code = 3, r.theta = 4, r.phi = 5, r.w_x = 6, r.w_y = 7, r.w_z = 8;
  r.f_x = 9, r.f_y = 10, r.f_z = 11, r.a_x = 12, r.a_y = 13, r.a_z = 14, r.det_1 = 15, r.det_2 = 16;
  r.det_3 = 17, r.det4 = 18;
  t.append(r);
  r.det_no = 8;
  t.append(r);
  EXPECT_EQ(t.size(), 2);
  EXPECT_EQ(t.free(), kMaxDetectorRecords - 2);
  EXPECT_EQ(t.a_y[1], 13);
  EXPECT_EQ(t.det4[0], 18);
  const DetectorRecord back = t.row(0);
  EXPECT_EQ(back.det_no, 7);
  EXPECT_EQ(back.a_z, 14);
  EXPECT_EQ(back.code, 3);
  // Truncating keeps the first rows and must shorten the columns with the count; f_z stands as a
  // sample of them.
  t.truncate(1);
  EXPECT_EQ(t.size(), 1);
  EXPECT_EQ(t.f_z.size(), 1U);
}

// A bank name of blanks alone counts as not supplied.
TEST(BankErrorReport, MessageThenBankLine) {
  KRFreport_bank_error("ERROR: Something.", "TUBE_PLANE  ", "front  ");
  EXPECT_EQ(printed(), (Lines{"ERROR: Something.", "  Detector bank type: TUBE_PLANE      Bank name: front"}));
  KRFreport_bank_error("ERROR: Something.", "MONITOR", "   ");
  EXPECT_EQ(printed(), (Lines{"ERROR: Something.", "  Detector bank type: MONITOR     (bank name not supplied)"}));
  // A blank message suppresses the whole report, the bank line included, even though a name is
  // given.
  KRFreport_bank_error(" ", "", "x");
  EXPECT_EQ(printed(), Lines{});
}

// The fallback text is returned as it stands, without the upper-casing a real name gets. Names are
// cut to 132 characters.
TEST(BankMessageName, JustifiedCutAndUpperCase) {
  EXPECT_EQ(bank_message_name("   front bank  ", "(unnamed)"), "FRONT BANK");
  EXPECT_EQ(bank_message_name("    ", "(unnamed monitor)"), "(unnamed monitor)");
  EXPECT_EQ(bank_message_name(std::string(140, 'a'), "-"), std::string(132, 'A'));
}

// Pixel i of n covers (i-1)/n - 0.5 to i/n - 0.5 of the tube, with i counted from 1. For i = 1 and
// n = 4 that is -0.5 to -0.25, so P(x) = x gives centre -0.375 and width 0.25.
TEST(CalibratedPixel, LinearCubicGivesEqualPixels) {
  const std::array<double, 4> linear{0, 1, 0, 0};
  const std::array<double, 4> centres{-0.375, -0.125, 0.125, 0.375};
  for (std::int32_t i = 1; i <= 4; ++i) {
    const PixelSpan p = KRFcalibrated_pixel(i, 4, linear);
    EXPECT_DOUBLE_EQ(p.centre, centres[static_cast<std::size_t>(i - 1)]);
    EXPECT_DOUBLE_EQ(p.width, 0.25);
  }
  // A cubic: centre the mean of P at the pixel's ends, width their distance; missing terms 0.
  const std::array<double, 2> two{1, 2};
  // The pixel runs from -0.5 to 0, where P = 1 + 2x is 0 and 1.
  const PixelSpan q = KRFcalibrated_pixel(1, 2, two);
  EXPECT_DOUBLE_EQ(q.centre, 1 + 2 * -0.25);
  EXPECT_DOUBLE_EQ(q.width, 1.0);
  const std::array<double, 4> cube{0, 0, 0, 8};
  // P = 8x^3 is 0 and 1 at the ends, so the centre is 0.5; P at the pixel's middle, 0.25, would
  // give 0.125 instead.
  const PixelSpan c = KRFcalibrated_pixel(2, 2, cube);  // from 0 to 0.5
  EXPECT_DOUBLE_EQ(c.centre, 0.5);
  EXPECT_DOUBLE_EQ(c.width, 1.0);
}

class BankLinesTest : public test::BankTest {
 protected:
  BankLinesTest() : BankTest("bank_lines") {}
};

TEST_F(BankLinesTest, ValuesReadListDirectedOneLineAtATime) {
  open({"! remark", "", "1.5, 2 ; 3e1 extra", "7", "4 5", "x"});
  BankLines lines(call_, "TUBE_GCIRCLE");
  double a = 0, c = 0;
  std::int32_t b = 0, d = 0, e = 0;
  // The remark and the blank line are passed over; commas, blanks and the semicolon separate
  // values, and text after the last value wanted is ignored.
  ASSERT_TRUE(lines.read(a, b, c));
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 30);
  ASSERT_TRUE(lines.read(d));
  EXPECT_EQ(d, 7);
  // A value missing from a line is not taken from the next one.
  EXPECT_FALSE(lines.read(d, e, b));
  EXPECT_EQ(printed(), (Lines{"ERROR: Inconsistency found in data file.",
                              "  Detector bank type: TUBE_GCIRCLE     (bank name not supplied)", "  Line: 4 5"}));
  // The failed read has used up "4 5", so this one meets "x".
  EXPECT_FALSE(lines.read(d));  // not a number
  // Drops the report about "x", so that the next comparison sees only the one for the end of the
  // file.
  printed();
  EXPECT_FALSE(lines.read(d));  // no line left
  EXPECT_EQ(printed(), (Lines{"ERROR: Inconsistency found in data file.",
                              "  Detector bank type: TUBE_GCIRCLE     (bank name not supplied)"}));
  // By default every line passed is copied, including remarks, blanks and the lines whose values
  // failed to read.
  EXPECT_EQ(output_lines(), (std::vector<std::string>{"! remark", "", "1.5, 2 ; 3e1 extra", "7", "4 5", "x"}));
}

TEST_F(BankLinesTest, CopiesAsAsked) {
  open({"", "! not copied", "3 cal", "", "! c", "4"});
  BankLines lines(call_, "TUBE_PLANE");
  ASSERT_TRUE(lines.next(call_.data_unit, LineCopy::blanks));
  EXPECT_EQ(lines.text(), "3 cal");
  ASSERT_TRUE(lines.next(call_.data_unit, LineCopy::none));
  EXPECT_EQ(lines.text(), "4");
  // Only the first blank line arrives: the second was passed over under LineCopy::none.
  EXPECT_EQ(output_lines(), std::vector<std::string>{""});
}

TEST_F(BankLinesTest, BankNumbersPositiveAndUnique) {
  open({});
  DetectorRecord r;
  for (const std::int32_t n : {5, 3, 9}) {
    r.det_no = n;
    table.append(r);
  }
  // The second argument is the number of rows before the bank; numbers need not be in order.
  EXPECT_TRUE(check_bank_numbers(call_, 0, "B"));
  r.det_no = 3;
  table.append(r);
  EXPECT_TRUE(check_bank_numbers(call_, 3, "B"));  // the bank of row 3 alone
  // From row 1 on the numbers are 3, 9, 3.
  EXPECT_FALSE(check_bank_numbers(call_, 1, "B"));
  EXPECT_EQ(printed(), Lines{"ERROR: Detector numbers are not all unique B"});
  r.det_no = 0;
  table.append(r);
  // The rows now hold both a repeated 3 and a zero, yet only the zero is reported.
  EXPECT_FALSE(check_bank_numbers(call_, 0, "(unnamed detector bank)"));
  EXPECT_EQ(printed(), Lines{"ERROR: Zero or negative detector number (unnamed detector bank)"});
}

}  // namespace
}  // namespace vx
