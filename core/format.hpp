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

}  // namespace vx
