// A limit counted in minutes is reached with less than a whole minute left: a visit
// that would begin with its own expiry is no visit.
#include "door/daily_limits.h"

namespace door {
namespace {

constexpr double shortest_visit = 60;

std::string come_back(const std::string& what) {
  return "You have reached today's limit of " + what + ". Please come back tomorrow.";
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string loss_limit_line(int daily_loss) {
  return come_back("$" + std::to_string(daily_loss) + " lost");
}

std::optional<double> day_seconds_left(const DoorSettings& settings, const history::DayFigures& day) {
  if (settings.daily_minutes == 0) return std::nullopt;
  return settings.daily_minutes * 60.0 - day.seconds;
}

DayVerdict judge_day(const DoorSettings& settings, const history::DayFigures& day, float wallet) {
  DayVerdict verdict;
  verdict.seconds_left = day_seconds_left(settings, day);
  if (settings.daily_loss != 0) {
    // The day's first visit began with the wallet the loss is measured from.
    verdict.loss_floor = static_cast<double>(day.first_wallet.value_or(wallet)) - settings.daily_loss;
  }
  if (settings.daily_visits != 0 && day.visits >= settings.daily_visits) {
    verdict.refusal = come_back(counted(settings.daily_visits, "visit", "visits"));
  } else if (verdict.seconds_left && *verdict.seconds_left < shortest_visit) {
    verdict.refusal = come_back(counted(settings.daily_minutes, "minute", "minutes") + " at the table");
  } else if (verdict.loss_floor && wallet <= *verdict.loss_floor) {
    verdict.refusal = loss_limit_line(settings.daily_loss);
  }
  return verdict;
}

}  // namespace door
