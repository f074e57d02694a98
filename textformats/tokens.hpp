// The pieces of a line of the line-oriented description files: characters, words, quoted strings,
// names, keywords with abbreviations, integers, integer ranges and reals.
//
// Characters are counted from 1. A position goes in by its magnitude (below 2 it means 1) and comes
// back just past what was consumed; a number reader that fails makes it negative, its magnitude the
// character at which reading failed, or length + 1 when the text ran out. Blanks are the four of
// `is_blank_char` (space, tab, NUL, carriage return). No routine here allocates, prints or touches a
// status; each reports by its result and the position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/text.hpp"

namespace vx {

// Characters and texts

/// The first non-blank character at or after the start (by magnitude, at least 1), or length + 1.
std::int32_t KRFnext_nonblank(std::string_view text, std::int32_t start);
/// The length without trailing blanks (0 for an all-blank text).
std::int32_t KRFlen_trim(std::string_view text);
/// A character of a name: "A" to "Z", "a" to "z", "0" to "9", "$", "_" or "%".
bool KRFis_name_char(char c);

/// The decimal digits of the value, "-" first when negative, from the field's first character, the
/// rest blank-filled; returns the characters written. A field too short keeps the lowest digits that
/// fit and no sign.
std::int32_t KRFint_to_text(std::int32_t value, std::span<char> field);
template <std::size_t N>
std::int32_t KRFint_to_text(std::int32_t value, FixedText<N>& field) {
  return KRFint_to_text(value, std::span<char>(field.data(), N));
}

// Words, names and keywords

/// The next word (up to a blank; "," and ";" belong to it) or quoted string ("" inside stands for
/// one quote) into the blank-filled field; returns the characters stored, at most the field length.
/// A position below -length is made positive and nothing is read.
std::int32_t KRFread_word(std::string_view text, std::int32_t& position, std::span<char> field);
template <std::size_t N>
std::int32_t KRFread_word(std::string_view text, std::int32_t& position, FixedText<N>& field) {
  return KRFread_word(text, position, std::span<char>(field.data(), N));
}

/// The next run of name characters into the blank-filled field, case kept; 0 with the position on
/// the character when the first non-blank one is not a name character.
std::int32_t KRFread_name(std::string_view text, std::int32_t& position, std::span<char> field);
template <std::size_t N>
std::int32_t KRFread_name(std::string_view text, std::int32_t& position, FixedText<N>& field) {
  return KRFread_name(text, position, std::span<char>(field.data(), N));
}

namespace detail {

/// One scan over keywords 1 to count, in list order; `at(i)` gives keyword i (from 0).
template <class At>
std::int32_t match_keyword_by(std::int32_t count, std::string_view word, At at);

/// A count of keywords never beyond the list.
inline std::int32_t clamp_count(std::int32_t count, std::size_t size) {
  return static_cast<std::size_t>(count > 0 ? count : 0) > size ? static_cast<std::int32_t>(size) : count;
}

}  // namespace detail

/// The index (from 1) of the first `count` keywords that the word matches without regard to case,
/// in full or abbreviated: an exact match wins over abbreviations; two abbreviations, or two exact
/// matches, give minus the index of the first; 0 when none matches or the word is blank.
inline std::int32_t KRFmatch_keyword(std::span<const std::string_view> keywords, std::int32_t count,
                                     std::string_view word) {
  return detail::match_keyword_by(detail::clamp_count(count, keywords.size()), word,
                                  [&](std::size_t i) { return keywords[i]; });
}
inline std::int32_t KRFmatch_keyword(std::span<const std::string_view> keywords, std::string_view word) {
  return KRFmatch_keyword(keywords, static_cast<std::int32_t>(keywords.size()), word);
}
template <std::size_t N>
std::int32_t KRFmatch_keyword(std::span<const FixedText<N>> keywords, std::int32_t count, std::string_view word) {
  return detail::match_keyword_by(detail::clamp_count(count, keywords.size()), word,
                                  [&](std::size_t i) { return keywords[i].view(); });
}

// Numbers

/// An optional sign directly followed by decimal digits; 0 and a negative position on failure,
/// also when the value leaves the 32-bit range (at the digit that takes it out).
std::int32_t KRFread_int(std::string_view text, std::int32_t& position);
/// An optional sign, digits with at most one point, an optional exponent ("e", "E", "d", "D", a
/// sign, digits; a letter or sign without digits counts as no exponent). The value is the double
/// nearest to the number as written; 0 and a negative position on failure. An exponent beyond the
/// 32-bit range fails at the digit that takes it out; a value beyond the range of a double becomes
/// infinite or 0.
double KRFread_real(std::string_view text, std::int32_t& position);

/// After an item: one "," or ";" after any blanks is consumed; blanks alone leave the position on
/// the first of them; a non-blank character directly after the item gives minus its position.
std::int32_t KRFskip_separator(std::string_view text, std::int32_t position);

/// What `KRFread_int_range` found.
enum IntRange : std::int32_t { kNoInteger = 0, kSingleInteger = 1, kIntegerRange = 2 };

/// An integer or a range "a-b" or "a>b" (blanks allowed around the mark; "a -b" is two items, a and
/// -b). On a single integer the position is just after it; on a range just after the second.
IntRange KRFread_int_range(std::string_view text, std::int32_t& position, std::int32_t& first, std::int32_t& second);

/// One integer of a list and the separator after it: 1 with the value and the position past the
/// separator, or 0 with the value unchanged. On failure the position goes back to the start of the
/// item and the error position is the failing one, or, when the text was used up, the position is
/// length + 1 and the error position 0.
std::int32_t KRFread_int_item(std::string_view text, std::int32_t& position, std::int32_t& value,
                              std::int32_t* error_position = nullptr);
/// Integers and ranges (ascending or descending) into at most min(size, maximum) elements; returns
/// the number stored. Stops at the first failed item, which stores nothing, with the positions of
/// `KRFread_int_item`; a range that does not fit is cut and fills the array.
std::int32_t KRFread_int_list(std::string_view text, std::int32_t& position, std::span<std::int32_t> values,
                              std::int32_t maximum, std::int32_t* error_position = nullptr);

/// `KRFread_int_item` for a real.
std::int32_t KRFread_real_item(std::string_view text, std::int32_t& position, double& value,
                               std::int32_t* error_position = nullptr);
/// `KRFread_int_list` for reals, without ranges.
std::int32_t KRFread_real_list(std::string_view text, std::int32_t& position, std::span<double> values,
                               std::int32_t maximum, std::int32_t* error_position = nullptr);

// The keyword scan

namespace detail {

template <class At>
std::int32_t match_keyword_by(std::int32_t count, std::string_view word, At at) {
  const std::string_view w = strip_blank_chars(word);
  if (count <= 0 || w.empty()) return 0;
  enum { none, abbreviation, ambiguous, exact } kind = none;
  std::int32_t result = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string_view k = strip_blank_chars(at(static_cast<std::size_t>(i - 1)));
    if (k.empty() || k.size() < w.size() || !iequals(k.substr(0, w.size()), w)) continue;
    if (k.size() == w.size()) {
      if (kind == exact) return -result;
      result = i;
      kind = exact;
    } else if (kind == none) {
      result = i;
      kind = abbreviation;
    } else if (kind == abbreviation) {
      result = -result;  // a later exact match still wins
      kind = ambiguous;
    }
  }
  return result;
}

}  // namespace detail

}  // namespace vx
