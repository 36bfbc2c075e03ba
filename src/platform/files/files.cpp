// DOS-style names resolved on a case-sensitive file system, component by component,
// and the few whole-file operations the door needs; every open retries after a signal.
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <vector>

#include "platform/files/file_name.h"
#include "platform/files/whole_append.h"
#include "platform/os/failure.h"
#include "platform/os/fd_io.h"
#include "platform/os/unique_dir.h"
#include "platform/os/unique_fd.h"

namespace platform {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name matches `component` without regard to case.
std::string find_in_dir(const std::string& dir, const std::string& component) {
  const UniqueDir d = open_dir(dir.empty() ? "/" : dir);
  if (!d) return {};
  while (const dirent* e = ::readdir(d.get())) {
    if (::strcasecmp(e->d_name, component.c_str()) == 0) return e->d_name;
  }
  return {};
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return "/" + name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A prefix is read into a string grown a block at a time, so memory follows the
// bytes actually there, not a size someone asked for.
constexpr std::size_t read_block = 64 * 1024;

}  // namespace

std::string FileSystem::resolve(std::string_view name) const {
  check_file_name(name);
  std::string written(name);
  for (char& c : written) {
    if (c == '\\') c = '/';
  }
  const bool absolute = !written.empty() && written[0] == '/';
  std::string dir = absolute ? std::string() : base_;
  if (!absolute && dir.empty()) dir = ".";

  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= written.size()) {
    std::size_t slash = written.find('/', start);
    if (slash == std::string::npos) slash = written.size();
    if (slash > start) parts.push_back(written.substr(start, slash - start));
    start = slash + 1;
  }

  std::string path = dir;
  bool matching = true;
  for (const std::string& part : parts) {
    if (matching && part != "." && part != "..") {
      std::string exact = join(path, part);
      if (!exists(exact)) {
        std::string match = find_in_dir(path, part);
        if (match.empty() && part.size() > 1 && part.back() == '.' && part[part.size() - 2] != '.') {
          std::string bare = part.substr(0, part.size() - 1);
          match = exists(join(path, bare)) ? bare : find_in_dir(path, bare);
        }
        if (!match.empty()) {
          path = join(path, match);
          continue;
        }
        matching = false;
      }
    }
    path = join(path, part);
  }
  if (parts.empty()) return absolute ? "/" : join(dir, written);
  return path;
}

TextReader FileSystem::open_text(std::string_view name) const {
  return TextReader(open_file(resolve(name), O_RDONLY, std::string(name)), std::string(name));
}

std::string FileSystem::read_prefix(std::string_view name, std::size_t count) const {
  const std::string what(name);
  const UniqueFd fd = open_file(resolve(name), O_RDONLY, what);
  std::string data;
  while (data.size() < count) {
    const std::size_t had = data.size();
    const std::size_t want = std::min(count - had, read_block);
    data.resize(had + want);
    const std::size_t got = read_all(fd.get(), std::span<char>(data).subspan(had), what);
    data.resize(had + got);
    if (got < want) throw RuntimeFailure(failure_past_end, what + " is shorter than expected");
  }
  return data;
}

void FileSystem::write_in_place(std::string_view name, std::size_t offset, std::string_view bytes) const {
  const UniqueFd fd = open_file(resolve(name), O_WRONLY, std::string(name));
  write_all_at(fd.get(), offset, bytes, std::string(name));
}

void FileSystem::append_line(std::string_view name, std::string_view line) const {
  const std::string what(name);
  const UniqueFd fd = open_file(resolve(name), O_WRONLY | O_CREAT | O_APPEND, what);
  std::string text(line);
  text += "\r\n";
  append_whole(fd.get(), text, what);
}

}  // namespace platform
