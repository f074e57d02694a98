// A step of a test run in the library loaded afresh, as a host that unloaded the library loads it
// again: in a new image of the test program, running that test alone, where every table of the
// library starts anew.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

/// Runs the current test again in a new image of this program, in which the test's first call of
/// `in_fresh_load` runs `step` with `given` and ends the image; gives what the step returned, or
/// nothing when it did not end so. Call it only where the test gets to the same way in both images.
template <class Step>
std::optional<std::string> in_fresh_load(const std::string& given, Step&& step) {
  if (const char* channel = std::getenv("VX_FRESH_LOAD_CHANNEL")) {
    const char* handed = std::getenv("VX_FRESH_LOAD_GIVEN");
    const std::string out = step(std::string(handed != nullptr ? handed : ""));
    const int fd = std::atoi(channel);
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
      if (n <= 0) std::_Exit(1);
      done += static_cast<std::size_t>(n);
    }
    std::_Exit(0);
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
  // Everything the new image is handed is made before the fork: only calls that are safe in a
  // child of a process with threads run between the fork and the exec.
  constexpr int kChannel = 100;
  std::vector<std::string> env{"VX_FRESH_LOAD_CHANNEL=" + std::to_string(kChannel), "VX_FRESH_LOAD_GIVEN=" + given};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).rfind("VX_FRESH_LOAD_", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  char* argv[] = {program.data(), const_cast<char*>(filter.c_str()), nullptr};
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // Google Test's own lines of the new image are not this test's.
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (::dup2(channel[1], kChannel) < 0 || quiet < 0 || ::dup2(quiet, STDOUT_FILENO) < 0) ::_exit(1);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(1);
  }
  ::close(channel[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(channel[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace vx::test
