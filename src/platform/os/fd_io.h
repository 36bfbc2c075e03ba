// Descriptors opened, and read and written whole: each call loops over signals and
// short transfers until all is done or the file ends, so no caller writes that loop
// again. A positioned call (pread/pwrite) leaves the descriptor's offset alone, which
// keeps nodes sharing a file from disturbing each other. Failures throw RuntimeFailure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/os/unique_fd.h"

namespace platform {

// Opens `path` close-on-exec (a file it creates gets mode 0666 less the umask), trying
// again after a signal; none on failure, errno telling why.
UniqueFd open_retrying(const std::string& path, int flags);
// The same, with a failure the one its errno maps to, its detail `what`.
UniqueFd open_fd(const std::string& path, int flags, const std::string& what);
// Opens `path` (with `flags` and close-on-exec) as a regular file, retrying after a
// signal. A FIFO, a device or a folder is failure 64: none may hold the door in
// open() or read() waiting for a writer, or feed it bytes without end. `what` names
// the file in a failure.
UniqueFd open_file(const std::string& path, int flags, const std::string& what);

// Writes all of `bytes` at the descriptor's offset (the end, for O_APPEND). `what`
// names the file in a failure.
void write_all(int fd, std::span<const char> bytes, const std::string& what);
// Writes all of `bytes` at `offset`, growing the file when it ends earlier.
void write_all_at(int fd, std::uint64_t offset, std::span<const char> bytes, const std::string& what);

// Fills `into` from the descriptor's offset; fewer bytes than asked for means the
// end of the file.
std::size_t read_all(int fd, std::span<char> into, const std::string& what);
// Fills `into` from `offset` on; fewer bytes than asked for means the end of the file.
std::size_t read_all_at(int fd, std::uint64_t offset, std::span<char> into, const std::string& what);

}  // namespace platform
