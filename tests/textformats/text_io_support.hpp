// Helpers of the text-file tests: a file's bytes written and read back as they are.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace vx::test {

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

}  // namespace vx::test
