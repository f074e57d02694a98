// The current raw file: the handle, the header read when a file is made current, the checks that
// keep every later read inside the file, the refresh of a live file's counts, and the reporter.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "core/format.hpp"
#include "core/let_go.hpp"
#include "rawdata/raw_reader.hpp"
#include "rawdata/raw_reader_detail.hpp"
#include "textformats/tokens.hpp"

namespace vx {

// Serves one current raw file through the single module object returned by reader(), which holds
// the descriptor, the file size in words, the cached header and the error reporter.
// READ_RAW_HEADER opens a name, reads the header and counts into a local state, checks that the
// sections fit the file, and only then stores that state. Reads go through read_words, which takes
// word addresses counted from 1. REFRESH_LIVE_HEADER repeats the count reading and the layout
// check on the open descriptor, while OPEN_DATA_FILE reloads only when the name is not current.
static_assert(std::endian::native == std::endian::little, "raw files are read without byte swapping");

namespace raw {

ReaderModule& reader() {
  static ReaderModule module;
  return module;
}

// Returns how many whole words arrived, so callers compare the result with the count they asked
// for. Refused arguments or a closed file give 0, and a file that ends early gives a partial
// count.
std::int64_t read_words(std::int64_t address, std::int64_t count, void* destination) {
  const ReaderModule& m = reader();
  // Byte offsets of every word asked for stay far inside 64 bits.
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() / 16;
  if (m.fd < 0 || address < 1 || count < 0 || address > kMost || count > kMost) return 0;
  auto* out = static_cast<char*>(destination);
  const auto bytes = static_cast<std::size_t>(count) * 4;
  // Word 1 sits at byte 0, so word 22 starts at byte 84.
  const auto offset = static_cast<off_t>((address - 1) * 4);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t r = ::pread(m.fd, out + done, bytes - done, offset + static_cast<off_t>(done));
    // An interrupted read is repeated from the same place. A return of 0 means end of file and
    // must end the loop, or it would spin forever.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<std::int64_t>(done / 4);
}

// Steps to the next log line: a length word followed by its text. It hands back the text's word
// address rather than the text, and returns false at the end of the file or on a short read.
bool LogLines::next(std::int32_t& length, std::int64_t& text) {
  constexpr std::int64_t kBlock = 1024;
  const std::int64_t held = static_cast<std::int64_t>(block_.size());
  // A long text can carry next_ beyond the block held, so the test is on the range, not on the
  // block being used up.
  if (next_ < block_first_ || next_ >= block_first_ + held || held == 0) {
    // The block is cut at the end of the file: with 5000 words and next_ at 4500, 501 words are
    // read. Past the end the clamp gives 0.
    const std::int64_t n = std::clamp<std::int64_t>(reader().file_words - next_ + 1, 0, kBlock);
    block_.resize(static_cast<std::size_t>(n));
    block_first_ = next_;
    if (n == 0 || read_words(next_, n, block_.data()) != n) {
      block_.clear();
      return false;
    }
  }
  length = block_[static_cast<std::size_t>(next_ - block_first_)];
  text = next_ + 1;
  next_ = add_sat(text, line_words(length));
  return true;
}

// Log version 0 stores no count, so it is derived from the section's extent at 20 words a line:
// 205 words give 10 lines, the remainder being dropped. Other versions keep the count in the word
// after the version.
bool log_line_count(const RawHeaderState& h, std::int32_t& log_version, std::int64_t& count) {
  const std::int64_t L = log_address(h);
  if (!read_word(L, log_version)) return false;
  if (log_version == 0) {
    count = (log_end(h) - L) / 20;
    return true;
  }
  std::int32_t n = 0;
  if (!read_word(L + 1, n)) return false;
  count = n;
  return true;
}

// The text quotes the cached file name, so call this before the current file is forgotten.
void report_access_refused(std::string_view tag, std::string_view name) {
  std::string text(msg::kAccess);
  text += trim_right(name);
  text += msg::kWhen;
  text += reader().header.name;
  text += msg::kOpen;
  REPORT_GET_ERROR(tag, text);
}

void report_read_error(std::string_view tag, std::string_view name) {
  REPORT_GET_ERROR(tag, std::string(msg::kReadError) + std::string(trim_right(name)));
}

// Parses the number after a prefix: "ABC12" with prefix length 3 gives 12. More than two
// characters after the prefix give -2, text that is no number gives -1. The prefix length must not
// exceed the trimmed item, or substr throws.
std::int32_t block_number(std::string_view item, std::size_t prefix_length) {
  const std::string_view digits = trim_right(item).substr(prefix_length);
  if (digits.size() > 2) return -2;
  // This also catches an empty remainder, which the all_of test below would accept.
  if (std::none_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); }))
    return -1;
  std::int32_t position = 1;
  const std::int32_t n = KRFread_int(digits, position);
  return position < 0 ? -1 : n;
}

