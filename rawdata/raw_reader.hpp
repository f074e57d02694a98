// The reader of the acquisition system's raw data files: one current file for the whole process,
// with the header state cached for it; items by name (integers, reals, texts) and spectrum counts,
// decompressed when the data section is compressed. Every message goes to the status object that
// the caller set for the call, with severity F, facility 6, code 2.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/status.hpp"

namespace vx {

/// Error codes of the reader's routines.
enum RawError : std::int32_t {
  kRawOk = 0,
  kRawNotCurrent = 1,     // the file is not current and cannot be made current
  kRawRunid00000 = 2,     // characters 4 to 8 of the name are "00000"
  kRawNoItem = 3,         // no item of that name
  kRawReadFailed = 4,     // a read failed, or the item was refused
  kRawExpandFailed = 5,   // a compressed spectrum could not be expanded
  kRawBadCompression = 6, // a compression type other than 0 and 1
};

/// Sets the status object that the reader's messages go to, for as long as the scope lives; without
/// one they are dropped.
class RawReporterScope {
 public:
  explicit RawReporterScope(KRTstatus& status);
  ~RawReporterScope();
  RawReporterScope(const RawReporterScope&) = delete;
  RawReporterScope& operator=(const RawReporterScope&) = delete;

 private:
  KRTstatus* previous_;
};

/// The cached state of the current file.
struct RawHeaderState {
  std::string name;                // the current file name, whole; empty when no file is current
  std::int32_t ver1 = 0;
  std::array<std::int32_t, 10> table{};  // words 22 to 31
  std::array<std::int32_t, 8> ver{};     // VER2 to VER9
  std::int32_t ndet = 0, nmon = 0, nuse = 0, nsep = 0, ntrg = 0, nsp1 = 0, ntc1 = 0, ulen = 0, nper = 0;
  std::array<std::int32_t, 32> dhdr{};
};

/// The state of the current file (name empty when none is current).
const RawHeaderState& raw_header_state();

/// Position of the last non-blank character, 0 for a blank text.
std::int32_t LAST_NONBLANK(std::string_view text);

/// Hands tag + message + suffix to the status object set by a `RawReporterScope` (severity F,
/// facility 6, code 2); dropped when none is set.
void REPORT_GET_ERROR(std::string_view tag, std::string_view message, std::string_view suffix = " ");

/// Reads `count` words (at most buffer.size()) from the word address (from 1) of the open file into
/// the buffer with one positioned read; status 0 on success, else the number of the 512-byte record
/// that holds the first word not read (-1 for an address below 1, a count beyond the buffer or no
/// open file).
void READ_RAW_WORDS(std::int64_t address, std::int64_t count, std::span<std::int32_t> buffer,
                    std::int32_t& status);

/// The live-name tests: names that the acquisition is still writing.
bool IS_DAE_NAME(std::string_view name);
bool IS_CRPT_NAME(std::string_view name);

/// Makes the file current and fills the cached state; false (with "NTRG problem" or a "GET" message
/// for a file whose counts or sections do not fit inside it) when it cannot. Trailing blanks of the
/// name are not part of it. After a failure, `refused` is the system's reason (errno) when the system
/// finds no file at the name or refuses its open (EISDIR for a folder), 0 otherwise.
bool READ_RAW_HEADER(std::string_view name, int* refused = nullptr);
/// Makes the file current unless it already is; error 0 or 1.
void OPEN_DATA_FILE(std::string_view name, std::int32_t& ntc1, std::int32_t& ndet, std::int32_t& nuse,
                    std::int32_t& error);
/// Re-reads the counts of the current file when its name is live.
void REFRESH_LIVE_HEADER();
/// No file is current afterwards.
void CLOSE_DATA_FILE();
/// Closes the file and drops the reporter: the state at load (for tests).
void raw_reader_reset();

/// Integer items into the values (their size is the room: nothing is written past it).
void GETPARI(std::string_view file_name, std::string_view item, std::span<std::int32_t> values,
             std::int32_t& length_out, std::int32_t& error);
/// Real items, converted from VAX F_floating to IEEE single.
void GETPARR(std::string_view file_name, std::string_view item, std::span<float> values, std::int32_t& length_out,
             std::int32_t& error);
/// Text items: the values hold values.size() / element_length elements of element_length characters
/// each, one after the other; each value is cut or blank-padded to its element.
void GETPARC(std::string_view file_name, std::string_view item, std::span<char> values, std::size_t element_length,
             std::int32_t& length_out, std::int32_t& error);

/// The counts of `count` consecutive spectra from `first` (numbered over all periods), NTC1 + 1 a
/// spectrum, one after the other in the buffer (its size is the buffer length).
void GETDAT(std::string_view file_name, std::int32_t first, std::int32_t count, std::span<std::int32_t> buffer,
            std::int32_t& error);

/// Expands one byte-delta stream from value `first` (1-based) into the values; status 1 or 3 is
/// success, 2, 4 and 6 failure.
std::int32_t EXPAND_BYTE_DELTAS(std::span<const std::uint8_t> bytes, std::int32_t first, std::span<std::int32_t> values);

/// VAX F_floating, as 32-bit little-endian words of the file, to IEEE single and back.
float vax_to_ieee_float(std::uint32_t word);
std::uint32_t ieee_to_vax_float(float value);

}  // namespace vx
