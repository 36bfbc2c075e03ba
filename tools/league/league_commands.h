// The tool's three commands on an opened home. Each returns the exit status: 0 when
// all went through, 1 when something was refused or failed (said through the log).
// `now` is the time the run stands at, in seconds since the epoch.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "tools/league/league_file.h"
#include "tools/league/league_home.h"
#include "tools/league/league_log.h"

namespace league {

// A member queues its score file for the hub; the hub takes its own players into
// the standings it holds and queues those for every member.
int send_scores(const LeagueHome& home, LeagueLog& log, std::time_t now);

// Takes the league's files from the secure inbound: score files at the hub,
// standings at a member.
int toss_inbound(const LeagueHome& home, LeagueLog& log, std::time_t now);

// Prints the standings held, as the bulletin or as JSON.
int show_standings(const LeagueHome& home, bool json);

// The standings held in the home, or an empty one when none is held yet.
LeagueFile held_standings(const LeagueHome& home);

// Queues a file under `name` for `peer`: a copy in the home's out folder for the peer,
// put there by `place`, and a line in its flow file. False, with the refusal said,
// when busy.
bool queue_for(const LeagueHome& home, LeagueLog& log, const FtnAddress& peer, const std::string& name,
               const std::function<void(const std::string& copy)>& place, std::time_t now);

// Throws unless the outbound named in league.cfg is a folder: nothing is queued, or
// taken to be queued, into one the mailer never reads.
void require_outbound(const LeagueHome& home);

// At the hub: the standings from every held score file, written to the home and
// queued for every member. Returns false when a member was busy.
bool publish_standings(const LeagueHome& home, LeagueLog& log, std::time_t now);

}  // namespace league
