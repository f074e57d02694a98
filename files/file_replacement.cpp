#include "files/file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>

#include "core/status.hpp"

namespace vx {

namespace {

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

OutputOpen opened(bool ok) { return {ok ? OpenOutcome::open : OpenOutcome::failed, {}}; }

/// A write whose reader has gone fails with EPIPE and leaves the process alone: SIGPIPE is held back
/// for the call, and the one it raised taken, so that the process's own handling of the signal (its
/// end, by default) never meets the library's writes.
ssize_t write_without_sigpipe(int fd, std::string_view bytes) {
  sigset_t broken_pipe, before, pending;
  ::sigemptyset(&broken_pipe);
  ::sigaddset(&broken_pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &broken_pipe, &before);
  const bool already = ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  const int error = errno;
  // Raised also by a write cut short when the reader goes part way through it.
  if (!already && ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    while (::sigtimedwait(&broken_pipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

}  // namespace

OutputOpen FileReplacement::open(std::string_view name, bool readable) {
  discard();
  failed_ = false;
  failure_.clear();
  error_ = 0;
  if (name.empty() || name.find('\0') != std::string_view::npos) return opened(false);
  name_ = std::string(name);
  OutputOpen result = open_named(name_, readable);
  if (result.outcome == OpenOutcome::failed) {
    result = system_refused(name_, error_);
    failure_ = result.reason();
  }
  return result;
}

OutputOpen FileReplacement::open_named(const std::string& given, bool readable) {
  // Through links, chains of them too, to the name they end at: the file there is replaced in its
  // own folder and every link stays as it was.
  switch (target_.follow(given)) {
    case FollowedName::End::unfollowed: return opened(open_in_place(given, readable));
    case FollowedName::End::refused: return {OpenOutcome::others_link, target_.path()};
    case FollowedName::End::descriptor: {
      const NamedDescriptor d = target_.descriptor();
      return opened(d.own ? open_duplicate(d.number) : open_appending(target_.path(), readable));
    }
    // Nothing there, even at the end of a dangling link: a new file, put in place when it is whole.
    case FollowedName::End::nothing: return opened(open_beside(readable, plain_creation_mode()));
    case FollowedName::End::object: break;
  }
  if (const OpenOutcome refused = target_.refusal_of_others(); refused != OpenOutcome::open)
    return {refused, target_.path()};
  const struct stat old = target_.status();
  if (S_ISFIFO(old.st_mode)) return open_pipe();
  // A device is no file to take the place of, and it is written as the system opens it. A file this
  // process may not write is not replaced either: the open in place refuses it.
  const HeldFolder& folder = target_.folder();
  if (!S_ISREG(old.st_mode) || ::faccessat(folder.descriptor(), folder.entry().c_str(), W_OK, AT_EACCESS) != 0)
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
  const int folder = target_.folder().descriptor();
  // A name that is taken is never opened: another one is drawn. Only its owner may open it until
  // it is whole.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = unforeseeable_name();
    const int fd = ::openat(folder, candidate.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      error_ = errno;
      if (error_ == EEXIST) continue;
      return folder_refuses(error_) && target_.object() >= 0 && open_held_in_place(readable);
    }
    const std::optional<FileIdentity> made = FileIdentity::of_descriptor(fd);
    if (!made) {
      error_ = errno;
      ::close(fd);
      ::unlinkat(folder, candidate.c_str(), 0);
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
  fd_ = open_without_waiting(AT_FDCWD, name.c_str(), access | O_CREAT | O_TRUNC, 0666);
  if (fd_ < 0) error_ = errno;
  temporary_.clear();
  target_.release();
  return fd_ >= 0;
}

bool FileReplacement::open_held_in_place(bool readable) {
  // The very file looked at, never one put at its name since.
  fd_ = target_.reopen((readable ? O_RDWR : O_WRONLY) | O_TRUNC);
  if (fd_ < 0) error_ = errno;
  temporary_.clear();
  target_.release();
  return fd_ >= 0;
}

OutputOpen FileReplacement::open_pipe() {
  // For writing alone, whatever the caller asked: a pipe opened for reading as well has a reader,
  // this process, which never reads it, and the writes would wait for good once it is full.
  fd_ = target_.reopen(O_WRONLY);
  const int error = errno;
  temporary_.clear();
  if (fd_ < 0 && error == ENXIO) return {OpenOutcome::no_reader, target_.path()};
  if (fd_ < 0) error_ = error;
  target_.release();
  return opened(fd_ >= 0);
}

bool FileReplacement::open_duplicate(int descriptor) {
  // Its own offset and append flag go with it, so the text lands where the process's output goes.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    error_ = flags < 0 ? errno : EBADF;
    return false;
  }
  fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) error_ = errno;
  temporary_.clear();
  target_.release();
  return fd_ >= 0;
}

bool FileReplacement::open_appending(const std::string& name, bool readable) {
  // Another process's output: what it wrote stays, and a terminal of it does not become this one's.
  const int access = readable ? O_RDWR : O_WRONLY;
  fd_ = open_without_waiting(AT_FDCWD, name.c_str(), access | O_APPEND | O_NOCTTY);
  if (fd_ < 0) error_ = errno;
  temporary_.clear();
  target_.release();
  return fd_ >= 0;
}

bool FileReplacement::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  while (!bytes.empty()) {
    const ssize_t n = write_without_sigpipe(fd_, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail_writing(n < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FileReplacement::fail_writing(int error) {
  if (!failed_) failure_ = refused_by_system(name_, SystemRefusal::write, error);
  failed_ = true;
  return false;
}

bool FileReplacement::finish() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  // Others may open the new file only once it is whole; its mode comes after its owner and group,
  // whose change may clear the set-id bits.
  if (ok && beside() && ::fchmod(fd_, mode_) != 0) ok = fail_writing(errno);
  // A file system may report a write that did not reach the disc only at the close.
  if (::close(fd_) != 0 && ok) ok = fail_writing(errno);
  fd_ = -1;
  if (beside()) {
    // Where it was made, whatever became of the folders on the way there meanwhile.
    const HeldFolder& held = target_.folder();
    const int folder = held.descriptor();
    if (ok && ::renameat(folder, temporary_.c_str(), folder, held.entry().c_str()) != 0) ok = fail_writing(errno);
    if (!ok) remove_temporary();
    temporary_.clear();
  }
  target_.release();
  return ok;
}

void FileReplacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (beside()) remove_temporary();
  temporary_.clear();
  target_.release();
}

void FileReplacement::remove_temporary() {
  // Only the file this output made, in the folder it was made in: the name may have been given to
  // another file meanwhile.
  remove_if_still(target_.folder().descriptor(), temporary_, made_);
}

}  // namespace vx
