// league/bad/: the files toss refused, kept for the sysop to look into, within bounds:
// at most max_refused_kept entries, each at most max_file_bytes, the oldest going first.
#pragma once

#include <string>
#include <string_view>

namespace league {

inline constexpr std::size_t max_refused_kept = 64;

// Keeps `bytes` in `folder` under `name`, or that name with .1, .2, ... when taken;
// returns the path. Throws on failure.
std::string keep_refused(const std::string& folder, const std::string& name, std::string_view bytes);

// Removes the entries that came into `folder` first until at most `keep` remain.
void prune_refused(const std::string& folder, std::size_t keep = max_refused_kept);

}  // namespace league
