#include "textformats/tokens.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "textformats/text_io.hpp"

namespace vx {

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

/// The text's length as a position; lines are far shorter than the 32-bit range.
std::int32_t length_of(std::string_view text) {
  return static_cast<std::int32_t>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(kIntMax - 1)));
}

/// Where a reader starts: the position's magnitude, at least 1.
std::int32_t start_of(std::int32_t position) {
  const std::int64_t m = position < 0 ? -static_cast<std::int64_t>(position) : position;
  return m < 2 ? 1 : static_cast<std::int32_t>(std::min(m, kIntMax));
}

/// The character at a position counted from 1.
char at(std::string_view text, std::int32_t i) { return text[static_cast<std::size_t>(i - 1)]; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ',' || c == ';'; }

/// The largest magnitude a signed 32-bit number may have.
std::int64_t magnitude_limit(bool negative) { return negative ? kIntMax + 1 : kIntMax; }

/// The sign of a number, consumed when there is one; false when the text ends after it.
bool read_sign(std::string_view text, std::int32_t& p, bool& negative) {
  negative = false;
  const char c = at(text, p);
  if (c != '-' && c != '+') return true;
  negative = c == '-';
  ++p;
  return p <= length_of(text);
}

/// A failed item: the position goes back to the item's start and the error position is the
/// failing one, unless the text was used up.
void item_failed(std::string_view text, std::int32_t& position, std::int32_t item_start, std::int32_t failed_at,
                 std::int32_t* error_position) {
  const std::int32_t n = length_of(text);
  if (failed_at > n) {
    position = n + 1;
    if (error_position != nullptr) *error_position = 0;
  } else {
    position = item_start;
    if (error_position != nullptr) *error_position = failed_at;
  }
}

/// One number read by `read` and the separator after it.
template <class T, class Read>
std::int32_t read_item(std::string_view text, std::int32_t& position, T& value, std::int32_t* error_position,
                       Read read) {
  const std::int32_t start = start_of(position);
  std::int32_t p = start;
  const T v = read(text, p);
  if (p > 0) p = KRFskip_separator(text, p);
  if (p < 0) {
    item_failed(text, position, start, -p, error_position);
    return 0;
  }
  value = v;
  position = p;
  if (error_position != nullptr) *error_position = 0;
  return 1;
}

/// Items from the position until `capacity` values are stored or one fails. `item(p, count)` reads
/// one item from p, stores what it holds (raising count) and leaves p past its separator, or
/// negative at the failure, storing nothing.
template <class Item>
std::int32_t read_list(std::string_view text, std::int32_t& position, std::size_t capacity,
                       std::int32_t* error_position, Item item) {
  if (error_position != nullptr) *error_position = 0;
  std::size_t count = 0;
  std::int32_t p = start_of(position);
  while (count < capacity) {
    std::int32_t q = p;
    if (!item(q, count)) {
      item_failed(text, position, p, -q, error_position);
      return static_cast<std::int32_t>(count);
    }
    p = q;
  }
  position = p;
  return static_cast<std::int32_t>(count);
}

std::size_t capacity_of(std::size_t size, std::int32_t maximum) {
  return maximum <= 0 ? 0 : std::min(size, static_cast<std::size_t>(maximum));
}

/// The word and name readers' start: the field blanked; nothing is read from a position below
/// -length (made positive), nor when only blanks are left (the position then past the text). The
/// position of the first character to read, or 0 when there is none.
std::int32_t word_start(std::string_view text, std::int32_t& position, std::span<char> field) {
  std::fill(field.begin(), field.end(), ' ');
  const std::int32_t n = length_of(text);
  if (position < -n) {
    position = position == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                                      : -position;
    return 0;
  }
  const std::int32_t p = KRFnext_nonblank(text, position);
  if (p > n) {
    position = n + 1;
    return 0;
  }
  return p;
}

}  // namespace

// Characters and texts

std::int32_t KRFnext_nonblank(std::string_view text, std::int32_t start) {
  const std::int32_t n = length_of(text);
  std::int32_t c = start_of(start);
  if (c > n) return n + 1;
  while (c <= n && is_blank_char(at(text, c))) ++c;
  return c;
}

