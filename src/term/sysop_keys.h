// The sysop's function keys as a rule: which console key is a live sysop key now. F8
// sends the caller back to the BBS, F9 hides and shows the local display, F10 opens
// a chat that Esc closes. The terminal runs their handlers.
#pragma once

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

  // F9 pressed while its own handler runs is held back and acted on after it: false
  // when a toggle is running already (the press is held), true when this one runs.
  bool begin_toggle();
  // After a toggle: true when a held press asks for one more.
  bool toggle_again();

 private:
  bool f8_enabled_ = false;
  bool f9_enabled_ = false;
  bool f10_enabled_ = false;
  bool toggling_ = false;
  bool held_toggle_ = false;
};

}  // namespace term
