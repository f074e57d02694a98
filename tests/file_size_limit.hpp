// Writes that fail part way, as on a full disc, without filling one: a piece of a test run in a
// child process, one whose files cannot grow beyond a given size among them.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vx::test {

/// Runs `body` in a child process; true when the child ran and `body` returned true. The child ends
/// at once, running no handler of this process.
template <class F>
bool in_child(F&& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const bool ok = body();
    std::fflush(nullptr);
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Runs `body` in a child process in which no file grows beyond `bytes` bytes (SIGXFSZ ignored, so
/// that the write that reaches the limit fails instead of ending the process), as `in_child`.
template <class F>
bool under_file_size_limit(rlim_t bytes, F&& body) {
  return in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 && body();
  });
}

}  // namespace vx::test
