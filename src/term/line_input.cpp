// Line input from either keyboard: the caller's characters over the line and the
// sysop's keys at the console, echoed to both sides and collected into the answer.
// A wait blocks in poll() until a key arrives or the next moment something is due.
#include <algorithm>
#include <cmath>
#include <vector>

#include "term/line_retry.h"
#include "term/terminal.h"

namespace term {
namespace {

constexpr char cr = '\r';
// A wait wakes at least once a second, so that a change of the wall clock is noticed.
constexpr double longest_sleep = 1.0;
// Wake just past a threshold, so the poll that wakes sees it crossed.
constexpr double past_threshold = 0.01;

}  // namespace

void Terminal::read_answer() {
  answer.clear();
  last_key.clear();
  show_text();
  color_cyan();
  if (local_mode) {
    local_wait();
  } else {
    remote_wait();
  }
  waiting_for_answer = false;
  if (sends_to_line()) {
    send("\r\n", true);
    output_line.clear();
    current_colour_.clear();
  }
  show_warning();
  color_yellow();
}

void Terminal::remote_wait() {
  last_activity = now();
  waiting_for_answer = true;
  f10_enabled_ = true;
  for (;;) {
    if (next_remote_key() == KeySource::none) continue;
    key_step();
    if (last_key == "\r") return;
  }
}

Terminal::KeySource Terminal::next_remote_key() {
  // The timers run only on passes without a character from the caller.
  if (line_chars_waiting() > 0) {
    last_key.clear();  // the key step reads the caller's character
    return KeySource::line;
  }
  check_carrier();
  check_timers();
  last_key = next_local_key();
  if (!last_key.empty()) return KeySource::console;
  idle_wait();
  return KeySource::none;
}

void Terminal::local_wait() {
  last_activity = now();
  waiting_for_answer = true;
  for (;;) {
    if (last_key == "\r") return;
    check_timers();
    last_key = next_local_key();
    const bool got_key = !last_key.empty();
    key_step();
    if (!got_key) idle_wait();
  }
}

void Terminal::key_step() {
  if (answer.empty() && timers.warning_pending) show_warning();
  if (last_key.empty()) {
    if (!local_mode && sends_to_line()) {
      check_carrier();
      if (line_chars_waiting() > 0) {
        last_key = std::string(1, static_cast<char>(line_read_char()));
        if (!last_key.empty()) handle_key();
      }
    }
  } else {
    handle_key();
  }
}

void Terminal::handle_key() {
  const std::string key = last_key;
  if (key == "\x7f" || key == "\b") {
    rub_out();
    return;
  }
  // Extended keys begin with NUL, so they sort below the blank too.
  const auto code = static_cast<unsigned char>(key[0]);
  if (key.size() != 1 || (code < 32 && code != cr) || code >= 128) return;

  last_activity = now();
  if (sends_to_line()) {
    check_carrier();
    const bool chat_line_end = chat_active && code == cr;
    send(echo_colour_ + key + (chat_line_end ? "\n" : ""), chat_line_end);
  }
  if (display_on) {
    if (code == cr) {
      dev_.screen.new_line();
    } else {
      local_write(key);
    }
    present();
  }
  if (code == cr) return;
  if (static_cast<int>(answer.size()) >= max_answer) {
    last_key = "\r";
    show_line();
    return;
  }
  if (!chat_active) {
    answer += key;
    last_key.clear();
  }
}

void Terminal::rub_out() {
  if (!chat_active) {
    if (answer.empty()) return;
    answer.pop_back();
  }
  if (display_on || local_mode) {
    local_write("\x1d \x1d");
    present();
  }
  if (sends_to_line()) {
    check_carrier();
    send("\b \b", false);
  }
  last_activity = now();
}

std::string Terminal::next_local_key() {
  notice_sysop_keys();
  if (pending_keys_.empty()) return {};
  std::string key = pending_keys_.front();
  pending_keys_.pop_front();
  return key;
}

int Terminal::line_chars_waiting() {
  if (!sends_to_line()) return 0;
  return on_line([&] { return line_->chars_waiting(); });
}

int Terminal::line_read_char() {
  return on_line([&] { return line_->read_char(); });
}

void Terminal::idle_wait() {
  // Keys already read from the console wait in the queue, where poll() cannot see them.
  if (!pending_keys_.empty()) return;
  present();
  std::vector<int> fds{dev_.keyboard.poll_fd(), dev_.signals.poll_fd()};
  if (sends_to_line()) fds.push_back(line_->poll_fd());
  dev_.waiter.wait(fds, next_due_in());
}

double Terminal::next_due_in() {
  const double t = now();
  double due = longest_sleep;
  // The status clock turns its minute.
  due = std::min(due, 60.0 - std::fmod(t, 60.0) + past_threshold);
  // The inactivity limit.
  const double idle = platform::elapsed_since(last_activity, t);
  due = std::min(due, inactivity_limit - idle + past_threshold);
  // The next time warning not yet armed.
  const double left = timers.door_time_limit - platform::elapsed_since(timers.door_start_time, t);
  for (double threshold : {301.0, 121.0, 61.0, 1.0}) {
    if (left >= threshold) due = std::min(due, left - threshold + past_threshold);
  }
  return std::max(due, past_threshold);
}

}  // namespace term
