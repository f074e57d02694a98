// A file by its device and inode: what stands at a name is that file only while both agree, so a
// file is removed by its name only after that check.
#pragma once

#include <fcntl.h>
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

/// Removes the name, in the folder of the descriptor (AT_FDCWD: as the name is given), when it still
/// stands for that file (a link itself is looked at, not followed): a name given to another file
/// meanwhile keeps it. True when removed.
inline bool remove_if_still(int folder, const std::string& name, const FileIdentity& file) {
  struct stat now {};
  return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && FileIdentity::of(now) == file &&
         ::unlinkat(folder, name.c_str(), 0) == 0;
}
inline bool remove_if_still(const std::string& name, const FileIdentity& file) {
  return remove_if_still(AT_FDCWD, name, file);
}

}  // namespace vx
