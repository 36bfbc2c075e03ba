// league.cfg, the league's INI file in the door's home: this BBS's address and name,
// the hub's address, the mailer's outbound and secure inbound, and on the hub every
// member with, where the league signs its files, the secret each shares with the hub
// in [keys]. Parsing is pure: the text in, the settings or the first fault out, with
// the line it stands on.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/league/ftn_address.h"

namespace league {

struct Member {
  FtnAddress address;
  std::string bbs;
  std::string key;  // the secret it shares with the hub, from [keys]; empty for none
};

struct LeagueConfig {
  std::string name;
  FtnAddress address;
  std::string bbs;
  FtnAddress hub;
  std::string outbound;  // as written; a relative path is taken from the home
  std::string inbound;
  std::string insecure;  // the mailer's insecure inbound, only looked into; empty for none
  std::string players = "PLAYERS.DAT";
  std::vector<Member> members;  // read on the hub only
  std::string key;              // on a member, the secret it shares with the hub; empty for none
  // The longest hand of DICEY.DB sent with the scores, and the league's in the standings
  // and league.scr. Off by default: a peer of an older version refuses such a file.
  bool longest_hand = false;

  bool is_hub() const { return address == hub; }
  bool holds_a_key() const;
};

struct ConfigFault {
  int line = 0;  // the line the fault stands on; the section's or 1 for a missing key
  std::string what;
};

std::variant<LeagueConfig, ConfigFault> parse_league_config(std::string_view text);

}  // namespace league
