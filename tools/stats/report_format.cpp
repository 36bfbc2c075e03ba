#include "tools/stats/report_format.h"

#include <cstdio>
#include <sstream>

namespace stats {
namespace {

// Control bytes and bytes above ASCII become '?'.
std::string shown(const std::string& text) {
  std::string out;
  // Holds whether char is signed or not: a byte from 0x80 up is either negative and fails the
  // first test, or too large and fails the second. One byte gives one character, so column widths
  // stay right.
  for (const char c : text) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Without the unsigned value, a high byte in a signed char would be widened with its sign and
    // print as eight hex digits instead of four.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Line breaks are already question marks after shown, so a record stays on one line. Quotes are
// doubled inside the outer pair: Al "Ace" becomes "Al ""Ace""".
std::string csv_field(const std::string& text) {
  std::string out = "\"";
  for (const char c : shown(text)) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Fixed notation keeps the cents of large sums, where a stream's default six digits would turn
// 1234567.89 into 1.23457e+06.
std::string money(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

std::string report_text(const history::Report& report) {
  std::ostringstream out;
  char row[160];
  out << "Top shooters\n";
  // The widths here repeat those of the rows below; change both together or the columns drift
  // apart.
  std::snprintf(row, sizeof row, "  %-30s %6s %6s %7s %7s\n", "player", "hands", "points", "throws",
                "longest");
  out << row;
  for (const auto& s : report.shooters) {
    std::snprintf(row, sizeof row, "  %-30s %6ld %6ld %7ld %7ld\n", shown(s.player).c_str(), s.hands,
                  s.points, s.throws, s.longest);
    out << row;
  }
  out << "\nLongest hands\n";
  std::snprintf(row, sizeof row, "  %-30s %6s %6s %6s\n", "player", "visit", "hand", "rolls");
  out << row;
  for (const auto& h : report.longest) {
    std::snprintf(row, sizeof row, "  %-30s %6lld %6ld %6ld\n", shown(h.player).c_str(),
                  static_cast<long long>(h.visit), h.hand, h.rolls);
    out << row;
  }
  out << "\nMoney by bet kind\n";
  std::snprintf(row, sizeof row, "  %-10s %-16s %6s %9s %9s %9s %10s\n", "day", "kind", "bets", "staked",
                "returned", "take", "predicted");
  out << row;
  for (const auto& m : report.money) {
    // The predicted take arrives as text from money, hence %10s; that temporary string lives until
    // the call ends.
    std::snprintf(row, sizeof row, "  %-10s %-16s %6ld %9ld %9ld %9ld %10s\n", m.day.c_str(), m.kind.c_str(),
                  m.bets, m.staked, m.returned, m.take(), money(m.predicted_take).c_str());
    out << row;
  }
  return out.str();
}

std::string report_json(const history::Report& report) {
  std::ostringstream out;
  out << "{\"shooters\": [";
  for (std::size_t i = 0; i < report.shooters.size(); ++i) {
    const auto& s = report.shooters[i];
    // The separator goes before every element but the first, so no comma trails and an empty list
    // closes as [].
    out << (i ? ", " : "") << "{\"player\": " << json_string(s.player) << ", \"hands\": " << s.hands
        << ", \"points\": " << s.points << ", \"throws\": " << s.throws << ", \"longest\": " << s.longest
        << "}";
  }
  out << "],\n \"longest_hands\": [";
  for (std::size_t i = 0; i < report.longest.size(); ++i) {
    const auto& h = report.longest[i];
    out << (i ? ", " : "") << "{\"player\": " << json_string(h.player) << ", \"visit\": " << h.visit
        << ", \"hand\": " << h.hand << ", \"rolls\": " << h.rolls << "}";
  }
  out << "],\n \"money\": [";
  for (std::size_t i = 0; i < report.money.size(); ++i) {
    const auto& m = report.money[i];
    out << (i ? ", " : "") << "{\"day\": " << json_string(m.day) << ", \"kind\": " << json_string(m.kind)
        << ", \"bets\": " << m.bets << ", \"staked\": " << m.staked << ", \"returned\": " << m.returned
        << ", \"take\": " << m.take() << ", \"predicted_take\": " << money(m.predicted_take) << "}";
  }
  out << "]}\n";
  return out.str();
}

// Three tables share one output, each with its own header and column count (6, 5 and 8). The first
// field tells a reader which table a row belongs to, and an empty list still leaves its header.
std::string report_csv(const history::Report& report) {
  std::ostringstream out;
  out << "section,player,hands,points,throws,longest\n";
  for (const auto& s : report.shooters)
    out << "shooter," << csv_field(s.player) << "," << s.hands << "," << s.points << "," << s.throws << ","
        << s.longest << "\n";
  out << "section,player,visit,hand,rolls\n";
  for (const auto& h : report.longest)
    out << "hand," << csv_field(h.player) << "," << h.visit << "," << h.hand << "," << h.rolls << "\n";
  out << "section,day,kind,bets,staked,returned,take,predicted_take\n";
  for (const auto& m : report.money)
    out << "money," << m.day << "," << m.kind << "," << m.bets << "," << m.staked << "," << m.returned << ","
        << m.take() << "," << money(m.predicted_take) << "\n";
  return out.str();
}

}  // namespace stats
