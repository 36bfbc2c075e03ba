// The fakes' behaviour: input released by the test clock, failures on request, and a
// waiter that moves the clock to the next arrival or the timeout.
#include "support/fakes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "platform/os/failure.h"

namespace fakes {

void TestClock::advance(double seconds) {
  const double before = now_;
  now_ += seconds;
  if (seconds > 0 && now_ <= before) now_ = std::nextafter(before, HUGE_VAL);
  while (now_ >= 86400.0) {
    now_ -= 86400.0;
    ++midnights_;
    ++date_.day;
  }
}

double Scripted::next_arrival() const {
  return items_.empty() ? -1 : items_.front().at;
}

void ScriptedLine::type(const std::string& bytes, double delay) {
  if (bytes.empty()) return;  // an empty item would never drain
  add(bytes, delay);
}

int ScriptedLine::chars_waiting() {
  if (failing_reads_ > 0) {
    --failing_reads_;
    throw platform::RuntimeFailure(platform::failure_device_io, "scripted read failure");
  }
  if (!held_.empty()) return static_cast<int>(held_.size());
  return ready() ? static_cast<int>(items_.front().bytes.size()) : 0;
}

int ScriptedLine::read_char() {
  if (!held_.empty()) {
    const auto ch = static_cast<unsigned char>(held_.front());
    held_.erase(0, 1);
    return ch;
  }
  if (!ready()) throw platform::RuntimeFailure(platform::failure_device_io, "nothing to read");
  Item& item = items_.front();
  const auto ch = static_cast<unsigned char>(item.bytes.front());
  item.bytes.erase(0, 1);
  if (item.bytes.empty()) items_.pop_front();
  return ch;
}

void ScriptedLine::send(std::string_view bytes, bool line_end) {
  std::string out(bytes);
  if (line_end) out += '\r';
  unsent_.clear();
  if (failing_sends_ > 0 && sends_before_failing_ > 0) {
    --sends_before_failing_;
  } else if (failing_sends_ > 0) {
    --failing_sends_;
    ++failed_sends;
    unsent_ = out;
    throw platform::RuntimeFailure(platform::failure_device_io, "scripted send failure");
  }
  sent += out;
  writes.push_back(out);
}

// Counts as a send, for the failures it injects too.
void ScriptedLine::finish_send() {
  if (unsent_.empty()) return;
  const std::string rest = unsent_;
  send(rest, false);
}

bool ScriptedLine::carrier() {
  ++carrier_checks;
  if (carrier_checks == arriving_at_) held_ += std::exchange(arriving_, {});
  return platform::carrier_in(modem_status());
}

int ScriptedLine::modem_status() {
  if (msr_override >= 0) return msr_override;
  if (carrier_lost_at_ >= 0 && clock_.since_start() >= carrier_lost_at_) carrier_up = false;
  return carrier_up ? 0xB0 : 0x30;
}

void ScriptedKeyboard::type(const std::string& keys, double delay) {
  for (char c : keys) add(std::string(1, c), delay);
}

void ScriptedKeyboard::press(char scan, double delay) {
  add(platform::extended_key(scan), delay);
}

std::string ScriptedKeyboard::poll_key() {
  if (!ready()) return {};
  std::string key = items_.front().bytes;
  items_.pop_front();
  return key;
}

void FakeWaiter::wait(std::span<const int>, double timeout_seconds) {
  ++waits;
  longest = std::max(longest, timeout_seconds);
  timeouts.push_back(timeout_seconds);
  double step = timeout_seconds;
  const double now = clock_.since_start();
  for (const Scripted* s : sources_) {
    double at = s->next_arrival();
    if (at >= 0) step = std::min(step, std::max(0.0, at - now));
  }
  if (clock_set_at_ >= 0 && clock_set_at_ - now <= step) {
    clock_.advance(std::max(clock_set_at_ - now, 0.0));
    clock_.set(clock_set_to_);
    clock_set_at_ = -1;
    still_waits_ = 0;
    return;
  }
  clock_.advance(std::max(step, 0.0));
  if (clock_.since_start() != now) {
    still_waits_ = 0;
  } else if (++still_waits_ >= spin_limit) {
    // Once stuck, every further still wait throws, so the visit cannot spin on in its close-down.
    if (still_waits_ == spin_limit) {
      ADD_FAILURE() << "the door waited " << spin_limit << " times in a row without letting time pass";
    }
    throw std::runtime_error("fake wait makes no progress");
  }
}

double ScriptedRandom::next() {
  if (values.empty()) return 0.5;
  double v = values.front();
  values.pop_front();
  return v;
}

}  // namespace fakes
