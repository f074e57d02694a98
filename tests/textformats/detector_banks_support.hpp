// Helpers of the detector-definition tests: a bank reader called on lines written to scratch files,
// with its data, calibration and output data files open on units as the driver opens them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "files/text_units.hpp"
#include "textformats/detector_banks.hpp"
#include "textformats/text_io_support.hpp"
#include "textformats/text_lines.hpp"

namespace vx::test {

class BankTest : public TextUnitsTest {
 protected:
  explicit BankTest(const char* folder) : TextUnitsTest(folder) {}

  /// Opens a file holding the lines for reading on a free unit; returns the unit.
  std::int32_t open_lines(const std::string& name, const Lines& lines) {
    write_bytes(path(name), text_of(lines));
    std::int32_t unit = 0;
    KRFfree_unit(unit);
    EXPECT_EQ(KRFconnect_old(unit, path(name), kAccessReadOnly), kTextOk);
    return unit;
  }

  /// The data file (after its keyword line), and optionally a calibration file and an output file.
  void open(const Lines& data, const Lines* calibration = nullptr, bool output = true) {
    call_.data_unit = open_lines("data.txt", data);
    if (calibration != nullptr) call_.calibration_unit = open_lines("calibration.txt", *calibration);
    if (output) {
      KRFfree_unit(call_.output_unit);
      EXPECT_EQ(KRFconnect_new(call_.output_unit, path("output.txt"), kAccessReadWrite), kTextOk);
    }
  }

  /// Runs the reader on the open files under the bank name; the console lines go to `console`.
  bool read(BankReader reader, const std::string& name = "") {
    name_ = BankLine(name);
    call_.name = name_.view();
    const bool ok = reader(call_);
    console = printed();
    return ok;
  }

  /// What the reader copied to the output data file (the unit is closed first).
  std::vector<std::string> output_lines() {
    if (call_.output_unit != 0) KRFclose_unit(call_.output_unit);
    call_.output_unit = 0;
    std::vector<std::string> lines;
    const std::string bytes = read_bytes(path("output.txt"));
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(bytes.substr(start, end - start));
    return lines;
  }

  DetectorTable table;
  std::vector<std::int32_t> work;
  Lines console;

 private:
  BankLine name_;

 protected:
  BankCall call_{.table = table, .work = work};
};

}  // namespace vx::test
