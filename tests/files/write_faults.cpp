#include "write_faults.hpp"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vx::test {

namespace {

struct Fault {
  bool armed = false;
  dev_t device = 0;
  ino_t inode = 0;
  int error = 0;        // the error of every write, or
  long end_at = 0;      // the write at which the process ends (0: none)
  int exit_code = 0;
  long writes = 0;      // to the file so far
};

Fault& fault() {
  static Fault f;
  return f;
}

}  // namespace

bool fail_writes_to(const std::string& file, int error) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  fault() = Fault{true, st.st_dev, st.st_ino, error};
  return true;
}

bool end_at_write_to(const std::string& file, long n, int code) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  fault() = Fault{true, st.st_dev, st.st_ino, 0, n, code};
  return true;
}

void stop_failing_writes() { fault() = Fault{}; }

}  // namespace vx::test

// The system's pwrite, but for the armed fault: a descriptor diverted elsewhere meanwhile (to the
// null device, say) no longer names the file, and its writes go through.
extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  vx::test::Fault& f = vx::test::fault();
  struct stat st {};
  if (f.armed && ::fstat(fd, &st) == 0 && st.st_dev == f.device && st.st_ino == f.inode) {
    if (f.end_at == 0) {
      errno = f.error;
      return -1;
    }
    if (++f.writes == f.end_at) ::_exit(f.exit_code);
  }
  return ::syscall(SYS_pwrite64, fd, buf, count, offset);
}
