// The Terminal I/O of one visit, as the door host sees it; the game sees only its Talk.
// The door host hands it the caller's set-up in one piece and the line, the speed and
// the time as it learns them. Its parts answer questions and own their state (the
// output, the caller's line, the status bar, the timers, the line editor, the watch,
// the sysop keys); the terminal alone acts on the answers, and runs the one wait loop,
// of which a chat is a mode. An output only writes: a sysop key it meets is a request
// for the loop.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/line/serial_line.h"
#include "term/caller_line.h"
#include "term/caller_setup.h"
#include "term/devices.h"
#include "term/line_editor.h"
#include "term/output.h"
#include "term/status_bar.h"
#include "term/sysop_keys.h"
#include "term/talk.h"
#include "term/visit_timers.h"
#include "term/watch.h"

namespace term {

class Terminal final : public Talk {
 public:
  // The text files it shows are read from `files`.
  Terminal(Devices devices, const platform::FileSystem& files);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // --- set-up by the door host
  // The caller as the BBS's record gives it, in one piece.
  void set_up_caller(const CallerSetup& setup);
  // The local display, as the sysop's F9 also switches it.
  void set_display(bool on) { output_.set_display(on); }
  void set_local_mode(bool local) { output_.set_local_mode(local); }
  // The opened line (owned by the door host), or none once it is closed.
  void attach_line(platform::SerialLine* line) { line_.attach(line); }
  // After the line's retries are used up nothing more is sent to it.
  void give_up_line() { line_.give_up(); }
  void set_door_start(double door_start_time) { timers_.set_door_start(door_start_time); }
  // The caller's time in the door, which the set-up gave first.
  void set_time_limit(double door_time_limit) { timers_.set_time_limit(door_time_limit); }
  // The caller is dropped after this many minutes without a key, and told so.
  void set_inactivity_minutes(int minutes);
  // "five minutes", "one minute", "25 minutes": as the door's lines say a count of minutes.
  static std::string minutes_words(int minutes);
  void set_speed_text(std::string speed_text) { status_.set_speed_text(std::move(speed_text)); }
  void set_start_time_text(std::string text) { status_.set_start_time_text(std::move(text)); }
  void set_program(std::string name, std::string version);
  void set_network_mode(bool network_mode) { status_.set_network_mode(network_mode); }
  // The time at which the bar's clock was last drawn ("hh:mm:ss").
  void set_shown_time(std::string time_text) { status_.set_shown_time(std::move(time_text)); }
  void enable_sysop_keys() { keys_.enable(); }
  // Work that waits until the caller has the reply: done once in each wait for an
  // answer, as the wait is about to block for the caller's next key.
  void set_idle_work(std::function<void()> work) { idle_work_ = std::move(work); }
  void disable_sysop_return() { keys_.disable_return(); }

  // --- output and colours
  void set_output_line(std::string_view text) { output_.set_output_line(text); }
  const std::string& output_line() const { return output_.output_line(); }
  void show_line();
  void show_text();
  void clear_screen() override;
  void color_blue() { set_colour(Colour::blue); }
  void color_cyan() { set_colour(Colour::cyan); }
  void color_red() { set_colour(Colour::red); }
  void color_yellow() { set_colour(Colour::yellow); }
  void color_white() { set_colour(Colour::white); }
  void set_colour(Colour colour) override { output_.set_colour(colour); }
  // Appends BEL to the current colour, so the caller's terminal beeps ahead of the line.
  void add_bell() { output_.add_bell(); }
  // Drops the current colour sequence (the next output goes out without one).
  void clear_current_colour() { output_.clear_current_colour(); }
  const std::string& current_colour() const { return output_.current_colour(); }
  // A line for the sysop alone: written on the local screen, never sent.
  void show_local_line(std::string_view text) { output_.show_local_line(text); }

  // --- line input and text files
  void read_answer();
  const std::string& answer() const { return editor_.answer(); }

