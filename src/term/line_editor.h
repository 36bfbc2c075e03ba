// The answer being typed, as a pure rule: given one key, what the key does to the
// answer, what the two sides are shown and whether the answer is done. In a chat keys
// are shown but not collected. Nothing here does I/O.
#pragma once

#include <string>
#include <string_view>

namespace term {

enum class Edit {
  ignored,     // shown nowhere, no activity: control codes, codes from 128 up, extended keys
  rubbed_out,  // the last character erased on both screens
  typed,       // the key echoed (and, outside a chat, added to the answer)
  enter,       // Enter echoed: the answer is done (in a chat, a new line)
  full,        // echoed but not kept: the answer is full and done, as after Enter
};

// Whether the edit completes the answer.
inline bool ends_answer(Edit edit) {
  return edit == Edit::enter || edit == Edit::full;
}
// Whether the key is echoed to both sides.
inline bool echoed(Edit edit) {
  return edit == Edit::typed || edit == Edit::enter || edit == Edit::full;
}

class LineEditor {
 public:
  static constexpr std::size_t max_answer = 254;

  Edit edit(std::string_view key);
  const std::string& answer() const { return answer_; }
  void clear() { answer_.clear(); }
  void set_chat(bool chat) { chat_ = chat; }
  bool chat() const { return chat_; }

 private:
  std::string answer_;
  bool chat_ = false;
};

}  // namespace term
