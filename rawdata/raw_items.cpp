// Items of the current raw file by name: integers, reals converted from VAX F_floating, and texts.
// Each reader's table lists its items in lookup order; the values' size is the caller's room, and an
// item longer than the room is cut to it.
#include <algorithm>
#include <cstring>
#include <string>

#include "rawdata/raw_reader.hpp"
#include "rawdata/raw_reader_detail.hpp"

namespace vx {
namespace {

using namespace raw;

/// One call of GETPARI or GETPARR: the values and what the item did.
template <class T>
struct NumberCall {
  std::string_view tag;
  std::string_view file_name;
  std::string_view item;  // without trailing blanks
  std::span<T> values;
  const RawHeaderState& h;
  // Must stay declared after values, since its initializer calls room size on them. An item that
  // only advises or refuses therefore returns the room as its length.
  std::int64_t length = static_cast<std::int64_t>(values.size());  // the room until an item is delivered
  std::int32_t error = kRawOk;
  // Kept apart from error so that an item can carry on after a failed read; number_item turns it
  // into one report and kRawReadFailed, unless the item has set an error of its own.
  bool read_failed = false;

  [[nodiscard]] std::int64_t room() const { return static_cast<std::int64_t>(values.size()); }

  /// Reads an item of count words from the address, as far as the room goes; returns the words read.
  std::int64_t words(std::int64_t address, std::int64_t count) {
    // A count of zero or less reads nothing, and a long item is cut without an error: with room
    // for 10, an item of 94 words gives 10, while one of 3 words leaves the last 7 values as they
    // were.
    length = std::clamp<std::int64_t>(count, 0, room());
    if (length == 0) return 0;
    const std::int64_t got = read_words(address, length, values.data());
    // A short read leaves length at the number asked for and only raises the flag; the returned
    // count tells the caller how many values are really there.
    if (got != length) read_failed = true;
    return got;
  }
  /// An item of reals: the words as read, converted.
  void reals(std::int64_t address, std::int64_t count) {
    // The raw words land in the float storage first and are converted in place, so only the words
    // actually read may be touched; converting the others would garble the values the caller
    // preset.
    const std::int64_t got = words(address, count);
    for (std::int64_t i = 0; i < got; ++i) {
      std::uint32_t w = 0;
      // Copies the bits rather than the number: until it is converted, the stored pattern is not a
      // meaningful IEEE value.
      std::memcpy(&w, &values[static_cast<std::size_t>(i)], 4);
      values[static_cast<std::size_t>(i)] = vax_to_ieee_float(w);
    }
  }
  /// An item of one value known without reading.
  void value(T v) {
    // With an empty room nothing is written and the length becomes 0, without an error.
    length = std::min<std::int64_t>(1, room());
    if (length > 0) values[0] = v;
  }
  /// A single word read from the file.
  void word(std::int64_t address) { words(address, 1); }
  /// The item is refused: error 4, the values untouched, the room as length out.
  void refuse(std::string_view message) {
    // An empty message refuses silently: the caller gets the error code but no report.
    if (!message.empty()) REPORT_GET_ERROR(tag, message);
    error = kRawReadFailed;
  }
  void refuse(std::string_view message, std::string_view what) {
    refuse(std::string(message) + std::string(what));
  }
  // Reports only: the error, the values and the length stay as they are, so the call can still
  // succeed.
  void advise(std::string_view message) { REPORT_GET_ERROR(tag, message); }
};

using IntCall = NumberCall<std::int32_t>;
using RealCall = NumberCall<float>;

/// One call of GETPARC: elements of the caller's length, blanked before the item is read.
struct TextCall {
  std::string_view file_name;
  std::string_view item;
  std::span<char> values;
  std::size_t element_length;
  const RawHeaderState& h;
  std::int64_t elements = 0;
  // The length a refused item gives back, because refuse does not change it.
  std::int64_t length = 1;
  std::int32_t error = kRawOk;

