// Runs a step in a forked child, for tests that must change what a process may do
// (file size or descriptor limits) or must die half way like a killed node.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_child {

// The exit status of a child that ran `step` and left with its result; -1 when the
// child did not exit normally. The child never returns into the test framework.
inline int run_in_child(const std::function<int()>& step) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 99;
    try {
      status = step();
    } catch (...) {
      status = 98;
    }
    ::_exit(status);
  }
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_child
