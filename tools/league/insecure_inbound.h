// League files in the mailer's insecure inbound came over a link without a session
// password: they are never read, but the sysop hears that they wait there, as they
// mean a link whose password is missing on one side.
#pragma once

#include <ctime>

#include "tools/league/league_home.h"
#include "tools/league/league_log.h"

namespace league {

// Warns of the league files waiting in the insecure inbound named in league.cfg, if any.
void warn_of_insecure_files(const LeagueHome& home, LeagueLog& log, std::time_t now);

}  // namespace league
