#include "core/format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

namespace vx {

namespace {

std::string stars(int width) { return std::string(static_cast<std::size_t>(width > 0 ? width : 0), '*'); }

std::string right(const std::string& s, int width) {
  if (static_cast<int>(s.size()) > width) return stars(width);
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string special(double v, int width) {
  if (std::isnan(v)) return right("NaN", width);
  if (v > 0) return right(width >= 8 ? "Infinity" : "Inf", width);
  return right(width >= 9 ? "-Infinity" : "-Inf", width);
}

}  // namespace

std::string fortran_int(long long value, int width) { return right(std::to_string(value), width); }

std::string fortran_f(double value, int width, int decimals) {
  if (!std::isfinite(value)) return special(value, width);
  char buf[512];
  // '#': Fw.0 still ends in a decimal point ("1235.").
  std::snprintf(buf, sizeof buf, "%#.*f", decimals, value);
  std::string s = buf;
  // A negative value keeps its sign even when it rounds to zero ("-0.000"); only -0 itself has none.
  if (value == 0.0 && s[0] == '-') s.erase(0, 1);
  if (static_cast<int>(s.size()) > width) {
    // Drop an optional leading zero before trying asterisks: "0.50" becomes ".50".
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  return right(s, width);
}

std::string fortran_e(double value, int width, int digits) {
  if (!std::isfinite(value)) return special(value, width);
  std::string mant;
  int exp10 = 0;
  if (value != 0.0) {
    char buf[64];
    // d significant digits in scientific form, then shifted to the 0.ddd form.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    std::string s = buf;
    const auto epos = s.find('e');
    exp10 = std::atoi(s.c_str() + epos + 1) + 1;
    std::string d = s.substr(0, epos);
    d.erase(std::remove(d.begin(), d.end(), '.'), d.end());
    mant = "0." + d;
  } else {
    mant = "0." + std::string(static_cast<std::size_t>(digits), '0');
  }
  char eb[16];
  const int ae = std::abs(exp10);
  if (ae <= 99)
    std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', ae);
  else
    std::snprintf(eb, sizeof eb, "%c%03d", exp10 < 0 ? '-' : '+', ae);
  std::string s = (value < 0 ? "-" : "") + mant + eb;
  if (static_cast<int>(s.size()) > width) {
    const auto z = s.find("0.");
    if (z != std::string::npos) s.erase(z, 1);
  }
  return right(s, width);
}

std::string fortran_g(double value, int width, int digits) {
  if (!std::isfinite(value)) return special(value, width);
  const int n = 4;  // trailing blanks standing for the exponent field
  if (value == 0.0) return fortran_f(0.0, width - n, digits - 1) + std::string(n, ' ');
  // The decimal exponent after rounding to d significant digits decides the form.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
  const int e = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // 0.1 <= |x|/10**e < 1
  if (e >= 0 && e <= digits) return fortran_f(value, width - n, digits - e) + std::string(n, ' ');
  return fortran_e(value, width, digits);
}

std::string fortran_1pe(double value, int width, int decimals) {
  if (!std::isfinite(value)) return special(value, width);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", decimals, std::fabs(value));
  std::string s = buf;
  const auto epos = s.find('e');
  const int exp10 = value == 0.0 ? 0 : std::atoi(s.c_str() + epos + 1);
  std::string m = s.substr(0, epos);
  char eb[16];
  const int ae = std::abs(exp10);
  if (ae <= 99)
    std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', ae);
  else
    std::snprintf(eb, sizeof eb, "%c%03d", exp10 < 0 ? '-' : '+', ae);
  return right((std::signbit(value) ? "-" : "") + m + eb, width);
}

void append_fortran_int(std::string& line, long long value, int width) { line += fortran_int(value, width); }
void append_fortran_g(std::string& line, double value, int width, int digits) {
  line += fortran_g(value, width, digits);
}
void append_fortran_1pe(std::string& line, double value, int width, int decimals) {
  line += fortran_1pe(value, width, decimals);
}

}  // namespace vx
