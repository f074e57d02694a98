// Lines of the line-oriented description files on the text-file units 60 to 99: connecting a unit to
// a file, reading lines and data lines (blank and "!" comment lines skipped), copying lines to an
// echo file, and the console messages of these readers. Failures are reported by codes and console
// lines, never through a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/text.hpp"

namespace vx {

/// Results of the line routines and of `CONNFL`.
inline constexpr std::int32_t kTextOk = 0;
inline constexpr std::int32_t kTextError = -100;
inline constexpr std::int32_t kTextEndOfFile = -101;

/// `CONNFL` access codes: read only; any other value reads and writes.
inline constexpr std::int32_t kAccessReadOnly = 1001;
inline constexpr std::int32_t kAccessReadWrite = 1002;
/// `CONNFL` status codes: the file must exist; a new file (an existing one is replaced); any other
/// value takes the file that exists or creates it.
inline constexpr std::int32_t kFileMustExist = 1101;
inline constexpr std::int32_t kFileNew = 1102;

/// The text without its trailing blanks as one console line; an all-blank text prints nothing.
void KRFwrite_message(std::string_view text);
/// The console line of a writer's failure that says what failed: "ERROR: <what> (<routine>)".
std::string KRFerror_line(std::string_view what, std::string_view routine);
/// What the system refused of the unit's file (`KRFunit_failure`), with the reason, as the console
/// line of a `KRFerror_line` of the routine; nothing when it refused nothing.
void KRFwrite_system_failure(std::int32_t unit, std::string_view routine);
/// A reader's or writer's console lines after a read or write of the unit failed:
/// `KRFwrite_system_failure`, then the routine's own line.
void KRFwrite_failure(std::int32_t unit, std::string_view fixed, std::string_view routine);

/// Connects the unit (60 to 99, not in use) to the named file for sequential text: kTextOk, or
/// kTextError after one console line saying why (after the system's refusal of a file to be
/// created, with its reason, when it refused one). An existing file keeps its contents; a created
/// one is empty and takes lines of at most 2048 characters. A name refused for the file to be
/// created (`KRFopen_unit`) is said in that line, or, given `refusal`, only there, for the caller
/// to report under its own name.
std::int32_t CONNFL(std::int32_t unit, std::string_view file_name, std::int32_t access, std::int32_t status,
                    std::string* refusal = nullptr);
inline std::int32_t KRFconnect_old(std::int32_t unit, std::string_view file_name, std::int32_t access) {
  return CONNFL(unit, file_name, access, kFileMustExist);
}
inline std::int32_t KRFconnect_new(std::int32_t unit, std::string_view file_name, std::int32_t access,
                                   std::string* refusal = nullptr) {
  return CONNFL(unit, file_name, access, kFileNew, refusal);
}

/// The next line into the blank-filled field (cut at its length): the length without trailing
/// blanks, kTextEndOfFile, or kTextError (also when the unit is not open).
std::int32_t KRFread_line(std::int32_t unit, std::span<char> line);
template <std::size_t N>
std::int32_t KRFread_line(std::int32_t unit, FixedText<N>& line) {
  return KRFread_line(unit, std::span<char>(line.data(), N));
}

/// Writes the line without its trailing blanks as one line (empty for an all-blank line): kTextOk
/// or kTextError.
std::int32_t KRFecho_line(std::int32_t unit, std::string_view line);

/// Reads up to the next line that is neither all blank nor a comment (first non-blank character
/// "!"); `length` is its length, or kTextEndOfFile / kTextError with the field all blank.
void KRFread_data_line(std::int32_t unit, std::span<char> line, std::int32_t& length);
template <std::size_t N>
void KRFread_data_line(std::int32_t unit, FixedText<N>& line, std::int32_t& length) {
  KRFread_data_line(unit, std::span<char>(line.data(), N), length);
}

/// `KRFread_data_line` for a line of any length: `line` holds the whole data line without its
/// trailing blanks, so no number is ever cut at a field's end; `length` as above, the line empty
/// at the end of the file or after a read error.
void KRFread_data_line(std::int32_t unit, std::string& line, std::int32_t& length);
/// `KRFread_data_line` that copies to the echo unit (0: none) every blank line it skips and, when
/// `echo` is set, every other line it reads. A failed copy gives `echo_result` and `length`
/// kTextError and a blank field; otherwise `echo_result` is kTextOk.
void KRFread_data_line_echo(std::int32_t unit, std::span<char> line, std::int32_t& length, std::int32_t echo_unit,
                            bool echo, std::int32_t& echo_result);
template <std::size_t N>
void KRFread_data_line_echo(std::int32_t unit, FixedText<N>& line, std::int32_t& length, std::int32_t echo_unit,
                            bool echo, std::int32_t& echo_result) {
  KRFread_data_line_echo(unit, std::span<char>(line.data(), N), length, echo_unit, echo, echo_result);
}

}  // namespace vx
