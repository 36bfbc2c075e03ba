// Parsing league.cfg. Comments start with ";" or "#" at a line's start, or with ";"
// after a blank; keys are case-insensitive; every key of [league] is named once.
// Addresses without a domain take this BBS's domain, so one league speaks one domain.
#include "tools/league/league_config.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/text/ini_line.h"
#include "tools/league/league_file.h"

namespace league {
namespace {

bool has_control(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 32 || c == 127) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 10> league_keys = {
    "name", "address", "bbs", "hub", "outbound", "inbound", "players", "key", "insecure", "longest_hand"};
constexpr std::size_t required_keys = 6;  // all but players and key
constexpr std::size_t key_index = 7;

// Every peer would refuse a file carrying more.
ConfigFault too_long(int line, const std::string& what) {
  return ConfigFault{
      line, what + " is longer than the " + std::to_string(max_title_bytes) + " bytes a league file carries"};
}

struct Parser {
  LeagueConfig config;
  std::array<int, league_keys.size()> seen_at{};
  std::vector<std::pair<int, std::string>> member_lines;  // line, address text
  int league_line = 0;

  std::optional<ConfigFault> set_league_key(int line, const std::string& key, std::string_view value) {
    std::size_t index = league_keys.size();
    for (std::size_t i = 0; i < league_keys.size(); ++i) {
      if (league_keys[i] == key) index = i;
    }
    if (index == league_keys.size()) {
      // "secret = key" has the secret where a key's name stands: it is not repeated.
      if (platform::ini_lower(value) == "key")
        return ConfigFault{line, "a line stands the wrong way round: write key = the secret"};
      return ConfigFault{line, "unknown key " + key};
    }
    if (seen_at[index] != 0) {
      return ConfigFault{line,
                         key + " is given again (first on line " + std::to_string(seen_at[index]) + ")"};
    }
    seen_at[index] = line;
    if (value.empty()) return ConfigFault{line, key + " has no value"};
    if (has_control(value)) return ConfigFault{line, key + " holds a control code"};
    if (key == "address" || key == "hub") {
      const std::optional<FtnAddress> address = parse_ftn_address(value);
      if (!address) {
        return ConfigFault{
            line, key + " is no FTN address (zone:net/node[.point][@domain]): " + std::string(value)};
      }
      (key == "address" ? config.address : config.hub) = *address;
    } else if (key == "name" || key == "bbs") {
      if (value.size() > max_title_bytes) return too_long(line, key);
      (key == "name" ? config.name : config.bbs) = value;
    } else if (key == "outbound") {
      config.outbound = value;
    } else if (key == "inbound") {
      config.inbound = value;
    } else if (key == "key") {
      config.key = value;
    } else if (key == "insecure") {
      config.insecure = value;
    } else if (key == "longest_hand") {
      const std::string word = platform::ini_lower(value);
      if (word != "on" && word != "off")
        return ConfigFault{line, "longest_hand is on or off, not " + std::string(value)};
      config.longest_hand = word == "on";
    } else {
      config.players = value;
    }
    return std::nullopt;
  }
};

}  // namespace

bool LeagueConfig::holds_a_key() const {
  return !key.empty() ||
         std::any_of(members.begin(), members.end(), [](const Member& m) { return !m.key.empty(); });
}

std::variant<LeagueConfig, ConfigFault> parse_league_config(std::string_view text) {
  Parser parser;
  std::string section;
  int line_no = 0;
  std::vector<std::pair<int, std::string_view>> member_values;
  struct KeyLine {
    int line;
    FtnAddress address;
    std::string key;
  };
  std::vector<KeyLine> key_lines;
  // The byte order mark some editors put first is no part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_no;
    const std::string_view line = platform::ini_content(raw);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return ConfigFault{line_no, "a section name lacks its closing ]"};
      section = platform::ini_lower(platform::ini_trim(line.substr(1, line.size() - 2)));
      if (section == "league") {
        if (parser.league_line != 0) return ConfigFault{line_no, "[league] is given twice"};
        parser.league_line = line_no;
      } else if (section != "members" && section != "keys") {
        return ConfigFault{line_no, "unknown section [" + section + "]"};
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return ConfigFault{line_no, "a line without key = value"};
    const std::string key = platform::ini_lower(platform::ini_trim(line.substr(0, equals)));
    const std::string_view value = platform::ini_trim(line.substr(equals + 1));
    if (key.empty()) return ConfigFault{line_no, "a value without a key"};
    if (section == "league") {
      if (std::optional<ConfigFault> fault = parser.set_league_key(line_no, key, value)) return *fault;
    } else if (section == "members") {
      if (value.empty()) return ConfigFault{line_no, "member " + key + " has no BBS name"};
      if (has_control(value)) return ConfigFault{line_no, "member " + key + " holds a control code"};
      if (value.size() > max_title_bytes) return too_long(line_no, "the name of member " + key);
      const std::optional<FtnAddress> address = parse_ftn_address(key);
      if (!address) return ConfigFault{line_no, "member " + key + " is no FTN address"};
      parser.config.members.push_back(Member{*address, std::string(value), {}});
      member_values.emplace_back(line_no, value);
    } else if (section == "keys") {
      // The secret itself is never part of a fault: the fault is said and logged. A line
      // written the wrong way round has the secret before the "=", so only an address
      // read from there is ever named.
      const std::optional<FtnAddress> address = parse_ftn_address(key);
      if (!address) {
        return ConfigFault{line_no,
                           "keys: what stands before the = is no FTN address (a line is address = key)"};
      }
      if (value.empty()) return ConfigFault{line_no, "the key of " + key + " is empty"};
      if (has_control(value)) return ConfigFault{line_no, "the key of " + key + " holds a control code"};
      key_lines.push_back(KeyLine{line_no, *address, std::string(value)});
    } else {
      return ConfigFault{line_no, "key " + key + " stands before any section"};
    }
  }

  LeagueConfig& config = parser.config;
  const int missing_line = parser.league_line != 0 ? parser.league_line : 1;
  if (parser.league_line == 0) return ConfigFault{1, "there is no [league] section"};
  for (std::size_t i = 0; i < required_keys; ++i) {
    if (parser.seen_at[i] == 0) {
      return ConfigFault{missing_line, "[league] lacks " + std::string(league_keys[i])};
    }
  }
  // Addresses without a domain are in this BBS's domain; one with another cannot be
  // reached through the one outbound the league is given.
  const auto settle_domain = [&](FtnAddress& address, int line,
                                 const std::string& what) -> std::optional<ConfigFault> {
    if (address.domain.empty()) address.domain = config.address.domain;
    if (address.domain != config.address.domain) {
      return ConfigFault{line, what + " is in another domain than address"};
    }
    return std::nullopt;
  };
  if (auto fault = settle_domain(config.hub, parser.seen_at[3], "hub")) return *fault;
  for (std::size_t i = 0; i < config.members.size(); ++i) {
    Member& member = config.members[i];
    const int line = member_values[i].first;
    if (auto fault = settle_domain(member.address, line, "member " + address_text(member.address))) {
      return *fault;
    }
    if (member.address == config.hub) return ConfigFault{line, "the hub is listed as a member"};
    for (std::size_t j = 0; j < i; ++j) {
      if (config.members[j].address == member.address) {
        return ConfigFault{line, "member " + address_text(member.address) + " is listed twice"};
      }
    }
  }
  if (config.is_hub() && config.members.empty())
    return ConfigFault{missing_line, "the hub lists no [members]"};
  // The hub has no one key: each member's is its own, so that no member can sign as another.
  if (config.is_hub() && parser.seen_at[key_index] != 0) {
    return ConfigFault{parser.seen_at[key_index],
                       "key is a member's; the hub holds each member's key in [keys]"};
  }
  if (config.is_hub()) {
    for (KeyLine& key_line : key_lines) {
      if (auto fault =
              settle_domain(key_line.address, key_line.line, "keys: " + address_text(key_line.address))) {
        return *fault;
      }
      const std::string who = address_text(key_line.address);
      const auto member = std::find_if(config.members.begin(), config.members.end(),
                                       [&](const Member& m) { return m.address == key_line.address; });
      if (member == config.members.end()) return ConfigFault{key_line.line, "keys: " + who + " is no member"};
      if (!member->key.empty()) return ConfigFault{key_line.line, "keys: " + who + " is given twice"};
      member->key = std::move(key_line.key);
    }
  }
  // A member's [keys] would sign nothing: its one key is key in [league].
  if (!config.is_hub() && !key_lines.empty()) {
    return ConfigFault{key_lines.front().line, "[keys] is the hub's; a member's own key is key in [league]"};
  }
  if (!config.is_hub()) config.members.clear();
  return config;
}

}  // namespace league
