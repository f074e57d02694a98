// A file by its device and inode: what stands at a name is that file only while both agree, so a
// file is removed by its name only after that check.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace vx {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

  static FileIdentity of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
  /// The file a descriptor is open on; none when it cannot be looked at.
  static std::optional<FileIdentity> of_descriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return of(st);
  }
};

/// Removes the name when it still stands for that file (a link itself is looked at, not followed):
/// a name given to another file meanwhile keeps it. True when removed.
inline bool remove_if_still(const std::string& name, const FileIdentity& file) {
  struct stat now {};
  return ::lstat(name.c_str(), &now) == 0 && FileIdentity::of(now) == file && ::unlink(name.c_str()) == 0;
}

}  // namespace vx
