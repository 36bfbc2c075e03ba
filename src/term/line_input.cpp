// The key path: a wait's pass takes at most one key, from the caller's line (the
// carrier checked just before the character is read) or from the console, and the key
// step handles it once. That check stands for the key's echo or rub-out as well.
#include "term/line_input.h"

#include <vector>

#include "term/output.h"
#include "term/sysop_keys.h"
#include "term/terminal.h"
#include "term/visit_timers.h"

namespace term {
namespace {

constexpr char cr = '\r';
constexpr char esc = '\x1b';

}  // namespace

LineInput::LineInput(Terminal& terminal, Output& output, VisitTimers& timers, SysopKeys& keys,
                     Devices devices)
    : terminal_(terminal), output_(output), timers_(timers), keys_(keys), devices_(devices) {}

void LineInput::read_answer() {
  answer_.clear();
  terminal_.show_text();
  terminal_.color_cyan();
  if (output_.local_mode()) {
    local_wait();
  } else {
    remote_wait();
  }
  waiting_for_answer_ = false;
  output_.end_answer();
  terminal_.show_warning();
  terminal_.color_yellow();
}

void LineInput::remote_wait() {
  timers_.note_activity(terminal_.now());
  waiting_for_answer_ = true;
  keys_.allow_chat();
  for (;;) {
    const std::optional<Key> key = remote_pass();
    if (key && key_step(key)) return;
  }
}

void LineInput::local_wait() {
  timers_.note_activity(terminal_.now());
  waiting_for_answer_ = true;
  for (;;) {
    terminal_.check_timers();
    const std::optional<Key> key = next_console_key();
    if (key_step(key)) return;
    if (!key) idle_wait();
  }
}

void LineInput::chat_wait() {
  for (;;) {
    const std::optional<Key> key = remote_pass();
    if (!key) continue;
    // Only the sysop ends a chat; the caller's Esc is an ignored key.
    if (key->source == KeySource::console && key->text == std::string(1, esc)) return;
    key_step(key);
  }
}

void LineInput::end_chat() {
  answer_.clear();
  chat_active_ = false;
}

std::optional<Key> LineInput::remote_pass() {
  const bool from_caller = output_.chars_waiting() > 0;
  terminal_.check_carrier();
  // The timers run only on passes without a character from the caller.
  if (from_caller) return Key{KeySource::line, std::string(1, static_cast<char>(output_.read_char()))};
  terminal_.check_timers();
  if (std::optional<Key> key = next_console_key()) return key;
  idle_wait();
  return std::nullopt;
}

std::optional<Key> LineInput::next_console_key() {
  keys_.notice();
  if (queued_keys_.empty()) return std::nullopt;
  Key key{KeySource::console, std::move(queued_keys_.front())};
  queued_keys_.pop_front();
  return key;
}

bool LineInput::key_step(const std::optional<Key>& key) {
  if (answer_.empty() && timers_.warning_pending()) terminal_.show_warning();
  return key && handle_key(*key);
}

bool LineInput::handle_key(const Key& key) {
  const std::string& text = key.text;
  if (text == "\x7f" || text == "\b") {
    rub_out();
    return false;
  }
  // Extended keys begin with NUL, so they sort below the blank too.
  const auto code = static_cast<unsigned char>(text[0]);
  if (text.size() != 1 || (code < 32 && code != cr) || code >= 128) return false;

  timers_.note_activity(terminal_.now());
  output_.echo(text, chat_active_ && code == cr);
  if (code == cr) return true;
  if (static_cast<int>(answer_.size()) >= max_answer) {
    // The key just echoed is not kept; the line ends as if Enter had been pressed.
    terminal_.show_line();
    return true;
  }
  if (!chat_active_) answer_ += text;
  return false;
}

void LineInput::rub_out() {
  if (!chat_active_) {
    if (answer_.empty()) return;
    answer_.pop_back();
  }
  output_.erase();
  timers_.note_activity(terminal_.now());
}

void LineInput::idle_wait() {
  // Keys already read from the console wait in the queue, where poll() cannot see them.
  if (!queued_keys_.empty()) return;
  // Nor can it see a character the line already holds above its descriptor: one a
  // carrier check took in, or one left in the telnet or UTF-8 layers.
  if (output_.chars_waiting() > 0) return;
  output_.present();
  std::vector<int> fds{devices_.keyboard.poll_fd(), devices_.signals.poll_fd()};
  if (output_.sends_to_line()) fds.push_back(output_.line_poll_fd());
  devices_.waiter.wait(fds, timers_.next_due_in(terminal_.now()));
}

}  // namespace term
