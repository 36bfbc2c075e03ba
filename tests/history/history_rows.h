// The rows of DICEY.DB read back as text, one line per row, for tests to compare whole.
#pragma once

#include <string>

namespace fakes {

// Each row of `sql`'s answer as its columns joined by "|", one row per line.
std::string history_rows(const std::string& path, const std::string& sql);

}  // namespace fakes