  /// The text of count words from the address; blank where nothing could be read.
  static std::string text(std::int64_t address, std::int64_t count) {
    // Four characters to a word; a negative count gives an empty text and skips the read.
    std::string t(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)) * 4, ' ');
    // The result of the read is not looked at, so a failed text read shows up as blanks and not as
    // an error code.
    if (!t.empty()) read_words(address, count, t.data());
    return t;
  }
  /// Element index (from 0) := the text, cut to the element.
  void set(std::int64_t index, std::string_view t) {
    // Entries past the caller's room are dropped here, so the item readers can set fixed positions
    // without testing the room: with 3 elements, USER's fields 4 to 8 simply vanish.
    if (index < 0 || index >= elements) return;
    // Copies no padding: the rest of the element is blank only because GETPARC filled the whole
    // array with blanks beforehand.
    std::copy_n(t.data(), std::min(t.size(), element_length),
                values.data() + static_cast<std::size_t>(index) * element_length);
  }
  // Independent of set: an item may deliver 32 elements although it filled just two of them, the
  // others staying blank.
  void deliver(std::int64_t count) { length = std::min(count, elements); }
  void refuse(std::string_view message) {
    REPORT_GET_ERROR(kTagText, std::string(message) + std::string(item));
    error = kRawReadFailed;
  }
};

// One row of a lookup table. The readers are plain function pointers, so a lambda used in a table
// must not capture anything.
template <class Call>
struct Item {
  std::string_view name;
  bool prefix;  // the name is a prefix followed by a block or table number
  void (*read)(Call&);
};

template <class Call, std::size_t N>
const Item<Call>* find_item(const Item<Call> (&table)[N], std::string_view item) {
  // The first match wins, and a prefix row takes every name that begins with its letters. An exact
  // name starting with "SE", "RSE", "UT" or "CSE" would have to stand before that row to be
  // reachable.
  for (const Item<Call>& e : table)
    if (e.prefix ? item.starts_with(e.name) : item == e.name) return &e;
  return nullptr;
}

/// The address of SE block n of the item (SEnn, RSEnn, CSEnn), or 0 when there is no such block.
std::int64_t se_block(const RawHeaderState& h, std::string_view item, std::size_t prefix_length) {
  const std::int32_t n = block_number(item, prefix_length);
  if (version(h, 4) == 1 || n < 0 || n > h.nsep) return 0;
  // Blocks are 32 words apart: block 1 starts 66 words after the section's address, block 2 at 98.
  // The 0 returned above can mean "no block" because the file's words are numbered from 1.
  return se_address(h) + 34 + 32 * std::int64_t{n};
}

/// Words of the status section within the room: at most R - 32, and 65.
std::int64_t status_words(const RawHeaderState& h, std::int64_t room) {
  // The section starts at word 32 and ends before the run section: a run address of 60 leaves 28
  // words, one of 126 leaves 94, cut to 65. The result can be zero or negative, which
  // status_section handles.
  return std::min({run_address(h) - 32, room, std::int64_t{65}});
}

// Shared by the integer and real status items, which differ only in the deliver step (words as
// read, or converted). An empty section, or an empty room, gives length 0 and advice but no error.
template <class Call, class Deliver>
void status_section(Call& c, Deliver deliver) {
  const std::int64_t n = status_words(c.h, c.room());
  if (n < 1) {
    c.length = 0;
    c.advise(msg::kNoStatus);
    return;
  }
  deliver(n);
}

