// The system clock in local time, and the texts of a clock reading and a date. Every
// sleep resumes after a signal, so a pause is never cut short.
#include "platform/os/clock.h"

#include <cstdio>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace platform {

std::string time_text(double seconds) {
  long whole = static_cast<long>(std::floor(seconds));
  if (whole < 0) whole = 0;
  whole %= 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  return buf;
}

std::string date_text(const Date& d) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

double elapsed_since(double since, double now) {
  return now < since ? 86400.0 - since + now : now - since;
}

double SystemClock::seconds_since_midnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

Date SystemClock::today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

void sleep_for(std::chrono::nanoseconds duration) {
  if (duration <= std::chrono::nanoseconds::zero()) return;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(whole.count());
  ts.tv_nsec = static_cast<long>((duration - whole).count());
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void SystemClock::sleep(double seconds) {
  // Bounded before the conversion, which would overflow for a wild value; no pause
  // of the door comes near a day.
  constexpr double longest = 86400;
  if (!(seconds > 0)) return;
  sleep_for(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(std::min(seconds, longest))));
}

}  // namespace platform
