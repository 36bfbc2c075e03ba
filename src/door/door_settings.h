// dicey.ini, the sysop's settings in the door's home: the table's money, the caller's
// inactivity limit and daily limits, and what a lost carrier saves. Every setting left out keeps the
// door as it is without the file. Parsing is pure: the text in, the settings or the
// first fault out, with the line it stands on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace door {

inline constexpr const char* settings_file = "dicey.ini";

// What a lost carrier keeps of the visit.
enum class CarrierSaves {
  nothing,  // the player's record stays as it was before the visit
  losses,   // the wallet is saved when it is lower than at the start
};

struct DoorSettings {
  float start_wallet = 3000;  // a new player's wallet
  std::int16_t min_stake = 5;
  std::int16_t max_stake = 500;
  std::int16_t odds_multiple = 1;  // the free odds go up to this many times the line bet
  int inactivity_minutes = 5;
  // A player's limits per calendar day, 0 for none; they are counted in DICEY.DB, so
  // any of them needs the history on.
  int daily_visits = 0;
  int daily_minutes = 0;
  int daily_loss = 0;  // dollars
  CarrierSaves on_loss = CarrierSaves::nothing;
  bool record_history = false;  // every throw kept in DICEY.DB
  bool sealed_dice = false;     // each hand thrown from a secret shown sealed first

  bool daily_limits() const { return daily_visits != 0 || daily_minutes != 0 || daily_loss != 0; }
};

struct SettingsFault {
  int line = 0;  // the line the fault stands on
  std::string what;
};

std::variant<DoorSettings, SettingsFault> parse_door_settings(std::string_view text);

// The settings in the file at `path`, the defaults when there is none, or the fault
// as the sysop reads it: the file, the line and what is wrong.
std::variant<DoorSettings, std::string> load_door_settings(const std::string& path);

// One line per section, as `dicey-launch --check` shows the settings in force.
std::string settings_summary(const DoorSettings& settings);

}  // namespace door
