// The few file operations the league needs beyond the platform's: a bounded read
// that follows no symbolic link, folders made as needed, a move that works across
// file systems, and the listing of one folder's regular files. What the league writes
// whole goes through the disk it is given.
#pragma once

#include <string>
#include <vector>

#include "platform/files/disk.h"

namespace league {

// Reads at most `limit` + 1 bytes of the regular file `path` into `bytes` (so a
// caller sees a file that is too large); false with errno set otherwise.
bool read_small_file(const std::string& path, std::size_t limit, std::string& bytes);

// Folders and files are made with modes 0777 and 0666, so the umask decides, as for the
// door's files: a mailer running as another user of the BBS's group can remove what it
// has sent when the umask lets the group write.

// The temporary name under which a league file for `path` is linked, or a busy flag
// written, before it takes its name: ".<name>.<pid>.tmp" beside it, a dot first so that
// no listing of league files or mailer takes it.
std::string temp_name(const std::string& path);

// Removes the temporary files for `path` that runs killed while writing left: those of
// a pid no longer running, and any too old to be in use.
void remove_stale_temps(const std::string& path);

// Makes `path` and the folders above it that are missing; throws on failure.
void make_folders(const std::string& path);

// Writes `bytes` as the whole of `path`, replacing it at once, flushed to the disk.
void replace_file(const platform::Disk& disk, const std::string& path, const std::string& bytes);

// The same for a league file, which carries its own checksum, without the flushes: one
// that a crash cut short is refused when read and the next day's replaces it, while a
// flush for each would cost the hub most of its toss for every member.
void replace_league_file(const platform::Disk& disk, const std::string& path, const std::string& bytes);

// Makes `path` a second name of `held`, replacing what it was at once; where the file
// system has no links, a copy of `bytes` (what `held` holds). For league files only,
// as replace_league_file.
void link_league_file(const platform::Disk& disk, const std::string& held, const std::string& path,
                      const std::string& bytes);

// Moves the league file `from` to `path`, replacing what it was at once; across file
// systems as a copy of `bytes` (what `from` holds). As replace_league_file.
void move_league_file(const platform::Disk& disk, const std::string& from, const std::string& path,
                      const std::string& bytes);

// Moves `from` into `folder` under its own name, or that name with .1, .2, ... when
// taken; returns the new path. Throws on failure.
std::string move_into(const platform::Disk& disk, const std::string& from, const std::string& folder);

// The names in `folder` that end in "." and `extension`, whatever its case, or in that
// and a mailer's copy number (".1", ".2", ...), sorted: every such entry but folders,
// links and devices among them (none is followed), so that a caller can refuse them.
std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension);

}  // namespace league
