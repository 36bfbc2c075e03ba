// The wall clock as the door sees it: local seconds since midnight with fractions,
// the calendar date, and pauses. A test clock advances instead of sleeping.
#pragma once

#include <chrono>
#include <string>

namespace platform {

struct Date {
  int month = 1;
  int day = 1;
  int year = 1980;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day in seconds since midnight, 0 <= t < 86400.
  virtual double seconds_since_midnight() = 0;
  virtual Date today() = 0;
  // Sleeps (or, on a test clock, advances) for the given seconds.
  virtual void sleep(double seconds) = 0;
};

// "hh:mm:ss" for a reading of seconds since midnight.
std::string time_text(double seconds_since_midnight);
// "mm-dd-yyyy".
std::string date_text(const Date& date);
// Seconds since reading `since`, allowing for one midnight in between.
double elapsed_since(double since, double now);

// Sleeps for `duration` on the system's clock, resuming after signals.
void sleep_for(std::chrono::nanoseconds duration);

class SystemClock : public Clock {
 public:
  double seconds_since_midnight() override;
  Date today() override;
  void sleep(double seconds) override;
};

}  // namespace platform
