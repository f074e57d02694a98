#include "files/held_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vx {

bool HeldFolder::hold(std::string_view name) {
  release();
  error_ = 0;
  const std::filesystem::path path(name);
  entry_ = path.filename().string();
  if (entry_.empty() || entry_ == "." || entry_ == "..") return false;
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  // O_PATH: a folder that may be searched but not listed still takes every call relative to it.
  fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
  return fd_ >= 0;
}

void HeldFolder::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vx
