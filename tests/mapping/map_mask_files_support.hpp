// What the map and mask file tests share: text files of given lines in a scratch folder, a file
// whose reading fails (not at its end), a pipe that cannot be read twice, and a NeXus file holding
// one object.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "core/status.hpp"
#include "files/fileio.hpp"
#include "instrument/instrument_support.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"
#include "standin_fixture.hpp"
#include "textformats/text_io_support.hpp"

namespace vx::test {

/// A file that opens but whose first read fails: the process's own memory, read at address 0.
inline constexpr const char* kUnreadableFile = "/proc/self/mem";

/// The errors of the open of a text file that is not there: the system's reason, then the open's
/// own line.
inline Lines open_missing_text(const std::string& name) {
  return {E(cannot_open(name, ENOENT) + " (KRFfile_open)"), E("ERROR: Unable to open file " + name + "(KRFfile_open)")};
}

/// A named pipe fed once with the text by a thread of the test: a file that cannot go back to its
/// start for a second pass.
class FedPipe {
 public:
  FedPipe(const std::string& name, std::string text) {
    EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0) << name;
    writer_ = std::thread([name, t = std::move(text)] { std::ofstream(name) << t; });
  }
  ~FedPipe() { writer_.join(); }
  FedPipe(const FedPipe&) = delete;
  FedPipe& operator=(const FedPipe&) = delete;

 private:
  std::thread writer_;
};

class TextFileTest : public testing::StandinTest {
 protected:
  /// A text file of the folder holding exactly the text; its whole name.
  std::string write_text(const std::string& leaf, const std::string& text) {
    const std::string name = folder_.path(leaf);
    std::ofstream(name, std::ios::binary) << text;
    return name;
  }
  std::string write_lines(const std::string& leaf, const std::vector<std::string>& lines) {
    return write_text(leaf, text_of(lines));
  }
  [[nodiscard]] std::string path(const std::string& leaf) const { return folder_.path(leaf); }

  /// A NeXus file of the folder holding the object under its class's short name.
  template <Record C>
  std::string write_nexus(const std::string& leaf, C object) {
    const std::string name = folder_.path(leaf);
    KRTstatus status;
    KRTfileio file;
    KRFfile_open(file, name, kFileCreate, status);
    Text256 entry;
    KRFfile_write(object, file, entry, status);
    KRFfile_close(file, status);
    EXPECT_FALSE(failed(status)) << standin::take_output();
    return name;
  }

  ScratchFolder folder_{"map_mask_files"};
};

}  // namespace vx::test