/// The longest log line in characters.
void longest_log_line(IntCall& c) {
  // Without a log, or with a log version below 2, the answer is the fixed line length of 80
  // characters, the same 20 words per line that notes reads.
  if (version(c.h, 9) < 2 || !log_present(c.h)) return c.value(80);
  std::int32_t m = 0;
  if (!read_word(log_address(c.h) + 1, m)) c.read_failed = true;
  // A line count of zero or less keeps the default of 80; otherwise the search starts from 0, so
  // that a log with only short lines gives its own maximum.
  std::int64_t longest = m > 0 ? 0 : 80;
  LogLines walk(log_address(c.h) + 2);
  for (std::int32_t r = 0; r < m; ++r) {
    std::int32_t k = 0;
    std::int64_t text = 0;
    // Lines differ in length, so each one is found from the one before; after a failed step the
    // later ones cannot be located and the walk ends.
    if (!walk.next(k, text)) {
      c.read_failed = true;
      break;
    }
    // Measured in whole words of 4 characters, so this can differ from the character count k.
    longest = std::max(longest, 4 * line_words(k));
  }
  c.value(static_cast<std::int32_t>(std::min<std::int64_t>(longest, std::numeric_limits<std::int32_t>::max())));
}

// Number of log lines, at least 1 even with no log: NOTE then still has one element to put its "no
// notes" message in.
void log_line_number(IntCall& c) {
  std::int64_t n = 1;
  if (log_present(c.h)) {
    if (version(c.h, 9) != 0) {
      std::int32_t w = 0;
      if (!read_word(log_address(c.h) + 1, w)) c.read_failed = true;
      n = w;
    } else {
      // Version 0 takes the count from the log's extent at 20 words a line: an extent of 100 words
      // gives 5 lines.
      n = (log_end(c.h) - log_address(c.h)) / 20;
    }
  }
  c.value(static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, std::numeric_limits<std::int32_t>::max())));
}

/// All counts of the file, through GETDAT with the room as its buffer.
void all_counts(IntCall& c) {
  const std::int64_t spectra = all_spectra(c.h);
  // The product saturates instead of wrapping round, so a huge file cannot slip under the limit
  // tested next.
  const std::int64_t total = mul_sat(spectra, channels(c.h));
  if (total > std::numeric_limits<std::int32_t>::max()) return c.refuse(msg::kBufferSmall);
  std::int32_t e = kRawOk;
  GETDAT(c.file_name, 0, static_cast<std::int32_t>(spectra), c.values, e);
  // GETDAT's code is passed on as it is and read_failed stays false, so number_item adds no report
  // of its own. On failure the length remains the room.
  c.error = e;
  if (e == kRawOk) c.length = total;
}

