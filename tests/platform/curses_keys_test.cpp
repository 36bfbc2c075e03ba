// The sysop's keys as the door sees them: what ncurses reports, turned into one character
// or NUL and the PC scan code. The key codes are ncurses's own values (curses.h, octal).
#include "platform/console/curses_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

constexpr int key_down = 0402, key_up = 0403, key_left = 0404, key_right = 0405, key_home = 0406,
              key_backspace = 0407, key_f0 = 0410, key_dc = 0512, key_ic = 0513, key_npage = 0522,
              key_ppage = 0523, key_enter = 0527, key_end = 0550, key_resize = 0632;

std::string ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

struct KeyCase {
  int code;
  bool is_key_code;
  std::string door_key;
};

TEST(CursesKeys, KeysBecomeWhatThePcKeyboardGave) {
  const KeyCase cases[] = {
      // The sysop keys.
      {key_f0 + 8, true, ext(66)},
      {key_f0 + 9, true, ext(67)},
      {key_f0 + 10, true, ext(68)},
      // The other function keys.
      {key_f0 + 1, true, ext(59)},
      {key_f0 + 5, true, ext(63)},
      {key_f0 + 11, true, ext(133)},
      {key_f0 + 12, true, ext(134)},
      // Cursor keys.
      {key_up, true, ext(72)},
      {key_left, true, ext(75)},
      {key_right, true, ext(77)},
      {key_down, true, ext(80)},
      {key_home, true, ext(71)},
      {key_end, true, ext(79)},
      {key_ppage, true, ext(73)},
      {key_npage, true, ext(81)},
      {key_ic, true, ext(82)},
      {key_dc, true, ext(83)},
      // Enter, however the terminal sends it, is CR.
      {'\r', false, "\r"},
      {'\n', false, "\r"},
      {key_enter, true, "\r"},
      // Backspace, however the terminal sends it, is BS.
      {127, false, "\b"},
      {8, false, "\b"},
      {key_backspace, true, "\b"},
      // Esc alone, and ordinary characters.
      {27, false, "\x1b"},
      {'a', false, "a"},
      {'Q', false, "Q"},
      {'?', false, "?"},
      {' ', false, " "},
      {3, false, "\x03"},
      // The numeric keypad's keys where the console had to bind them itself.
      {keypad_key_base + '5', true, "5"},
      {keypad_key_base + '0', true, "0"},
      {keypad_key_base + '-', true, "-"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(door_key_for_curses(c.code, c.is_key_code), c.door_key)
        << "code " << c.code << (c.is_key_code ? " (key code)" : "");
  }
}

TEST(CursesKeys, WideCharactersBecomeTheirCodePageByte) {
  EXPECT_EQ(door_key_for_curses(U'é', false), "\x82");
  EXPECT_EQ(door_key_for_curses(U'ß', false), "\xE1");
  EXPECT_EQ(door_key_for_curses(U'£', false), "\x9C");
  // Nothing in the code page: no key at all.
  EXPECT_EQ(door_key_for_curses(U'€', false), "");
  // The glyph of a control code is a picture, typing it is not that control code.
  EXPECT_EQ(door_key_for_curses(U'♥', false), "");
}

TEST(CursesKeys, ResizeAndUnknownKeyCodesAreNoKey) {
  EXPECT_EQ(door_key_for_curses(key_resize, true), "");
  // KEY_MOUSE, and a key code no terminal sends.
  EXPECT_EQ(door_key_for_curses(0631, true), "");
  EXPECT_EQ(door_key_for_curses(0777, true), "");
}

}  // namespace
}  // namespace platform
