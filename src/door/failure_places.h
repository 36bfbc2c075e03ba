// The places of a visit where a run-time failure can happen, and the number each
// gives as the failure location of the report and the log ("Error  53 in line  110").
// Sysops look these numbers up, so a number once given stays; a new place takes a
// free number between its neighbours.
#pragma once

#include <array>
#include <cstddef>

namespace door {

enum class Place {
  start_up,
  settings,
  configuration,
  caller_record,
  console,
  system_file,
  line,
  first_screen,
  account_path,
  account_file,
  account_record,
  daily_limits,
  opening_screen,
  play,
  help_screen,
  information_screen,
  sysop_return,
  saving,
  high_rollers,
  sign_off,
  caller_record_back,
  leaving_lines,
  report,
  error_log,
  line_close,
};

struct PlaceEntry {
  Place place;
  int location;
  const char* name;
};

inline constexpr std::array<PlaceEntry, 25> place_table{{
    {Place::start_up, 10, "start-up"},
    {Place::settings, 15, "the door's settings, dicey.ini"},
    {Place::configuration, 20, "door configuration file"},
    {Place::caller_record, 30, "reading PCBOARD.SYS"},
    {Place::console, 40, "sysop's console"},
    {Place::system_file, 50, "PCBOARD.DAT"},
    {Place::line, 60, "opening the caller's line"},
    {Place::first_screen, 70, "clearing the screens"},
    {Place::account_path, 80, "account file's name in the configuration"},
    {Place::account_file, 90, "opening the account file"},
    {Place::account_record, 100, "finding or creating the caller's record"},
    {Place::daily_limits, 105, "the player's daily limits"},
    {Place::opening_screen, 110, "opening screen"},
    {Place::play, 120, "play at the table"},
    {Place::help_screen, 130, "help screen"},
    {Place::information_screen, 140, "information screen"},
    {Place::sysop_return, 150, "return to PCBoard"},
    {Place::saving, 160, "saving the account"},
    {Place::high_rollers, 170, "high rollers list"},
    {Place::sign_off, 180, "sign-off box"},
    {Place::caller_record_back, 190, "writing PCBOARD.SYS back"},
    {Place::leaving_lines, 200, "leaving lines"},
    {Place::report, 210, "failure report"},
    {Place::error_log, 220, "error log"},
    {Place::line_close, 230, "closing the caller's line"},
}};

constexpr bool place_table_in_order() {
  for (std::size_t i = 0; i < place_table.size(); ++i) {
    if (static_cast<std::size_t>(place_table[i].place) != i) return false;
    if (i > 0 && place_table[i].location <= place_table[i - 1].location) return false;
  }
  return true;
}
static_assert(place_table_in_order(), "one entry per place, in order, numbers rising");
static_assert(static_cast<std::size_t>(Place::line_close) + 1 == place_table.size());

constexpr int location_of(Place place) {
  return place_table[static_cast<std::size_t>(place)].location;
}
constexpr const char* name_of(Place place) {
  return place_table[static_cast<std::size_t>(place)].name;
}

}  // namespace door
