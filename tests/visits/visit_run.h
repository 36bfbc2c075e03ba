// Runs one case folder's visit on the fakes and renders everything it gave back as
// the texts its expected/ folder holds, keyed by their path under expected/.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace visits {

using CaseFiles = std::map<std::string, std::string>;

// Throws std::invalid_argument when the case cannot be read.
CaseFiles run_case(const std::filesystem::path& folder);

// Every file under `folder`, by its path relative to it, read whole.
CaseFiles read_tree(const std::filesystem::path& folder);

}  // namespace visits
