// The lines of spectrum numbers of map and mask files: integers and ranges, read by the same walk
// whether the values are only counted (a first pass that sizes the output) or stored (the second
// pass), so that the two passes over a file can never disagree about a line.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <span>
#include <string_view>

#include "files/text_units.hpp"
#include "textformats/tokens.hpp"

namespace vx {

/// The lines of map and mask files in words, for their help: which lines are read, and how a list
/// of spectrum numbers is written.
inline constexpr std::string_view kSpectrumFileLines =
    "A line may be of any length. A line of blanks (spaces or tabs) only, or whose first character other than a "
    "blank is \"!\", is skipped; every other line is a data line.";
inline constexpr std::string_view kSpectrumListRule =
    "A list of spectrum numbers holds integers and ranges, separated by blanks or by one \",\" or \";\". A range is "
    "two integers joined by \"-\" or \">\", with or without blanks beside the mark: \"3-12\", \"3 - 12\", \"3- 12\" "
    "and \"3>12\" each stand for every number from 3 to 12, and a range may run downwards (8-5 and 8>5 stand for "
    "8, 7, 6, 5). But a \"-\" after a blank and directly before a number is its sign: \"3 -12\" is two numbers, 3 "
    "and -12, and \"5 -3\" is 5 and -3. A line's list ends at the first item that is not a number or that another "
    "character follows directly (\"6x\", \"12!\", \"3-12-15\", a \"3-\" at the end of the line): that item and the "
    "rest of the line are not read, so a remark may follow the numbers behind a blank.";

/// What one line gave.
struct LineValues {
  std::int64_t count = 0;  // values taken (stored, or only counted)
  bool too_big = false;    // the list ended at a number beyond the 32-bit range
};

/// No limit on the values counted from a line.
inline constexpr std::int64_t kNoValueLimit = std::numeric_limits<std::int64_t>::max();

namespace detail {

/// Whether the integer read from the position fails at one of its digits: the only way
/// `KRFread_int` fails there is by leaving the 32-bit range.
inline bool int_beyond_range(std::string_view text, std::int32_t position) {
  std::int32_t q = position;
  KRFread_int(text, q);
  if (q >= 0) return false;
  const auto at = static_cast<std::size_t>(-static_cast<std::int64_t>(q) - 1);
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

/// Whether the item that ended a list at `start` is a number, or a range, or the second half of one
/// ("- 12345678901" after a first integer taken alone), beyond the 32-bit range.
inline bool item_beyond_range(std::string_view text, std::int32_t start) {
  const std::int32_t p = KRFnext_nonblank(text, start);
  if (p > static_cast<std::int32_t>(text.size())) return false;
  if (int_beyond_range(text, p)) return true;
  std::int32_t q = p;
  KRFread_int(text, q);
  const std::int32_t mark = q > 0 ? KRFnext_nonblank(text, q) : p;
  if (mark > static_cast<std::int32_t>(text.size())) return false;
  const char c = text[static_cast<std::size_t>(mark - 1)];
  return (c == '-' || c == '>') && int_beyond_range(text, mark + 1);
}

/// The items of the line, as `KRFread_int_list` reads them, until `limit` values are taken or an
/// item fails; `take(first, step, count, at)` receives each item as `count` values from `first` by
/// `step`, the first of them being value `at` of the line.
template <class Take>
LineValues walk_spectrum_line(std::string_view text, std::int64_t limit, Take take) {
  LineValues r;
  std::int32_t p = 1;
  while (r.count < limit) {
    std::int32_t q = p, a = 0, b = 0;
    const IntRange kind = KRFread_int_range(text, q, a, b);
    if (kind != kNoInteger) q = KRFskip_separator(text, q);
    if (kind == kNoInteger || q < 0) {
      r.too_big = item_beyond_range(text, p);
      return r;
    }
    const std::int64_t length = kind == kSingleInteger ? 1 : (b >= a ? std::int64_t{b} - a : std::int64_t{a} - b) + 1;
    const std::int64_t n = std::min(length, limit - r.count);
    take(a, b >= a ? 1 : -1, n, r.count);
    r.count += n;
    p = q;
  }
  return r;
}

}  // namespace detail

/// The number of values the line holds, at most `limit`; nothing is stored.
inline LineValues count_spectrum_values(std::string_view text, std::int64_t limit) {
  return detail::walk_spectrum_line(text, limit, [](std::int64_t, std::int64_t, std::int64_t, std::int64_t) {});
}

/// The values of the line into `out` from its first element, at most as many as it holds.
inline LineValues store_spectrum_values(std::string_view text, std::span<std::int32_t> out) {
  return detail::walk_spectrum_line(text, static_cast<std::int64_t>(out.size()),
                                    [out](std::int64_t first, std::int64_t step, std::int64_t n, std::int64_t at) {
                                      const std::span<std::int32_t> to = out.subspan(static_cast<std::size_t>(at));
                                      for (std::int64_t k = 0; k < n; ++k)
                                        to[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(first + k * step);
                                    });
}

/// Back to the start of the file open on the unit, for the second pass; false when the file cannot
/// go back (a pipe) or the unit is not open.
inline bool rewind_unit(std::int32_t unit) {
  std::iostream* in = KRFunit_stream(unit);
  if (in == nullptr) return false;
  in->clear();
  in->seekg(0);
  return !in->fail();
}

}  // namespace vx
