#include "core/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace vx {

namespace {

// Every edit builds its characters in a small buffer and appends them right-aligned, so that writers
// of millions of values allocate nothing per value. Digits come from std::to_chars: correctly rounded
// and blind to the C locale.

constexpr int kBuffer = 400;  // F editing of the largest double needs 309 digits before the point

void append_right(std::string& line, const char* s, int n, int width) {
  if (width <= 0) return;
  if (n > width) {
    line.append(static_cast<std::size_t>(width), '*');
    return;
  }
  // One growth of the line for the blanks and the characters.
  const std::size_t at = line.size();
  line.resize(at + static_cast<std::size_t>(width), ' ');
  std::memcpy(line.data() + at + (width - n), s, static_cast<std::size_t>(n));
}

void append_special(std::string& line, double v, int width) {
  const char* s = std::isnan(v) ? "NaN" : v > 0 ? (width >= 8 ? "Infinity" : "Inf") : (width >= 9 ? "-Infinity" : "-Inf");
  append_right(line, s, static_cast<int>(std::strlen(s)), width);
}

/// The value rounded to `sig` significant digits: the digits (no point) and the exponent e of the
/// form 0.d1d2... x 10**e. Zero gives zeros and e = 0.
int significant_digits(double magnitude, int sig, char* digits) {
  if (magnitude == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(sig));
    return 0;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, sig - 1);
  const char* p = buf;
  int k = 0;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[k++] = *p;
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, e);
  return e + 1;
}

/// "E+dd" or, for three-digit exponents, "+ddd" (the "E" dropped, as Fortran does).
int exponent_field(int e, char* out) {
  const int ae = e < 0 ? -e : e;
  int n = 0;
  if (ae <= 99) {
    out[n++] = 'E';
    out[n++] = e < 0 ? '-' : '+';
    out[n++] = static_cast<char>('0' + ae / 10);
    out[n++] = static_cast<char>('0' + ae % 10);
  } else {
    out[n++] = e < 0 ? '-' : '+';
    out[n++] = static_cast<char>('0' + ae / 100);
    out[n++] = static_cast<char>('0' + ae / 10 % 10);
    out[n++] = static_cast<char>('0' + ae % 10);
  }
  return n;
}

// F editing of moderate values by integer arithmetic, for writers of millions of rows: the value
// scaled by 10**d is rounded by hand whenever that is sure to give to_chars' digits.
constexpr int kFastDecimals = 15;
constexpr double kFastLimit = 1e15;
constexpr std::array<std::uint64_t, kFastDecimals + 1> kTens = [] {
  std::array<std::uint64_t, kFastDecimals + 1> t{};
  std::uint64_t p = 1;
  for (auto& x : t) x = p, p *= 10;
  return t;
}();
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/// The characters to_chars gives for the value in fixed form with d decimals (sign, digits, point
/// and decimals), or -1 when the rounding is not certain and to_chars must decide.
int fast_fixed(double value, int decimals, char* out) {
  if (decimals < 0 || decimals > kFastDecimals) return -1;
  const std::uint64_t ten = kTens[static_cast<std::size_t>(decimals)];
  const double scaled = std::fabs(value) * static_cast<double>(ten);
  if (!(scaled < kFastLimit)) return -1;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;  // exact below 2**53
  // The rounded product stands on the exact product's side of a half, or on the half itself, where
  // the exact one may be a half (rounded to even): products on or near a half go to to_chars.
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-51) return -1;
  const std::uint64_t q = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  // The digits of q, two at a time from the lowest, then zeros up to one before the point.
  char digits[24];
  char* const end = digits + sizeof digits;
  char* p = end;
  const auto put = [&p](auto v) {
    for (; v >= 100; v /= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    }
    if (v >= 10) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * v, 2);
    } else {
      *--p = static_cast<char>('0' + v);
    }
  };
  if (q <= 0xFFFFFFFFU) {
    put(static_cast<std::uint32_t>(q));  // narrower divisions for the usual values
  } else {
    put(q);
  }
  while (end - p <= decimals) *--p = '0';
  int n = 0;
  if (std::signbit(value)) out[n++] = '-';
  const auto before = static_cast<std::size_t>(end - p - decimals);
  std::memcpy(out + n, p, before);
  n += static_cast<int>(before);
  if (decimals == 0) return n;
  out[n++] = '.';
  std::memcpy(out + n, end - decimals, static_cast<std::size_t>(decimals));
  return n + decimals;
}

void append_f(std::string& line, double value, int width, int decimals) {
  if (!std::isfinite(value)) return append_special(line, value, width);
  char buf[kBuffer];
  int n = fast_fixed(value, decimals, buf);
  if (n < 0) {
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, decimals);
    n = static_cast<int>(r.ptr - buf);
  }
  if (decimals == 0) buf[n++] = '.';  // Fw.0 still ends in a decimal point ("1235.")
  char* s = buf;
  // A negative value keeps its sign even when it rounds to zero ("-0.000"); only -0 itself has none.
  if (value == 0.0 && s[0] == '-') ++s, --n;
  if (n > width) {
    // Drop an optional leading zero before giving asterisks: "0.50" becomes ".50".
    if (n >= 2 && s[0] == '0' && s[1] == '.') {
      ++s, --n;
    } else if (n >= 3 && s[0] == '-' && s[1] == '0' && s[2] == '.') {
      s[1] = '-';
      ++s, --n;
    }
  }
  append_right(line, s, n, width);
}

