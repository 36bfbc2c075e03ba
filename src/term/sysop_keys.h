// The sysop's function keys as a rule: which console key is a live sysop key now, and
// the presses that wait to be acted on. F8 sends the caller back to the BBS, F9 hides
// and shows the local display, F10 opens a chat that Esc closes. A press is a request:
// it waits here until the terminal's loop is between two steps, so that nothing acts
// inside an output, and the loop takes the requests one at a time, in the order they came.
#pragma once

#include <deque>
#include <string_view>

namespace term {

enum class SysopKey { none, send_back, toggle_display, chat };

class SysopKeys {
 public:
  // F8 and F9, once the port is chosen; they stay on.
  void enable() { f8_enabled_ = f9_enabled_ = true; }
  void disable_return() { f8_enabled_ = false; }
  // F10, at the start of every wait for a caller on the line; off for the whole chat.
  void allow_chat() { f10_enabled_ = true; }
  void chat_started() { f10_enabled_ = false; }

  // What `key` from the console does; F10 is never live for a local caller.
  SysopKey live_key(std::string_view key, bool local_mode) const;

  // A live key's press, to be acted on between two steps.
  void press(SysopKey key) { pressed_.push_back(key); }
  // The next press whose key is still live when its turn comes, or none. A chat opens
  // only in a wait for the caller, so outside one its press, and those behind it, wait.
  SysopKey next_press(bool chat_can_open);

 private:
  bool live(SysopKey key) const;

  bool f8_enabled_ = false;
  bool f9_enabled_ = false;
  bool f10_enabled_ = false;
  std::deque<SysopKey> pressed_;
};

}  // namespace term
