// The one blocking wait: input wakes it, and a wait the system refuses is a failure
// rather than a silent return that would turn the wait loop into a spin.
#include "platform/os/waiter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>

#include "child_process.h"
#include "platform/os/failure.h"
#include "support/failure_code.h"

namespace {

TEST(PollWaiter, InputEndsTheWaitWhateverTheTimeout) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "k", 1), 1);
  platform::PollWaiter waiter;
  const std::array<int, 2> polled{-1, fds[0]};
  for (double timeout : {1e30, 3600.0}) waiter.wait(polled, timeout);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(PollWaiter, AWaitTheSystemRefusesIsAFailure) {
  // More descriptors than the process may have open: poll() refuses with EINVAL.
  const int code = testing_child::run_in_child([] {
    // Room enough for the sanitizers' own files, but fewer than the descriptors asked.
    const rlimit limit{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 97;
    std::array<int, 100> polled{};
    polled.fill(0);
    platform::PollWaiter waiter;
    return fakes::failure_code([&] { waiter.wait(polled, 0); });
  });
  EXPECT_EQ(code, platform::failure_internal);
}

}  // namespace
