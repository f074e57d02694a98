// Fortran-style number editing: expected texts are what a Fortran compiler writes for the same
// edit descriptors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/format.hpp"

namespace vx {
namespace {

// One row of the main table: a value and its exact text under five edits. A field's name gives the
// letter, width and digits, so g12_4 is checked with width 12 and 4 digits. The texts are padded
// to the full width, so their blanks count in the comparison.
struct Edited {
  double value;
  const char* g12_4;
  const char* g15_7;
  const char* e12_4;
  const char* f10_3;
  const char* f6_2;
};

// Many of the values sit where rounding changes the form. 0.099999 rounds to 0.1000 at four digits
// and takes the F form, but at seven digits stays 0.09999900, below 0.1, and takes the E form.
TEST(FortranFormatTest, GeneralExponentAndFixedEditing) {
  // The number of digits before the point decides the G form. In G12.4, 1234.5678 uses all four
  // digits before the point and gives "1235." with four blanks, while 12345.678 would need five
  // and becomes 0.1235E+05.
  const Edited cases[] = {
      {0.0, "   0.000    ", "   0.000000    ", "  0.0000E+00", "     0.000", "  0.00"},
      {1.0, "   1.000    ", "   1.000000    ", "  0.1000E+01", "     1.000", "  1.00"},
      {-1.0, "  -1.000    ", "  -1.000000    ", " -0.1000E+01", "    -1.000", " -1.00"},
      {0.5, "  0.5000    ", "  0.5000000    ", "  0.5000E+00", "     0.500", "  0.50"},
      {0.05, "  0.5000E-01", "  0.5000000E-01", "  0.5000E-01", "     0.050", "  0.05"},
      {0.099999, "  0.1000    ", "  0.9999900E-01", "  0.1000E+00", "     0.100", "  0.10"},
      {0.1, "  0.1000    ", "  0.1000000    ", "  0.1000E+00", "     0.100", "  0.10"},
      {9.9999, "   10.00    ", "   9.999900    ", "  0.1000E+02", "    10.000", " 10.00"},
      {99.999, "   100.0    ", "   99.99900    ", "  0.1000E+03", "    99.999", "100.00"},
      {123.456, "   123.5    ", "   123.4560    ", "  0.1235E+03", "   123.456", "123.46"},
      {1234.5678, "   1235.    ", "   1234.568    ", "  0.1235E+04", "  1234.568", "******"},
      {12345.678, "  0.1235E+05", "   12345.68    ", "  0.1235E+05", " 12345.678", "******"},
      {1e10, "  0.1000E+11", "  0.1000000E+11", "  0.1000E+11", "**********", "******"},
      {1e-10, "  0.1000E-09", "  0.1000000E-09", "  0.1000E-09", "     0.000", "  0.00"},
      {-0.00049, " -0.4900E-03", " -0.4900000E-03", " -0.4900E-03", "    -0.000", " -0.00"},
      {3.14159265, "   3.142    ", "   3.141593    ", "  0.3142E+01", "     3.142", "  3.14"},
      {1e100, "  0.1000+101", "  0.1000000+101", "  0.1000+101", "**********", "******"},
      {1e-100, "  0.1000E-99", "  0.1000000E-99", "  0.1000E-99", "     0.000", "  0.00"},
      {999.9996, "   1000.    ", "   999.9996    ", "  0.1000E+04", "  1000.000", "******"},
      {0.99996, "   1.000    ", "  0.9999600    ", "  0.1000E+01", "     1.000", "  1.00"},
      {-123.456, "  -123.5    ", "  -123.4560    ", " -0.1235E+03", "  -123.456", "******"},
      {1e5, "  0.1000E+06", "   100000.0    ", "  0.1000E+06", "100000.000", "******"},
      {99999.5, "  0.1000E+06", "   99999.50    ", "  0.1000E+06", " 99999.500", "******"},
      {2.5, "   2.500    ", "   2.500000    ", "  0.2500E+01", "     2.500", "  2.50"},
      {0.125, "  0.1250    ", "  0.1250000    ", "  0.1250E+00", "     0.125", "  0.12"},
      {6.02e23, "  0.6020E+24", "  0.6020000E+24", "  0.6020E+24", "**********", "******"},
  };
  for (const Edited& c : cases) {
    // In the F form the last four columns stay blank, where an exponent would stand, so 123.456 is
    // three blanks, "123.5" and four blanks: 12 characters.
    EXPECT_EQ(fortran_g(c.value, 12, 4), c.g12_4) << c.value;
    EXPECT_EQ(fortran_g(c.value, 15, 7), c.g15_7) << c.value;
    // The digits start after "0.", so the exponent is one higher than in scientific notation:
    // 123.456 gives 0.1235E+03. The "E" goes once the exponent has three digits: 1e100 gives
    // 0.1000+101, yet 1e-100 is still 0.1000E-99.
    EXPECT_EQ(fortran_e(c.value, 12, 4), c.e12_4) << c.value;
    EXPECT_EQ(fortran_f(c.value, 10, 3), c.f10_3) << c.value;
    // The field overflows on the rounded text, sign included: 123.46 just fits in six characters,
    // while -123.46 and 1000.00 (from 999.9996) need seven and become asterisks. 0.125 is an exact
    // tie and goes to the even digit, 0.12.
    EXPECT_EQ(fortran_f(c.value, 6, 2), c.f6_2) << c.value;
  }
}

// The same layout as Edited, for fields with barely enough room, where a sign or a leading zero
// decides between digits and asterisks.
struct Narrow {
  double value;
  const char* f6_0;
  const char* f4_2;
  const char* f3_2;
  const char* e9_3;
  const char* g10_3;
};

TEST(FortranFormatTest, NarrowFieldsSignsAndNoDecimals) {
  // Fw.0 keeps its decimal point; a negative value keeps its sign when it rounds to zero; the
  // optional leading zero goes when the field is too narrow for it.
  const Narrow cases[] = {
      {0.4, "    0.", "0.40", ".40", "0.400E+00", " 0.400    "},
      {-0.4, "   -0.", "-.40", "***", "-.400E+00", "-0.400    "},
      {0.0, "    0.", "0.00", ".00", "0.000E+00", "  0.00    "},
      {1234.5, " 1234.", "****", "***", "0.123E+04", " 0.123E+04"},
      {-0.5, "   -0.", "-.50", "***", "-.500E+00", "-0.500    "},
      {0.5, "    0.", "0.50", ".50", "0.500E+00", " 0.500    "},
      {-0.0004, "   -0.", "-.00", "***", "-.400E-03", "-0.400E-03"},
      {7.0, "    7.", "7.00", "***", "0.700E+01", "  7.00    "},
      {-7.6, "   -8.", "****", "***", "-.760E+01", " -7.60    "},
  };
  for (const Narrow& c : cases) {
    // Ties go to the even neighbour with no decimals too: 0.5 gives "0." and 1234.5 gives "1234.",
    // while -7.6 is no tie and gives "-8.".
    EXPECT_EQ(fortran_f(c.value, 6, 0), c.f6_0) << c.value;
    EXPECT_EQ(fortran_f(c.value, 4, 2), c.f4_2) << c.value;
    // Three characters hold just the point and two decimals, so 0.4 gives ".40", while the sign of
    // -0.4 or the 7 of 7.0 fills the field with asterisks.
    EXPECT_EQ(fortran_f(c.value, 3, 2), c.f3_2) << c.value;
    // 0.400E+00 takes all nine characters; a negative value gives up its leading zero for the
    // sign, as in -.400E+00.
    EXPECT_EQ(fortran_e(c.value, 9, 3), c.e9_3) << c.value;
    EXPECT_EQ(fortran_g(c.value, 10, 3), c.g10_3) << c.value;
  }
  // Negative zero is written as zero.
  EXPECT_EQ(fortran_f(-0.0, 6, 2), "  0.00");
  // This differs from a small negative value that rounds to zero: -0.0004 in F4.2 keeps its sign
  // as "-.00".
  EXPECT_EQ(fortran_g(-0.0, 12, 4), "   0.000    ");
  EXPECT_EQ(fortran_e(-0.0, 12, 4), "  0.0000E+00");
}

// An infinity is spelled in full when the width allows, otherwise "Inf", and becomes asterisks
// when even that is too long. The texts are right-justified.
TEST(FortranFormatTest, NotANumberAndInfinities) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fortran_g(nan, 12, 4), "         NaN");
  EXPECT_EQ(fortran_e(inf, 12, 4), "    Infinity");
  EXPECT_EQ(fortran_g(-inf, 12, 4), "   -Infinity");
  EXPECT_EQ(fortran_f(inf, 6, 2), "   Inf");
  // "-Infinity" needs nine characters, so width 8 falls back to the short form and width 9, on the
  // next line, takes the long one.
  EXPECT_EQ(fortran_f(-inf, 8, 2), "    -Inf");
  EXPECT_EQ(fortran_f(-inf, 9, 2), "-Infinity");
  EXPECT_EQ(fortran_f(nan, 3, 0), "NaN");
  EXPECT_EQ(fortran_f(-inf, 3, 0), "***");
}

