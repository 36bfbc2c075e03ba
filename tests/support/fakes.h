// Test stand-ins for the machine: a clock that advances instead of sleeping, a
// scripted caller line, a scripted sysop keyboard, a waiter that moves the clock on,
// and a scripted random source.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/line/serial_line.h"
#include "platform/os/clock.h"
#include "platform/os/process_signals.h"
#include "platform/os/random_source.h"
#include "platform/os/waiter.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen_model.h"

namespace fakes {

class TestClock : public platform::Clock {
 public:
  explicit TestClock(double start = 12 * 3600.0) : now_(start) {}
  double seconds_since_midnight() override { return now_; }
  platform::Date today() override { return date_; }
  void sleep(double seconds) override { advance(seconds); }

  void set(double seconds) { now_ = seconds; }
  void set_date(platform::Date d) { date_ = d; }
  // Moves time on, across midnight if need be. A positive step always moves the
  // reading, by one ulp at least, so a wait for a tiny step cannot stand still.
  void advance(double seconds);
  // Seconds since the midnight the clock started after: keeps counting past midnight.
  double since_start() const { return midnights_ * 86400.0 + now_; }

 private:
  double now_;
  long midnights_ = 0;
  platform::Date date_{3, 15, 1997};
};

// Input that becomes available at a given clock reading.
class Scripted {
 public:
  explicit Scripted(TestClock& clock) : clock_(clock) {}
  // When more input arrives, on the clock's since_start() scale, or a negative number.
  double next_arrival() const;

 protected:
  struct Item {
    double at;  // since_start(), so that input due after midnight still arrives
    std::string bytes;
  };
  void add(std::string bytes, double delay) {
    items_.push_back(Item{clock_.since_start() + delay, std::move(bytes)});
  }
  bool ready() const { return !items_.empty() && items_.front().at <= clock_.since_start(); }
  TestClock& clock_;
  std::deque<Item> items_;
};

class ScriptedLine : public platform::SerialLine, public Scripted {
 public:
  explicit ScriptedLine(TestClock& clock) : Scripted(clock) {}

  // Caller's keys, available now or after `delay` seconds from now.
  void type(const std::string& bytes, double delay = 0);
  void drop_carrier() { carrier_up = false; }
  // The carrier goes `delay` seconds from now.
  void drop_carrier_after(double delay) { carrier_lost_at_ = clock_.since_start() + delay; }
  // The next `count` sends fail with a line failure, once `after` more have gone through.
  void fail_sends(int count, int after = 0) {
    failing_sends_ = count;
    sends_before_failing_ = after;
  }
  void fail_reads(int count) { failing_reads_ = count; }
  // `bytes` arrive during the `check`th carrier check from now and are taken into the
  // line's own buffer there, as a real line's look at its descriptor may take them:
  // waiting, but off the descriptor, so a wait that sleeps then sleeps its full timeout.
  void arrive_during_carrier_check(std::string bytes, int check = 1) {
    arriving_ = std::move(bytes);
    arriving_at_ = carrier_checks + check;
  }

  int chars_waiting() override;
  int read_char() override;
  void send(std::string_view bytes, bool line_end) override;
  void finish_send() override;
  // Each call is one carrier check.
  bool carrier() override;
  // The register as the close-down reads it; no carrier check.
  int modem_status() override;
  int modem_control() override { return mcr; }
  void set_modem_control(int value) override { mcr = value; }
  void close() override { closed = true; }
  int poll_fd() const override { return -1; }
  double carrier_look_interval() const override { return look_interval; }

  bool carrier_up = true;
  double look_interval = 0;  // a modem line whose driver cannot wake the wait sets it
  bool closed = false;
  int mcr = 0;
  int msr_override = -1;            // when set, the raw status register value
  std::string sent;                 // every byte the caller received
  std::vector<std::string> writes;  // one entry per send
  int failed_sends = 0;
  int carrier_checks = 0;

 private:
  double carrier_lost_at_ = -1;
  std::string arriving_;  // bytes a coming carrier check takes in
  int arriving_at_ = 0;   // the carrier_checks count of that check
  std::string held_;      // taken in above the descriptor; poll() cannot see them
  std::string unsent_;    // a failed send takes nothing
  int failing_sends_ = 0;
  int sends_before_failing_ = 0;
  int failing_reads_ = 0;
};

class ScriptedKeyboard : public platform::Keyboard, public Scripted {
 public:
  explicit ScriptedKeyboard(TestClock& clock) : Scripted(clock) {}
  // Plain keys, one each; available now or after `delay` seconds.
  void type(const std::string& keys, double delay = 0);
  // An extended key: NUL and the scan code.
  void press(char scan, double delay = 0);

  std::string poll_key() override;
  int poll_fd() const override { return -1; }
};

// The sysop's screen: presents nothing, and is looked at only when `watched` says so.
class FakeDisplay : public platform::Display {
 public:
  void present(platform::ScreenModel&) override {}
  bool shown() const override { return watched; }
  bool watched = false;
};

class FakeWaiter : public platform::Waiter {
 public:
  explicit FakeWaiter(TestClock& clock) : clock_(clock) {}
  void watch(const Scripted* source) { sources_.push_back(source); }
  // The wall clock is set to `reading` `after` seconds from now; a wait that spans the
  // moment ends there, as the real wait does when the clock is set.
  void set_clock_after(double after, double reading) {
    clock_set_at_ = clock_.since_start() + after;
    clock_set_to_ = reading;
  }
  void wait(std::span<const int> fds, double timeout_seconds) override;
  bool look_due() override { return looks; }
  bool looks = true;  // whether output finds a look at its inputs due
  int waits = 0;
  double longest = 0;
  std::vector<double> timeouts;  // each wait's deadline, in seconds from its start
  // Waits in a row that let no time pass: the door is spinning on input it never takes
  // or on a timer that never falls due, and the test fails instead of hanging.
  static constexpr int spin_limit = 100000;

 private:
  TestClock& clock_;
  std::vector<const Scripted*> sources_;
  int still_waits_ = 0;
  double clock_set_at_ = -1;
  double clock_set_to_ = 0;
};

class ScriptedRandom : public platform::RandomSource {
 public:
  void seed(double value) override { seeds.push_back(value); }
  double next() override;
  std::deque<double> values;
  std::vector<double> seeds;
};

class FakeSignals : public platform::ProcessSignals {
 public:
  bool hangup_received() override { return hangup; }
  bool terminate_received() override { return terminate; }
  int poll_fd() const override { return -1; }
  bool hangup = false;
  bool terminate = false;
};

}  // namespace fakes
