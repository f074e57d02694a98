// Shared helpers of the object-file tests: a scratch folder, printed lines, an open file that
// closes itself, and the external HDF5 tools.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

#include "core/memory.hpp"
#include "core/status.hpp"
#include "files/fileio.hpp"
#include "files/nexus_groups.hpp"
#include "console_lines.hpp"
#include "scratch_folder.hpp"
#include "standin.hpp"

namespace vx::test {

namespace fs = std::filesystem;

/// A fresh folder per test; the host and the registries are emptied when it ends.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::take_output(); }
  void TearDown() override {
    KRTstatus s;
    KRFmemory_cleanup_all(s);
    standin::reset();
  }
  /// A path in the test's folder.
  [[nodiscard]] std::string path(const std::string& name) const { return scratch_.path(name); }

  ScratchFolder scratch_{"files"};
  const fs::path& dir_ = scratch_.dir();
};

/// A test with one file open in a group "g" of the given class: made on create, then reopened for
/// reading or rewriting.
class GroupFileTest : public FilesTest {
 protected:
  GroupFileTest(std::string file_name, std::string group_class)
      : file_name_(std::move(file_name)), group_class_(std::move(group_class)) {}
  void open(std::int32_t mode) {
    close();
    KRFfile_open(file_, path(file_name_), mode, status_);
    ASSERT_FALSE(failed(status_));
    if (mode == kFileCreate) KRBfileMakeGroup(file_, "g", group_class_);
    KRBfileOpenGroup(file_, "g", group_class_);
  }
  void close() {
    if (file_.file_id[0] == 0) return;
    KRBfileCloseGroup(file_, "g");
    KRFfile_close(file_, status_);
  }
  void TearDown() override {
    close();
    FilesTest::TearDown();
  }
  KRTfileio file_;
  KRTstatus status_;

 private:
  std::string file_name_;
  std::string group_class_;
};

/// A record opened in the constructor and closed (when still open) at the end of the scope.
struct OpenFileGuard {
  KRTfileio file;
  OpenFileGuard(const std::string& name, std::int32_t mode, KRTstatus& status) { KRFfile_open(file, name, mode, status); }
  ~OpenFileGuard() {
    if (file.file_id[0] != 0) {
      KRTstatus s;
      KRFfile_close(file, s);
    }
  }
  OpenFileGuard(const OpenFileGuard&) = delete;
  OpenFileGuard& operator=(const OpenFileGuard&) = delete;
};

/// Path of an external tool, or empty when it is not installed.
inline std::string find_tool(const std::string& tool) {
  const char* p = std::getenv("PATH");
  std::stringstream dirs(p ? p : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');) {
    const fs::path candidate = fs::path(d) / tool;
    if (!d.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

/// Runs a command and returns what it printed on standard output.
inline std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0;) out.append(buf.data(), n);
  return out;
}

}  // namespace vx::test
