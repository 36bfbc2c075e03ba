// DOS-style names resolved on a case-sensitive file system, component by component,
// and the few whole-file operations the door needs, on the disk it is given.
#include "platform/files/files.h"

#include <strings.h>

#include <vector>

#include "platform/files/file_name.h"
#include "platform/os/failure.h"

namespace platform {
namespace {

// The entry of `dir` whose name matches `component` without regard to case.
std::string find_in_dir(const Disk& disk, const std::string& dir, const std::string& component) {
  // An empty `dir` is how resolve writes the root while it builds an absolute path. When several
  // entries differ only in case, the first one listed wins.
  for (const std::string& entry : disk.list(dir.empty() ? "/" : dir)) {
    if (::strcasecmp(entry.c_str(), component.c_str()) == 0) return entry;
  }
  return {};
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return "/" + name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string FileSystem::resolve(std::string_view name) const {
  check_file_name(name);
  std::string written(name);
  for (char& c : written) {
    if (c == '\\') c = '/';
  }
  const bool absolute = !written.empty() && written[0] == '/';
  // An absolute path starts from the empty string, because join turns that into "/" plus the first
  // part; a relative one starts from the base folder.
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
      // A part that exists as written wins before the folder is listed, so an entry differing only
      // in case cannot take its place.
      if (!disk_->stat(exact)) {
        std::string match = find_in_dir(*disk_, path, part);
        // For "OPENSCR." the dot is cut and "OPENSCR" is tried, first as written and then without
        // regard to case; a part ending in two dots is left alone.
        if (match.empty() && part.size() > 1 && part.back() == '.' && part[part.size() - 2] != '.') {
          std::string bare = part.substr(0, part.size() - 1);
          match = disk_->stat(join(path, bare)) ? bare : find_in_dir(*disk_, path, bare);
        }
        if (!match.empty()) {
          path = join(path, match);
          continue;
        }
        // Nothing can lie below a part that was not found, so the remaining parts are joined as
        // written, without lookups.
        matching = false;
      }
    }
    path = join(path, part);
  }
  // A name of slashes alone leaves no parts, and `path` is still the empty string, so the root is
  // spelled out.
  if (parts.empty()) return absolute ? "/" : join(dir, written);
  return path;
}

TextReader FileSystem::open_text(std::string_view name) const {
  return disk_->open_text(resolve(name), std::string(name));
}

std::string FileSystem::read_prefix(std::string_view name, std::size_t count) const {
  const std::string what(name);
  std::string data = disk_->read(resolve(name), count, what);
  if (data.size() < count) throw RuntimeFailure(failure_past_end, what + " is shorter than expected");
  return data;
}

void FileSystem::write_in_place(std::string_view name, std::size_t offset, std::string_view bytes) const {
  disk_->write_at(resolve(name), offset, bytes, std::string(name));
}

void FileSystem::append_line(std::string_view name, std::string_view line) const {
  std::string text(line);
  // The line end joins the text first, so one append call covers both.
  text += "\r\n";
  disk_->append(resolve(name), text, std::string(name));
}

}  // namespace platform
