// Shared helpers of the raw-file reader's tests: synthetic files in a scratch folder, the three item
// readers and the count reader called with a room and a guard behind it, and the reader's messages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console_lines.hpp"
#include "core/status.hpp"
#include "rawdata/raw_reader.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "tools/synthetic_raw.hpp"

namespace vx::test {

namespace syn = vx::synthetic;
using Words = std::vector<std::int32_t>;

/// Values the reader must not touch: what lies behind the room, and refused items' values.
inline constexpr std::int32_t kGuard = 0x6B6B6B6B;
inline constexpr float kRealGuard = -12345.5f;

struct IntResult {
  Words values;  // the room
  std::int32_t length = -99;
  std::int32_t error = -99;
  bool guard_intact = true;
};
struct RealResult {
  std::vector<float> values;
  std::int32_t length = -99;
  std::int32_t error = -99;
  bool guard_intact = true;
};
struct TextResult {
  std::vector<std::string> elements;
  std::int32_t length = -99;
  std::int32_t error = -99;
  bool guard_intact = true;
};

/// The words of a file as the writer lays them out, from the word address.
inline Words slice(const Words& words, std::int64_t address, std::int64_t count) {
  return Words(words.begin() + (address - 1), words.begin() + (address - 1 + count));
}
inline std::string text_at(const Words& words, std::int64_t address, std::size_t chars) {
  std::string s(chars, ' ');
  std::memcpy(s.data(), words.data() + (address - 1), chars);
  return s;
}
inline std::vector<float> as_reals(const Words& words) {
  std::vector<float> r;
  for (std::int32_t w : words) r.push_back(vax_to_ieee_float(static_cast<std::uint32_t>(w)));
  return r;
}

class RawReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    raw_reader_reset();
    standin::take_output();
  }
  void TearDown() override {
    raw_reader_reset();
    standin::reset();
  }

  [[nodiscard]] std::string path(const std::string& leaf) const { return folder_.path(leaf); }

  std::string write(const std::string& leaf, const syn::SyntheticRaw& raw) {
    const std::string p = path(leaf);
    syn::write_raw(p, raw);
    return p;
  }
  std::string write(const std::string& leaf, const Words& words) {
    const std::string p = path(leaf);
    syn::write_words(p, words);
    return p;
  }

  /// Makes the file current, expecting success and no message.
  void make_current(const std::string& name) {
    RawReporterScope scope(status_);
    ASSERT_TRUE(READ_RAW_HEADER(name)) << name << ": " << ::testing::PrintToString(printed());
  }

  IntResult ints(const std::string& name, const std::string& item, std::size_t room) {
    RawReporterScope scope(status_);
    IntResult r;
    Words buffer(room + 4, kGuard);
    GETPARI(name, item, std::span(buffer).first(room), r.length, r.error);
    for (std::size_t i = room; i < buffer.size(); ++i) r.guard_intact = r.guard_intact && buffer[i] == kGuard;
    r.values.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(room));
    return r;
  }
  RealResult reals(const std::string& name, const std::string& item, std::size_t room) {
    RawReporterScope scope(status_);
    RealResult r;
    std::vector<float> buffer(room + 4, kRealGuard);
    GETPARR(name, item, std::span(buffer).first(room), r.length, r.error);
    for (std::size_t i = room; i < buffer.size(); ++i) r.guard_intact = r.guard_intact && buffer[i] == kRealGuard;
    r.values.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(room));
    return r;
  }
  TextResult texts(const std::string& name, const std::string& item, std::size_t elements, std::size_t length) {
    RawReporterScope scope(status_);
    TextResult r;
    std::string buffer(elements * length + 8, '#');
    GETPARC(name, item, std::span(buffer.data(), elements * length), length, r.length, r.error);
    r.guard_intact = buffer.substr(elements * length) == std::string(8, '#');
    for (std::size_t e = 0; e < elements; ++e) r.elements.push_back(buffer.substr(e * length, length));
    return r;
  }
  IntResult counts(const std::string& name, std::int32_t first, std::int32_t number, std::size_t room) {
    RawReporterScope scope(status_);
    IntResult r;
    Words buffer(room + 4, kGuard);
    GETDAT(name, first, number, std::span(buffer).first(room), r.error);
    for (std::size_t i = room; i < buffer.size(); ++i) r.guard_intact = r.guard_intact && buffer[i] == kGuard;
    r.values.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(room));
    return r;
  }

  ScratchFolder folder_{"raw_reader"};
  KRTstatus status_;
};

/// Runs the test body in another working folder and comes back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

/// A version-1 description: old section table, first versions of every section, 20-word notes.
inline syn::SyntheticRaw version1() {
  syn::SyntheticRaw r;
  r.ver1 = 1;
  r.ver2 = r.ver3 = r.ver4 = r.ver5 = 1;
  r.ver8 = 1;
  r.ver9 = 1;
  r.nsep = 1;
  return r;
}

}  // namespace vx::test
