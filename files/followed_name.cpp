#include "files/followed_name.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/status.hpp"
#include "files/file_identity.hpp"

namespace vx {

namespace {

/// The folder of a name: what stands before its last "/", "." when it has none.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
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

/// The descriptor a link stands for when it lies in a process's descriptor folder of procfs
/// (/proc/<pid>/fd, /proc/<pid>/task/<tid>/fd, reached through /dev/fd or /proc/self as well): the
/// system opens such a link as the descriptor's own file, and what it holds ("pipe:[123]",
/// "/x/log (deleted)") is no name.
std::optional<NamedDescriptor> descriptor_named(const std::string& link) {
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
  return NamedDescriptor{*number, own};
}

/// The folder's status when everyone may write it and only owners may remove from it (sticky).
std::optional<struct stat> shared_folder(int folder) {
  struct stat f {};
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  if (::fstat(folder, &f) != 0 || (f.st_mode & kShared) != kShared) return std::nullopt;
  return f;
}

/// Whether a link or a file that stands in the folder is another user's in a shared folder, as the
/// system judges it there: neither the caller's (its effective user) nor the folder's owner's.
bool others_in_shared_folder(const struct stat& item, int folder) {
  const std::optional<struct stat> f = shared_folder(folder);
  return f && item.st_uid != ::geteuid() && item.st_uid != f->st_uid;
}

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
    {OpenOutcome::others_pipe,
     " is a pipe of another user in a sticky folder that everyone may write, which is not opened"},
    {OpenOutcome::others_device,
     " is a device of another user in a sticky folder that everyone may write, which is not opened"},
    {OpenOutcome::no_reader, " is a pipe that no process reads, so nothing is written to it"},
    {OpenOutcome::pipe_not_nexus, " is a pipe, which cannot hold a NeXus file"},
};

std::string_view refusal_text(OpenOutcome outcome) {
  for (const RefusalText& r : kRefusalTexts)
    if (r.outcome == outcome) return r.text;
  return {};
}

}  // namespace

std::string OutputOpen::refusal() const {
  const std::string_view text = refusal_text(outcome);
  return text.empty() ? std::string() : refused + std::string(text);
}

std::string OutputOpen::reason() const {
  return outcome == OpenOutcome::failed && error != 0 ? refused_by_system(refused, SystemRefusal::open, error)
                                                     : std::string();
}

std::string OutputOpen::line(std::string_view routine) const {
  std::string said(refusal_text(outcome));
  if (said.empty() && outcome == OpenOutcome::failed && error != 0) said = system_said(SystemRefusal::open, error);
  return said.empty() ? std::string() : named_file(refused, said, routine);
}

OutputOpen system_refused(std::string_view name, int error) {
  return {OpenOutcome::failed, error != 0 ? std::string(name) : std::string(), error};
}

FollowedName::End FollowedName::follow(std::string_view name) {
  release();
  path_ = std::string(name);
  const auto unfollowed = [this](int error) {
    error_ = error;
    return End::unfollowed;
  };
  for (int step = 0;; ++step) {
    if (!folder_.hold(path_)) return unfollowed(folder_.error());
    // Held, not opened, and never through a link: the link itself is what is looked at.
    object_ = ::openat(folder_.descriptor(), folder_.entry().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (object_ < 0) return errno == ENOENT ? End::nothing : unfollowed(errno);
    if (::fstat(object_, &status_) != 0) return unfollowed(errno);
    if (!S_ISLNK(status_.st_mode)) return End::object;
    if (const std::optional<NamedDescriptor> d = descriptor_named(path_)) {
      descriptor_ = *d;
      return End::descriptor;
    }
    if (others_in_shared_folder()) return End::refused;
    // The system follows no more than 40 links in a name.
    if (step == 40) return unfollowed(ELOOP);
    std::string contents(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(object_, "", contents.data(), contents.size());
    if (n <= 0) return unfollowed(n < 0 ? errno : 0);
    if (static_cast<std::size_t>(n) >= contents.size()) return unfollowed(ENAMETOOLONG);
    contents.resize(static_cast<std::size_t>(n));
    path_ = named_by(path_, contents);
    ::close(object_);
    object_ = -1;
  }
}

void FollowedName::release() {
  if (object_ >= 0) ::close(object_);
  object_ = -1;
  status_ = {};
  descriptor_ = {};
  error_ = 0;
  folder_.release();
}

bool FollowedName::others_in_shared_folder() const {
  return object_ >= 0 && vx::others_in_shared_folder(status_, folder_.descriptor());
}

bool FollowedName::in_shared_folder() const { return folder_.held() && shared_folder(folder_.descriptor()); }

OpenOutcome FollowedName::refusal_of_others() const {
  if (!others_in_shared_folder()) return OpenOutcome::open;
  if (S_ISREG(status_.st_mode)) return OpenOutcome::others_file;
  if (S_ISFIFO(status_.st_mode)) return OpenOutcome::others_pipe;
  if (S_ISCHR(status_.st_mode) || S_ISBLK(status_.st_mode)) return OpenOutcome::others_device;
  return OpenOutcome::open;  // a folder or a socket, which the open itself refuses
}

std::string descriptor_name(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int open_without_waiting(int folder, const char* name, int flags, mode_t mode) {
  const int fd = ::openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0 || (flags & O_NONBLOCK) != 0) return fd;
  const int now = ::fcntl(fd, F_GETFL);
  if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int FollowedName::reopen(int flags) const {
  if (object_ < 0) {
    errno = EBADF;
    return -1;
  }
  flags &= ~O_CREAT;
  int fd = open_without_waiting(AT_FDCWD, descriptor_name(object_).c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    // No procfs: the last part in the held folder, never through a link, and only while it is
    // still what was looked at.
    fd = open_without_waiting(folder_.descriptor(), folder_.entry().c_str(), flags | O_NOFOLLOW);
    const std::optional<FileIdentity> opened = fd >= 0 ? FileIdentity::of_descriptor(fd) : std::nullopt;
    if (fd >= 0 && opened != FileIdentity::of(status_)) {
      ::close(fd);
      errno = ESTALE;
      return -1;
    }
  }
  return fd;
}

std::string FollowedName::reopening_name() const {
  if (object_ < 0) return {};
  std::string name = descriptor_name(object_);
  struct stat there {};
  if (::stat(name.c_str(), &there) != 0 || FileIdentity::of(there) != FileIdentity::of(status_)) return {};
  return name;
}

}  // namespace vx