namespace {

// A count whose value cannot size anything: "NDET problem".
std::string count_problem(std::string_view name) { return std::string(name) + std::string(msg::kProblem); }

void write_stdout(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Does nothing to the descriptor when none is open, so it can be called repeatedly. The cached
// header stays; forget_current clears both.
void close_handle() {
  ReaderModule& m = reader();
  if (m.fd >= 0) ::close(m.fd);
  m.fd = -1;
  m.file_words = 0;
}

/// No file current: the name blank, the handle closed, the cached state as at load.
void forget_current() {
  // The reporter is kept, so a failure found after this point can still be reported.
  close_handle();
  reader().header = RawHeaderState{};
}

bool update_file_words() {
  ReaderModule& m = reader();
  struct stat st {};
  if (::fstat(m.fd, &st) != 0) return false;
  // An incomplete last word is not counted: 4099 bytes give 1024 words.
  m.file_words = static_cast<std::int64_t>(st.st_size) / 4;
  return true;
}

/// Opens the name for reading; a name that is not a regular file cannot be opened (a FIFO would
/// block, a directory reads nothing). On failure the line with the system's status is printed, and
/// `refused` is the system's reason (EISDIR for a folder), 0 for another kind of file.
bool open_raw_unit(const std::string& name, int& refused) {
  close_handle();
  ReaderModule& m = reader();
  int status = 0;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The type is then checked on the
  // descriptor itself, so the file tested is the file opened.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    status = errno;
  } else {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
      status = errno;
    else if (!S_ISREG(st.st_mode))
      status = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (status != 0) ::close(fd);
  }
  if (status != 0) {
    // EINVAL marks a file that is neither regular nor a folder and is passed on as 0, though the
    // printed line still shows its number.
    refused = status == EINVAL ? 0 : status;
    write_stdout(std::string(msg::kCouldNotOpen) + fortran_int(status, 12));
    return false;
  }
  m.fd = fd;
  KRFon_let_go(&close_handle);  // the file stays open between calls
  return update_file_words();
}

/// Reads the counts from their places in the sections: NDET, NMON, NUSE, NSEP (by the cached SE
/// version), NTRG, NPER, NSP1, NTC1; with `versions`, each section's version word first.
bool read_counts(RawHeaderState& h, bool versions, std::string& problem) {
  auto fail = [&](Part part) {
    problem = outside_text(part);
    return false;
  };
  // Version n is stored at ver[n - 2], so version 4 lands in ver[2]. Without `versions` nothing is
  // read and the cached value stays in force.
  auto version_word = [&](std::int64_t address, int n) { return !versions || read_word(address, h.ver[n - 2]); };
  if (!version_word(run_address(h), 2)) return fail(Part::kRun);
  std::int32_t w[3] = {};
  if (!version_word(instrument_address(h), 3) || read_words(instrument_address(h) + 67, 3, w) != 3)
    return fail(Part::kInstrument);
  h.ndet = w[0];
  h.nmon = w[1];
  h.nuse = w[2];
  // The order matters: the version must be in h before se_head_words(h) is evaluated. NSEP is the
  // last word of that head.
  if (!version_word(se_address(h), 4) || !read_word(se_address(h) + se_head_words(h) - 1, h.nsep))
    return fail(Part::kSe);
  if (!version_word(dae_address(h), 5)) return fail(Part::kDae);
  std::int32_t t[5] = {};
  if (!version_word(tcb_address(h), 6) || read_words(tcb_address(h) + 1, 3, t) != 3 ||
      read_words(tcb_address(h) + 260, 2, t + 3) != 2)
    return fail(Part::kTcb);
  // t[1] is read only because it lies between the two words wanted.
  h.ntrg = t[0];
  h.nper = t[2];
  h.nsp1 = t[3];
  h.ntc1 = t[4];
  return true;
}

/// The log lines as far as the counts reach lie inside the file.
bool check_log(const RawHeaderState& h, std::string& problem) {
  // Set in advance so that the plain false returns below carry a message. On success the text is
  // left behind, so it means something only after a false result.
  problem = outside_text(Part::kLog);
  std::int32_t log_version = 0;
  std::int64_t lines = 0;
  if (!log_line_count(h, log_version, lines)) return false;
  if (lines < 0) {
    problem = count_problem("NTNL");
    return false;
  }
  const std::int64_t first = log_address(h) + 2;
  // Lines of fixed size need one range check: 10 lines take 200 words. Version 2 lines vary in
  // length and have to be walked one by one.
  if (log_version != 2) return inside_file(first, mul_sat(lines, 20));
  LogLines walk(first);
  for (std::int64_t r = 0; r < lines; ++r) {
    std::int32_t k = 0;
    std::int64_t text = 0;
    if (!walk.next(k, text)) return false;
    if (k < 0) {
      problem = count_problem("log line length");
      return false;
    }
    if (!inside_file(text, line_words(k))) return false;
  }
  return true;
}

/// Every count is at least 0 and every section and table that the counts imply lies inside the file.
bool check_layout(const RawHeaderState& h, std::string_view name, std::string& problem) {
  const std::pair<std::string_view, std::int32_t> counts[] = {
      {"NDET", h.ndet}, {"NMON", h.nmon}, {"NUSE", h.nuse}, {"NSEP", h.nsep},
      {"NPER", h.nper}, {"NSP1", h.nsp1}, {"NTC1", h.ntc1}, {"ULEN", h.ulen},
  };
  // Signs are checked first because the section sizes below are computed from these counts.
  for (const auto& [count_name, value] : counts) {
    if (value < 0) {
      problem = count_problem(count_name);
      return false;
    }
  }
  // The calls are chained with ||, so the problem text names the first section that does not fit.
  auto need = [&](std::int64_t first, std::int64_t count, Part part) {
    if (inside_file(first, count)) return true;
    problem = outside_text(part);
    return false;
  };
  if (!need(1, 31, Part::kHeader) || !need(run_address(h), 94, Part::kRun) ||
      !need(instrument_address(h), sins_words(h), Part::kInstrument) ||
      !need(se_address(h), ssen_words(h), Part::kSe) || !need(dae_address(h), sdae_words(h), Part::kDae) ||
      !need(tcb_address(h), stcb_words(h), Part::kTcb))
    return false;
  // With ver1 equal to 1 there is no user section to check; otherwise it takes two words plus
  // ULEN.
  if (h.ver1 != 1 && !need(user_address(h), 2 + std::int64_t{h.ulen}, Part::kUser)) return false;

  const std::int64_t A = data_address(h);
  const std::int64_t total = mul_sat(all_spectra(h), channels(h));
  const bool dae = IS_DAE_NAME(name);
  const bool with_header = version(h, 8) >= 2 && !dae;
  // 33 words are the version word and the 32 words of dhdr; without that header only the version
  // word is needed.
  if (!need(A, with_header ? 33 : 1, Part::kData)) return false;
  if (!with_header) {
    if (!need(A + 1, total, Part::kData)) return false;
  } else if (h.dhdr[0] == 0 || IS_CRPT_NAME(name)) {
    // dhdr[2] is the offset of the spectra from the start of the data section. A CRPT name takes
    // this branch whatever dhdr[0] says.
    if (!need(A + h.dhdr[2], total, Part::kData)) return false;
  } else if (h.dhdr[0] == 1) {
    // Here only the table of two words per spectrum is checked, not the compressed data it leads
    // to.
    if (!need(A + h.dhdr[2], mul_sat(2, all_spectra(h)), Part::kData)) return false;
  }
  return !log_present(h) || check_log(h, problem);
}

/// Fills the state from the open file: everything but the name.
bool read_header(RawHeaderState& h, std::string_view name, std::string& problem) {
  std::int32_t w[31] = {};
  if (read_words(1, 31, w) != 31) {
    problem = outside_text(Part::kHeader);
    return false;
  }
  // Index 20 is word 21 of the file, and the ten words after it form the table. Both must be in h
  // before read_counts, which computes section addresses from h.
  h.ver1 = w[20];
  std::copy_n(w + 21, 10, h.table.begin());

  if (!read_counts(h, true, problem)) return false;
  if (h.ntrg != 1) {
    problem = count_problem("NTRG");
    return false;
  }

  if (h.ver1 == 1) {
    h.ver[5] = 0;
    h.ulen = 0;
  } else {
    if (!read_word(user_address(h), h.ver[5])) {
      problem = outside_text(Part::kUser);
      return false;
    }
    // ULEN is not stored but follows from the gap between sections: user at 1000 and data at 1102
    // give 100. A gap below 2 is refused.
    const std::int64_t ulen = data_address(h) - user_address(h) - 2;
    if (ulen < 0 || ulen > std::numeric_limits<std::int32_t>::max()) {
      problem = count_problem("ULEN");
      return false;
    }
    h.ulen = static_cast<std::int32_t>(ulen);
  }

  // ver[6] is VER8, which version(h, 8) consults just below to decide whether a data header
  // exists.
  if (!read_word(data_address(h), h.ver[6])) {
    problem = outside_text(Part::kData);
    return false;
  }
  h.dhdr.fill(0);
  if (version(h, 8) >= 2 && !IS_DAE_NAME(name) && read_words(data_address(h) + 1, 32, h.dhdr.data()) != 32) {
    problem = outside_text(Part::kData);
    return false;
  }
  // The layout check uses the counts, the versions and dhdr, so it comes after all of them are
  // filled.
  if (!check_layout(h, name, problem)) return false;
  h.ver[7] = 0;
  if (log_present(h) && !read_word(log_address(h), h.ver[7])) {
    problem = outside_text(Part::kLog);
    return false;
  }
  return true;
}

bool starts_live(std::string_view name) { return name.starts_with("/.:/") || name.starts_with("/.../"); }

}  // namespace
}  // namespace raw

