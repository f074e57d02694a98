#include "files/file_replacement.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

namespace vx {

namespace {

/// The folder of a name: what stands before its last "/", "." when it has none.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

/// A name in the folder that no one can foresee: a dot, so that listings pass it over, and twelve
/// random letters and digits.
std::string unforeseeable_name(const std::string& folder) {
  static constexpr std::string_view kSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kSymbols.size() - 1);
  std::string name = folder + "/.vemoexc-";
  for (int i = 0; i < 12; ++i) name += kSymbols[pick(source)];
  return name;
}

/// The name a symbolic link names, read as the system reads it: relative to the link's folder.
std::string named_by(const std::string& link, const std::string& contents) {
  if (contents.front() == '/') return contents;
  const std::string folder = folder_of(link);
  return folder == "/" ? "/" + contents : folder + "/" + contents;
}

/// A number written in decimal digits alone, as the system names processes and descriptors.
std::optional<int> number_in(std::string_view text) {
  int n = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, n);
  if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc() || at != end) return {};
  return n;
}

/// An open descriptor of a process, as a name stands for it.
struct Descriptor {
  int number;
  bool own;  // of this process
};

/// The descriptor a link stands for when it lies in a process's descriptor folder of procfs
/// (/proc/<pid>/fd, /proc/<pid>/task/<tid>/fd, reached through /dev/fd or /proc/self as well): the
/// system opens such a link as the descriptor's own file, and what it holds ("pipe:[123]",
/// "/x/log (deleted)") is no name.
std::optional<Descriptor> descriptor_named(const std::string& link) {
  const std::optional<int> number = number_in(std::string_view(link).substr(link.find_last_of('/') + 1));
  if (!number) return {};
  char resolved[PATH_MAX];
  struct statfs mounted {};
  if (::realpath(folder_of(link).c_str(), resolved) == nullptr || ::statfs(resolved, &mounted) != 0 ||
      mounted.f_type != PROC_SUPER_MAGIC)
    return {};
  std::string_view rest = resolved;
  const auto last_name = [&rest] {
    const std::size_t slash = rest.find_last_of('/');
    const std::string_view name = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
    return name;
  };
  if (last_name() != "fd") return {};
  std::string_view pid = last_name();  // a thread's, in a task folder
  if (!number_in(pid)) return {};
  if (const std::string_view above = rest; last_name() == "task") {
    pid = last_name();
    if (!number_in(pid)) return {};
  } else {
    rest = above;
  }
  // This process is the one that procfs's "self" names, in the numbering of that mount.
  std::error_code ec;
  const bool own = std::filesystem::read_symlink(std::string(rest) + "/self", ec).string() == pid;
  return Descriptor{*number, own};
}

/// The mode a plain creation gives a new file: 0666 less the umask, read where Linux shows it, since
/// setting the umask to learn it changes it for the whole process meanwhile.
mode_t plain_creation_mode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) != 0) continue;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
    if (end != line.c_str() + 6) return 0666 & ~static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

/// Failures of a creation in the folder that a write in place does not meet: the folder takes no
/// new file, though the file in it may be writable.
bool folder_refuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

bool FileReplacement::open(std::string_view name, bool readable) {
  discard();
  failed_ = false;
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  const std::string given(name);
  target_ = given;
  struct stat old {};
  // Through links, chains of them too, to the name they end at: the file there is replaced in its
  // own folder and every link stays as it was. As many steps as the system itself takes.
  for (int step = 0;; ++step) {
    if (::lstat(target_.c_str(), &old) != 0) {
      // Nothing there, even at the end of a dangling link: a new file, put in place when it is
      // whole. Any other reason the name cannot be looked at is the open's own to meet.
      if (errno != ENOENT) return open_in_place(given, readable);
      return open_beside(target_, readable, plain_creation_mode());
    }
    if (!S_ISLNK(old.st_mode)) break;
    if (const std::optional<Descriptor> d = descriptor_named(target_))
      return d->own ? open_duplicate(d->number) : open_appending(target_, readable);
    std::error_code ec;
    const std::string contents = std::filesystem::read_symlink(target_, ec).string();
    if (ec || contents.empty() || step == 40) return open_in_place(given, readable);
    target_ = named_by(target_, contents);
  }
  // A file this process may not write is not replaced either: the open in place refuses it.
  if (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
    return open_in_place(target_, readable);
  if (!open_beside(target_, readable, old.st_mode & 07777)) return false;
  if (!beside()) return true;  // the folder takes no new file: written in place
  struct stat made {};
  if (::fstat(fd_, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
  if (::fchown(fd_, old.st_uid, old.st_gid) == 0) return true;
  discard();
  return open_in_place(target_, readable);
}

bool FileReplacement::open_beside(const std::string& name, bool readable, mode_t mode) {
  const std::string folder = folder_of(name);
  const int access = readable ? O_RDWR : O_WRONLY;
  // A name that is taken is never opened: another one is drawn. Only its owner may open it until
  // it is whole.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = unforeseeable_name(folder);
    const int fd = ::open(candidate.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return folder_refuses(errno) && open_in_place(name, readable);
    }
    const std::optional<FileIdentity> made = FileIdentity::of_descriptor(fd);
    if (!made) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return false;
    }
    fd_ = fd;
    temporary_ = candidate;
    mode_ = mode;
    made_ = *made;
    return true;
  }
  return false;
}

bool FileReplacement::open_in_place(const std::string& name, bool readable) {
  const int access = readable ? O_RDWR : O_WRONLY;
  fd_ = ::open(name.c_str(), access | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  temporary_.clear();
  return fd_ >= 0;
}

bool FileReplacement::open_duplicate(int descriptor) {
  // Its own offset and append flag go with it, so the text lands where the process's output goes.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  temporary_.clear();
  return fd_ >= 0;
}

bool FileReplacement::open_appending(const std::string& name, bool readable) {
  // Another process's output: what it wrote stays, and a terminal of it does not become this one's.
  const int access = readable ? O_RDWR : O_WRONLY;
  fd_ = ::open(name.c_str(), access | O_APPEND | O_NOCTTY | O_CLOEXEC);
  temporary_.clear();
  return fd_ >= 0;
}

bool FileReplacement::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FileReplacement::finish() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  // Others may open the new file only once it is whole; its mode comes after its owner and group,
  // whose change may clear the set-id bits.
  if (ok && beside() && ::fchmod(fd_, mode_) != 0) ok = false;
  // A file system may report a write that did not reach the disc only at the close.
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (beside()) {
    if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) remove_temporary();
    temporary_.clear();
  }
  return ok;
}

void FileReplacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (beside()) remove_temporary();
  temporary_.clear();
}

void FileReplacement::remove_temporary() {
  // Only the file this output made: the name may have been given to another file meanwhile.
  remove_if_still(temporary_, made_);
}

}  // namespace vx