// Integer items. Rows using value answer from the header state already in memory; rows using word
// or words go to the file and can fail. Addresses count 32-bit words from 1, and the per-detector
// tables are ndet words long, one after the other.
const Item<IntCall> kIntegerItems[] = {
    {"VER1", false, [](IntCall& c) { c.value(c.h.ver1); }},
    {"SFMT", false, [](IntCall& c) { c.words(1, 31); }},
    {"SRUN", false, [](IntCall& c) { c.words(run_address(c.h), 94); }},
    {"VER2", false, [](IntCall& c) { c.word(run_address(c.h)); }},
    {"RUN", false, [](IntCall& c) { c.word(run_address(c.h) + 1); }},
    {"RPB", false, [](IntCall& c) { c.words(run_address(c.h) + 62, 32); }},
    {"IRPB", false, [](IntCall& c) { c.words(run_address(c.h) + 62, 32); }},
    {"SINS", false, [](IntCall& c) { c.words(instrument_address(c.h), sins_words(c.h)); }},
    {"VER3", false, [](IntCall& c) { c.value(version(c.h, 3)); }},
    {"IVPB", false, [](IntCall& c) { c.words(instrument_address(c.h) + 3, 64); }},
    {"NDET", false, [](IntCall& c) { c.value(c.h.ndet); }},
    {"NMON", false, [](IntCall& c) { c.value(c.h.nmon); }},
    {"NUSE", false, [](IntCall& c) { c.value(c.h.nuse); }},
    {"MDET", false, [](IntCall& c) { c.words(instrument_address(c.h) + 70, c.h.nmon); }},
    {"MONP", false, [](IntCall& c) { c.words(instrument_address(c.h) + 70 + c.h.nmon, c.h.nmon); }},
    {"SPEC", false, [](IntCall& c) { c.words(detector_tables(c.h), c.h.ndet); }},
    {"CODE", false,
     [](IntCall& c) {
       if (version(c.h, 3) == 1)
         c.read_failed = true;  // no such table in this version: reported as a failed read
       else
         c.words(detector_tables(c.h) + 3 * std::int64_t{c.h.ndet}, c.h.ndet);
     }},
    {"TIMR", false,
     [](IntCall& c) {
       // The table moved between format versions. With ver1 equal to 1 it directly follows SPEC;
       // otherwise it is the fourth table of the DAE section, after CRAT, MODN and MPOS. With 100
       // detectors that is 365 words past the section's address, and UDET follows at 465.
       const std::int64_t at = c.h.ver1 == 1 ? detector_tables(c.h) + c.h.ndet
                                             : dae_address(c.h) + 65 + 3 * std::int64_t{c.h.ndet};
       c.words(at, c.h.ndet);
     }},
    {"SSEN", false,
     [](IntCall& c) {
       c.words(se_address(c.h), ssen_words(c.h));
       if (c.h.nsep != 0) c.refuse(msg::kSeAdjust);
     }},
    {"VER4", false, [](IntCall& c) { c.word(se_address(c.h)); }},
    {"SPB", false, [](IntCall& c) { c.words(se_address(c.h) + 1, spb_words(c.h)); }},
    {"ISPB", false, [](IntCall& c) { c.words(se_address(c.h) + 1, spb_words(c.h)); }},
    {"NSEP", false, [](IntCall& c) { c.value(c.h.nsep); }},
    {"SE", true,
     [](IntCall& c) {
       if (const std::int64_t at = se_block(c.h, c.item, 2))
         c.words(at, 32);
       else
         c.refuse(msg::kInvalidSe, c.item);
     }},
    {"SDAE", false, [](IntCall& c) { c.words(dae_address(c.h), sdae_words(c.h)); }},
    {"VER5", false, [](IntCall& c) { c.word(dae_address(c.h)); }},
    {"DAEP", false, [](IntCall& c) { c.words(dae_address(c.h) + 1, 64); }},
    {"CRAT", false, [](IntCall& c) { c.words(dae_address(c.h) + 65, c.h.ndet); }},
    {"MODN", false, [](IntCall& c) { c.words(dae_address(c.h) + 65 + std::int64_t{c.h.ndet}, c.h.ndet); }},
    {"MPOS", false, [](IntCall& c) { c.words(dae_address(c.h) + 65 + 2 * std::int64_t{c.h.ndet}, c.h.ndet); }},
    {"UDET", false, [](IntCall& c) { c.words(dae_address(c.h) + 65 + 4 * std::int64_t{c.h.ndet}, c.h.ndet); }},
    {"STCB", false,
     [](IntCall& c) {
       if (c.h.ntrg == 1)
         c.words(tcb_address(c.h), stcb_words(c.h));
       else
         c.refuse(msg::kMultipleRegimes);
     }},
    {"VER6", false, [](IntCall& c) { c.word(tcb_address(c.h)); }},
    {"NTRG", false,
     [](IntCall& c) {
       // The only value ever delivered is 1; any other count is refused with an error instead of
       // being returned.
       if (c.h.ntrg == 1)
         c.value(1);
       else
         c.refuse(msg::kMultipleRegimes);
     }},
    {"NFPP", false, [](IntCall& c) { c.word(tcb_address(c.h) + 2); }},
    {"NPER", false, [](IntCall& c) { c.value(c.h.nper); }},
    {"PMAP", false, [](IntCall& c) { c.words(tcb_address(c.h) + 4, 256); }},
    {"NSP1", false, [](IntCall& c) { c.value(c.h.nsp1); }},
    {"NTC1", false, [](IntCall& c) { c.value(c.h.ntc1); }},
    {"TCM1", false, [](IntCall& c) { c.words(tcb_address(c.h) + 262, 5); }},
    {"PRE1", false, [](IntCall& c) { c.word(tcb_address(c.h) + 287); }},
    {"TCB1", false, [](IntCall& c) { c.words(tcb_address(c.h) + 288, channels(c.h)); }},
    {"DHDR", false,
     [](IntCall& c) {
       // The block is already in the header state, so it is copied without a file read; the length
       // has to be set by hand and bounds the copy.
       c.length = std::min<std::int64_t>(32, c.room());
       std::copy_n(c.h.dhdr.begin(), c.length, c.values.begin());
     }},
    {"ULEN", false, [](IntCall& c) { c.value(c.h.ulen); }},
    {"VER7", false,
     [](IntCall& c) {
       // Advice only: the error stays kRawOk and the value keeps what the caller put there.
       if (c.h.ver1 == 1)
         c.advise(msg::kNoVer7);
       else
         c.word(user_address(c.h));
     }},
    {"VER8", false, [](IntCall& c) { c.word(data_address(c.h)); }},
    {"CNT1", false, all_counts},
    {"STAT", false, [](IntCall& c) { status_section(c, [&](std::int64_t n) { c.words(32, n); }); }},
    {"ISTAT", false, [](IntCall& c) { status_section(c, [&](std::int64_t n) { c.words(32, n); }); }},
    {"VER9", false,
     [](IntCall& c) {
       if (log_present(c.h))
         c.word(log_address(c.h));
       else
         c.value(0);
     }},
    {"NTLL", false, longest_log_line},
    {"FORM", false, [](IntCall& c) { c.value(c.h.table[9]); }},
    {"NTNL", false, log_line_number},
};

