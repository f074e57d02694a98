#include "textformats/text_io.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "core/status.hpp"

namespace vx {

namespace {

// Large blocks: a file of a hundred megabytes is a hundred reads, not a million.
constexpr std::size_t kBlock = std::size_t{1} << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_nocase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != word[i]) return false;
  return true;
}

// The value of a number whose digits from_chars found beyond the range of a double: zero when its
// order of magnitude is negative (an underflow keeps its sign), nothing when it is positive.
std::optional<double> out_of_range(std::string_view mantissa, long long exponent, bool negative) {
  long long order = 0;
  const auto point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const auto first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) {
    order = static_cast<long long>(whole.size() - first);
  } else if (point != std::string_view::npos) {
    const std::string_view frac = mantissa.substr(point + 1);
    const auto nz = frac.find_first_not_of('0');
    order = -static_cast<long long>(nz == std::string_view::npos ? 0 : nz);
  }
  if (exponent + order <= 0) return negative ? -0.0 : 0.0;
  return std::nullopt;
}

/// What the system refused, with why, under the routine's name, then the fixed line; only the fixed
/// line when the system refused nothing.
std::vector<std::string> failure_lines(const std::string& refused, std::string_view fixed, std::string_view routine) {
  if (refused.empty()) return {std::string(fixed)};
  return {named(refused, routine), std::string(fixed)};
}

}  // namespace

// ---- LineSource ----

LineSource::~LineSource() { close(); }

bool LineSource::open(std::string_view name) {
  close();
  name_ = std::string(name);
  refused_.clear();
  if (name.find('\0') != std::string_view::npos) return false;
  file_ = std::fopen(name_.c_str(), "rb");
  if (!file_) {
    refused_ = refused_by_system(name_, SystemRefusal::open, errno);
    return false;
  }
  // A folder opens for reading and only its reads fail: it is refused here, with their reason.
  struct stat st {};
  if (::fstat(::fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    refused_ = refused_by_system(name_, SystemRefusal::open, EISDIR);
    return false;
  }
  // The blocks are read straight into our own buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (buffer_.size() < kBlock) buffer_.resize(kBlock);
  begin_ = end_ = 0;
  at_eof_ = failed_ = false;
  return true;
}

void LineSource::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  begin_ = end_ = 0;
  at_eof_ = true;
  failed_ = false;
}

bool LineSource::fill() {
  if (!file_ || at_eof_ || failed_) return false;
  // Keep the unfinished line at the front; a line longer than the buffer doubles it.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  if (got == 0) {
    if (std::ferror(file_)) {
      failed_ = true;
      refused_ = refused_by_system(name_, SystemRefusal::read, errno);
    } else {
      at_eof_ = true;
    }
    return false;
  }
  return true;
}

std::vector<std::string> LineSource::failure(std::string_view fixed, std::string_view routine) const {
  return failure_lines(refused_, fixed, routine);
}

ReadOutcome LineSource::next_line(std::string_view& line) {
  line = {};
  if (!file_) return failed_ ? ReadOutcome::error : ReadOutcome::end_of_file;
  std::size_t searched = begin_;
  for (;;) {
    const char* data = buffer_.data();
    if (const void* nl = std::memchr(data + searched, '\n', end_ - searched)) {
      const auto pos = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
      std::size_t stop = pos;
      if (stop > begin_ && data[stop - 1] == '\r') --stop;
      line = std::string_view(data + begin_, stop - begin_);
      begin_ = pos + 1;
      return ReadOutcome::ok;
    }
    const std::size_t offset = end_ - begin_;  // what has been searched, relative to the line start
    if (!fill()) break;
    searched = begin_ + offset;
  }
  if (failed_) return ReadOutcome::error;
  if (begin_ == end_) return ReadOutcome::end_of_file;
  // A last line without a line end.
  line = std::string_view(buffer_.data() + begin_, end_ - begin_);
  begin_ = end_;
  return ReadOutcome::ok;
}

// ---- LineSink ----

namespace {
constexpr std::size_t kSinkFlush = std::size_t{1} << 20;
}

bool LineSink::create(std::string_view name) {
  file_.discard();
  ok_ = false;
  buffer_.clear();
  const OutputOpen opened = file_.open(name);
  refusal_ = opened.refusal();
  if (!opened) return false;
  buffer_.reserve(kSinkFlush + 4096);
  ok_ = true;
  return true;
}

bool LineSink::write_line(std::string_view text) {
  if (!ok_) return false;
  buffer_.append(text);
  buffer_.push_back('\n');
  // One buffer, our own, so that a failing write is seen at the write that fails.
  if (buffer_.size() >= kSinkFlush) {
    ok_ = file_.write(buffer_);
    buffer_.clear();
  }
  return ok_;
}

bool LineSink::close() {
  if (!file_.is_open()) {
    ok_ = false;
    return false;
  }
  if (ok_ && !buffer_.empty()) ok_ = file_.write(buffer_);
  buffer_.clear();
  const bool result = ok_ ? file_.finish() : (file_.discard(), false);
  ok_ = false;  // nothing more can be written
  return result;
}

std::vector<std::string> LineSink::failure(std::string_view fixed, std::string_view routine) const {
  if (!refusal_.empty()) return {named(refusal_, routine)};
  return failure_lines(file_.failure(), fixed, routine);
}

// ---- numbers ----

