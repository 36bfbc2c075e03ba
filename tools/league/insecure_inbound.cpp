// The look into the mailer's insecure inbound.
#include "tools/league/insecure_inbound.h"

#include <exception>

#include "platform/text/outside_text.h"
#include "tools/league/league_io.h"

namespace league {

// Lists the DLS and DLT files of the insecure inbound by name and puts them all into one warning,
// without opening any. An unset folder or an empty list says nothing. A folder that cannot be
// listed becomes a warning too, so the exception does not end the caller's run.
void warn_of_insecure_files(const LeagueHome& home, LeagueLog& log, std::time_t now) {
  if (home.insecure.empty()) return;
  std::vector<std::string> names;
  try {
    names = files_with_extension(home.insecure, "DLS");
    for (std::string& name : files_with_extension(home.insecure, "DLT")) names.push_back(std::move(name));
  } catch (const std::exception& e) {
    log.warn(std::string("cannot look into the insecure inbound: ") + e.what(), now);
    return;
  }
  if (names.empty()) return;
  std::string listed;
  // Senders choose these names, so they go through quoted_bytes() before they reach the log.
  for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + platform::quoted_bytes(name);
  log.warn(std::to_string(names.size()) + (names.size() == 1 ? " league file waits" : " league files wait") +
               " in the insecure inbound " + home.insecure + " (" + listed +
               "), never read: they came over a link without a session password; give the link "
               "its password in the mailer",
           now);
}

}  // namespace league
