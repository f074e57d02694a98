/*
 * Collects the detectors of a definition file in a table held by columns, and supplies the steps
 * that bank readers share. A reader gets a BankCall, fetches lines through BankLines::next, which
 * keeps the current line for parsing, and appends its records to the table. check_bank_numbers
 * then examines the rows from the bank's first one on. Failures are written as messages and come
 * back as false.
 */
#include "textformats/detector_banks.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/array.hpp"
#include "kernels/rank.hpp"
#include "textformats/text_lines.hpp"
#include "textformats/tokens.hpp"

namespace vx {

namespace {

constexpr std::string_view kBankType = "  Detector bank type: ";
constexpr std::string_view kBankName = "      Bank name: ";
constexpr std::string_view kNoBankName = "     (bank name not supplied)";
constexpr std::string_view kInconsistency = "ERROR: Inconsistency found in data file.";
constexpr std::string_view kLine = "  Line: ";
constexpr std::string_view kNotPositive = "ERROR: Zero or negative detector number ";
constexpr std::string_view kNotUnique = "ERROR: Detector numbers are not all unique ";

constexpr std::size_t kMessageNameLength = 132;

template <class F>
void for_each_column(F&& f) {
  std::apply([&](const auto&... column) { (f(column), ...); }, kRecordColumns);
}

/// P(t) = c0 + c1 t + c2 t^2 + c3 t^3; the cube as a product, as an integer power is formed.
double cubic(std::span<const double, 4> c, double t) { return c[0] + c[1] * t + c[2] * (t * t) + c[3] * (t * t * t); }

}  // namespace

void DetectorTable::append(const DetectorRecord& r) {
  for_each_column([&](const auto& c) { (this->*c.column).push_back(r.*c.field); });
}

DetectorRecord DetectorTable::row(std::size_t i) const {
  DetectorRecord r;
  for_each_column([&](const auto& c) { r.*c.field = (this->*c.column)[i]; });
  return r;
}

void DetectorTable::truncate(std::int32_t n) {
  // The clamp keeps resize from adding zero rows: with 5 records, n = 9 leaves 5 and n = -1 leaves
  // none.
  const auto rows = static_cast<std::size_t>(std::clamp(n, std::int32_t{0}, size()));
  for_each_column([&](const auto& c) { (this->*c.column).resize(rows); });
}

void KRFreport_bank_error(std::string_view message, std::string_view keyword, std::string_view bank_name) {
  KRFwrite_message(message);
  const std::string_view type = trim_right(keyword);
  if (type.empty()) return;
  const std::string_view name = trim_right(bank_name);
  std::string line = std::string(kBankType) + std::string(type);
  line += name.empty() ? std::string(kNoBankName) : std::string(kBankName) + std::string(name);
  KRFwrite_message(FixedText<255>(line).view());
}

PixelSpan KRFcalibrated_pixel(std::int32_t i, std::int32_t n, std::span<const double> coefficients) {
  std::array<double, 4> c{};
  std::copy_n(coefficients.begin(), std::min(coefficients.size(), c.size()), c.begin());
  // The tube runs from -1/2 to 1/2 and x is the middle of pixel i, counted from 1. For n = 4, i =
  // 1 gives -3/8 and h = 1/8, so the edges are -1/2 and -1/4. n must be positive; the 64-bit
  // product keeps 2i from overflowing.
  const double x = static_cast<double>(2 * static_cast<std::int64_t>(i) - 1 - n) / (2.0 * n);
  const double h = 1.0 / (2.0 * n);
  const double upper = cubic(c, x + h), lower = cubic(c, x - h);
  // The centre is the middle of the two placed edges, not the cubic at x. The absolute value keeps
  // the width from going negative where the cubic falls.
  return {(upper + lower) / 2, std::abs(upper - lower)};
}

std::string bank_message_name(std::string_view bank_name, std::string_view unnamed) {
  std::string name(strip_blank_chars(bank_name).substr(0, kMessageNameLength));
  if (name.empty()) return std::string(unnamed);
  KRFupcase(name);
  // The cut at 132 characters can leave a blank from inside the name at the end, so trimming comes
  // last.
  return std::string(trim_right(name));
}

bool check_bank_numbers(BankCall& call, std::int32_t first, std::string_view message_name) {
  const std::int32_t n = call.table.size() - first;
  if (n <= 0) return true;
  if (call.work.size() < static_cast<std::size_t>(n)) call.work.resize(static_cast<std::size_t>(n));
  const std::int32_t* numbers = call.table.det_no.data() + first;
  KRFrank_i1(Vec<const std::int32_t>(numbers, n), Vec<std::int32_t>(call.work.data(), n));
  // Ranks count from 1, hence the - 1. Numbers 7, 3, 7 read through them as 3, 7, 7, so the
  // smallest is at 0 and equal numbers are neighbours.
  const auto at = [&](std::int32_t k) { return numbers[call.work[static_cast<std::size_t>(k)] - 1]; };
  const auto refuse = [&](std::string_view message) {
    KRFwrite_message(std::string(message) + std::string(message_name));
    return false;
  };
  if (at(0) <= 0) return refuse(kNotPositive);
  for (std::int32_t k = 1; k < n; ++k)
    if (at(k) == at(k - 1)) return refuse(kNotUnique);
  return true;
}

bool BankLines::next(std::int32_t unit, LineCopy copy) {
  std::int32_t length = 0, echo_result = kTextOk;
  const std::int32_t echo_unit = copy == LineCopy::none ? 0 : call_.output_unit;
  KRFread_data_line_echo(unit, line_, length, echo_unit, copy == LineCopy::all, echo_result);
  // Checked before the length, so a failed copy is reported as such and not as an inconsistency of
  // the data file.
  if (echo_result != kTextOk) {
    KRFwrite_system_failure(call_.output_unit, kDetectorDriver);
    return fail(kBankCopyFailed);
  }
  if (length <= 0) return inconsistent();
  return true;
}

bool BankLines::fail(std::string_view message) const {
  KRFreport_bank_error(message, keyword_, call_.name);
  return false;
}

bool BankLines::inconsistent() const {
  fail(kInconsistency);
  if (!text().empty()) KRFwrite_message(std::string(kLine) + std::string(text()));
  return false;
}

bool BankLines::item(std::int32_t& position, std::int32_t& value) const {
  return KRFread_int_item(line_.view(), position, value) == 1;
}

bool BankLines::item(std::int32_t& position, double& value) const {
  return KRFread_real_item(line_.view(), position, value) == 1;
}

}  // namespace vx
