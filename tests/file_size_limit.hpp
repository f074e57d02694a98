// Writes that fail part way, as on a full disc, without filling one: a piece of a test run in a
// child process whose files cannot grow beyond a given size.
#pragma once

#include <sys/resource.h>

#include <csignal>

#include "child_process.hpp"

namespace vx::test {

/// From now on no file of this process (a child's) grows beyond `bytes` bytes, and SIGXFSZ is
/// ignored, so that the write that reaches the limit fails instead of ending the process; false when
/// the limit cannot be set.
inline bool limit_file_size(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

/// Runs `body` in a child process in which no file grows beyond `bytes` bytes; true when the child
/// ran and `body` returned true.
template <class F>
bool under_file_size_limit(rlim_t bytes, F&& body) {
  return in_child([&] { return limit_file_size(bytes) && body(); });
}

}  // namespace vx::test
