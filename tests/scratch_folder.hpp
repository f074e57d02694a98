// A fresh folder for the files of one test, under the build's scratch folder (VX_TEST_TMP) or the
// system's, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vx::test {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix) : ScratchFolder(prefix, default_base()) {}
  /// Under another base: the system's, say, for a folder that another user must reach, which the
  /// build's scratch folder may stand too deep for.
  ScratchFolder(std::string_view prefix, const std::filesystem::path& base) {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = info ? std::string(info->test_suite_name()) + "." + info->name() : "no_test";
    std::replace(leaf.begin(), leaf.end(), '/', '_');  // parameterised tests have "/" in their names
    dir_ = base / (std::string(prefix) + "_" + std::to_string(::getpid())) / leaf;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::remove(dir_.parent_path(), ec);  // only once it is empty
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  /// A path in the folder.
  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

 private:
  static std::filesystem::path default_base() {
    const char* env = std::getenv("VX_TEST_TMP");
    return env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path();
  }

  std::filesystem::path dir_;
};

/// A scratch folder under the system's folder for temporary files, which every user can reach: the
/// build's scratch folder may stand in one only its owner can enter, and a test run as another user
/// needs to. The folders from it up to the system's are opened to everyone for reading and search.
class ReachableFolder : public ScratchFolder {
 public:
  explicit ReachableFolder(std::string_view prefix) : ScratchFolder(prefix, std::filesystem::temp_directory_path()) {
    namespace fs = std::filesystem;
    for (fs::path p = dir(); p != fs::temp_directory_path(); p = p.parent_path())
      fs::permissions(p, fs::perms(0755));
  }
};

/// The current folder set to another for as long as the object lives: a name given without a
/// folder is then made there.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace vx::test
