// Helpers of the text-file tests: a file's bytes written and read back as they are, and a fixture
// whose files live in a scratch folder and whose units are all closed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/text_units.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"

namespace vx::test {

/// The golden files kept beside the tests.
inline std::string golden_path(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

/// The lines, each ended by a newline, as a file holds them.
inline std::string text_of(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

/// Writes the bytes as given (no line-end translation).
inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/// The whole file, byte for byte; empty when it cannot be read.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Files in a scratch folder of the given name; the console is emptied first and every unit closed
/// after the test.
class TextUnitsTest : public ::testing::Test {
 protected:
  explicit TextUnitsTest(const char* folder) : scratch_(folder) {}
  void SetUp() override { standin::take_output(); }
  void TearDown() override {
    for (std::int32_t u = kFirstUnit; u <= kLastUnit; ++u) KRFclose_unit(u);
    standin::reset();
  }
  [[nodiscard]] std::string path(const std::string& name) const { return scratch_.path(name); }

  ScratchFolder scratch_;
};

}  // namespace vx::test
