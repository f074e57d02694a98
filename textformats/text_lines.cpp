/*
 * Connects text files to numbered units, reads lines from them, copies lines to them and prints
 * messages on the console. The streams are looked up by unit number on each read or echo, so a
 * unit must be connected, as by CONNFL, before its lines are used. A read gives the trimmed length
 * of the line, or a status code in its place. When the stream itself breaks, the errno is handed
 * to the unit, and the failure printers ask the unit for its reason.
 */
#include "textformats/text_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "core/status.hpp"
#include "files/text_units.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

// The console lines of CONNFL.
constexpr std::string_view kNoSuchUnit = " Unit number does not exist (CONNFL)";
constexpr std::string_view kUnitInUse = " Unit number already opened (CONNFL)";
constexpr std::string_view kNoName = " File name has zero length (CONNFL)";
constexpr std::string_view kAlreadyOpen = " File is already open (CONNFL)";
constexpr std::string_view kNoFile = " File does not exist (CONNFL)";
constexpr std::string_view kReadOnlyNew = " Read only access not permitted for a new file (CONNFL)";
constexpr std::string_view kOpenFailed = " Error opening file (CONNFL)";

std::int32_t refused(std::string_view message) {
  KRFwrite_message(message);
  return kTextError;
}

void blank(std::span<char> line) { std::fill(line.begin(), line.end(), ' '); }

}  // namespace

// Trailing blanks are cut before printing, and a text of blanks alone prints nothing, not even an
// empty line.
void KRFwrite_message(std::string_view text) {
  const auto n = static_cast<std::size_t>(KRFlen_trim(text));
  if (n == 0) return;
  KRTstatus own;  // the console line carries no status message
  KRFwrite_line(text.substr(0, n), own);
}

std::string KRFerror_line(std::string_view what, std::string_view routine) {
  return named("ERROR: " + std::string(what), routine);
}

void KRFwrite_system_failure(std::int32_t unit, std::string_view routine) {
  if (const std::string system = KRFunit_failure(unit); !system.empty()) KRFwrite_message(KRFerror_line(system, routine));
}

// The system's reason comes first and is left out when the unit has none; the fixed line follows
// either way.
void KRFwrite_failure(std::int32_t unit, std::string_view fixed, std::string_view routine) {
  KRFwrite_system_failure(unit, routine);
  KRFwrite_message(fixed);
}

// Checks the unit, then the name, and only then touches the file. A status other than kFileNew or
// kFileMustExist opens the file if it is there and creates it otherwise, which read-only access
// rules out. Each failure prints its message here, except a refused name when the caller passes
// `refusal`: that text is handed over unprinted.
std::int32_t CONNFL(std::int32_t unit, std::string_view file_name, std::int32_t access, std::int32_t status,
                    std::string* refusal) {
  if (!KRFunit_exists(unit)) return refused(kNoSuchUnit);
  if (KRFunit_stream(unit) != nullptr) return refused(kUnitInUse);
  const std::string name(strip_blank_chars(file_name));
  if (name.empty()) return refused(kNoName);
  const bool read_only = access == kAccessReadOnly;
  const UnitAccess how = read_only ? UnitAccess::read : UnitAccess::read_write;
  std::error_code ec;
  // With an error_code the lookup does not throw; one that fails counts as a file that is not
  // there.
  const bool there = std::filesystem::exists(name, ec);
  const bool connected = KRFfile_connected(name);
  bool opened = false;
  std::string why;  // a refusal of the name
  if (status == kFileNew) {
    if (read_only) return refused(kReadOnlyNew);
    // A file open on another unit is not emptied under it: the open fails, as the run time's does.
    if (connected) return refused(kOpenFailed);
    opened = KRFopen_unit(unit, name, "REPLACE", how, &why);
  } else {
    if (connected) return refused(kAlreadyOpen);
    if (there || status == kFileMustExist) {
      // A file that is not there fails the open too, which says why the system finds none.
      opened = KRFopen_unit(unit, name, "OLD", how);
    } else if (read_only) {
      return refused(kReadOnlyNew);
    } else {
      opened = KRFopen_unit(unit, name, "REPLACE", how, &why);
    }
  }
  if (opened) return kTextOk;
  // Only the REPLACE opens can fill `why`; when they do, it takes the place of both the system's
  // reason and the fixed text.
  if (const std::string system = KRFunit_failure(unit); why.empty() && !system.empty())
    KRFwrite_message(named(" " + system, "CONNFL"));
  if (!there && status == kFileMustExist) return refused(kNoFile);
  if (why.empty()) return refused(kOpenFailed);
  if (refusal == nullptr) return refused(named(" " + why, "CONNFL"));
  *refusal = why;
  return kTextError;
}

