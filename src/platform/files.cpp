#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/failure.h"

namespace platform {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name matches `component` without regard to case.
std::string find_in_dir(const std::string& dir, const std::string& component) {
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (d == nullptr) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, component.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return "/" + name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void write_all(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int open_or_throw(const std::string& path, int flags, std::string_view name) {
  if (name.empty()) throw RuntimeFailure(failure_bad_file_name, "empty file name");
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) throw_errno(errno, "open " + std::string(name));
  return fd;
}

}  // namespace

std::string FileSystem::resolve(std::string_view name) const {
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

std::string FileSystem::read_file(std::string_view name) const {
  Descriptor fd(open_or_throw(resolve(name), O_RDONLY, name));
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "read " + std::string(name));
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

std::string FileSystem::read_prefix(std::string_view name, std::size_t count) const {
  Descriptor fd(open_or_throw(resolve(name), O_RDONLY, name));
  std::string data(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(fd.get(), data.data() + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "read " + std::string(name));
    }
    if (n == 0) throw RuntimeFailure(failure_past_end, std::string(name) + " is shorter than expected");
    got += static_cast<std::size_t>(n);
  }
  return data;
}

void FileSystem::write_in_place(std::string_view name, std::size_t offset, std::string_view bytes) const {
  Descriptor fd(open_or_throw(resolve(name), O_WRONLY, name));
  if (::lseek(fd.get(), static_cast<off_t>(offset), SEEK_SET) < 0) throw_errno(errno, "seek");
  write_all(fd.get(), bytes, "write " + std::string(name));
}

void FileSystem::append_line(std::string_view name, std::string_view line) const {
  Descriptor fd(open_or_throw(resolve(name), O_WRONLY | O_CREAT | O_APPEND, name));
  std::string text(line);
  text += "\r\n";
  write_all(fd.get(), text, "append " + std::string(name));
}

TextReader::TextReader(std::string text) : text_(std::move(text)) {
  std::size_t eof = text_.find('\x1a');
  end_ = eof == std::string::npos ? text_.size() : eof;
}

void TextReader::skip_line_end() {
  if (pos_ < end_ && text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < end_ && text_[pos_] == '\n') ++pos_;
  } else if (pos_ < end_ && text_[pos_] == '\n') {
    ++pos_;
  }
}

std::string TextReader::read_item() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  while (pos_ < end_ && text_[pos_] == ' ') ++pos_;
  std::size_t start = pos_;
  while (pos_ < end_ && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
  std::string item = text_.substr(start, pos_ - start);
  if (pos_ < end_ && text_[pos_] == ',') {
    ++pos_;
  } else {
    skip_line_end();
  }
  return item;
}

std::string TextReader::read_line() {
  if (at_end()) throw RuntimeFailure(failure_past_end, "input past end of file");
  std::size_t start = pos_;
  while (pos_ < end_ && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
  std::string line = text_.substr(start, pos_ - start);
  skip_line_end();
  return line;
}

}  // namespace platform
