#include "rawdata/raw_file.hpp"

#include <algorithm>
#include <string>

#include "binding/class_template.hpp"
#include "core/format.hpp"
#include "files/fileio.hpp"
#include "files/search_paths.hpp"
#include "rawdata/dae_client.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

constexpr std::string_view kLivePrefix = "DAE:";

/// The six counts, in the order they are read.
constexpr std::array<std::string_view, 6> kCountItems = {"NTC1", "NSP1", "NDET", "NPER", "NMON", "NUSE"};
std::array<std::int32_t*, 6> count_fields(KRTraw_file& raw) {
  return {&raw.ntc1, &raw.nsp1, &raw.ndet, &raw.nper, &raw.nmon, &raw.nuse};
}

/// A live object whose key names no open connection: zero, forged, stale or closed.
void refuse_key(std::string_view routine, KRTstatus& status) {
  add_error(status, "no open connection in KRTraw_file (" + std::string(routine) + ")", kFacClass, 3);
}
/// A live request whose exchange failed (not one the server answered without the item).
void refuse_exchange(std::string_view routine, KRTstatus& status) {
  add_error(status, "KRTraw_file failure, error reading DAE data (" + std::string(routine) + ")", kFacClass, 3);
}

/// Connects a live object and reads its counts. A count the server does not hold keeps its value;
/// a failed exchange closes the connection again, so that no half-open object is reported open.
void open_live(KRTraw_file& raw, KRTstatus& status) {
  std::int32_t error = 0;
  if (KRFdae_open(KRFlive_host_raw_file(raw).view(), raw.daeh, error) == DaeResult::no_room)
    add_error(status,
              "no room for another connection to an acquisition server: " + std::to_string(kDaeMaxConnections) +
                  " are open (KRFopen_raw_file)",
              kFacClass, 3);
  if (error != 0) return;
  raw.found = true;
  const auto fields = count_fields(raw);
  for (std::size_t k = 0; k < kCountItems.size(); ++k) {
    if (KRFdae_get_par_int(raw.daeh, kCountItems[k], *fields[k], error) != DaeResult::failed) continue;
    refuse_exchange("KRFopen_raw_file", status);
    KRFdae_close(raw.daeh, error);
    raw.found = false;
    return;
  }
}

/// Opens a file-backed object: its whole resolved name on success, which every later read uses.
void open_file(KRTraw_file& raw, std::string& resolved, KRTstatus& status) {
  Text256 name;
  std::string reason;
  if (!resolve_file_name(raw.runid.view(), kFileRead, name, reason)) {
    KRFstatus_add(status, kFacFiles, kError, 4, reason + " (KRFopen_raw_file)");
  } else if (int refused = 0; !READ_RAW_HEADER(name.trimmed(), &refused)) {
    if (refused != 0)
      KRFstatus_add(status, kFacFiles, kError, 4,
                    named(refused_by_system(name.trimmed(), SystemRefusal::open, refused), "KRFopen_raw_file"));
  } else {
    raw.found = true;
    resolved = name.str();
    // A count whose read fails keeps its value; the reader reports why.
    const auto fields = count_fields(raw);
    for (std::size_t k = 0; k < kCountItems.size(); ++k) {
      std::int32_t length = 0, error = 0;
      GETPARI(resolved, kCountItems[k], std::span<std::int32_t>(fields[k], 1), length, error);
    }
  }
}

void open(KRTraw_file& raw, std::string& resolved, KRTstatus& status) {
  raw.found = false;
  const RawReporterScope reporter(status);
  if (KRFis_live_raw_file(raw)) {
    open_live(raw, status);
  } else {
    open_file(raw, resolved, status);
  }
  if (raw.found) return;
  for (std::int32_t* c : count_fields(raw)) *c = 0;
  KRFstatus_add(status, kFacFiles, kError, 4, "unable to open raw file " + std::string(raw.runid.view()));
}

/// Sizes from the counts: a negative count gives no values, and a size beyond 32 bits is refused.
bool size_from(std::int64_t value, std::string_view item, std::int32_t& size, KRTstatus& status) {
  if (value > std::numeric_limits<std::int32_t>::max()) {
    add_error(status,
              "raw file item " + std::string(item) + " too large: " + std::to_string(value) + " values (KRFsize_raw_i)",
              kFacClass, 3);
    return false;
  }
  size = static_cast<std::int32_t>(std::max<std::int64_t>(value, 0));
  return true;
}

