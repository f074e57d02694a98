#include "files/file_at_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace vx {

bool FileAtName::hold(std::string_view name) {
  release();
  const std::filesystem::path path(name);
  entry_ = path.filename().string();
  if (entry_.empty() || entry_ == "." || entry_ == "..") return false;
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  // O_PATH: a folder that may be searched but not listed still takes the look and the removal.
  folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return false;
  FileIdentity now;
  if (standing(now)) recorded_[count_++] = now;
  return true;
}

void FileAtName::also_if_there(const FileIdentity& file) {
  FileIdentity now;
  if (folder_ >= 0 && count_ < recorded_.size() && standing(now) && now == file && !recorded(now))
    recorded_[count_++] = now;
}

bool FileAtName::remove_file() {
  FileIdentity now;
  struct stat named {};
  // What a link names is looked at only to spare a device or a pipe; the link is what goes.
  const bool removed = folder_ >= 0 && standing(now) && recorded(now) &&
                       ::fstatat(folder_, entry_.c_str(), &named, 0) == 0 && S_ISREG(named.st_mode) &&
                       ::unlinkat(folder_, entry_.c_str(), 0) == 0;
  release();
  return removed;
}

void FileAtName::release() {
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
  count_ = 0;
}

bool FileAtName::standing(FileIdentity& file) const {
  struct stat st {};
  if (::fstatat(folder_, entry_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  file = FileIdentity::of(st);
  return true;
}

bool FileAtName::recorded(const FileIdentity& file) const {
  const auto end = recorded_.begin() + static_cast<std::ptrdiff_t>(count_);
  return std::find(recorded_.begin(), end, file) != end;
}

}  // namespace vx
