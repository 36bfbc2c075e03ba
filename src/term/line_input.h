// Line input from either keyboard: the answer, the sysop's keys read but not yet used,
// and the waits that collect an answer or carry a chat. A wait takes one key per pass,
// from the caller's line or the console, and hands it to the key step once; it blocks
// in poll() until a key arrives or the next moment something falls due.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "term/devices.h"

namespace term {

class Terminal;
class Output;
class SysopKeys;
class VisitTimers;

enum class KeySource { line, console };

struct Key {
  KeySource source;
  std::string text;  // one character, or NUL and a scan code for an extended console key
};

class LineInput {
 public:
  static constexpr int max_answer = 254;

  LineInput(Terminal& terminal, Output& output, VisitTimers& timers, SysopKeys& keys, Devices devices);

  // Shows the prompt in the output line and collects one line into the answer.
  void read_answer();
  const std::string& answer() const { return answer_; }
  bool waiting_for_answer() const { return waiting_for_answer_; }

  // The chat: keys echoed on both sides and not collected, until the sysop's Esc.
  void begin_chat() { chat_active_ = true; }
  void chat_wait();
  // The chat is over: the answer the wait had collected is dropped.
  void end_chat();
  bool chat_active() const { return chat_active_; }

  // A console key that is no live sysop key, kept for the next wait.
  void queue_console_key(std::string key) { queued_keys_.push_back(std::move(key)); }

 private:
  void remote_wait();
  void local_wait();
  // One pass with the caller on the line: a character from the caller, else the
  // carrier, the timers and the next console key, else a blocking idle wait.
  std::optional<Key> remote_pass();
  std::optional<Key> next_console_key();
  // True when the key completes the line.
  bool key_step(const std::optional<Key>& key);
  bool handle_key(const Key& key);
  void rub_out();
  void idle_wait();

  Terminal& terminal_;
  Output& output_;
  VisitTimers& timers_;
  SysopKeys& keys_;
  Devices devices_;
  std::string answer_;
  std::deque<std::string> queued_keys_;
  bool waiting_for_answer_ = false;
  bool chat_active_ = false;
};

}  // namespace term
