// check: a BBS's league looked over end to end, every problem said at once, so that a
// sysop setting a league up, or wondering why the standings are old, sees all that is
// wrong in one run. It only looks: nothing is written, moved or logged.
#pragma once

#include <ctime>
#include <string>

#include "platform/files/disk.h"

namespace league {

// Checks the home in `dir`, on `disk`, at `now`: league.cfg and its mode, the mailer's folders and
// whether the mailer's user (the owner of the inbound) can read and remove what is
// queued, the keys, the busy flags, the age of the standings and scores sent and held,
// and what waits in league/bad/ and the outbound. Each finding is a line in `report`,
// the last one the count; 0 when there is no problem, 1 otherwise.
int check_league(const std::string& dir, const platform::Disk& disk, std::time_t now, std::string& report);

}  // namespace league
