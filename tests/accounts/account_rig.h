// What the account tests share: a scratch directory holding the account file, the
// failure code a step ends with, and a way to act as an unprivileged user so that
// permission checks bite even when the tests run as root.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/os/failure.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace account_rig {

using fakes::failure_code;

// Acts as the user "nobody" while it lives, when the tests run as root; otherwise
// changes nothing, since an ordinary user is already bound by file modes.
class AsUnprivileged {
 public:
  AsUnprivileged() {
    if (::geteuid() != 0) return;
    dropped_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    EXPECT_TRUE(dropped_);
  }
  ~AsUnprivileged() {
    if (dropped_) {
      EXPECT_EQ(::seteuid(0), 0);
      EXPECT_EQ(::setegid(0), 0);
    }
  }
  AsUnprivileged(const AsUnprivileged&) = delete;
  AsUnprivileged& operator=(const AsUnprivileged&) = delete;

 private:
  bool dropped_ = false;
};

class AccountsTest : public testing::Test {
 protected:
  AccountsTest() {
    // Let an unprivileged user into the scratch directory, though not write to it.
    ::chmod(dir.path().c_str(), 0755);
  }

  std::string accounts() const { return dir.read("PLAYERS.DAT"); }

  fakes::TempDir dir;
  const std::string path = dir.file("PLAYERS.DAT");
  const std::string today = "03-15-1997";
};

}  // namespace account_rig