TEST(FortranFormatTest, IntegerEditing) {
  EXPECT_EQ(fortran_int(5, 3), "  5");
  EXPECT_EQ(fortran_int(-12, 4), " -12");
  EXPECT_EQ(fortran_int(1000, 3), "***");
  // The sign uses a column: -100 needs four characters, so it overflows a width that holds 100.
  EXPECT_EQ(fortran_int(-100, 3), "***");
  EXPECT_EQ(fortran_int(2, 9), "        2");
  EXPECT_EQ(fortran_int(12345678, 8), "12345678");
  EXPECT_EQ(fortran_int(0, 1), "0");
}

TEST(FortranFormatTest, ScaledExponentEditing) {
  // 1P,E10.3: one digit before the point, the sign of a negative zero kept, the "E" dropped for a
  // three-digit exponent.
  const std::pair<double, const char*> cases[] = {
      {123.4, " 1.234E+02"},   {-123.4, "-1.234E+02"},  {1e100, " 1.000+100"},   {-0.0, "-0.000E+00"},
      {0.0, " 0.000E+00"},     {0.5, " 5.000E-01"},     {9.9996, " 1.000E+01"},  {1e-100, " 1.000-100"},
      {-2.5e-300, "-2.500-300"}, {6.02e23, " 6.020E+23"}, {1.0, " 1.000E+00"},
  };
  // Rounding can carry into a new digit: 9.9996 becomes 10.00 at four digits and is written
  // 1.000E+01, with the exponent raised so that one digit stays before the point.
  for (const auto& [value, text] : cases) EXPECT_EQ(fortran_1pe(value, 10, 3), text) << value;
  // 1.234E+02 needs nine characters, one more than the field has.
  EXPECT_EQ(fortran_1pe(123.4, 8, 3), "********");
  EXPECT_EQ(fortran_1pe(std::numeric_limits<double>::quiet_NaN(), 10, 3), "       NaN");
  EXPECT_EQ(fortran_1pe(-std::numeric_limits<double>::infinity(), 10, 3), " -Infinity");
}

