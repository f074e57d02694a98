// Tests of the search paths: the global list lives as long as the process, so each test starts
// with it empty and leaves it empty, whatever it added.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/search_paths.hpp"
#include "files_support.hpp"

namespace vx::test {

/// Removes every search path, quietly.
inline void clear_search_paths() {
  KRTstatus scratch;
  while (!KRFglobal_paths().empty()) KRFdelpath(KRFglobal_paths().front().name.view(), scratch);
  standin::take_output();
}

/// Texts of 256 characters from plain strings.
inline std::vector<Text256> texts(const std::vector<std::string>& s) { return {s.begin(), s.end()}; }

/// The names and directories of the global list, trimmed: {"name", "dir", "dir", ...} per path.
inline std::vector<Lines> global_list() {
  std::vector<Lines> out;
  for (const KRTpath& p : KRFglobal_paths()) {
    Lines one{p.name.str()};
    for (const Text256& d : p.directory.flat()) one.push_back(d.str());
    out.push_back(one);
  }
  return out;
}

class PathsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ASSERT_TRUE(KRFglobal_paths().empty()) << "an earlier test left search paths behind";
  }
  void TearDown() override {
    clear_search_paths();
    FilesTest::TearDown();
  }
  /// A folder in the test's folder, made with its parents.
  std::string folder(const std::string& name) const {
    fs::create_directories(path(name));
    return path(name);
  }
  /// A file in the test's folder with the given content.
  std::string file(const std::string& name, const std::string& content = "x\n") const {
    std::ofstream(path(name)) << content;
    return path(name);
  }
};

}  // namespace vx::test
