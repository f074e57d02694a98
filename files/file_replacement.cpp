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

/// A name that no one can foresee: a dot, so that listings pass it over, and twelve random letters
/// and digits.
std::string unforeseeable_name() {
  static constexpr std::string_view kSymbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kSymbols.size() - 1);
  std::string name = ".vemoexc-";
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

/// Whether a link or a file that stands in the folder is another user's in a folder that everyone
/// may write and only owners may remove from (sticky), as the system judges it there: neither the
/// caller's (its effective user) nor the folder's owner's.
bool others_in_shared_folder(const struct stat& item, int folder) {
  struct stat f {};
  if (::fstat(folder, &f) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (f.st_mode & kShared) == kShared && item.st_uid != ::geteuid() && item.st_uid != f.st_uid;
}

OutputOpen opened(bool ok) { return {ok ? OpenOutcome::open : OpenOutcome::failed, {}}; }

/// What each refusal says after the name.
struct RefusalText {
  OpenOutcome outcome;
  std::string_view text;
};
constexpr RefusalText kRefusalTexts[] = {
    {OpenOutcome::others_link,
     " is a link of another user in a sticky folder that everyone may write, which is not followed"},
    {OpenOutcome::others_file,
     " is a file of another user in a sticky folder that everyone may write, which is not replaced"},
};

}  // namespace

std::string OutputOpen::refusal() const {
  for (const RefusalText& r : kRefusalTexts)
    if (r.outcome == outcome) return refused + std::string(r.text);
  return {};
}

OutputOpen FileReplacement::open(std::string_view name, bool readable) {
  discard();
  failed_ = false;
  if (name.empty() || name.find('\0') != std::string_view::npos) return opened(false);
  const std::string given(name);
  target_ = given;
  struct stat old {};
  // Through links, chains of them too, to the name they end at: the file there is replaced in its
  // own folder and every link stays as it was. As many steps as the system itself takes. Each name
  // is looked at in its folder held, so that the folder judged is the one the name stands in.
  for (int step = 0;; ++step) {
    if (!folder_.hold(target_)) return opened(open_in_place(given, readable));
    const int folder = folder_.descriptor();
    const char* entry = folder_.entry().c_str();
    if (::fstatat(folder, entry, &old, AT_SYMLINK_NOFOLLOW) != 0) {
      // Nothing there, even at the end of a dangling link: a new file, put in place when it is
      // whole. Any other reason the name cannot be looked at is the open's own to meet.
      if (errno != ENOENT) return opened(open_in_place(given, readable));
      return opened(open_beside(readable, plain_creation_mode()));
    }
    if (!S_ISLNK(old.st_mode)) break;
    if (const std::optional<Descriptor> d = descriptor_named(target_))
      return opened(d->own ? open_duplicate(d->number) : open_appending(target_, readable));
    if (others_in_shared_folder(old, folder)) return {OpenOutcome::others_link, target_};
    std::string contents(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(folder, entry, contents.data(), contents.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= contents.size() || step == 40)
      return opened(open_in_place(given, readable));
    contents.resize(static_cast<std::size_t>(n));
    target_ = named_by(target_, contents);
  }
  // A device or a pipe is no file to take the place of, and it is written as the system opens it.
  if (S_ISREG(old.st_mode) && others_in_shared_folder(old, folder_.descriptor()))
    return {OpenOutcome::others_file, target_};
  // A file this process may not write is not replaced either: the open in place refuses it.
  if (!S_ISREG(old.st_mode) || ::faccessat(folder_.descriptor(), folder_.entry().c_str(), W_OK, AT_EACCESS) != 0)
    return opened(open_held_in_place(readable));
  if (!open_beside(readable, old.st_mode & 07777)) return opened(false);
  if (!beside()) return opened(true);  // the folder takes no new file: written in place
  struct stat made {};
  if (::fstat(fd_, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid) return opened(true);
  if (::fchown(fd_, old.st_uid, old.st_gid) == 0) return opened(true);
  // The new file cannot take them: the old one is written in place.
  ::close(fd_);
  fd_ = -1;
  remove_temporary();
  temporary_.clear();
  return opened(open_held_in_place(readable));
}

bool FileReplacement::open_beside(bool readable, mode_t mode) {
  const int access = readable ? O_RDWR : O_WRONLY;
  // A name that is taken is never opened: another one is drawn. Only its owner may open it until
  // it is whole.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = unforeseeable_name();
    const int fd =
        ::openat(folder_.descriptor(), candidate.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return folder_refuses(errno) && open_held_in_place(readable);
    }
    const std::optional<FileIdentity> made = FileIdentity::of_descriptor(fd);
    if (!made) {
      ::close(fd);
      ::unlinkat(folder_.descriptor(), candidate.c_str(), 0);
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
  folder_.release();
  return fd_ >= 0;
}

bool FileReplacement::open_held_in_place(bool readable) {
  const int access = readable ? O_RDWR : O_WRONLY;
  fd_ = ::openat(folder_.descriptor(), folder_.entry().c_str(), access | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  temporary_.clear();
  folder_.release();
  return fd_ >= 0;
}

bool FileReplacement::open_duplicate(int descriptor) {
  // Its own offset and append flag go with it, so the text lands where the process's output goes.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  temporary_.clear();
  folder_.release();
  return fd_ >= 0;
}

bool FileReplacement::open_appending(const std::string& name, bool readable) {
  // Another process's output: what it wrote stays, and a terminal of it does not become this one's.
  const int access = readable ? O_RDWR : O_WRONLY;
  fd_ = ::open(name.c_str(), access | O_APPEND | O_NOCTTY | O_CLOEXEC);
  temporary_.clear();
  folder_.release();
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
    // Where it was made, whatever became of the folders on the way there meanwhile.
    const int folder = folder_.descriptor();
    if (ok && ::renameat(folder, temporary_.c_str(), folder, folder_.entry().c_str()) != 0) ok = false;
    if (!ok) remove_temporary();
    temporary_.clear();
  }
  folder_.release();
  return ok;
}

void FileReplacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (beside()) remove_temporary();
  temporary_.clear();
  folder_.release();
}

void FileReplacement::remove_temporary() {
  // Only the file this output made, in the folder it was made in: the name may have been given to
  // another file meanwhile.
  remove_if_still(folder_.descriptor(), temporary_, made_);
}

}  // namespace vx