TEST(FortranFormatTest, GeneralEditingOfTheFileWriters) {
  // G17.5: F form and four blanks from 0.1 up to below 100000 after rounding, else E form.
  const std::pair<double, const char*> cases[] = {
      {1.0, "       1.0000    "},
      {0.5, "      0.50000    "},
      {12345.6, "       12346.    "},
      {0.0, "       0.0000    "},
      {1e6, "      0.10000E+07"},
      {99999.7, "      0.10000E+06"},
      {1e100, "      0.10000+101"},
      {-1e-100, "     -0.10000E-99"},
      {0.099999, "      0.99999E-01"},
      {-99999.4, "      -99999.    "},
      {0.1, "      0.10000    "},
  };
  // The form is chosen after rounding to five digits: 99999.7 becomes 100000 and takes the E form,
  // while -99999.4 stays at -99999. and keeps the F form.
  for (const auto& [value, text] : cases) EXPECT_EQ(fortran_g(value, 17, 5), text) << value;
  // The appending forms write the same characters after what the line holds.
  std::string line = "x";
  // The line starts with "x" so that a form which cleared or overwrote the text, instead of adding
  // to it, would fail the comparison below.
  append_fortran_int(line, 42, 8);
  append_fortran_g(line, 0.5, 17, 5);
  append_fortran_1pe(line, 123.4, 10, 3);
  EXPECT_EQ(line, "x" + fortran_int(42, 8) + fortran_g(0.5, 17, 5) + fortran_1pe(123.4, 10, 3));
  // erase() empties the line and returns it, so the overflowing integer is all it then holds.
  append_fortran_int(line.erase(), 123456789, 8);
  EXPECT_EQ(line, "********");
}

