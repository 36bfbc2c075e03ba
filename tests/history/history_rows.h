// The rows of DICEY.DB read back as text, one line per row, for tests to compare whole,
// and rows laid down before a visit.
#pragma once

#include <string>

namespace fakes {

// Each row of `sql`'s answer as its columns joined by "|", one row per line.
std::string history_rows(const std::string& path, const std::string& sql);

// Runs `sql` on the file at `path`, made and brought to the door's schema first: rows a
// test lays down as earlier visits would have.
void history_execute(const std::string& path, const std::string& sql);

}  // namespace fakes
