// Fixed-length, blank-padded texts: names, paths, titles, units.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace vx {

/// Length of a text without its trailing blanks. A text ends at its first NUL: a field that holds no
/// text at all (every character NUL) has length 0 wherever it is shown, sent or stored.
inline std::size_t trimmed_length(std::string_view s) {
  std::size_t k = std::min(s.find('\0'), s.size());
  while (k > 0 && s[k - 1] == ' ') --k;
  return k;
}

/// The text without its trailing blanks.
inline std::string_view trim_right(std::string_view s) { return s.substr(0, trimmed_length(s)); }

/// The text without leading and trailing blanks.
inline std::string_view trim(std::string_view s) {
  s = trim_right(s);
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

/// Texts equal when trailing blanks are ignored.
inline bool text_equal(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

/// A text of exactly N characters, padded on the right with blanks. Trailing blanks carry no
/// meaning: comparisons and `trimmed()` ignore them.
template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t length = N;

  FixedText() { c_.fill(' '); }
  FixedText(std::string_view s) { assign(s); }  // NOLINT: texts convert implicitly, as in the library
  FixedText(const char* s) : FixedText(std::string_view(s)) {}
  FixedText(const std::string& s) : FixedText(std::string_view(s)) {}

  /// A field that holds no text: every character NUL.
  static FixedText none() {
    FixedText t;
    t.c_.fill('\0');
    return t;
  }

  /// Cuts the text at N characters or pads it with blanks.
  void assign(std::string_view s) {
    const std::size_t k = std::min(s.size(), N);
    std::copy_n(s.data(), k, c_.data());
    std::fill(c_.begin() + static_cast<std::ptrdiff_t>(k), c_.end(), ' ');
  }
  FixedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  FixedText& operator=(const char* s) { return *this = std::string_view(s); }
  FixedText& operator=(const std::string& s) { return *this = std::string_view(s); }

  /// All N characters, trailing blanks included.
  [[nodiscard]] std::string_view view() const { return {c_.data(), N}; }
  /// The text without its trailing blanks.
  [[nodiscard]] std::string_view trimmed() const { return trim_right(view()); }
  [[nodiscard]] std::string str() const { return std::string(trimmed()); }
  [[nodiscard]] bool blank() const { return trimmed().empty(); }

  char* data() { return c_.data(); }
  [[nodiscard]] const char* data() const { return c_.data(); }
  char& operator[](std::size_t i) { return c_[i]; }
  char operator[](std::size_t i) const { return c_[i]; }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.trimmed() == b.trimmed(); }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.trimmed() == trim_right(b); }
  // Exact matches, so that a literal or a std::string compares without an ambiguous conversion.
  friend bool operator==(const FixedText& a, const char* b) { return a == std::string_view(b); }
  friend bool operator==(const FixedText& a, const std::string& b) { return a == std::string_view(b); }

 private:
  std::array<char, N> c_;
};

using Text256 = FixedText<256>;
using Text80 = FixedText<80>;
using Text32 = FixedText<32>;

/// Upper-case ASCII letters to lower case; everything else as it is.
inline void lower_case_in_place(std::string& s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
}

/// Every letter "A" to "Z" over the whole field becomes lower case; all other characters stay.
inline void KRFlocase(std::string& text) { lower_case_in_place(text); }

/// The same for a fixed-length field, trailing blanks included.
template <std::size_t N>
void KRFlocase(FixedText<N>& text) {
  std::string s(text.view());
  KRFlocase(s);
  text.assign(s);
}

/// Every letter "a" to "z" becomes upper case; all other characters stay.
inline void KRFupcase(std::string& text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
}
template <std::size_t N>
void KRFupcase(FixedText<N>& text) {
  std::string s(text.view());
  KRFupcase(s);
  text.assign(s);
}

/// Leading blanks moved to the end: the text starts at its first non-blank, its length kept.
inline void KRFleft_justify(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos || first == 0) return;
  text = text.substr(first) + std::string(first, ' ');
}
template <std::size_t N>
void KRFleft_justify(FixedText<N>& text) {
  std::string s(text.view());
  KRFleft_justify(s);
  text.assign(s);
}

/// The blanks of the line-oriented text files: space, tab, NUL and carriage return (a carriage
/// return left by a two-character line end is then just another blank).
inline constexpr bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\r'; }

/// The text from its first to its last non-blank character (`is_blank_char`).
inline std::string_view strip_blank_chars(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank_char(s[b])) ++b;
  while (e > b && is_blank_char(s[e - 1])) --e;
  return s.substr(b, e - b);
}

/// The source from its first to its last non-blank character copied into the field from its first
/// character; the rest blank-filled, or the copy cut at the field length. The source may be the
/// field itself.
inline void KRFleft_justify(std::string_view source, std::span<char> field) {
  const std::string_view kept = strip_blank_chars(source);
  const std::size_t k = std::min(kept.size(), field.size());
  if (k > 0) std::memmove(field.data(), kept.data(), k);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(k), field.end(), ' ');
}
template <std::size_t N>
void KRFleft_justify(std::string_view source, FixedText<N>& field) {
  KRFleft_justify(source, std::span<char>(field.data(), N));
}

/// The position (from 1) of the first occurrence of the pattern at or after the start, 0 when there
/// is none; a start of magnitude below 2 means 1, a negative start counts by its magnitude.
inline std::int32_t KRFfind_substring(std::string_view text, std::int64_t start, std::string_view pattern) {
  const std::int64_t from = start < 0 ? -start : start;
  const std::size_t at = from < 2 ? 0 : static_cast<std::size_t>(from - 1);
  if (at > text.size()) return 0;
  const std::size_t found = text.find(pattern, at);
  return found == std::string_view::npos ? 0 : static_cast<std::int32_t>(found + 1);
}

/// Comparison without regard to the case of ASCII letters.
inline bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace vx
