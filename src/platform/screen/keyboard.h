// The sysop's keyboard: a non-blocking poll that yields nothing, one character, or an
// extended key as NUL followed by the PC scan code.
#pragma once

#include <string>

namespace platform {

inline constexpr char scan_f8 = 66;
inline constexpr char scan_f9 = 67;
inline constexpr char scan_f10 = 68;

inline std::string extended_key(char scan) {
  return std::string(1, '\0') + scan;
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // "" when no key is waiting.
  virtual std::string poll_key() = 0;
  // A descriptor that poll() can wait on for keys, or -1.
  virtual int poll_fd() const = 0;
};

class NoKeyboard : public Keyboard {
 public:
  std::string poll_key() override { return {}; }
  int poll_fd() const override { return -1; }
};

}  // namespace platform