/// The time-channel boundaries in time units: each integer rounded to single precision, the product
/// and sum in double, the result rounded to single.
void time_boundaries(RealCall& c) {
  // Stays 0 for ver1 equal to 1; other files take the offset from word 24 of the DAEP block, times
  // 4, multiplied in 64 bits so that it cannot overflow.
  float offset = 0.0f;
  if (c.h.ver1 != 1) {
    std::int32_t daep[64] = {};
    if (read_words(dae_address(c.h) + 1, 64, daep) != 64) c.read_failed = true;
    offset = static_cast<float>(4 * std::int64_t{daep[23]});
  }
  std::int32_t pre1 = 0;
  if (!read_word(tcb_address(c.h) + 287, pre1)) c.read_failed = true;
  // One boundary step is pre1 / 32 time units. With pre1 = 8 the factor is 0.25, so a stored
  // boundary of 4000 and an offset of 200 give 4000 * 0.25 + 200 = 1200.
  const double factor = 0.03125 * static_cast<double>(static_cast<float>(pre1));
  // Uses words and not reals: the boundaries are integers, and the VAX conversion would destroy
  // them.
  const std::int64_t got = c.words(tcb_address(c.h) + 288, channels(c.h));
  for (std::int64_t i = 0; i < got; ++i) {
    float& v = c.values[static_cast<std::size_t>(i)];
    std::int32_t boundary = 0;
    // The float storage holds an integer's bits at this point, so they are copied out before the
    // time is written back to the same place.
    std::memcpy(&boundary, &v, 4);
    v = static_cast<float>(static_cast<double>(static_cast<float>(boundary)) * factor + static_cast<double>(offset));
  }
}

void user_data(RealCall& c) {
  // The values begin two words after the section's address, and ulen of them are read. Without
  // user data the item still succeeds, with a single 0 and advice.
  if (c.h.ver1 != 1 && c.h.ulen != 0) return c.reals(user_address(c.h) + 2, c.h.ulen);
  c.value(0.0f);
  c.advise(msg::kNoUserData);
}

// Start of detector table n, counted from 0, each ndet words long: SPEC is table 0, LEN2 table 2,
// CODE table 3 and TTHE table 4. With 100 detectors, LEN2 starts 200 words in.
std::int64_t detector_table(const RawHeaderState& h, std::int64_t n) { return detector_tables(h) + n * h.ndet; }

