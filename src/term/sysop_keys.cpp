// An extended console key is NUL and its scan code. F10 is switched off for the whole
// chat, so a press during one is lost; F8 unwinds to the visit driver, which sends the
// caller back from wherever the door was.
#include "term/sysop_keys.h"

#include "platform/console/keyboard.h"

namespace term {

SysopKey SysopKeys::live_key(std::string_view key, bool local_mode) const {
  if (key.size() != 2 || key[0] != '\0') return SysopKey::none;
  const char scan = key[1];
  if (scan == platform::scan_f8 && f8_enabled_) return SysopKey::send_back;
  if (scan == platform::scan_f9 && f9_enabled_) return SysopKey::toggle_display;
  if (scan == platform::scan_f10 && f10_enabled_ && !local_mode) return SysopKey::chat;
  return SysopKey::none;
}

bool SysopKeys::begin_toggle() {
  if (toggling_) {
    held_toggle_ = true;
    return false;
  }
  toggling_ = true;
  return true;
}

bool SysopKeys::toggle_again() {
  if (held_toggle_) {
    held_toggle_ = false;
    return true;
  }
  toggling_ = false;
  return false;
}

}  // namespace term