enum class Match { whole, suffix };
enum class Rule { fixed, boundaries, monitors, all_counts, detectors, log_lines };
struct SizeRule {
  Match match;
  std::string_view text;
  Rule rule;
  std::int32_t fixed = 0;
};

// In order; a later match replaces an earlier one. Names beginning "UT" follow their own rule.
constexpr std::array kSizeRules{
    SizeRule{Match::whole, "USER", Rule::fixed, 8},     SizeRule{Match::suffix, "RPB", Rule::fixed, 32},
    SizeRule{Match::suffix, "SPB", Rule::fixed, 64},    SizeRule{Match::whole, "SE01", Rule::fixed, 24},
    SizeRule{Match::suffix, "VPB", Rule::fixed, 64},    SizeRule{Match::whole, "DAEP", Rule::fixed, 64},
    SizeRule{Match::whole, "TCM1", Rule::fixed, 5},     SizeRule{Match::whole, "TCP1", Rule::fixed, 20},
    SizeRule{Match::whole, "TCB1", Rule::boundaries},   SizeRule{Match::whole, "TIM1", Rule::boundaries},
    SizeRule{Match::whole, "MDET", Rule::monitors},     SizeRule{Match::whole, "MONP", Rule::monitors},
    SizeRule{Match::whole, "CNT1", Rule::all_counts},   SizeRule{Match::whole, "SPEC", Rule::detectors},
    SizeRule{Match::whole, "DELT", Rule::detectors},    SizeRule{Match::whole, "LEN2", Rule::detectors},
    SizeRule{Match::whole, "CODE", Rule::detectors},    SizeRule{Match::whole, "TTHE", Rule::detectors},
    SizeRule{Match::whole, "PHI", Rule::detectors},     SizeRule{Match::whole, "UDET", Rule::detectors},
    SizeRule{Match::whole, "CRAT", Rule::detectors},    SizeRule{Match::whole, "MODN", Rule::detectors},
    SizeRule{Match::whole, "MPOS", Rule::detectors},    SizeRule{Match::whole, "TIMR", Rule::detectors},
    SizeRule{Match::whole, "NOTE", Rule::log_lines},
};

/// NTNL of the file, at least 1, so that the notes are given whole; 1 for a live source.
std::int64_t log_lines(const std::string& resolved) {
  std::int32_t lines = 1, length = 0, error = 0;
  if (!resolved.empty()) GETPARI(resolved, "NTNL", std::span<std::int32_t>(&lines, 1), length, error);
  return std::max(lines, 1);
}

std::int64_t rule_size(const SizeRule& r, const KRTraw_file& raw, const std::string& resolved) {
  const auto count = [](std::int32_t c) { return std::max<std::int64_t>(c, 0); };
  switch (r.rule) {
    case Rule::fixed: return r.fixed;
    case Rule::boundaries: return count(raw.ntc1) + 1;
    case Rule::monitors: return raw.nmon;
    // Every period: the reader delivers the counts of all of them and refuses less room.
    case Rule::all_counts: return (count(raw.nsp1) + 1) * count(raw.nper) * (count(raw.ntc1) + 1);
    case Rule::detectors: return raw.ndet;
    case Rule::log_lines: return log_lines(resolved);
  }
  return 1;
}

/// "UTn" and "UTnn": user table n, 1 to NUSE, of NDET values. Any other name beginning "UT" is invalid.
void user_table_size(const KRTraw_file& raw, std::string_view name, std::int32_t& size, KRTstatus& status) {
  const std::string_view digits = name.substr(2);
  std::int32_t position = 1;
  const std::int32_t n = KRFread_int(digits, position);
  const bool whole = digits.size() <= 2 && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!whole || position != static_cast<std::int32_t>(digits.size()) + 1 || n < 1) {
    add_error(status, "UT array invalid: " + std::string(name) + " (KRFsize_raw_i)", kFacClass, 3);
  } else if (n > raw.nuse) {
    add_error(status,
              "UT array number: " + std::string(digits) + ", must be less than or equal to " + fortran_int(raw.nuse, 2) +
                  " (KRFsize_raw_i)",
              kFacClass, 3);
  } else {
    size_from(raw.ndet, name, size, status);
  }
}

}  // namespace

