// The DOS name resolver in a scratch folder: the path it gives for a relative name
// stays inside the folder, has one component per component of the name, and each
// component is the name's own, the same but for case, or the name's without its empty
// extension ("OPENSCR." for OPENSCR). A path that names nothing is the name as written.
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/files/files.h"
#include "support/temp_dir.h"

namespace {

void populate(const fakes::TempDir& d) {
  for (const char* name : {"OPENSCR", "Dicey.Hlp", "door.cfg", "PLAYERS.DAT", "a.", "A", "b..", "x y"}) {
    d.write(name, "text");
  }
  ::mkdir(d.file("Sub").c_str(), 0700);
  ::mkdir(d.file("sub").c_str(), 0700);
  d.write("Sub/Inner.TXT", "text");
  d.write("sub/INNER.txt", "text");
}

// One folder for the whole run, removed at exit.
const fakes::TempDir& folder() {
  static const fakes::TempDir dir;
  static const bool populated = (populate(dir), true);
  (void)populated;
  return dir;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

bool same_but_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  // Only names that stay in the folder: no absolute name, no way up, no NUL.
  if (name.find('\0') != std::string::npos || name.empty() || name[0] == '/' || name[0] == '\\') return -1;
  std::string written = name;
  for (char& c : written) {
    if (c == '\\') c = '/';
  }
  const std::vector<std::string> wanted = components(written);
  for (const std::string& part : wanted) {
    if (part == "..") return -1;
  }

  const std::string& base = folder().path();
  const platform::FileSystem files(base);
  // The platform layer's use: resolve() of a name.
  const std::string path = files.resolve(name);

  fuzz::check(path.compare(0, base.size() + 1, base + "/") == 0 || path == base + "/" + written,
              "the path stays in the folder");
  if (wanted.empty()) return 0;
  const std::vector<std::string> got = components(path.substr(base.size() + 1));
  fuzz::check(got.size() == wanted.size(), "one component per component of the name");
  bool as_written = false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::string& w = wanted[i];
    const bool own = got[i] == w;
    const bool bare = w.size() > 1 && w.back() == '.' && same_but_case(got[i], w.substr(0, w.size() - 1));
    fuzz::check(own || same_but_case(got[i], w) || bare,
                "each component is the name's, but for case or a dot");
    if (as_written) fuzz::check(own, "after a component that is not found, the rest is as written");
    std::string prefix = base;
    for (std::size_t j = 0; j <= i; ++j) prefix += "/" + got[j];
    if (!exists(prefix)) as_written = true;
  }
  if (!exists(path)) fuzz::check(path == base + "/" + written || as_written, "a missing path is as written");
  return 0;
}