// Real items. RRPB, RVPB, RSPB, RSE and RSTAT read the same words as their integer counterparts
// but convert them; the choice of item alone decides how the words are interpreted, and nothing
// checks that they hold reals.
const Item<RealCall> kRealItems[] = {
    {"LEN2", false, [](RealCall& c) { c.reals(detector_table(c.h, 2), c.h.ndet); }},
    {"OMEG", false,
     [](RealCall& c) {
       // OMEG and PHI are the same table 5, present only when version 3 is 1. They differ in their
       // refusal: OMEG reports it, PHI gives the error code silently.
       if (version(c.h, 3) == 1)
         c.reals(detector_table(c.h, 5), c.h.ndet);
       else
         c.refuse(msg::kCannotAccess, c.item);
     }},
    {"DELT", false,
     [](RealCall& c) {
       // The reverse condition to OMEG: table 1 is read as DELT only when version 3 is not 1.
       if (version(c.h, 3) != 1)
         c.reals(detector_table(c.h, 1), c.h.ndet);
       else
         c.refuse(msg::kCannotAccess, c.item);
     }},
    {"TTHE", false, [](RealCall& c) { c.reals(detector_table(c.h, 4), c.h.ndet); }},
    {"PHI", false,
     [](RealCall& c) {
       if (version(c.h, 3) == 1)
         c.reals(detector_table(c.h, 5), c.h.ndet);
       else
         c.refuse("");
     }},
    {"UT", true,
     [](RealCall& c) {
       const std::int32_t n = block_number(c.item, 2);
       // Has to be tested before n < 0, which would also catch -2 and give the other message.
       // Valid numbers follow TTHE: UT1 is table 5, UT2 table 6.
       if (n == -2)
         c.refuse(msg::kUtInvalid, c.item);
       else if (n < 0)
         c.refuse(msg::kCannotAccess, c.item);
       else
         c.reals(detector_table(c.h, n + 4), c.h.ndet);  // n is not held to NUSE
     }},
    {"RSPB", false, [](RealCall& c) { c.reals(se_address(c.h) + 1, spb_words(c.h)); }},
    {"RSE", true,
     [](RealCall& c) {
       if (const std::int64_t at = se_block(c.h, c.item, 3))
         c.reals(at, 32);
       else
         c.refuse(msg::kInvalidSe, c.item);
     }},
    {"TCP1", false, [](RealCall& c) { c.reals(tcb_address(c.h) + 267, 20); }},
    {"TCB1", false,
     [](RealCall& c) {
       // The integer item of this name gives the stored boundaries; here the caller gets advice
       // and then the same times as TIM1, with no error from the advice.
       c.advise(msg::kUseTim1);
       time_boundaries(c);
     }},
    {"TIM1", false, time_boundaries},
    {"DAT1", false, user_data},
    {"UDAT", false, user_data},
    {"RRPB", false, [](RealCall& c) { c.reals(run_address(c.h) + 62, 32); }},
    {"RVPB", false, [](RealCall& c) { c.reals(instrument_address(c.h) + 3, 64); }},
    {"RSTAT", false, [](RealCall& c) { status_section(c, [&](std::int64_t n) { c.reals(32, n); }); }},
};

