// Two consoles as one: keys from either wake the one descriptor and come out, and
// both displays are shown every bell.
#include "platform/console/joined_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace {

// A keyboard whose keys are bytes written into a pipe, one key a byte.
class PipeKeyboard : public platform::Keyboard {
 public:
  PipeKeyboard() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_end_.reset(fds[0]);
    write_end_.reset(fds[1]);
  }
  void type(char key) { ASSERT_EQ(::write(write_end_.get(), &key, 1), 1); }
  std::string poll_key() override {
    pollfd p{read_end_.get(), POLLIN, 0};
    char key = 0;
    if (::poll(&p, 1, 0) != 1 || ::read(read_end_.get(), &key, 1) != 1) return {};
    return std::string(1, key);
  }
  int poll_fd() const override { return read_end_.get(); }

 private:
  platform::UniqueFd read_end_;
  platform::UniqueFd write_end_;
};

class BellCounter : public platform::Display {
 public:
  void present(platform::ScreenModel& screen) override {
    bells += static_cast<int>(screen.bells() - seen_);
    seen_ = screen.bells();
  }
  int bells = 0;

 private:
  std::uint64_t seen_ = 0;
};

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(JoinedConsole, KeysFromEitherKeyboardWakeTheOneDescriptor) {
  PipeKeyboard local;
  PipeKeyboard remote;
  platform::JoinedKeyboard both(local, remote);
  EXPECT_FALSE(readable(both.poll_fd()));
  remote.type('r');
  EXPECT_TRUE(readable(both.poll_fd()));
  local.type('l');
  EXPECT_EQ(both.poll_key(), "l");
  EXPECT_EQ(both.poll_key(), "r");
  EXPECT_EQ(both.poll_key(), "");
  EXPECT_FALSE(readable(both.poll_fd()));
}

TEST(JoinedConsole, BothDisplaysHearEveryBell) {
  BellCounter local;
  BellCounter remote;
  platform::JoinedDisplay both(local, remote);
  platform::ScreenModel screen;
  screen.write("\a\a");
  both.present(screen);
  both.present(screen);
  EXPECT_EQ(local.bells, 2);
  EXPECT_EQ(remote.bells, 2);
}

}  // namespace
