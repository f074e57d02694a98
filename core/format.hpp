// Number formatting in the fixed-column styles of the library's messages and displays.
#pragma once

#include <string>

namespace vx {

/// An integer right-aligned in `width` columns (Fortran Iw); asterisks when it does not fit.
std::string fortran_int(long long value, int width);

/// A real in Fortran Gw.d editing: fixed-point with d significant digits and four trailing blanks
/// when 0.1 <= |x| < 10**d, else Ew.d; asterisks when it does not fit; NaN and Infinity spelled out.
std::string fortran_g(double value, int width, int digits);

/// A real in Fortran Ew.d editing ("0.123E+03").
std::string fortran_e(double value, int width, int digits);

/// A real in Fortran Fw.d editing.
std::string fortran_f(double value, int width, int decimals);

/// A real in Fortran 1P,Ew.d editing: one digit before the point and d after ("1.234E+02"); the
/// sign of a negative zero is kept ("-0.000E+00"); a three-digit exponent drops the "E" ("1.000+100").
std::string fortran_1pe(double value, int width, int decimals);

// The same edits appended to a line being built, for writers of many values: no allocation per value.
void append_fortran_int(std::string& line, long long value, int width);
void append_fortran_f(std::string& line, double value, int width, int decimals);
void append_fortran_g(std::string& line, double value, int width, int digits);
void append_fortran_1pe(std::string& line, double value, int width, int decimals);

}  // namespace vx
