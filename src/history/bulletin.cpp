/*
 * Builds the bulletin from a single report, the longest hands and then the top shooters, each list
 * numbered from 1 in the report's order.
 */
#include "history/bulletin.h"

#include <cstdio>

#include "history/report.h"

namespace history {
namespace {

// A caller's name as the bulletin may show it: no control byte reaches a caller's screen.
std::string shown(const std::string& text) {
  std::string out;
  // Bytes from 0x80 up become '?' whether char is signed or not, so a two-byte UTF-8 letter shows
  // as two.
  for (const char c : text) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out;
}

}  // namespace

std::string stats_bulletin(Database& db) {
  const Report report = build_report(db);
  std::string text =
      " \r\n \r\nLUCKY SEVENS  &  DICEY      LONGEST HANDS\r\n" + std::string(41, '-') + "\r\n";
  // Room for the widest row, since the formats cut names at 30 characters.
  char row[96];
  int place = 0;
  for (const LongHand& hand : report.longest) {
    std::snprintf(row, sizeof row, "%2d  %-30.30s %5ld rolls\r\n", ++place, shown(hand.player).c_str(),
                  hand.rolls);
    text += row;
  }
  text += " \r\nTOP SHOOTERS                 POINTS MADE\r\n" + std::string(41, '-') + "\r\n";
  place = 0;
  for (const Shooter& shooter : report.shooters) {
    std::snprintf(row, sizeof row, "%2d  %-30.30s %5ld\r\n", ++place, shown(shooter.player).c_str(),
                  shooter.points);
    text += row;
  }
  return text;
}

}  // namespace history