using raw::reader;

// The previous reporter is put back on destruction, so scopes can nest if they end in reverse
// order. The status object must outlive the scope.
RawReporterScope::RawReporterScope(KRTstatus& status) : previous_(reader().reporter) { reader().reporter = &status; }
RawReporterScope::~RawReporterScope() { reader().reporter = previous_; }

const RawHeaderState& raw_header_state() { return reader().header; }

std::int32_t LAST_NONBLANK(std::string_view text) { return static_cast<std::int32_t>(trimmed_length(text)); }

void REPORT_GET_ERROR(std::string_view tag, std::string_view message, std::string_view suffix) {
  KRTstatus* status = reader().reporter;
  if (!status) return;
  std::string text(tag);
  text += message;
  text += suffix;
  KRFstatus_add(*status, kFacFiles, kFatal, 2, text);
}

void READ_RAW_WORDS(std::int64_t address, std::int64_t count, std::span<std::int32_t> buffer,
                    std::int32_t& status) {
  // These refusals give -1, which cannot be confused with a record number, since those start at 1.
  if (address < 1 || count < 0 || count > static_cast<std::int64_t>(buffer.size()) || reader().fd < 0) {
    status = -1;
    return;
  }
  const std::int64_t got = raw::read_words(address, count, buffer.data());
  // Records hold 128 words. If 50 of 100 words from address 100 arrive, the first missing word is
  // 150 and the status is 149 / 128 + 1 = 2.
  status = got == count ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(
                                  (address + got - 1) / 128 + 1, std::numeric_limits<std::int32_t>::max()));
}