/// The log lines, cut to the room and each to the element length.
void notes(TextCall& c) {
  if (!log_present(c.h)) {
    c.set(0, msg::kNoNotes);
    return c.deliver(1);
  }
  std::int32_t log_version = 0;
  std::int64_t lines = 0;
  // A count that cannot be read is treated as an empty log and ends in the "no notes" text, not in
  // an error.
  if (!log_line_count(c.h, log_version, lines)) lines = 0;
  // Bounds the work by the caller's elements; lines keeps the full count for the test at the end.
  const std::int64_t n = std::clamp<std::int64_t>(lines, 0, c.elements);
  const std::int64_t first = log_address(c.h) + 2;
  // Version 2 lines vary in length and must be walked in order; other versions have fixed lines of
  // 80 characters, which can be read in one go.
  if (log_version == 2) {
    LogLines walk(first);
    const auto wanted = static_cast<std::int64_t>(c.element_length);
    for (std::int64_t r = 0; r < n; ++r) {
      std::int32_t k = 0;
      std::int64_t text = 0;
      // The remaining elements stay blank, yet they still count in the delivered length.
      if (!walk.next(k, text)) break;
      const std::int64_t chars = std::clamp<std::int64_t>(k, 0, wanted);
      // Reads just the words needed, then drops the filler of the last one: 10 characters take (10
      // + 3) / 4 = 3 words, and the 12 characters read are cut back to 10.
      if (chars > 0) c.set(r, TextCall::text(text, (chars + 3) / 4).substr(0, static_cast<std::size_t>(chars)));
    }
  } else {
    const std::string all = TextCall::text(first, 20 * n);
    for (std::int64_t r = 0; r < n; ++r) c.set(r, std::string_view(all).substr(static_cast<std::size_t>(80 * r), 80));
  }
  c.deliver(n);
  // Comes after the delivery of n, because it replaces the length 0 of an empty log by 1 for the
  // message.
  if (lines < 1) {
    c.set(0, msg::kNoNotes);
    c.deliver(1);
  }
  // A log longer than the room is reported, but the error stays kRawOk and the lines that fit are
  // kept.
  if (c.length < lines) REPORT_GET_ERROR(kTagText, msg::kNotesCut);
}

// Text items. CRPB, CSPB and CSE count one element per word of their block and put a text in the
// element of its first word: word 17 is element 16 and begins at character 64. A text longer than
// an element is cut there and does not run on into the next.
const Item<TextCall> kTextItems[] = {
    {"HDR", false,
     [](TextCall& c) {
       c.set(0, TextCall::text(1, 20));
       c.deliver(1);
     }},
    {"TITL", false,
     [](TextCall& c) {
       c.set(0, TextCall::text(run_address(c.h) + 2, 20));
       c.deliver(1);
     }},
    {"USER", false,
     [](TextCall& c) {
       const std::string t = TextCall::text(run_address(c.h) + 22, 40);
       // The 160 characters are eight fields of 20, one to an element.
       for (std::size_t i = 0; i < 8; ++i) c.set(static_cast<std::int64_t>(i), std::string_view(t).substr(20 * i, 20));
       c.deliver(8);
     }},
    {"NAME", false,
     [](TextCall& c) {
       c.set(0, TextCall::text(instrument_address(c.h) + 1, 2));
       c.deliver(1);
     }},
    {"NOTE", false, notes},
    {"CRPB", false,
     [](TextCall& c) {
       const std::string t = TextCall::text(run_address(c.h) + 62, 32);
       c.set(16, std::string_view(t).substr(64, 12));  // words 17 to 19
       c.set(19, std::string_view(t).substr(76, 8));   // words 20 and 21
       c.deliver(32);
     }},
    {"CSPB", false,
     [](TextCall& c) {
       const std::string t = TextCall::text(se_address(c.h) + 1, spb_words(c.h));
       c.set(19, std::string_view(t).substr(76, 40));  // words 20 to 29
       // The length follows the block and not the single element filled, so most delivered
       // elements are blank.
       c.deliver(spb_words(c.h));
     }},
    {"CSE", true,
     [](TextCall& c) {
       const std::int64_t at = se_block(c.h, c.item, 3);
       // refuse adds the item name itself, so it is not passed here as it is in the number
       // readers.
       if (at == 0) return c.refuse(msg::kInvalidSe);
       const std::string t = TextCall::text(at, 32);
       c.set(0, std::string_view(t).substr(0, 8));   // words 1 and 2
       c.set(4, std::string_view(t).substr(16, 8));  // words 5 and 6
       c.deliver(32);
     }},
};