void append_e(std::string& line, double value, int width, int digits) {
  if (!std::isfinite(value)) return append_special(line, value, width);
  char buf[kBuffer];
  int n = 0;
  if (value < 0) buf[n++] = '-';
  const int zero_at = n;
  buf[n++] = '0';
  buf[n++] = '.';
  const int e = significant_digits(std::fabs(value), digits, buf + n);
  n += digits;
  n += exponent_field(value == 0.0 ? 0 : e, buf + n);
  char* s = buf;
  if (n > width) {  // drop the optional zero before the point
    std::memmove(buf + zero_at, buf + zero_at + 1, static_cast<std::size_t>(n - zero_at - 1));
    --n;
  }
  append_right(line, s, n, width);
}

}  // namespace

void append_fortran_int(std::string& line, long long value, int width) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  append_right(line, buf, static_cast<int>(r.ptr - buf), width);
}

void append_fortran_f(std::string& line, double value, int width, int decimals) {
  append_f(line, value, width, decimals);
}

void append_fortran_g(std::string& line, double value, int width, int digits) {
  if (!std::isfinite(value)) return append_special(line, value, width);
  const int n = 4;  // trailing blanks standing for the exponent field
  if (value == 0.0) {
    append_f(line, 0.0, width - n, digits - 1);
    line.append(n, ' ');
    return;
  }
  // The decimal exponent after rounding to d significant digits decides the form.
  char d[64];
  const int e = significant_digits(std::fabs(value), digits, d);  // 0.1 <= |x|/10**e < 1
  if (e >= 0 && e <= digits) {
    append_f(line, value, width - n, digits - e);
    line.append(n, ' ');
    return;
  }
  append_e(line, value, width, digits);
}

void append_fortran_1pe(std::string& line, double value, int width, int decimals) {
  if (!std::isfinite(value)) return append_special(line, value, width);
  char buf[64];
  int n = 0;
  if (std::signbit(value)) buf[n++] = '-';
  char d[64];
  const int e = significant_digits(std::fabs(value), decimals + 1, d);
  buf[n++] = d[0];
  buf[n++] = '.';
  std::memcpy(buf + n, d + 1, static_cast<std::size_t>(decimals));
  n += decimals;
  n += exponent_field(value == 0.0 ? 0 : e - 1, buf + n);
  append_right(line, buf, n, width);
}

void append_fortran(std::string& line, const FortranEdit& edit, double value) {
  switch (edit.kind) {
    case FortranEdit::Kind::integer:
      // A value that no long long holds cannot fit any field.
      if (!(std::fabs(value) < 9.0e18)) {
        line.append(static_cast<std::size_t>(std::max(edit.width, 0)), '*');
        return;
      }
      return append_fortran_int(line, std::llround(value), edit.width);
    case FortranEdit::Kind::fixed:
      return append_f(line, value, edit.width, edit.digits);
    case FortranEdit::Kind::general:
      return append_fortran_g(line, value, edit.width, edit.digits);
    case FortranEdit::Kind::scaled_exponent:
      return append_fortran_1pe(line, value, edit.width, edit.digits);
  }
}

namespace detail {

bool fortran_fits_exactly(const FortranEdit& edit, double value) {
  if (edit.width <= 0) return false;
  if (edit.kind == FortranEdit::Kind::integer && !std::isfinite(value)) return false;
  std::string text;
  append_fortran(text, edit, value);
  if (text.find('*') != std::string::npos) return false;
  if (!std::isfinite(value) || edit.kind == FortranEdit::Kind::integer || edit.kind == FortranEdit::Kind::fixed)
    return true;
  // The digits written, read back: beyond the largest double they are no number.
  const int sig = edit.kind == FortranEdit::Kind::general ? edit.digits : edit.digits + 1;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, sig - 1);
  double back = 0;
  return std::from_chars(buf, r.ptr, back).ec == std::errc();
}

}  // namespace detail

std::string real_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  const auto r = std::fabs(value) < 1e15 && value == std::trunc(value)
                     ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value))
                     : std::to_chars(buf, buf + sizeof buf, value);
  return {buf, r.ptr};
}

std::string fortran_misfit(std::string_view item, double value, const FortranEdit& edit) {
  std::string text(item);
  text += " is " + real_text(value) + ", which cannot be written in ";
  const std::string w = std::to_string(edit.width), d = std::to_string(edit.digits);
  switch (edit.kind) {
    case FortranEdit::Kind::integer:
      return text + "an integer field of " + w + " characters";
    case FortranEdit::Kind::fixed:
      return text + "a field of " + w + " characters with " + d + " decimals";
    case FortranEdit::Kind::general:
      return text + "a field of " + w + " characters with " + d + " significant digits";
    case FortranEdit::Kind::scaled_exponent:
      return text + "a field of " + w + " characters in exponent form with " + d + " decimals";
  }
  return text;
}

std::string fortran_int(long long value, int width) {
  std::string s;
  append_fortran_int(s, value, width);
  return s;
}

std::string fortran_f(double value, int width, int decimals) {
  std::string s;
  append_f(s, value, width, decimals);
  return s;
}

std::string fortran_e(double value, int width, int digits) {
  std::string s;
  append_e(s, value, width, digits);
  return s;
}

std::string fortran_g(double value, int width, int digits) {
  std::string s;
  append_fortran_g(s, value, width, digits);
  return s;
}

std::string fortran_1pe(double value, int width, int decimals) {
  std::string s;
  append_fortran_1pe(s, value, width, decimals);
  return s;
}

}  // namespace vx