std::int32_t KRFlen_trim(std::string_view text) {
  std::int32_t k = length_of(text);
  while (k > 0 && is_blank_char(at(text, k))) --k;
  return k;
}

bool KRFis_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '$' || c == '_' || c == '%';
}

std::int32_t KRFint_to_text(std::int32_t value, std::span<char> field) {
  std::fill(field.begin(), field.end(), ' ');
  std::uint64_t rest = value < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value))
                                 : static_cast<std::uint64_t>(value);
  std::size_t k = 0;
  // From the lowest digit, as many as fit; the sign only when room is left after all of them.
  while (k < field.size()) {
    field[k++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
    if (rest == 0) break;
  }
  if (value < 0 && rest == 0 && k < field.size()) field[k++] = '-';
  std::reverse(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(k));
  return static_cast<std::int32_t>(k);
}

// Words and names

std::int32_t KRFread_word(std::string_view text, std::int32_t& position, std::span<char> field) {
  std::int32_t p = word_start(text, position, field);
  if (p == 0) return 0;
  const std::int32_t n = length_of(text);
  const std::size_t room = field.size();
  std::size_t count = 0;
  auto store = [&](char c) {
    if (count < room) field[count] = c;
    ++count;
  };
  if (at(text, p) != '"') {
    for (; p <= n && !is_blank_char(at(text, p)); ++p) store(at(text, p));
  } else {
    bool closed = false;
    for (++p; p <= n;) {
      const char c = at(text, p);
      if (c != '"') {
        store(c);
        ++p;
      } else if (p < n && at(text, p + 1) == '"') {
        store('"');
        p += 2;
      } else {
        ++p;
        closed = true;
        break;
      }
    }
    if (!closed) {
      // An unclosed string runs to the end of the text; its trailing blanks are not part of it.
      const auto trailing = static_cast<std::size_t>(n - KRFlen_trim(text));
      count -= trailing;
      for (std::size_t i = count; i < std::min(count + trailing, room); ++i) field[i] = ' ';
    }
  }
  position = p;
  return static_cast<std::int32_t>(std::min(count, room));
}

std::int32_t KRFread_name(std::string_view text, std::int32_t& position, std::span<char> field) {
  std::int32_t p = word_start(text, position, field);
  if (p == 0) return 0;
  const std::int32_t n = length_of(text);
  std::size_t count = 0;
  for (; p <= n && KRFis_name_char(at(text, p)); ++p, ++count)
    if (count < field.size()) field[count] = at(text, p);
  position = p;
  return static_cast<std::int32_t>(std::min(count, field.size()));
}

// Numbers

std::int32_t KRFread_int(std::string_view text, std::int32_t& position) {
  const std::int32_t n = length_of(text);
  std::int32_t p = KRFnext_nonblank(text, position);
  bool negative = false;
  if (p > n || !read_sign(text, p, negative)) {
    position = -(n + 1);
    return 0;
  }
  const std::int64_t limit = magnitude_limit(negative);
  const std::int32_t first = p;
  std::int64_t v = 0;
  for (; p <= n && is_digit(at(text, p)); ++p) {
    v = v * 10 + (at(text, p) - '0');
    if (v > limit) {
      position = -p;
      return 0;
    }
  }
  if (p == first) {
    position = -p;
    return 0;
  }
  position = p;
  return static_cast<std::int32_t>(negative ? -v : v);
}

