// Two consoles as one, for a door that has both its own terminal and a watcher on its
// console socket: what the door shows goes to both, and keys come from either. The
// keyboard's one descriptor is an epoll set of both, so a single poll() sees them.
#pragma once

#include "platform/os/unique_fd.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen_model.h"

namespace platform {

class JoinedDisplay : public Display {
 public:
  JoinedDisplay(Display& first, Display& second) : first_(first), second_(second) {}
  // Each display takes the bells it is shown, so both hear every one.
  void present(ScreenModel& screen) override;
  bool shown() const override { return first_.shown() || second_.shown(); }

 private:
  Display& first_;
  Display& second_;
};

class JoinedKeyboard : public Keyboard {
 public:
  // Throws RuntimeFailure when the machine has no epoll to give.
  JoinedKeyboard(Keyboard& first, Keyboard& second);
  // The first keyboard's keys, then the second's.
  std::string poll_key() override;
  int poll_fd() const override { return epoll_.get(); }

 private:
  Keyboard& first_;
  Keyboard& second_;
  UniqueFd epoll_;
};

}  // namespace platform
