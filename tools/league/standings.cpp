// Merging the held score files, and the bulletin and JSON made from the standings.
#include "tools/league/standings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/number_text.h"
#include "platform/text/utf8_text.h"
#include "tools/league/league_text.h"

namespace league {
namespace {

constexpr std::size_t name_column = 25;
constexpr std::size_t money_column = 16;  // "$" and the amount, so the BBS names line up

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Another BBS's text as the bulletin shows it. BBS hosts read codes in the text files
// they show: PCBoard's and Synchronet's @-codes (which can show or run other files),
// Mystic's and ENiGMA's |-colour codes and %-codes; a name from elsewhere must not
// speak them, so their lead characters are shown as "?".
std::string shown(std::string_view text) {
  std::string out = cleaned(text);
  for (char& c : out) {
    if (c == '@' || c == '|' || c == '%') c = '?';
  }
  return out;
}

// A row as hicard.scr writes one: the entry number untrimmed after a blank below 10,
// "- ", the name in its 25 columns, "$" and the amount untrimmed.
std::string row(std::size_t n, const std::string& name, const std::string& amount, const std::string& bbs) {
  std::string text = n < 10 ? " " : "";
  text += platform::number_text(static_cast<long>(n)) + "- " + padded(shown(name), name_column);
  text += padded("$" + amount, money_column) + shown(bbs);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\r\n";
}

// Totals can pass what a single holds; they are shown whole, with a leading blank.
std::string total_text(double total) {
  char digits[400];  // the largest double has 309 digits
  const auto result =
      std::to_chars(digits, digits + sizeof digits, std::floor(total), std::chars_format::fixed);
  if (result.ec != std::errc()) return " ?";
  return " " + std::string(digits, result.ptr);
}

std::string bbs_name(const LeagueFile& standings, const FtnAddress& address) {
  for (const BbsLine& bbs : standings.bbses) {
    if (bbs.address == address) return bbs.name;
  }
  return address_text(address);
}

}  // namespace

LeagueFile merge_standings(const std::string& league, const FtnAddress& hub, const std::string& made,
                           std::span<const HeldScores> held) {
  LeagueFile standings;
  standings.kind = FileKind::standings;
  standings.league = league;
  standings.from = hub;
  standings.made = made;
  std::vector<PlayerLine> everyone;
  for (const HeldScores& scores : held) {
    BbsLine bbs{scores.address, 0, scores.bbs};
    for (PlayerLine player : scores.players) {
      bbs.total += player.wallet;
      player.bbs = scores.address;
      everyone.push_back(std::move(player));
    }
    standings.bbses.push_back(std::move(bbs));
    if (scores.longest && (!standings.longest || scores.longest->rolls > standings.longest->rolls)) {
      standings.longest = *scores.longest;
      standings.longest->bbs = scores.address;
    }
  }
  std::stable_sort(standings.bbses.begin(), standings.bbses.end(),
                   [](const BbsLine& a, const BbsLine& b) { return a.total > b.total; });
  const auto richer = [](const PlayerLine& a, const PlayerLine& b) { return a.wallet > b.wallet; };
  const std::size_t kept = std::min(everyone.size(), max_players);
  // Only the first max_players are ever listed, so a partial sort keeps the merge linear.
  std::vector<std::size_t> order(everyone.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    [&](std::size_t a, std::size_t b) {
                      if (richer(everyone[a], everyone[b])) return true;
                      if (richer(everyone[b], everyone[a])) return false;
                      return a < b;
                    });
  for (std::size_t i = 0; i < kept; ++i) standings.players.push_back(everyone[order[i]]);
  return standings;
}

std::string league_screen(const LeagueFile& standings) {
  std::string text = " \r\n \r\n";
  text += cleaned(standings.league) + "\r\n";
  text += std::string(40, '-') + "\r\n";
  std::size_t n = 0;
  for (const PlayerLine& player : standings.players) {
    text += row(++n, player.name, platform::number_text(player.wallet), bbs_name(standings, player.bbs));
  }
  text += " \r\nBBS TOTALS\r\n" + std::string(40, '-') + "\r\n";
  n = 0;
  for (const BbsLine& bbs : standings.bbses) text += row(++n, bbs.name, total_text(bbs.total), "");
  if (const std::optional<LongestHand>& longest = standings.longest) {
    text += " \r\nTHE LEAGUE'S LONGEST HAND\r\n" + std::string(40, '-') + "\r\n";
    std::string line = "     " + padded(shown(longest->name), name_column);
    line += padded(std::to_string(longest->rolls) + (longest->rolls == 1 ? " roll" : " rolls"), money_column);
    line += shown(bbs_name(standings, longest->bbs));
    text += line + "\r\n";
  }
  return text;
}

std::string league_json(const LeagueFile& standings) {
  std::string text = "[";
  std::size_t n = 0;
  for (const PlayerLine& player : standings.players) {
    char wallet[64];
    const auto result = std::to_chars(wallet, wallet + sizeof wallet, player.wallet);
    const std::string_view wallet_text =
        result.ec == std::errc() ? std::string_view(wallet, result.ptr) : std::string_view("null");
    text += n == 0 ? "\n" : ",\n";
    text += "  {\"rank\": " + std::to_string(++n) +
            ", \"name\": " + platform::json_string(cleaned(player.name)) +
            ", \"bbs\": " + platform::json_string(cleaned(bbs_name(standings, player.bbs))) +
            ", \"address\": " + platform::json_string(address_text(player.bbs)) +
            ", \"wallet\": " + std::string(wallet_text) +
            ", \"date\": " + platform::json_string(cleaned(player.date)) + "}";
  }
  return text + (n == 0 ? "]\n" : "\n]\n");
}

}  // namespace league
