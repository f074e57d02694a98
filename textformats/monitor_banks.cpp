// The two bank kinds that are not tube banks: a beam monitor given by its position and sizes, and a
// list of dummy detector numbers that stand for no physical detector.
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "textformats/detector_banks.hpp"
#include "textformats/text_lines.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

constexpr std::string_view kUnnamedMonitor = "(unnamed monitor)";
constexpr std::string_view kNoStorage = "ERROR: No internal storage left for ";

constexpr std::string_view kUnnamedDummy = "(unnamed dummy detector bank)";
constexpr std::string_view kDummyCopyFailed = "ERROR: Problem writing output data file when reading bank: ";
constexpr std::string_view kNoEntries = "ERROR: No data entries for bank: ";
constexpr std::string_view kNoEntryCount = "ERROR: Must give number of data entries in bank: ";
constexpr std::string_view kEntryCountNotPositive = "ERROR: Must have positive no. of data entries in bank: ";
constexpr std::string_view kEntryMissing = "ERROR: Error reading from data file, bank: ";
constexpr std::string_view kCountNotPositive = "ERROR: No. detectors elements must be positive in bank: ";
constexpr std::string_view kRepetitionsNotPositive = "ERROR: No. repetitions must be positive in bank: ";
constexpr std::string_view kUninterpretable = "ERROR: Uninterpretable line for bank: ";
constexpr std::string_view kTooMany = "ERROR: Too many detectors for internal arrays in bank: ";
constexpr std::string_view kOutsideRange = "ERROR: Detector number outside integer range in bank: ";
constexpr std::string_view kDummyLine = "      line: ";

/// Dummy bank lines are read into this many characters.
using DummyLine = FixedText<132>;
/// An entry line gives at most four values: count, first, repetitions, step.
constexpr std::int32_t kEntryValues = 4;
constexpr double kDummyL2 = 0.001;

/// The values of a monitor bank's three lines.
struct MonitorValues {
  double l2 = 0;
  std::int32_t det_no = 0, code = 0;
  double w_x = 0, w_y = 0, w_z = 0, det_2 = 0, offset = 0, det_1 = 0;
};

/// The three lines, read and copied; false after the bank's message.
bool PARSE_MONITOR(const BankCall& call, MonitorValues& m) {
  BankLines lines(call, kMonitor);
  return lines.read(m.l2, m.det_no) && lines.read(m.code) &&
         lines.read(m.w_x, m.w_y, m.w_z, m.det_2, m.offset, m.det_1);
}

/// Reads a dummy bank's lines and appends its records; every failure is reported by the message
/// and the bank's name, and, where the line explains it, by the line.
class DummyBank {
 public:
  explicit DummyBank(BankCall& call) : call_(call), name_(bank_message_name(call.name, kUnnamedDummy)) {}

  bool read() {
    const std::int32_t first = call_.table.size();
    if (!next_line(kNoEntries)) return false;
    std::array<std::int32_t, kEntryValues> v{};
    if (values(v) != 1) return fail_with_line(kNoEntryCount);
    const std::int32_t entries = v[0];
    if (entries < 1) return fail_with_line(kEntryCountNotPositive);
    for (std::int32_t e = 0; e < entries; ++e) {
      if (!next_line(kEntryMissing) || !entry()) return false;
    }
    return check_bank_numbers(call_, first, name_);
  }

 private:
  /// One entry line: a number, a run (count, first) or repeated runs (count, first, repetitions,
  /// step).
  bool entry() {
    std::array<std::int32_t, kEntryValues> v{};
    switch (values(v)) {
      case 1:
        return produce(v[0], 1);
      case 2:
        if (v[0] < 1) return fail_with_line(kCountNotPositive);
        return produce(v[1], v[0]);
      case 4:
        if (v[0] < 1) return fail_with_line(kCountNotPositive);
        if (v[2] < 1) return fail_with_line(kRepetitionsNotPositive);
        for (std::int64_t j = 0; j < v[2]; ++j) {
          if (!produce(v[1] + j * v[3], v[0])) return false;
        }
        return true;
      default:
        return fail_with_line(kUninterpretable);
    }
  }

  /// The numbers first, first + 1, ..., first + count - 1, formed in 64 bits.
  bool produce(std::int64_t first, std::int32_t count) {
    DetectorRecord r;
    r.l2 = kDummyL2;
    for (std::int64_t k = 0; k < count; ++k) {
      if (call_.table.free() <= 0) return fail_with_line(kTooMany);
      const std::int64_t number = first + k;
      if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return fail_with_line(kOutsideRange);
      r.det_no = static_cast<std::int32_t>(number);
      call_.table.append(r);
    }
    return true;
  }

  /// The next data line, copied; false after the message when the copy failed or none was left.
  bool next_line(std::string_view missing) {
    std::int32_t length = 0, echo_result = kTextOk;
    KRFread_data_line_echo(call_.data_unit, line_, length, call_.output_unit, true, echo_result);
    if (echo_result != kTextOk) {
      KRFwrite_system_failure(call_.output_unit, kDetectorDriver);
      return fail(kDummyCopyFailed);
    }
    if (length <= 0) return fail(missing);
    return true;
  }

  /// The integers of the current line from its first character, at most four.
  std::int32_t values(std::span<std::int32_t, kEntryValues> v) const {
    std::int32_t position = 1;
    return KRFread_int_list(line_.view(), position, v, kEntryValues);
  }

  bool fail(std::string_view message) const {
    KRFwrite_message(std::string(message) + name_);
    return false;
  }
  bool fail_with_line(std::string_view message) const {
    fail(message);
    KRFwrite_message(std::string(kDummyLine) + std::string(line_.trimmed()));
    return false;
  }

  BankCall& call_;
  std::string name_;
  DummyLine line_;
};

}  // namespace

bool READ_MONITOR(BankCall& call) {
  MonitorValues m;
  if (!PARSE_MONITOR(call, m)) return false;
  if (call.table.free() <= 0) {
    KRFwrite_message(std::string(kNoStorage) + bank_message_name(call.name, kUnnamedMonitor));
    return false;
  }
  DetectorRecord r;
  r.det_no = m.det_no;
  r.code = m.code;
  r.l2 = m.l2;
  r.theta = m.l2 >= 0 ? 0 : 180;
  r.w_x = r.f_x = m.w_x;
  r.w_y = r.f_y = m.w_y;
  r.w_z = r.f_z = m.w_z;
  r.offset = m.offset;
  r.det_1 = m.det_1;
  r.det_2 = m.det_2;
  call.table.append(r);
  return true;
}

bool READ_DUMMY(BankCall& call) { return DummyBank(call).read(); }

}  // namespace vx
