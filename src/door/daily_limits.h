// The sysop's daily limits for one player, judged against the player's day so far: a
// caller already over one is turned away with its line before the table; otherwise the
// day's minutes left cut the visit's time, and the day's loss sets the money at which
// the table stops. Pure: the settings, the day's figures and the wallet in.
#pragma once

#include <optional>
#include <string>

#include "door/door_settings.h"
#include "history/day_figures.h"

namespace door {

struct DayVerdict {
  std::string refusal;                 // the caller's line when over a limit; empty when not
  std::optional<double> seconds_left;  // with daily_minutes, what the day has left
  std::optional<double> loss_floor;    // with daily_loss, the money held that reaches it
};

// With daily_minutes, the seconds the day has left at the table; none without.
std::optional<double> day_seconds_left(const DoorSettings& settings, const history::DayFigures& day);

DayVerdict judge_day(const DoorSettings& settings, const history::DayFigures& day, float wallet);

// What the caller is told once the day's loss is reached, at the start or at the table.
std::string loss_limit_line(int daily_loss);

}  // namespace door