bool KRFis_live_raw_file(const KRTraw_file& raw) { return raw.runid.view().substr(0, kLivePrefix.size()) == kLivePrefix; }

Text80 KRFlive_host_raw_file(const KRTraw_file& raw) {
  if (!KRFis_live_raw_file(raw)) return Text80();
  return Text80(trim_right(raw.runid.view().substr(kLivePrefix.size(), Text80::length)));
}

void KRFcreate_raw_file(std::string_view name, KRTraw_file& raw, KRTstatus& status) {
  raw = KRTraw_file{};
  const std::string_view given = trim(name);
  if (given.substr(0, kLivePrefix.size()) == kLivePrefix) {
    raw.runid = given;
  } else {
    Text256 resolved;
    std::string reason;
    if (!resolve_file_name(given, kFileRead, resolved, reason)) {
      // A name cut to its field could be that of another file: it is not opened.
      raw.runid = given;
      KRFstatus_add(status, kFacFiles, kError, 4, reason + " (KRFcreate_raw_file)");
      KRFstatus_add(status, kFacFiles, kError, 4, "unable to open raw file " + std::string(raw.runid.view()));
      return;
    }
    raw.runid = resolved;
  }
  KRFopen_raw_file(raw, status);
}

void KRFopen_raw_file(KRTraw_file& raw, KRTstatus& status) {
  std::string resolved;
  open(raw, resolved, status);
}

namespace {
/// The reopen rule; a file-backed object gives its whole resolved name.
void reopen(KRTraw_file& raw, std::string& resolved, KRTstatus& status) {
  if (!KRFis_live_raw_file(raw)) open(raw, resolved, status);
}
}  // namespace

void KRFreopen_raw_file(KRTraw_file& raw, KRTstatus& status) {
  std::string resolved;
  reopen(raw, resolved, status);
}

void KRFsize_raw_i(KRTraw_file& raw, std::string_view item, std::int32_t& size, KRTstatus& status) {
  if (failed(status)) return;
  std::string resolved;
  reopen(raw, resolved, status);
  if (failed(status)) return;
  const RawReporterScope reporter(status);  // the read of NTNL reports to the caller
  size = 1;
  const std::string_view name = trim_right(item);
  if (name.size() < 3) return;
  for (const SizeRule& r : kSizeRules) {
    const bool match = r.match == Match::whole ? name == r.text : name.ends_with(r.text);
    if (match && !size_from(rule_size(r, raw, resolved), name, size, status)) return;
  }
  if (name.starts_with("UT")) user_table_size(raw, name, size, status);
}

void KRFdims_raw_i(KRTraw_file& raw, std::string_view item, std::array<std::int32_t, 2>& dims, KRTstatus& status) {
  dims = {0, 0};
  if (failed(status)) return;
  KRFreopen_raw_file(raw, status);
  if (failed(status)) return;
  dims = {1, 1};
  if (trim_right(item) == "CNT1") {
    const auto count = [](std::int32_t c) { return std::max<std::int64_t>(c, 0); };
    std::array<std::int32_t, 2> extents{};
    if (size_from(count(raw.ntc1) + 1, "CNT1", extents[0], status) &&
        size_from((count(raw.nsp1) + 1) * count(raw.nper), "CNT1", extents[1], status))
      dims = extents;
  } else {
    KRFsize_raw_i(raw, item, dims[0], status);
  }
}

void KRFclose_raw_file(KRTraw_file& raw, KRTstatus& status) { KRFclose_array_raw_file(std::span(&raw, 1), status); }

void KRFclose_array_raw_file(std::span<KRTraw_file> raws, KRTstatus& status) {
  CLOSE_DATA_FILE();
  for (KRTraw_file& r : raws) {
    if (KRFis_live_raw_file(r) && r.daeh != DaeKey{}) {
      std::int32_t error = 0;
      KRFdae_close(r.daeh, error);
    }
    KRFdestroy(r, status);
  }
}

// ---------------------------------------------------------------------------------------------
// One request