bool IS_DAE_NAME(std::string_view name) {
  const std::string_view t = trim_right(name);
  return raw::starts_live(t) && t.ends_with("_dae");
}

// CURRENT.RUN counts anywhere in the name, but only in all capitals or all small letters; the
// _crpt form needs both the live prefix and the ending.
bool IS_CRPT_NAME(std::string_view name) {
  const std::string_view t = trim_right(name);
  return (raw::starts_live(t) && t.ends_with("_crpt")) || t.find("CURRENT.RUN") != std::string_view::npos ||
         t.find("current.run") != std::string_view::npos;
}

// A blank name or a failed stat returns before anything is touched, leaving the earlier file
// current. Any later failure leaves no file current.
bool READ_RAW_HEADER(std::string_view name, int* refused) {
  int why = 0;
  const auto refuse = [&] {
    if (refused != nullptr) *refused = why;
    return false;
  };
  const std::string whole(trim_right(name));
  const bool live = IS_DAE_NAME(whole) || IS_CRPT_NAME(whole);
  if (whole.empty()) return refuse();
  struct stat st {};
  // Live names skip this test, so for them the open alone decides.
  if (!live && ::stat(whole.c_str(), &st) != 0) {
    why = errno;
    return refuse();
  }
  raw::forget_current();
  if (!raw::open_raw_unit(whole, why)) return refuse();
  RawHeaderState h;
  std::string problem;
  if (!raw::read_header(h, whole, problem)) {
    raw::close_handle();
    REPORT_GET_ERROR(raw::kTagHeader, problem);
    return refuse();
  }
  // The name is set last, on a state that passed every check, because a non-empty name is what
  // marks a file as current.
  h.name = whole;
  reader().header = h;
  return true;
}

