// An extended console key is NUL and its scan code. A key still has to be live when
// its press is acted on: F10 is switched off for the whole chat, so a second press
// that came with the first is lost, and F8 is off once the door is leaving. F8 unwinds
// to the visit driver, which sends the caller back from wherever the door was.
#include "term/sysop_keys.h"

#include "platform/screen/keyboard.h"

namespace term {

SysopKey SysopKeys::live_key(std::string_view key, bool local_mode) const {
  if (key.size() != 2 || key[0] != '\0') return SysopKey::none;
  const char scan = key[1];
  if (scan == platform::scan_f8 && f8_enabled_) return SysopKey::send_back;
  if (scan == platform::scan_f9 && f9_enabled_) return SysopKey::toggle_display;
  if (scan == platform::scan_f10 && f10_enabled_ && !local_mode) return SysopKey::chat;
  return SysopKey::none;
}

SysopKey SysopKeys::next_press(bool chat_can_open) {
  while (!pressed_.empty()) {
    const SysopKey key = pressed_.front();
    if (key == SysopKey::chat && f10_enabled_ && !chat_can_open) return SysopKey::none;
    pressed_.pop_front();
    if (live(key)) return key;
  }
  return SysopKey::none;
}

bool SysopKeys::live(SysopKey key) const {
  switch (key) {
    case SysopKey::send_back:
      return f8_enabled_;
    case SysopKey::toggle_display:
      return f9_enabled_;
    case SysopKey::chat:
      return f10_enabled_;
    case SysopKey::none:
      return false;
  }
  return false;
}

}  // namespace term
