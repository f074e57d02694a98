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
  int error = 0;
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

void stop_failing_writes() { fault() = Fault{}; }

}  // namespace vx::test

// The system's pwrite, but for the armed fault: a descriptor diverted elsewhere meanwhile (to the
// null device, say) no longer names the file, and its writes go through.
extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  const vx::test::Fault& f = vx::test::fault();
  struct stat st {};
  if (f.armed && ::fstat(fd, &st) == 0 && st.st_dev == f.device && st.st_ino == f.inode) {
    errno = f.error;
    return -1;
  }
  return ::syscall(SYS_pwrite64, fd, buf, count, offset);
}
