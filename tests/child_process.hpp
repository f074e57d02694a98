// A piece of a test run in a child process, so that what it changes of the process (its limits, its
// user) ends with it.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vx::test {

/// Runs `body` in a child process and gives the exit status it returned (0 to 255), or -1 when the
/// child could not run or did not end by itself. The child ends at once, running no handler of
/// this process.
template <class F>
int child_exit_status(F&& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int code = body();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Runs `body` in a child process; true when the child ran and `body` returned true.
template <class F>
bool in_child(F&& body) {
  return child_exit_status([&] { return body() ? 0 : 1; }) == 0;
}

/// Makes this process (a child, as root) run as that user and group alone, root's other groups
/// dropped; false when it cannot.
inline bool become(uid_t user, gid_t group) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

}  // namespace vx::test
