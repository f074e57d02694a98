/*
 * Remembers by device and inode which files stood at a name, and later unlinks the name only while
 * one of them stands there. A successful hold must come first, since the other steps work through
 * its folder.
 */
#include "files/file_at_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace vx {

bool FileAtName::hold(std::string_view name) {
  release();
  if (!folder_.hold(name)) return false;
  FileIdentity now;
  // With nothing at the name, hold still succeeds and count_ stays 0.
  if (standing(now)) recorded_[count_++] = now;
  return true;
}

// Two slots: once hold has recorded one file, one different file fits and a further one is
// ignored.
void FileAtName::also_if_there(const FileIdentity& file) {
  FileIdentity now;
  if (folder_.held() && count_ < recorded_.size() && standing(now) && now == file && !recorded(now))
    recorded_[count_++] = now;
}

bool FileAtName::remove_file() {
  FileIdentity now;
  struct stat named {};
  const int folder = folder_.descriptor();
  const char* entry = folder_.entry().c_str();
  // What a link names is looked at only to spare a device or a pipe; the link is what goes.
  const bool removed = folder_.held() && standing(now) && recorded(now) && ::fstatat(folder, entry, &named, 0) == 0 &&
                       S_ISREG(named.st_mode) && ::unlinkat(folder, entry, 0) == 0;
  release();
  return removed;
}

void FileAtName::release() {
  folder_.release();
  count_ = 0;
}

bool FileAtName::standing(FileIdentity& file) const {
  struct stat st {};
  if (::fstatat(folder_.descriptor(), folder_.entry().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  file = FileIdentity::of(st);
  return true;
}

bool FileAtName::recorded(const FileIdentity& file) const {
  // Slots from count_ on may keep identities of an earlier hold, which must not match.
  const auto end = recorded_.begin() + static_cast<std::ptrdiff_t>(count_);
  return std::find(recorded_.begin(), end, file) != end;
}

}  // namespace vx
