// Number formatting in the fixed-column styles of the library's messages and displays.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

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

// ---- edits as values, for writers that check a value against its field before writing it ----

/// One edit descriptor of the library's writers: Iw, Fw.d, Gw.d or 1P,Ew.d.
struct FortranEdit {
  enum class Kind { integer, fixed, general, scaled_exponent };
  Kind kind;
  int width;
  int digits = 0;  // F and 1P,E: decimals; G: significant digits; I: unused
};
constexpr FortranEdit edit_i(int width) { return {FortranEdit::Kind::integer, width, 0}; }
constexpr FortranEdit edit_f(int width, int decimals) { return {FortranEdit::Kind::fixed, width, decimals}; }
constexpr FortranEdit edit_g(int width, int digits) { return {FortranEdit::Kind::general, width, digits}; }
constexpr FortranEdit edit_1pe(int width, int decimals) {
  return {FortranEdit::Kind::scaled_exponent, width, decimals};
}

/// The value in the edit; an integer edit writes its nearest integer (halves away from zero).
void append_fortran(std::string& line, const FortranEdit& edit, double value);

namespace detail {
bool fortran_fits_exactly(const FortranEdit& edit, double value);
inline constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}  // namespace detail

/// Whether the edit writes the value so that it reads back: the field holds it (no asterisks), an
/// integer edit is given a finite value, and a finite value does not round to digits beyond the
/// range of a double. NaN and infinities fit a real edit whose field holds their spelling. Writers
/// of millions of values call it for each: the usual values are decided here without an edit.
inline bool fortran_fits(const FortranEdit& edit, double value) {
  using Kind = FortranEdit::Kind;
  const double a = std::fabs(value);
  const int w = edit.width, d = edit.digits;
  switch (edit.kind) {
    case Kind::integer:
      // w digits, or a minus sign and w-1 digits; NaN fails both comparisons.
      if (w >= 2 && w <= 15)
        return std::round(value) <= detail::kTens[w] - 1 && std::round(value) >= 1 - detail::kTens[w - 1];
      break;
    case Kind::fixed:
      // Room for a sign and every digit before the point, or no room for those digits at all.
      if (w - d - 1 >= 2 && w - d - 1 <= 15 && std::isfinite(value)) {
        if (a < detail::kTens[w - d - 2] - 1) return true;
        if (a >= detail::kTens[w - d - 1]) return false;
      }
      break;
    case Kind::general:
    case Kind::scaled_exponent:
      // Both forms of a signed value take at most d + 7 characters; only values next to the
      // largest double may round beyond it.
      if (w >= d + 7 && a < 1e307) return true;
      break;
  }
  return detail::fortran_fits_exactly(edit, value);
}

/// A real as messages give it: an integer value as its digits, any other finite value in the
/// shortest form that reads back ("1.5e+300"), "NaN", "Infinity", "-Infinity".
std::string real_text(double value);

/// The text of a writer's refusal of a value its field cannot hold, "<item> is <value>, which
/// cannot be written in <the edit in words>", to which the writer adds its own frame.
std::string fortran_misfit(std::string_view item, double value, const FortranEdit& edit);

}  // namespace vx