// ---- whether a value fits its edit ----

TEST(FortranFitTest, EdgesOfEveryKindOfField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double max = std::numeric_limits<double>::max();
  struct Case {
    FortranEdit edit;
    double value;
    bool fits;
  };
  // The rows come in pairs on either side of an edge. In G17.5, 1.79764e308 rounds to 1.7976e308,
  // still below the largest double, but 1.79766e308 rounds to 1.7977e308, above it. In Iw,
  // 99999999.49 rounds to eight digits and 99999999.5 to nine.
  const Case cases[] = {
      // Iw: w digits or a sign and w-1, of the nearest integer; never NaN or an infinity.
      {edit_i(8), 99999999, true},      {edit_i(8), 99999999.49, true}, {edit_i(8), 99999999.5, false},
      {edit_i(8), 1e8, false},          {edit_i(8), 1e9, false},        {edit_i(8), 123456789, false},
      {edit_i(8), -9999999, true},      {edit_i(8), -9999999.5, false}, {edit_i(8), -1e8, false},
      {edit_i(8), nan, false},          {edit_i(8), inf, false},        {edit_i(8), -inf, false},
      {edit_i(8), 1e300, false},        {edit_i(1), 9, true},           {edit_i(1), -1, false},
      {edit_i(10), -999999999, true},   {edit_i(10), -1e9, false},      {edit_i(18), -1e17, false},
      {edit_i(18), 1e17, true},
      // Fw.d: after rounding to d decimals; the zero before the point may go.
      {edit_f(8, 3), 9999.999, true},   {edit_f(8, 3), 9999.9996, false}, {edit_f(8, 3), -999.999, true},
      {edit_f(8, 3), -999.9996, false}, {edit_f(8, 3), 1e300, false},     {edit_f(8, 3), -0.0004, true},
      {edit_f(12, 0), 99999999999.0, true}, {edit_f(12, 0), 1e11, false}, {edit_f(12, 0), -9999999999.0, true},
      {edit_f(12, 0), -1e10, false},    {edit_f(4, 3), 0.5, true},       {edit_f(4, 3), -0.5, false},
      {edit_f(8, 3), nan, true},        {edit_f(8, 3), inf, true},       {edit_f(3, 0), -inf, false},
      // Gw.d and 1P,Ew.d hold every value, but digits rounded beyond the largest double read back as
      // no number.
      {edit_g(17, 5), 1e300, true},     {edit_g(17, 5), 1.79764e308, true}, {edit_g(17, 5), 1.79766e308, false},
      {edit_g(17, 5), -max, false},     {edit_g(17, 5), nan, true},         {edit_g(17, 5), -inf, true},
      {edit_g(9, 3), -12345.0, true},   {edit_g(8, 3), -12345.0, false},
      {edit_1pe(10, 3), 1.7974e308, true}, {edit_1pe(10, 3), 1.7976e308, false}, {edit_1pe(10, 3), max, false},
      {edit_1pe(10, 3), -1e-300, true}, {edit_1pe(8, 3), 1.0, false},
  };
  for (const Case& c : cases) {
    std::string text;
    // The written text serves the failure message alone; the expected answer comes from the table.
    append_fortran(text, c.edit, c.value);
    EXPECT_EQ(fortran_fits(c.edit, c.value), c.fits) << c.value << " width " << c.edit.width << ": " << text;
  }
}