std::optional<double> parse_fortran_real(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view body = text.substr(i);
  if (same_nocase(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (same_nocase(body, "inf") || same_nocase(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

  const std::size_t mant_begin = i;
  std::size_t digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::size_t mant_end = i;

  // The exponent: "E", "e", "D", "d", each with an optional sign, or a sign alone.
  bool exp_marker_e = true;  // an exponent from_chars reads as written
  std::size_t exp_begin = n;
  if (i < n) {
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      exp_marker_e = c == 'E' || c == 'e';
      ++i;
      if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    } else if (c == '+' || c == '-') {
      exp_marker_e = false;
      ++i;
    } else {
      return std::nullopt;
    }
    exp_begin = i;
    if (i == n) return std::nullopt;
    while (i < n && is_digit(text[i])) ++i;
    if (i != n) return std::nullopt;
  }

  double value = 0;
  std::from_chars_result r{};
  const char* last = text.data() + n;
  if (exp_marker_e) {
    // Only a leading "+" stands in from_chars' way.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    r = std::from_chars(first, last, value, std::chars_format::general);
  } else {
    // The same number with its exponent spelled "e": rewritten on the stack when it is short.
    char small[128];
    std::string large;
    char* out = small;
    const std::size_t need = n + 2;
    if (need > sizeof small) {
      large.resize(need);
      out = large.data();
    }
    std::size_t k = 0;
    if (negative) out[k++] = '-';
    std::memcpy(out + k, text.data() + mant_begin, mant_end - mant_begin);
    k += mant_end - mant_begin;
    out[k++] = 'e';
    const char sign = text[exp_begin - 1];
    if (sign == '-') out[k++] = '-';
    std::memcpy(out + k, text.data() + exp_begin, n - exp_begin);
    k += n - exp_begin;
    last = out + k;
    r = std::from_chars(out, last, value, std::chars_format::general);
  }
  if (r.ptr != last) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    long long exponent = 0;
    if (exp_begin < n) {
      const std::string_view ed = text.substr(exp_begin);
      // An exponent too long for a long long is far beyond either limit.
      const auto er = std::from_chars(ed.data(), ed.data() + ed.size(), exponent);
      if (er.ec != std::errc()) exponent = std::numeric_limits<int>::max();
      if (text[exp_begin - 1] == '-') exponent = -exponent;
    }
    return out_of_range(text.substr(mant_begin, mant_end - mant_begin), exponent, negative);
  }
  if (r.ec != std::errc()) return std::nullopt;
  return value;
}

namespace {

bool parse_item(std::string_view token, double& out) {
  const auto v = parse_fortran_real(token);
  if (!v) return false;
  out = *v;
  return true;
}

// An integer item: an optional sign and digits only, within the 32-bit range.
bool parse_item(std::string_view token, std::int32_t& out) {
  const char* first = token.data();
  const char* last = first + token.size();
  if (first != last && *first == '+') {
    ++first;
    if (first == last || !is_digit(*first)) return false;
  }
  std::int32_t v = 0;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  out = v;
  return true;
}

template <class T>
ReadOutcome list_read_values(LineSource& source, std::span<T> values) {
  if (values.empty()) return skip_line(source);
  std::size_t count = 0;
  // A comma after a value separates it from the next; a comma with no value before it, from the
  // start of the read or from another comma, stands for a missing value.
  bool after_value = false;
  std::string_view line;
  while (count < values.size()) {
    const ReadOutcome got = source.next_line(line);
    if (got != ReadOutcome::ok) return got;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p != end) {
      const char c = *p;
      if (is_blank(c)) {
        ++p;
        continue;
      }
      if (c == ',') {
        if (!after_value) return ReadOutcome::error;
        after_value = false;
        ++p;
        continue;
      }
      const char* start = p;
      while (p != end && !is_blank(*p) && *p != ',') ++p;
      if (!parse_item(std::string_view(start, static_cast<std::size_t>(p - start)), values[count]))
        return ReadOutcome::error;
      after_value = true;
      if (++count == values.size()) break;
    }
  }
  return ReadOutcome::ok;
}

}  // namespace

ReadOutcome list_read(LineSource& source, std::span<double> values) { return list_read_values(source, values); }

ReadOutcome list_read(LineSource& source, std::span<std::int32_t> values) {
  return list_read_values(source, values);
}

ReadOutcome fixed_read(LineSource& source, std::span<double> values, int per_line, int width) {
  if (values.empty()) return skip_line(source);
  if (per_line <= 0 || width <= 0) return ReadOutcome::error;
  const auto w = static_cast<std::size_t>(width);
  char small[64];
  std::string large;
  char* field = small;
  if (w > sizeof small) {
    large.resize(w);
    field = large.data();
  }
  std::size_t count = 0;
  std::string_view line;
  while (count < values.size()) {
    const ReadOutcome got = source.next_line(line);
    if (got != ReadOutcome::ok) return got;
    for (int k = 0; k < per_line && count < values.size(); ++k, ++count) {
      const std::size_t from = static_cast<std::size_t>(k) * w;
      const std::string_view text = from < line.size() ? line.substr(from, w) : std::string_view{};
      // Blanks within a field are not significant; a field of blanks is zero.
      std::size_t len = 0;
      for (char c : text)
        if (c != ' ' && c != '\t') field[len++] = c;
      if (len == 0) {
        values[count] = 0.0;
        continue;
      }
      const auto v = parse_fortran_real(std::string_view(field, len));
      if (!v) return ReadOutcome::error;
      values[count] = *v;
    }
  }
  return ReadOutcome::ok;
}

ReadOutcome skip_line(LineSource& source) {
  std::string_view line;
  return source.next_line(line);
}

}  // namespace vx
