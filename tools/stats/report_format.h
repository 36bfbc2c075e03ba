// The report as the sysop reads it, as JSON and as CSV. A player's name is the caller
// record's, so no byte of it reaches a terminal or a program's parser raw.
#pragma once

#include <string>

#include "history/report.h"

namespace stats {

std::string report_text(const history::Report& report);
std::string report_json(const history::Report& report);
std::string report_csv(const history::Report& report);

}  // namespace stats