/// Steps shared by GETPARI and GETPARR: the refresh, the run-identifier test, the current file, the
/// lookup and the failed-read report.
template <class T, std::size_t N>
void number_item(std::string_view tag, const Item<NumberCall<T>> (&table)[N], std::string_view file_name,
                 std::string_view item, std::span<T> values, std::int32_t& length_out, std::int32_t& error) {
  REFRESH_LIVE_HEADER();
  // Set before any test, so that the early returns below leave a length of 0.
  error = kRawOk;
  length_out = 0;
  if (runid_00000(file_name)) {
    REPORT_GET_ERROR(tag, msg::kRunid00000);
    error = kRawRunid00000;
    return;
  }
  // Only the integer reader opens the file. The real reader insists that it is current already, so
  // an integer read or an open of the same file has to come first.
  if (tag == kTagInt) {
    std::int32_t ntc1 = 0, ndet = 0, nuse = 0;
    // The three counts are required by the call and not used here; items take theirs from the
    // header state.
    OPEN_DATA_FILE(file_name, ntc1, ndet, nuse, error);
    if (error != kRawOk) return;
  } else if (!is_current(file_name)) {
    report_access_refused(tag, file_name);
    error = kRawNotCurrent;
    return;
  }
  // The call keeps a reference to the reader's header, not a copy, and is built after the open so
  // that the items work with this file's state.
  NumberCall<T> call{.tag = tag, .file_name = file_name, .item = trim_right(item), .values = values,
                     .h = reader().header};
  const Item<NumberCall<T>>* entry = find_item(table, call.item);
  if (!entry) {
    // An unknown name gives only a code, without a report; the length stays 0 and the values are
    // untouched.
    error = kRawNoItem;
    return;
  }
  entry->read(call);
  // An error set by the item wins over the flag, which avoids a second report and keeps the more
  // specific code.
  if (call.read_failed && call.error == kRawOk) {
    report_read_error(tag, file_name);
    call.error = kRawReadFailed;
  }
  error = call.error;
  length_out = static_cast<std::int32_t>(call.length);
}

}  // namespace

void GETPARI(std::string_view file_name, std::string_view item, std::span<std::int32_t> values,
             std::int32_t& length_out, std::int32_t& error) {
  number_item(kTagInt, kIntegerItems, file_name, item, values, length_out, error);
}

void GETPARR(std::string_view file_name, std::string_view item, std::span<float> values, std::int32_t& length_out,
             std::int32_t& error) {
  number_item(kTagReal, kRealItems, file_name, item, values, length_out, error);
}

void GETPARC(std::string_view file_name, std::string_view item, std::span<char> values, std::size_t element_length,
             std::int32_t& length_out, std::int32_t& error) {
  REFRESH_LIVE_HEADER();
  error = kRawOk;
  // An element length of 0 would divide by zero, so it counts as no elements. Characters beyond
  // the last whole element are left alone: 100 characters in elements of 40 give 2 elements and 20
  // untouched characters.
  const std::size_t elements = element_length == 0 ? 0 : values.size() / element_length;
  // Done before the current-file test, so a refused call hands back blanks as well.
  std::fill_n(values.begin(), elements * element_length, ' ');
  length_out = 1;
  // Does not return, unlike in number_item. If the file is current the item is still read and this
  // code is carried through call.error to the caller, unless a refusal replaces it.
  if (runid_00000(file_name)) error = kRawRunid00000;
  if (!is_current(file_name)) {
    report_access_refused(kTagText, file_name);
    error = kRawNotCurrent;
    return;
  }
  TextCall call{.file_name = file_name, .item = trim_right(item), .values = values,
                .element_length = element_length, .h = reader().header,
                .elements = static_cast<std::int64_t>(elements)};
  call.error = error;
  const Item<TextCall>* entry = find_item(kTextItems, call.item);
  if (!entry) {
    error = kRawNoItem;
    return;
  }
  entry->read(call);
  error = call.error;
  length_out = static_cast<std::int32_t>(call.length);
}

}  // namespace vx