// fortran_fits is compared with detail::fortran_fits_exactly over a wide grid. This shows that the
// two agree, not that either is right; the fixed answers of the test above cover that.
TEST(FortranFitTest, TheQuickAnswersAgreeWithTheEdit) {
  // Values near every power of ten and its halves, each side of them, and the field widths of the
  // writers and narrower ones.
  std::vector<double> values{0.0, -0.0, 0.5, -0.5, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  for (int p = -12; p <= 20; ++p) {
    const double ten = std::pow(10.0, p);
    // The factors just under a power of ten may round up into one more digit. In F8.3, 9.99999996
    // times 1000 rounds to 10000.000, nine characters, where 9.9999 times 1000 gives 9999.900 and
    // fits.
    for (const double m : {1.0, 0.99999, 0.9999996, 0.99999994, 9.9999, 9.99999996, 5.0, 0.5, 0.49999999}) {
      // The product and the doubles next to it on either side; 1e308 lies above all the products,
      // so the second nextafter steps upwards.
      for (const double v : {m * ten, std::nextafter(m * ten, 0.0), std::nextafter(m * ten, 1e308)}) {
        values.push_back(v);
        // Both signs are needed because a minus sign takes a column and so moves the edge.
        values.push_back(-v);
      }
    }
  }
  const FortranEdit edits[] = {edit_i(1),     edit_i(2),     edit_i(6),    edit_i(8),    edit_i(9),
                               edit_i(10),    edit_i(15),    edit_i(16),   edit_f(8, 3), edit_f(10, 5),
                               edit_f(12, 5), edit_f(12, 0), edit_f(6, 2), edit_f(4, 3), edit_f(20, 2),
                               edit_g(17, 5), edit_g(9, 3),  edit_1pe(10, 3), edit_1pe(9, 3)};
  for (const FortranEdit& e : edits) {
    for (const double v : values) {
      std::string text;
      append_fortran(text, e, v);
      // ASSERT ends the test at the first disagreement, which keeps one wrong rule from printing
      // thousands of failures.
      ASSERT_EQ(fortran_fits(e, v), detail::fortran_fits_exactly(e, v)) << v << " width " << e.width << ": " << text;
    }
  }
}

TEST(FortranFitTest, RefusalsNameTheValueAndTheField) {
  // The wording of the field follows the kind of edit: integer, decimals, significant digits or
  // exponent form.
  EXPECT_EQ(fortran_misfit("x(2)", 1e9, edit_i(8)),
            "x(2) is 1000000000, which cannot be written in an integer field of 8 characters");
  EXPECT_EQ(fortran_misfit("offset", 12345.6, edit_f(8, 3)),
            "offset is 12345.6, which cannot be written in a field of 8 characters with 3 decimals");
  // The value is shown with all 17 digits, not as the field would round it, so the message
  // identifies the exact double.
  EXPECT_EQ(fortran_misfit("y", -1.7976931348623157e308, edit_g(17, 5)),
            "y is -1.7976931348623157e+308, which cannot be written in a field of 17 characters with 5 significant "
            "digits");
  // fortran_1pe does write NaN in ten columns, so fortran_misfit words a refusal without deciding
  // whether one is due.
  EXPECT_EQ(fortran_misfit("S(1,1)", std::numeric_limits<double>::quiet_NaN(), edit_1pe(10, 3)),
            "S(1,1) is NaN, which cannot be written in a field of 10 characters in exponent form with 3 decimals");
  EXPECT_EQ(real_text(-std::numeric_limits<double>::infinity()), "-Infinity");
  // Whole numbers of this size are written out in full, while 1e20 below takes an exponent.
  EXPECT_EQ(real_text(-1e8), "-100000000");
  EXPECT_EQ(real_text(2.5), "2.5");
  EXPECT_EQ(real_text(1e20), "1e+20");
}

}  // namespace
}  // namespace vx