RawSession::RawSession(KRTraw_file& raw, std::string_view routine, KRTstatus& status)
    : reporter_(status), raw_(raw), status_(status), routine_(routine), live_(KRFis_live_raw_file(raw)) {
  // A request that comes after an error reads nothing, and reports no second failure of its file.
  if (failed(status)) return;
  if (live_) {
    if (!KRFdae_connected(raw.daeh)) refuse_key(routine, status);
    ok_ = !failed(status);
    return;
  }
  open(raw, name_, status);
  ok_ = !failed(status);
}

/// The error code of a live read; a failed exchange is reported.
std::int32_t RawSession::live_code(DaeResult result, std::int32_t error) const {
  if (result == DaeResult::failed) refuse_exchange(routine_, status_);
  return error;
}

template <class T>
std::int32_t RawSession::read_live(std::string_view item, std::span<T> values) {
  std::int32_t error = 0;
  const DaeResult r = values.size() == 1 ? KRFdae_get_par_scalar<T>(raw_.daeh, item, values[0], error)
                                         : KRFdae_get_par_list<T>(raw_.daeh, item, values, error);
  return live_code(r, error);
}

std::int32_t RawSession::read(std::string_view item, std::span<std::int32_t> values) {
  if (live_) return read_live(item, values);
  std::int32_t length = 0, error = 0;
  GETPARI(name_, item, values, length, error);
  return error;
}

std::int32_t RawSession::read(std::string_view item, std::span<float> values) {
  if (live_) return read_live(item, values);
  std::int32_t length = 0, error = 0;
  GETPARR(name_, item, values, length, error);
  return error;
}

std::int32_t RawSession::read(std::string_view item, std::span<char> chars, std::size_t element_length, bool list) {
  if (live_) return list ? read_live_texts(item, chars, element_length) : read_live_text(item, chars);
  std::int32_t length = 0, error = 0;
  GETPARC(name_, item, chars, element_length, length, error);
  return error;
}

namespace {
/// The text blank from its first NUL on: the client ends a reply shorter than the room with one.
void blank_from_nul(std::span<char> text) {
  std::fill(std::find(text.begin(), text.end(), '\0'), text.end(), ' ');
}
}  // namespace

std::int32_t RawSession::read_live_text(std::string_view item, std::span<char> text) {
  std::int32_t error = 0;
  const DaeResult r = KRFdae_get_par_char(raw_.daeh, item, text, error);
  if (r == DaeResult::ok) blank_from_nul(text);
  return live_code(r, error);
}

std::int32_t RawSession::read_live_texts(std::string_view item, std::span<char> chars, std::size_t element_length) {
  const std::size_t count = element_length == 0 ? 0 : chars.size() / element_length;
  std::array<std::int32_t, kDaeMaxDims> dims{static_cast<std::int32_t>(element_length), static_cast<std::int32_t>(count)};
  std::int32_t ndims = 2, error = 0;
  const DaeResult r = KRFdae_get_par_char_1d(raw_.daeh, item, chars, dims, ndims, error);
  if (r != DaeResult::ok) return live_code(r, error);
  // The reply's dimensions are {text length, count}, or {text length} for one text: each text goes
  // into its own field, cut to it.
  const std::string reply(chars.begin(), chars.end());
  std::fill(chars.begin(), chars.end(), ' ');
  const std::int64_t length = std::max(dims[0], 0);
  const std::int64_t texts = ndims >= 2 ? std::clamp<std::int64_t>(dims[1], 0, static_cast<std::int64_t>(count))
                                        : std::min<std::int64_t>(1, static_cast<std::int64_t>(count));
  for (std::int64_t k = 0; k < texts && k * length < static_cast<std::int64_t>(reply.size()); ++k) {
    const std::string_view from = std::string_view(reply).substr(static_cast<std::size_t>(k * length),
                                                                 static_cast<std::size_t>(length));
    const std::span<char> field = chars.subspan(static_cast<std::size_t>(k) * element_length, element_length);
    std::copy_n(from.begin(), std::min(from.size(), field.size()), field.begin());
    blank_from_nul(field);
  }
  return error;
}

