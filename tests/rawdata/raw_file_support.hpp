// Shared helpers of the raw-file object tests: synthetic files in a scratch folder, objects opened
// on them, and the counts the writer put into them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "rawdata/raw_file.hpp"
#include "rawdata/raw_reader.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "standin_fixture.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx::test {

namespace syn = vx::synthetic;

/// A test with a scratch folder; the reader has no current file at either end.
class RawFileTest : public testing::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    raw_reader_reset();
  }
  void TearDown() override {
    raw_reader_reset();
    StandinTest::TearDown();
  }

  [[nodiscard]] std::string path(const std::string& leaf) const { return folder_.path(leaf); }

  /// Writes the description as a file of the folder and gives its whole name.
  std::string write(const std::string& leaf, const syn::SyntheticRaw& raw = {}) {
    const std::string p = path(leaf);
    syn::write_raw(p, raw);
    return p;
  }

  /// A raw-file object created on the name, expected to open without a message.
  static KRTraw_file opened(const std::string& name) {
    KRTstatus status;
    KRTraw_file raw;
    KRFcreate_raw_file(name, raw, status);
    EXPECT_FALSE(failed(status)) << standin::take_output();
    EXPECT_TRUE(raw.found) << name;
    return raw;
  }

  ScratchFolder folder_{"raw_file"};
};

/// The counts of source-wide spectrum s, channel c, as the writer laid them out.
inline std::int32_t count_of(const syn::SyntheticRaw& filled, std::int32_t s, std::int32_t c) {
  return filled.counts[static_cast<std::size_t>(s) * static_cast<std::size_t>(filled.ntc1 + 1) +
                       static_cast<std::size_t>(c)];
}

/// The time-channel boundaries as the getter of single reals gives them, widened.
inline std::vector<double> boundaries(KRTraw_file& raw) {
  std::vector<float> tim1(static_cast<std::size_t>(raw.ntc1) + 1);
  KRTstatus status;
  KRFget_par_r1(raw, "TIM1", Vec<float>(tim1), status);
  EXPECT_FALSE(failed(status));
  return std::vector<double>(tim1.begin(), tim1.end());
}

/// A NaN with its sign bit set: the presets of reals.
inline bool preset_nan(double v) { return std::isnan(v) && std::signbit(v); }

}  // namespace vx::test
