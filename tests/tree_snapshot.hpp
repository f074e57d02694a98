// What a folder holds, to tell that a call wrote, made, left or removed nothing in it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace vx::test {

/// The bytes of a file; empty when it cannot be read.
inline std::string file_bytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every name under the folder with what it holds (a link's contents, a file's bytes) and its owner.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& top) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string held;
    if (e.is_symlink()) {
      held = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      held = file_bytes(e.path());
    }
    names[e.path().lexically_relative(top).string()] = held + " of " + std::to_string(st.st_uid);
  }
  return names;
}

}  // namespace vx::test
