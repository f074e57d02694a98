// What the reader's own files share: the module state with its open handle, word reads, the section
// addresses and sizes the counts give, the log-line walk, and the texts of the reader's messages.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "core/text.hpp"
#include "rawdata/raw_reader.hpp"

namespace vx::raw {

// The texts of the reader's messages, each behind its routine's tag.
namespace msg {
inline constexpr std::string_view kProblem = " problem";  // after the name of a count, "NTRG problem"
inline constexpr std::string_view kRunid00000 = "Runid is 00000";
inline constexpr std::string_view kFile = "File ";
inline constexpr std::string_view kNotFound = " not found";
inline constexpr std::string_view kAccess = "Access requested to ";
inline constexpr std::string_view kWhen = " when ";
inline constexpr std::string_view kOpen = " open";
inline constexpr std::string_view kReadError = "Error in reading data from file ";
inline constexpr std::string_view kSeAdjust = "GETPAR needs adjusting to take account of SE";
inline constexpr std::string_view kInvalidSe = "Invalid SE block ";
inline constexpr std::string_view kMultipleRegimes = "Multiple time regimes....GETPAR needs changing";
inline constexpr std::string_view kNoVer7 = "No USER section, so no VER7 parameter";
inline constexpr std::string_view kNoStatus = "STATUS section is not available";
inline constexpr std::string_view kCannotAccess = "Cannot access ";
inline constexpr std::string_view kUtInvalid = "UT array invalid: ";
inline constexpr std::string_view kUseTim1 = "Please edit your code to specify 'TIM1' instead of 'TCB1'";
inline constexpr std::string_view kNoUserData = "No user data in this file";
inline constexpr std::string_view kNoNotes = " No notes were made";
inline constexpr std::string_view kNotesCut = "Not enough space to return all of NOTES section";
inline constexpr std::string_view kBufferSmall = "buffer not big enough for number of spectra requested";
// Lines on the process's standard output.
inline constexpr std::string_view kCouldNotOpen = " File could not be opened. Status=";
inline constexpr std::string_view kNtrgLine = " NTRG problem";
}  // namespace msg

// Routine tags.
inline constexpr std::string_view kTagHeader = "GET";
inline constexpr std::string_view kTagOpen = "OPEN_DATA_FILE";
inline constexpr std::string_view kTagInt = "GETPARI";
inline constexpr std::string_view kTagReal = "GETPARR";
inline constexpr std::string_view kTagText = "GETPARC";
inline constexpr std::string_view kTagCounts = "GETDAT";

/// The parts of a file that a hostile header can put outside it; `kOutside` holds their messages.
enum class Part : int { kHeader, kRun, kInstrument, kSe, kDae, kTcb, kUser, kData, kLog };
inline constexpr std::string_view kOutside[] = {
    "header block outside the file",  "run section outside the file", "instrument section outside the file",
    "SE section outside the file",    "DAE section outside the file", "TCB section outside the file",
    "user section outside the file",  "data section outside the file", "log section outside the file",
};
inline std::string_view outside_text(Part part) { return kOutside[static_cast<int>(part)]; }

/// The reader's module state: the cached header and the handle it was read from.
struct ReaderModule {
  RawHeaderState header;
  int fd = -1;
  std::int64_t file_words = 0;  // whole words in the file when it was last opened or refreshed
  KRTstatus* reporter = nullptr;
};
ReaderModule& reader();

/// Reads count words from a word address straight into the destination, with one positioned read;
/// returns the whole words read (count on success). Nothing is read outside the open file.
std::int64_t read_words(std::int64_t address, std::int64_t count, void* destination);
inline bool read_word(std::int64_t address, std::int32_t& value) { return read_words(address, 1, &value) == 1; }

/// Whether count words from first lie inside the file (count 0: first may be one past the end).
inline bool inside_file(std::int64_t first, std::int64_t count) {
  const std::int64_t words = reader().file_words;
  return first >= 1 && count >= 0 && count <= words && first - 1 <= words - count;
}

/// Products and sums of counts that saturate instead of overflowing: a size too large for 64 bits
/// is just outside every file.
inline std::int64_t mul_sat(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::int64_t>::max() : r;
}
inline std::int64_t add_sat(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::int64_t>::max() : r;
}

// Section addresses of the table (words 22 to 31): the two versions differ from word 27 on.
inline std::int64_t run_address(const RawHeaderState& h) { return h.table[0]; }
inline std::int64_t instrument_address(const RawHeaderState& h) { return h.table[1]; }
inline std::int64_t se_address(const RawHeaderState& h) { return h.table[2]; }
inline std::int64_t dae_address(const RawHeaderState& h) { return h.table[3]; }
inline std::int64_t tcb_address(const RawHeaderState& h) { return h.table[4]; }
inline std::int64_t user_address(const RawHeaderState& h) { return h.ver1 == 1 ? 0 : h.table[5]; }
inline std::int64_t data_address(const RawHeaderState& h) { return h.ver1 == 1 ? h.table[5] : h.table[6]; }
inline std::int64_t log_address(const RawHeaderState& h) { return h.ver1 == 1 ? h.table[6] : h.table[7]; }
inline std::int64_t log_end(const RawHeaderState& h) { return h.ver1 == 1 ? h.table[7] : h.table[8]; }
inline bool log_present(const RawHeaderState& h) {
  return h.ver1 == 1 ? log_address(h) != 0 : log_address(h) > 0;
}
inline std::int32_t version(const RawHeaderState& h, int n) { return h.ver[static_cast<std::size_t>(n - 2)]; }

/// Start of the per-detector tables of the instrument section.
inline std::int64_t detector_tables(const RawHeaderState& h) {
  return instrument_address(h) + 70 + 2 * std::int64_t{h.nmon};
}

// Section sizes in words, from the counts (each count at most 2^31, so none overflows).
inline std::int64_t sins_words(const RawHeaderState& h) {
  return 70 + 2 * std::int64_t{h.nmon} + (std::int64_t{h.nuse} + (version(h, 2) == 1 ? 6 : 5)) * h.ndet;
}
inline std::int64_t se_head_words(const RawHeaderState& h) { return version(h, 4) == 1 ? 34 : 66; }
inline std::int64_t ssen_words(const RawHeaderState& h) {
  return version(h, 4) == 1 ? 34 + 24 * std::int64_t{h.nsep} : 66 + 32 * std::int64_t{h.nsep};
}
inline std::int64_t spb_words(const RawHeaderState& h) { return version(h, 4) == 1 ? 32 : 64; }
inline std::int64_t sdae_words(const RawHeaderState& h) {
  return 65 + (version(h, 5) == 1 ? 3 : 5) * std::int64_t{h.ndet};
}
inline std::int64_t stcb_words(const RawHeaderState& h) { return std::int64_t{h.ntc1} + 289; }
inline std::int64_t channels(const RawHeaderState& h) { return std::int64_t{h.ntc1} + 1; }
inline std::int64_t all_spectra(const RawHeaderState& h) { return mul_sat(std::int64_t{h.nsp1} + 1, h.nper); }

/// Text words of a version-2 log line of k characters (the length word not counted).
inline std::int64_t line_words(std::int64_t k) { return (k - 1) / 4 + 1; }

/// Walks the length words of version-2 log lines, reading the log a block of words at a time.
class LogLines {
 public:
  explicit LogLines(std::int64_t first) : next_(first) {}
  /// The next line's length and the address of its text; false when its length word cannot be read.
  bool next(std::int32_t& length, std::int64_t& text);

 private:
  std::int64_t next_;
  std::int64_t block_first_ = 0;
  std::vector<std::int32_t> block_;
};

/// The number of log lines of a present log (the version word read from the file); false when a
/// word it needs cannot be read.
bool log_line_count(const RawHeaderState& h, std::int32_t& log_version, std::int64_t& count);

/// Whether the name is the current file's (a blank name never is).
inline bool is_current(std::string_view name) {
  const std::string& current = reader().header.name;
  return !current.empty() && trim_right(name) == current;
}
/// Characters 4 to 8 of the name are "00000".
inline bool runid_00000(std::string_view name) { return name.size() >= 8 && name.substr(3, 5) == "00000"; }

/// "Access requested to " + name + " when " + current name + " open", under the tag.
void report_access_refused(std::string_view tag, std::string_view name);
/// "Error in reading data from file " + name, under the tag.
void report_read_error(std::string_view tag, std::string_view name);

/// A two-character block or table number after a prefix: digits and blanks, at least one digit;
/// -1 when the characters are not a number, -2 when the name is longer than prefix and number.
std::int32_t block_number(std::string_view item, std::size_t prefix_length);

}  // namespace vx::raw
