// The Terminal I/O of one visit: the output line, the answer, the colours, the two
// screens, line input from either keyboard, the status bar, the timers, the carrier
// watch, the sysop keys and chat, and paged text files. Game code talks to the caller
// only through this class: choose a colour, fill output_line, call show_line or
// show_text; put a prompt in output_line and call read_answer.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process_signals.h"
#include "platform/screen_model.h"
#include "platform/serial_line.h"
#include "platform/waiter.h"

namespace term {

// The machine's side that the terminal drives.
struct Devices {
  platform::Clock& clock;
  platform::ScreenModel& screen;
  platform::Display& display;
  platform::Keyboard& keyboard;
  platform::Waiter& waiter;
  const platform::FileSystem& files;
  platform::ProcessSignals& signals;
};

enum class Colour { blue, green, cyan, red, yellow, white };

// What status row 24 shows; filled in by the door host as it learns it.
struct StatusInfo {
  std::string caller_first_name;
  std::string caller_last_name;
  std::string speed_text;
  std::string start_time_text;
  std::string program_name;
  std::string program_version;
  bool network_mode = false;
};

struct TimerState {
  double door_start_time = 0;
  double door_time_limit = 0;
  double time_in_door = 0;
  double idle_seconds = 0;
  double time_left = 0;
  int warning_level = 0;
  bool warning_pending = false;
  std::string warning_text;
};

class Terminal {
 public:
  static constexpr int max_answer = 254;
  static constexpr double inactivity_limit = 300;

  explicit Terminal(Devices devices);

  // --- output and colours
  std::string output_line;
  void show_line();
  void show_text();
  // A line for the sysop alone: written on the local screen, never sent.
  void show_local_line(std::string_view text);
  void clear_screen();
  void color_blue() { set_colour(Colour::blue); }
  void color_green() { set_colour(Colour::green); }
  void color_cyan() { set_colour(Colour::cyan); }
  void color_red() { set_colour(Colour::red); }
  void color_yellow() { set_colour(Colour::yellow); }
  void color_white() { set_colour(Colour::white); }
  void set_colour(Colour colour);
  // Appends BEL to the current colour, so the caller's terminal beeps ahead of the line.
  void add_bell() { current_colour_ += '\a'; }
  // Drops the current colour sequence (the next output goes out without one).
  void clear_current_colour() { current_colour_.clear(); }
  // Fills the colour table with the ANSI sequences, or empties it.
  void set_ansi(bool ansi);
  const std::string& current_colour() const { return current_colour_; }

  // --- line input
  std::string answer;
  std::string last_key;
  void read_answer();

  // --- text files
  std::string file_to_show;
  bool network_mode = false;
  void show_file();

  // --- the caller's line
  bool local_mode = true;
  bool display_on = true;
  bool port_open = false;
  bool waiting_for_answer = false;
  bool chat_active = false;
  double last_activity = 0;
  int comm_failures = 0;
  // The opened line (owned by the door host); port_open is set with it.
  void attach_line(platform::SerialLine* line);
  platform::SerialLine* line() const { return line_; }
  // After the line's retries are used up nothing more is sent to it, so that the
  // failure report, the saving of the wallet and the log still happen.
  void give_up_line() { line_given_up_ = true; }

  // --- status bar
  StatusInfo status;
  std::string shown_time;
  void update_clock();

  // --- timers and carrier
  TimerState timers;
  void check_timers();
  void show_warning();
  void check_carrier();

  // --- sysop keys
  void enable_sysop_keys();  // F8 and F9, once the port is chosen
  void disable_sysop_return() { f8_enabled_ = false; }
  // Reads waiting local keys, runs the sysop key handlers, keeps the others for a wait.
  void notice_sysop_keys();
  void toggle_display();
  void start_chat();

  // --- the machine
  platform::Clock& clock() { return dev_.clock; }
  platform::ScreenModel& screen() { return dev_.screen; }
  const platform::FileSystem& files() const { return dev_.files; }
  double now() { return dev_.clock.seconds_since_midnight(); }
  // Waits `seconds` on the clock; ends after that time also when midnight falls inside.
  void pause(double seconds);
  // Shows the local screen on the sysop's terminal.
  void present();

 private:
  // Output helpers.
  bool sends_to_line() const { return !local_mode && port_open && line_ != nullptr && !line_given_up_; }
  bool shows_locally() const { return display_on || local_mode || !port_open || line_given_up_; }
  void send(std::string_view bytes, bool line_end);
  void local_write(std::string_view text);
  void apply_local_colour(Colour colour);
  void after_output();

  // Input helpers.
  enum class KeySource { none, line, console };
  void remote_wait();
  // One pass of a wait with a caller on the line: a character waiting from the caller,
  // else the carrier and timers and the next console key, else a blocking idle wait.
  KeySource next_remote_key();
  void local_wait();
  void key_step();
  void handle_key();
  void rub_out();
  std::string next_local_key();
  int line_chars_waiting();
  int line_read_char();
  // Blocks until a key, a character or the next moment something falls due.
  void idle_wait();
  double next_due_in();

  // Timers.
  void inactivity_timeout();
  void time_left_step();

  // Status bar.
  void draw_status_rows();

  // Sysop keys.
  void run_sysop_key(char scan);
  void chat_loop();
  void end_chat();

  // The serial-line retry: a line failure is tried again up to nine times a visit.
  template <class Op>
  auto on_line(Op&& op) -> decltype(op());

  Devices dev_;
  platform::SerialLine* line_ = nullptr;
  bool line_given_up_ = false;
  std::string colour_table_[6];
  std::string echo_colour_;
  std::string current_colour_;
  Colour local_colour_ = Colour::yellow;
  std::deque<std::string> pending_keys_;
  bool f8_enabled_ = false;
  bool f9_enabled_ = false;
  bool f10_enabled_ = false;
  bool running_f9_ = false;
  bool held_f9_ = false;
};

}  // namespace term
