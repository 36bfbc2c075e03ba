// What ncurses reports for a key, turned into the door's key: nothing, one character, or
// NUL and the PC scan code. Plain ints, so it is tested without a terminal or curses.h.
#pragma once

#include <string>

namespace platform {

// Key codes the console gives the numeric keypad's application sequences where the
// terminal's description lacks them: this base plus the character the key is labelled with.
inline constexpr int keypad_key_base = 0x4000;

// `code` is what get_wch stored: a curses key code (KEY_F(9), KEY_UP, ...) when
// `is_key_code`, else a Unicode character. "" for a key the door has no use for.
std::string door_key_for_curses(int code, bool is_key_code);

}  // namespace platform