  // --- what the game sees (Talk): the output line's pattern in one call each
  void show_line(std::string_view text) override {
    set_output_line(text);
    show_line();
  }
  void show_text(std::string_view text) override {
    set_output_line(text);
    show_text();
  }
  const std::string& ask(std::string_view prompt) override {
    set_output_line(prompt);
    read_answer();
    return answer();
  }
  // Shows the text file `name` page by page, each mark of `marks` in it replaced by its
  // words, so that a screen can speak of the house's own limits.
  void show_file(const std::string& name) override;
  using Mark = std::pair<std::string, std::string>;
  void set_marks(std::vector<Mark> marks) { marks_ = std::move(marks); }
  // The text file being shown; still set after a show_file that ended in a failure.
  const std::string& file_on_show() const { return file_on_show_; }
  // The caller's screen: the host's word, else what the line reports, else 80 by 25.
  // A caller at the console sees the local screen.
  platform::ScreenSize caller_screen();

  // --- the status bar, the timers and the carrier
  void update_clock();
  void check_timers();
  void show_warning();
  // A look at the line itself may be left out while output runs (Waiter::look_due).
  void check_carrier(bool ask_line = true);
  const VisitTimers& timers() const { return timers_; }

  // --- the sysop's keys: read waiting console keys and act on the live ones between two
  // steps, keeping the others; a chat's request waits for the next wait for the caller.
  void notice_sysop_keys();

  // --- state the door and the tests read
  bool local_mode() const { return output_.local_mode(); }
  bool display_on() const { return output_.display_on(); }
  bool port_open() const { return line_.open(); }
  // Open and not given up: what is shown still reaches the caller.
  bool line_usable() const { return line_.usable(); }
  bool chat_active() const { return editor_.chat(); }

  // --- the machine
  platform::Clock& clock() { return devices_.clock; }
  platform::ScreenModel& screen() { return devices_.screen; }
  double now() override { return devices_.clock.seconds_since_midnight(); }
  // Waits `seconds` on the clock; ends after that time also when midnight falls inside.
  void pause(double seconds);
  // Shows the local screen on the sysop's terminal.
  void present() { output_.present(); }

 private:
  enum class KeySource { line, console };
  struct Key {
    KeySource source;
    std::string text;  // one character, or NUL and a scan code for an extended console key
  };

  bool sends_to_line() const { return !local_mode() && line_.usable(); }
  // Before the line is open, and once it is given up, everything shows locally.
  bool shows_locally() const { return display_on() || local_mode() || !line_.usable(); }
  void write_output_line(bool line_end);
  void inactivity_timeout();
  Seen seen(bool caller_char);
  void act_on(Happening happening);

  // The wait loop (terminal_wait.cpp): one loop for either caller, going round in
  // passes until the answer is done; a chat on the way is a mode of the remote passes.
  void wait_for_answer();
  // One pass for a caller at the console; true when the answer is done.
  bool local_pass();
  // One pass for a caller on the line, in the answer or in a chat; true when the
  // answer is done.
  bool remote_pass();
  // The remote pass up to its key: the sysop's requests, the line, the carrier and the
  // watch; at most one key, or none after a sleep.
  std::optional<Key> take_remote_key();
  std::optional<Key> next_console_key();
  // True when the key completes the answer.
  bool key_step(const std::optional<Key>& key);
  bool handle_key(const Key& key);
  void idle_wait();
  bool clock_shown() const;
  // Asks whether the caller wants the next page of a text file.
  bool more_wanted();

  // Reads waiting console keys: a live sysop key is kept as a press, any other key is
  // queued for the wait.
  void take_console_keys();
  // Acts on the requests taken in, between two steps: never inside an output, so the
  // line being shown goes out whole before a request writes its own. A chat opens only
  // in the remote wait, which it then turns into a chat.
  void act_on_sysop_keys();

  // What the sysop's requests do (terminal_sysop.cpp).
  void toggle_display();
  void open_chat();
  void close_chat();

  Devices devices_;
  const platform::FileSystem& files_;
  Output output_;
  CallerLine line_;
  StatusBar status_;
  VisitTimers timers_;
  std::string timeout_text_ = "Keyboard timeout after five minutes . . .";
  LineEditor editor_;
  SysopKeys keys_;
  std::deque<std::string> queued_keys_;  // console keys read but not yet used
  bool waiting_for_answer_ = false;
  bool in_remote_wait_ = false;  // the loop a chat is a mode of is going round
  std::function<void()> idle_work_;
  bool idle_work_due_ = false;  // this wait has not blocked yet
  std::string file_on_show_;
  std::optional<platform::ScreenSize> given_screen_;
  std::vector<Mark> marks_;
};

}  // namespace term