void OPEN_DATA_FILE(std::string_view name, std::int32_t& ntc1, std::int32_t& ndet, std::int32_t& nuse,
                    std::int32_t& error) {
  error = kRawOk;
  if (!raw::is_current(name)) {
    // Needed because READ_RAW_HEADER can fail without dropping the earlier file. On failure the
    // three counts are left unwritten.
    raw::forget_current();
    if (!READ_RAW_HEADER(name)) {
      REPORT_GET_ERROR(raw::kTagOpen, std::string(raw::msg::kFile) + std::string(trim_right(name)) +
                                          std::string(raw::msg::kNotFound));
      error = kRawNotCurrent;
      return;
    }
  }
  const RawHeaderState& h = reader().header;
  ntc1 = h.ntc1;
  ndet = h.ndet;
  nuse = h.nuse;
}

void REFRESH_LIVE_HEADER() {
  RawHeaderState& current = reader().header;
  if (current.name.empty() || !(IS_DAE_NAME(current.name) || IS_CRPT_NAME(current.name))) return;
  // Work is done on a copy, so the cached state changes only after the new counts pass the layout
  // check.
  RawHeaderState h = current;
  std::string problem;
  // The size is refreshed first, since a live file may have grown and the layout is checked
  // against it. Versions, table, ULEN and dhdr keep their cached values.
  const bool ok = raw::update_file_words() && raw::read_counts(h, false, problem);
  if (ok && h.ntrg != 1) raw::write_stdout(std::string(raw::msg::kNtrgLine) + fortran_int(h.ntrg, 12));
  if (!ok || !raw::check_layout(h, h.name, problem)) {
    raw::forget_current();
    // The problem text is empty when the size itself could not be read; the header text then
    // stands in.
    REPORT_GET_ERROR(raw::kTagHeader, problem.empty() ? raw::outside_text(raw::Part::kHeader) : problem);
    return;
  }
  current = h;
}

void CLOSE_DATA_FILE() { raw::forget_current(); }

void raw_reader_reset() {
  raw::forget_current();
  reader().reporter = nullptr;
}

}  // namespace vx
