// Whole-file locks between nodes: a busy lock is waited for in the kernel and handed
// over when it is let go, and a lock held past the wait limit is failure 70.
#include "platform/files/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/files/record_file.h"
#include "platform/os/failure.h"
#include "support/failure_code.h"
#include "support/kernel_locks.h"
#include "support/temp_dir.h"

namespace {

using platform::FileLock;
using platform::LockKind;
using platform::LockWait;
using platform::RecordFile;

using fakes::kernel_holds_a_waiter;

class FileLockTest : public testing::Test {
 protected:
  fakes::TempDir dir;
  const std::string path = dir.file("PLAYERS.DAT");
  RecordFile holder{path};
  RecordFile waiter{path};
};

TEST_F(FileLockTest, ABusyLockIsWaitedForInTheKernelAndHandedOverWhenLetGo) {
  struct Case {
    LockKind held;
    LockKind wanted;
  };
  for (const Case c :
       {Case{LockKind::exclusive, LockKind::exclusive}, Case{LockKind::exclusive, LockKind::shared},
        Case{LockKind::shared, LockKind::exclusive}}) {
    SCOPED_TRACE(static_cast<int>(c.held) * 2 + static_cast<int>(c.wanted));
    FileLock held = holder.lock(c.held, {});
    std::atomic<bool> seen_waiting{false};
    // Lets go only once the waiter is parked in the kernel; a stall guard of seconds
    // keeps a broken wait from hanging the suite.
    std::thread release([&] {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!kernel_holds_a_waiter(path) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      seen_waiting = kernel_holds_a_waiter(path);
      held.release();
    });
    const FileLock got = waiter.lock(c.wanted, LockWait{std::chrono::seconds(60)});
    release.join();
    EXPECT_TRUE(got.held());
    EXPECT_TRUE(seen_waiting);
  }
}

// One who lets the lock go and asks again at once (a scan between runs of blocks, a
// purge between slices) queues behind a node already waiting, rather than taking the
// lock back before that node wakes: a node that must save waits for one hold, not all.
TEST_F(FileLockTest, OneWhoLetsGoAndAsksAgainQueuesBehindTheWaiter) {
  for (const LockKind again : {LockKind::exclusive, LockKind::shared}) {
    SCOPED_TRACE(static_cast<int>(again));
    FileLock held = holder.lock(again, {});
    std::atomic<bool> waiter_had_it{false};
    std::thread wait([&] {
      const FileLock got = waiter.lock(LockKind::exclusive, LockWait{std::chrono::seconds(60)});
      waiter_had_it = got.held();
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!kernel_holds_a_waiter(path) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(kernel_holds_a_waiter(path));
    held.release();
    const FileLock taken_back = holder.lock(again, LockWait{std::chrono::seconds(60)});
    EXPECT_TRUE(waiter_had_it);
    wait.join();
  }
}

TEST_F(FileLockTest, ALockHeldPastTheLimitIsPermissionDeniedWhileSharedLocksMix) {
  struct Case {
    LockKind held;
    LockKind wanted;
    std::chrono::milliseconds limit;
    bool granted;
  };
  using std::chrono::milliseconds;
  for (const Case c : {Case{LockKind::shared, LockKind::shared, milliseconds(0), true},
                       Case{LockKind::shared, LockKind::exclusive, milliseconds(0), false},
                       Case{LockKind::exclusive, LockKind::shared, milliseconds(50), false},
                       Case{LockKind::exclusive, LockKind::exclusive, milliseconds(50), false}}) {
    SCOPED_TRACE(static_cast<int>(c.held) * 2 + static_cast<int>(c.wanted));
    const FileLock held = holder.lock(c.held, {});
    if (c.granted) {
      EXPECT_TRUE(waiter.lock(c.wanted, LockWait{c.limit}).held());
      continue;
    }
    try {
      const FileLock got = waiter.lock(c.wanted, LockWait{c.limit});
      ADD_FAILURE() << "locked through a held lock";
    } catch (const platform::RuntimeFailure& failure) {
      EXPECT_EQ(failure.code(), platform::failure_permission);
      EXPECT_NE(std::string(failure.what()).find("file locked"), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
