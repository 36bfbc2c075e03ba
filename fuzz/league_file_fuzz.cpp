// The league's score and standings files from any bytes: the reader refuses them or
// reads a file that writes back as it reads, and a toss of them at the hub or at a
// member takes or moves aside the file and writes nowhere but the home and outbound.
// The first byte chooses where the file lands and whether its checksum is made right,
// so the fuzzer reaches past the checksum into the lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "fuzz_check.h"
#include "tools/league/league_file.h"
#include "tools/league/league_rig.h"
#include "tools/league/league_text.h"

namespace {

namespace fs = std::filesystem;

// The bytes with the last line a right checksum of all before it.
std::string resealed(std::string bytes) {
  const std::size_t crc = bytes.rfind("CRC32 ");
  if (crc != std::string::npos) bytes.resize(crc);
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  char line[32];
  std::snprintf(line, sizeof line, "CRC32 %08X\r\n", static_cast<unsigned>(league::crc32(bytes)));
  return bytes + line;
}

void check_reader(const std::string& bytes) {
  const auto read = league::read_league_file(bytes);
  const league::LeagueFile* file = std::get_if<league::LeagueFile>(&read);
  if (file == nullptr) return;
  fuzz::check(file->signed_length <= bytes.size(), "a signature covers only the file's own bytes");
  if (!file->signature.empty()) (void)league::signed_with(bytes, *file, "a key the file was not made with");
  // toss judges a file by its header first: what the whole reader takes, the header
  // reader takes from the file's first bytes, when its header lines fit in them.
  std::size_t header_end = 0;
  for (int line = 0; line < (file->kind == league::FileKind::scores ? 5 : 4); ++line) {
    header_end = bytes.find('\n', header_end) + 1;
  }
  if (header_end <= league::max_header_bytes) {
    const auto head = league::read_league_header(std::string_view(bytes).substr(0, league::max_header_bytes));
    const league::LeagueFile* header = std::get_if<league::LeagueFile>(&head);
    fuzz::check(header != nullptr && header->league == file->league && header->from == file->from &&
                    header->made == file->made && header->kind == file->kind,
                "the header reads as the whole file does");
  }
  const std::string written = league::write_league_file(*file);
  const auto again = league::read_league_file(written);
  const league::LeagueFile* reread = std::get_if<league::LeagueFile>(&again);
  fuzz::check(reread != nullptr, "a file read is written so that it reads again");
  fuzz::check(league::write_league_file(*reread) == written, "a file read writes back as it reads");
}

// Every regular file under `folder` but those of `spared` (its home and outbound).
std::map<std::string, std::string> outside(const std::string& folder, const league::RigBbs& spared) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (path.starts_with(spared.home + "/") || path.starts_with(spared.outbound + "/")) continue;
    if (entry.is_regular_file()) files[path] = league::read_file_text(path);
  }
  return files;
}

// The tool's refusals are said on stderr, one line per input; only the run's own
// findings should be heard there.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(null);
  }
  ~QuietStderr() {
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static league::LeagueRig rig(std::vector<std::string>{"Alpha BBS"});
  static std::time_t now = 1798135200;
  static const bool played = [] {
    rig.write_players(rig.member(0), {{"JOHN Doe", 5000}});
    rig.send(rig.member(0), now);
    rig.deliver(rig.member(0), rig.hub());
    rig.toss(rig.hub(), now);
    rig.deliver(rig.hub(), rig.member(0));
    return rig.toss(rig.member(0), now) == 0;
  }();
  fuzz::check(played, "the league plays a day before the fuzzing");

  const std::uint8_t mode = data[0];
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_reader(bytes);
  if (mode & 1) {
    bytes = resealed(bytes);
    check_reader(bytes);
  }

  const league::RigBbs& at = mode & 2 ? rig.member(0) : rig.hub();
  const std::string name = mode & 2 ? "00010064.DLT" : "00010065.DLS";
  fs::remove_all(at.home + "/league/bad");
  fs::remove(at.home + "/DICEY.LOG");
  const auto before = outside(rig.root(), at);
  league::write_file_text(at.inbound + "/" + name, bytes);
  now += 60;
  {
    const QuietStderr quiet;
    rig.toss(at, now);
  }
  fuzz::check(league::names_in(at.inbound).empty(),
              "every league file in the inbound is taken or moved aside");
  fuzz::check(outside(rig.root(), at) == before, "a toss writes only in its home and outbound");
  return 0;
}