double KRFread_real(std::string_view text, std::int32_t& position) {
  const std::int32_t n = length_of(text);
  std::int32_t p = KRFnext_nonblank(text, position);
  const std::int32_t start = p;
  bool negative = false;
  if (p > n || !read_sign(text, p, negative)) {
    position = -(n + 1);
    return 0.0;
  }
  std::int64_t digits = 0;
  bool point = false;
  for (; p <= n; ++p) {
    const char c = at(text, p);
    if (is_digit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) {
    position = -p;
    return 0.0;
  }
  // The value is read from the mantissa, and from the exponent when it has digits.
  std::int32_t end = p;
  if (p <= n && (at(text, p) == 'e' || at(text, p) == 'E' || at(text, p) == 'd' || at(text, p) == 'D')) {
    // The letter and its sign are taken even when no digit follows: the exponent is then 0.
    ++p;
    bool exponent_negative = false;
    if (p <= n && (at(text, p) == '-' || at(text, p) == '+')) {
      exponent_negative = at(text, p) == '-';
      ++p;
    }
    const std::int64_t limit = magnitude_limit(exponent_negative);
    const std::int32_t first_digit = p;
    std::int64_t exponent = 0;
    for (; p <= n && is_digit(at(text, p)); ++p) {
      exponent = exponent * 10 + (at(text, p) - '0');
      if (exponent > limit) {
        position = -p;
        return 0.0;
      }
    }
    if (p > first_digit) end = p;
  }
  position = p;
  // The double nearest to the number as written, as the library's other readers take it. The form
  // is checked above, so the reader refuses only a number beyond the range of a double.
  const std::optional<double> v = parse_fortran_real(text.substr(static_cast<std::size_t>(start - 1),
                                                                 static_cast<std::size_t>(end - start)));
  if (v) return *v;
  return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

std::int32_t KRFskip_separator(std::string_view text, std::int32_t position) {
  const std::int32_t n = length_of(text);
  const std::int32_t c = start_of(position);
  if (c > n) return n + 1;
  const std::int32_t d = KRFnext_nonblank(text, c);
  if (d <= n && is_separator(at(text, d))) return d + 1;
  if (d == c) return -c;
  return c;
}

IntRange KRFread_int_range(std::string_view text, std::int32_t& position, std::int32_t& first, std::int32_t& second) {
  const std::int32_t n = length_of(text);
  std::int32_t p = position;
  const std::int32_t a = KRFread_int(text, p);
  if (p < 0) {
    position = p;
    return kNoInteger;
  }
  first = a;
  position = p;
  const std::int32_t mark = KRFnext_nonblank(text, p);
  if (mark >= n || (at(text, mark) != '-' && at(text, mark) != '>')) return kSingleInteger;
  std::int32_t q = mark + 1;
  const std::int32_t b = KRFread_int(text, q);
  if (q < 0) return kSingleInteger;
  // "5 -3": a minus after a blank and directly before a number that is not negative is its sign.
  if (at(text, mark) == '-' && mark > p && !is_blank_char(at(text, mark + 1)) && b >= 0) return kSingleInteger;
  second = b;
  position = q;
  return kIntegerRange;
}

std::int32_t KRFread_int_item(std::string_view text, std::int32_t& position, std::int32_t& value,
                              std::int32_t* error_position) {
  return read_item(text, position, value, error_position, KRFread_int);
}

std::int32_t KRFread_real_item(std::string_view text, std::int32_t& position, double& value,
                               std::int32_t* error_position) {
  return read_item(text, position, value, error_position, KRFread_real);
}

std::int32_t KRFread_int_list(std::string_view text, std::int32_t& position, std::span<std::int32_t> values,
                              std::int32_t maximum, std::int32_t* error_position) {
  const std::size_t capacity = capacity_of(values.size(), maximum);
  return read_list(text, position, capacity, error_position, [&](std::int32_t& p, std::size_t& count) {
    std::int32_t a = 0, b = 0;
    const IntRange kind = KRFread_int_range(text, p, a, b);
    if (kind == kNoInteger) return false;
    p = KRFskip_separator(text, p);
    if (p < 0) return false;
    if (kind == kSingleInteger) {
      values[count++] = a;
      return true;
    }
    // A range stores as much of itself as there is room for.
    const std::int64_t step = b >= a ? 1 : -1;
    for (std::int64_t v = a; count < capacity; v += step) {
      values[count++] = static_cast<std::int32_t>(v);
      if (v == b) break;
    }
    return true;
  });
}

std::int32_t KRFread_real_list(std::string_view text, std::int32_t& position, std::span<double> values,
                               std::int32_t maximum, std::int32_t* error_position) {
  return read_list(text, position, capacity_of(values.size(), maximum), error_position,
                   [&](std::int32_t& p, std::size_t& count) {
                     const double v = KRFread_real(text, p);
                     if (p < 0) return false;
                     p = KRFskip_separator(text, p);
                     if (p < 0) return false;
                     values[count++] = v;
                     return true;
                   });
}

}  // namespace vx