// The result is the length without trailing blanks, so 0 means a blank line, not the end. With a
// field of 5, "abcdefg" leaves "abcde" and gives 5; the next call starts on the following line.
std::int32_t KRFread_line(std::int32_t unit, std::span<char> line) {
  blank(line);
  std::iostream* in = KRFunit_stream(unit);
  if (in == nullptr) return kTextError;
  errno = 0;  // what a failing read of the stream leaves is its reason
  std::size_t k = 0;
  bool any = false;
  // Character by character into the field; what does not fit is read and dropped.
  for (int c = in->get(); c != std::char_traits<char>::eof(); c = in->get()) {
    any = true;
    if (c == '\n') break;
    if (k < line.size()) line[k++] = static_cast<char>(c);
  }
  // End of file after some characters is no failure: a last line without a line end is returned as
  // a line, and the next call reports the end.
  if (in->bad() || (!any && !in->eof())) {
    KRFunit_read_failed(unit, errno);
    blank(line);
    return kTextError;
  }
  if (!any) return kTextEndOfFile;
  return KRFlen_trim(std::string_view(line.data(), line.size()));
}

std::int32_t KRFecho_line(std::int32_t unit, std::string_view line) {
  std::iostream* out = KRFunit_stream(unit);
  if (out == nullptr) return kTextError;
  const auto n = static_cast<std::size_t>(KRFlen_trim(line));
  const std::size_t record = KRFunit_record_length(unit);
  // A record length of 0 sets no limit. A line that is too long is refused whole, before anything
  // is written.
  if (record != 0 && n > record) return kTextError;
  out->write(line.data(), static_cast<std::streamsize>(n));
  out->put('\n');
  return out->good() ? kTextOk : kTextError;
}

void KRFread_data_line(std::int32_t unit, std::span<char> line, std::int32_t& length) {
  std::int32_t echo_result = kTextOk;
  KRFread_data_line_echo(unit, line, length, 0, false, echo_result);
}

void KRFread_data_line(std::int32_t unit, std::string& line, std::int32_t& length) {
  line.clear();
  std::iostream* in = KRFunit_stream(unit);
  if (in == nullptr) {
    length = kTextError;
    return;
  }
  for (;;) {
    errno = 0;
    if (!std::getline(*in, line)) {
      length = in->bad() ? kTextError : kTextEndOfFile;
      if (in->bad()) KRFunit_read_failed(unit, errno);
      line.clear();
      return;
    }
    const std::int32_t n = KRFlen_trim(line);
    line.resize(static_cast<std::size_t>(n));
    // KRFnext_nonblank counts from 1, hence the - 1: for "  ! note" it gives 3, and index 2 holds
    // the "!". The n > 0 test must come first, as a blank line has no such character.
    if (n > 0 && line[static_cast<std::size_t>(KRFnext_nonblank(line, 1) - 1)] != '!') {
      length = n;
      return;
    }
  }
}

// Echo unit 0 turns copying off. A failed copy sets both results to kTextError, while a failed
// read leaves `echo_result` at kTextOk, so the caller can tell them apart.
void KRFread_data_line_echo(std::int32_t unit, std::span<char> line, std::int32_t& length, std::int32_t echo_unit,
                            bool echo, std::int32_t& echo_result) {
  echo_result = kTextOk;
  // A view of the caller's field, so it shows each newly read line without being renewed.
  const std::string_view text(line.data(), line.size());
  for (;;) {
    const std::int32_t n = KRFread_line(unit, line);
    if (n < 0) {
      blank(line);
      length = n;
      return;
    }
    // Blank lines are always copied, the others only when asked for.
    if (echo_unit != 0 && (n == 0 || echo) && KRFecho_line(echo_unit, text) != kTextOk) {
      blank(line);
      length = echo_result = kTextError;
      return;
    }
    if (n > 0 && text[static_cast<std::size_t>(KRFnext_nonblank(text, 1) - 1)] != '!') {
      length = n;
      return;
    }
  }
}

}  // namespace vx
