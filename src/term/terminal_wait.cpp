// The one wait loop: read_answer's wait for either caller, of which the chat is a mode.
// A remote pass first acts on the sysop's requests (which may open the chat), asks the
// line whether a character waits, checks the carrier and asks the watch; it takes at
// most one key, from the caller's line or the console, and the key step handles it
// once. The loop is never entered again: a chat opens and closes as the loop goes round.
// The carrier check before a character is read stands for its echo or rub-out too.
// Nothing is due: the wait blocks in one poll() until a key, a change of the modem
// lines or the watch's deadline. Before its first block the door's idle work is done,
// once the reply has gone out and the caller has yet to type.
#include <algorithm>
#include <vector>

#include "term/terminal.h"
#include "term/visit_end.h"

namespace term {
namespace {

constexpr char esc = '\x1b';

}  // namespace

void Terminal::read_answer() {
  editor_.clear();
  show_text();
  color_cyan();
  wait_for_answer();
  waiting_for_answer_ = false;
  // The closing line end goes out without a carrier check or a colour of its own.
  if (sends_to_line()) {
    line_.send("\r\n", true);
    output_.answer_ended();
  }
  show_warning();
  color_yellow();
}

void Terminal::wait_for_answer() {
  timers_.note_activity(now());
  waiting_for_answer_ = true;
  idle_work_due_ = true;
  const bool local = local_mode();
  if (!local) keys_.allow_chat();
  struct InRemoteWait {
    bool& flag;
    InRemoteWait(bool& f, bool remote) : flag(f) { flag = remote; }
    ~InRemoteWait() { flag = false; }
  } in_remote_wait(in_remote_wait_, !local);
  for (;;) {
    if (local ? local_pass() : remote_pass()) return;
  }
}

bool Terminal::local_pass() {
  check_timers();
  const std::optional<Key> key = next_console_key();
  if (key_step(key)) return true;
  if (!key) idle_wait();
  return false;
}

bool Terminal::remote_pass() {
  const std::optional<Key> key = take_remote_key();
  if (!key) return false;
  if (editor_.chat()) {
    // Only the sysop ends a chat; the caller's Esc is an ignored key.
    if (key->source == KeySource::console && key->text == std::string(1, esc)) {
      close_chat();
    } else {
      key_step(key);
    }
    return false;
  }
  return key_step(key);
}

std::optional<Terminal::Key> Terminal::take_remote_key() {
  // The presses that output took in are acted on between two keys, also while the
  // caller's type-ahead leaves the console unread.
  act_on_sysop_keys();
  const bool from_caller = sends_to_line() && line_.chars_waiting() > 0;
  check_carrier();
  // Like every look at the timers, a pass without a character draws the clock first.
  if (!from_caller) update_clock();
  const Happening happening = watch(seen(from_caller), timers_);
  if (happening == Happening::caller_key) {
    return Key{KeySource::line, std::string(1, static_cast<char>(line_.read_char()))};
  }
  act_on(happening);
  if (std::optional<Key> key = next_console_key()) return key;
  idle_wait();
  return std::nullopt;
}

std::optional<Terminal::Key> Terminal::next_console_key() {
  notice_sysop_keys();
  if (queued_keys_.empty()) return std::nullopt;
  Key key{KeySource::console, std::move(queued_keys_.front())};
  queued_keys_.pop_front();
  return key;
}

bool Terminal::key_step(const std::optional<Key>& key) {
  if (editor_.answer().empty() && timers_.warning_pending()) show_warning();
  return key && handle_key(*key);
}

bool Terminal::handle_key(const Key& key) {
  const Edit edit = editor_.edit(key.text);
  if (edit == Edit::ignored) return false;
  if (edit == Edit::rubbed_out) {
    output_.erase_locally();
    if (sends_to_line()) line_.send(Output::erase_for_caller, false);
    timers_.note_activity(now());
    return false;
  }
  timers_.note_activity(now());
  const bool chat_line_end = editor_.chat() && edit == Edit::enter;
  if (sends_to_line()) line_.send(output_.echo_for_caller(key.text, chat_line_end), chat_line_end);
  output_.echo_locally(key.text);
  // The key that overfills the answer is echoed, not kept, and ends the line.
  if (edit == Edit::full) show_line();
  return ends_answer(edit);
}

void Terminal::idle_wait() {
  // Keys already read from the console wait in the queue, where poll() cannot see them.
  if (!queued_keys_.empty()) return;
  // Nor can it see a character the line already holds above its descriptor: one left
  // in the line's buffer or in the telnet or UTF-8 layers.
  if (sends_to_line() && line_.chars_waiting() > 0) return;
  present();
  if (idle_work_due_ && idle_work_) {
    idle_work_due_ = false;
    idle_work_();
  }
  std::vector<int> fds{devices_.keyboard.poll_fd(), devices_.signals.poll_fd()};
  double timeout = wake_in(now(), timers_, clock_shown());
  if (sends_to_line()) {
    fds.push_back(line_.poll_fd());
    fds.push_back(line_.modem_watch_fd());
    // A modem whose driver cannot wake the wait for a dropped carrier is looked at.
    if (const double look = line_.carrier_look_interval(); look > 0) timeout = std::min(timeout, look);
  }
  devices_.waiter.wait(fds, timeout);
}

bool Terminal::clock_shown() const {
  return (display_on() || local_mode()) && devices_.display.shown();
}

}  // namespace term
