// What the account tests share: a scratch directory holding the account file, the
// failure code a step ends with, and the disk with faults that stands in for a file
// this user may not write or a disk that takes no more.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/os/failure.h"
#include "support/failure_code.h"
#include "support/fake_disk.h"
#include "support/temp_dir.h"

namespace account_rig {

using fakes::failure_code;

class AccountsTest : public testing::Test {
 protected:
  std::string accounts() const { return dir.read("PLAYERS.DAT"); }

  fakes::TempDir dir;
  const std::string path = dir.file("PLAYERS.DAT");
  const std::string today = "03-15-1997";
};

}  // namespace account_rig