bool RawSession::read_spectra(std::int64_t first, std::int64_t count, std::span<std::int32_t> buffer,
                              std::string_view routine) {
  const bool numbered = first >= 0 && first + count - 1 <= std::numeric_limits<std::int32_t>::max();
  if (live_) {
    std::int32_t error = 0;
    if (numbered && KRFdae_get_dat(raw_.daeh, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count), buffer,
                                   error) == DaeResult::ok)
      return true;
    refuse_exchange(routine, status_);
    return false;
  }
  std::int32_t error = kRawReadFailed;
  if (numbered) GETDAT(name_, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count), buffer, error);
  // Characters 4 to 8 of the name "00000" is advice only: the counts are there.
  if (error == kRawOk || error == kRawRunid00000) return true;
  add_error(status_, "KRTraw_file failure, error reading raw file data (" + std::string(routine) + ")", kFacClass, 3);
  return false;
}

bool RawSession::counts(std::span<const std::int32_t> list, std::int64_t offset, Grid<std::int32_t, 2> matrix,
                        std::string_view routine) {
  const Index rows = matrix.extent(0), columns = matrix.extent(1);
  const std::span<const std::int32_t> used =
      list.first(static_cast<std::size_t>(std::min<Index>(static_cast<Index>(list.size()), columns)));
  // What no spectrum fills holds 0: the columns after the list, and after a failed read the rest.
  const auto zero_from = [&](Index column) { std::fill(matrix.data() + column * rows, matrix.data() + columns * rows, 0); };
  zero_from(static_cast<Index>(used.size()));
  // Spectra follow one another in the reader's buffer, NTC1 + 1 counts each: columns of exactly
  // that length take a run of consecutive spectra in one request.
  const Index spectrum = static_cast<Index>(raw_.ntc1) + 1;
  // A live source always takes runs: its requests cost a round trip each.
  const bool packed = live_ || rows == spectrum;
  std::int32_t position = 1;
  while (position <= static_cast<std::int32_t>(used.size())) {
    const Index column = position - 1;
    std::int32_t first = used[static_cast<std::size_t>(column)], length = 1;
    if (packed)
      KRFnext_spectrum_run(used, first, length, position);
    else
      ++position;
    std::int32_t* room = matrix.data() + column * rows;
    if (!read_spectra(offset + first, length, std::span(room, static_cast<std::size_t>(length * rows)), routine)) {
      zero_from(column);
      return false;
    }
    if (!packed && rows > spectrum) std::fill(room + spectrum, room + rows, 0);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Counts

void KRFget_data_i1(KRTraw_file& raw, std::int32_t first, Vec<std::int32_t> counts, KRTstatus& status) {
  RawSession session(raw, "KRFget_data_i1", status);
  if (!session.ok()) {
    for (Index i = 0; i < counts.size(); ++i) counts[i] = 0;
    return;
  }
  std::vector<std::int32_t> copy;
  std::int32_t* room = counts.data();
  if (!counts.contiguous()) {
    copy.assign(static_cast<std::size_t>(counts.size()), 0);
    room = copy.data();
  }
  session.counts(std::span(&first, 1), 0, Grid<std::int32_t, 2>(room, {counts.size(), 1}), "KRFget_data_i1");
  for (std::size_t i = 0; i < copy.size(); ++i) counts[static_cast<Index>(i)] = copy[i];
}

void KRFget_data_i2(KRTraw_file& raw, std::span<const std::int32_t> list, Grid<std::int32_t, 2> counts,
                    KRTstatus& status) {
  RawSession session(raw, "KRFget_data_i2", status);
  if (session.ok())
    session.counts(list, 0, counts, "KRFget_data_i2");
  else
    std::fill(counts.flat().begin(), counts.flat().end(), 0);
}

void KRFnext_spectrum_run(std::span<const std::int32_t> list, std::int32_t& first, std::int32_t& length,
                          std::int32_t& position) {
  const auto at = [&](std::int32_t p) { return static_cast<std::int64_t>(list[static_cast<std::size_t>(p - 1)]); };
  length = 1;
  first = list[static_cast<std::size_t>(position - 1)];
  while (position < static_cast<std::int32_t>(list.size()) && at(position + 1) == at(position) + 1) {
    ++position;
    ++length;
  }
  ++position;
}

}  // namespace vx
