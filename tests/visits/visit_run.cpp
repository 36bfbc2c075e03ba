// The visit of a case on the fakes. The waits stop at every moment the script names, as
// the real wait wakes for a dropped carrier or a signal, and a look at the local screen
// is taken when the clock reaches its moment, while the door waits.
#include "visits/visit_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "accounts/seat.h"
#include "door/visit.h"
#include "platform/files/files.h"
#include "platform/files/record_file.h"
#include "platform/screen/screen_model.h"
#include "support/fakes.h"
#include "support/line_proxy.h"
#include "support/temp_dir.h"
#include "visits/escaped_bytes.h"
#include "visits/record_dumps.h"
#include "visits/visit_script.h"

namespace visits {
namespace {

namespace fs = std::filesystem;

// Signals that arrive by the test clock. Each one reads as received from its moment until the
// visit ends, and a negative moment, the default, means it never comes.
class TimedSignals : public platform::ProcessSignals {
 public:
  explicit TimedSignals(fakes::TestClock& clock) : clock_(clock) {}
  bool hangup_received() override { return due(hangup_at); }
  bool terminate_received() override { return due(terminate_at); }
  // There is no descriptor that could wake a wait, so run_case must also give the signal's moment
  // to MomentWaiter::wake_at.
  int poll_fd() const override { return -1; }
  double hangup_at = -1;
  double terminate_at = -1;

 private:
  // Moment 0 is a real one, at the clock's start, which is why unset is -1.
  bool due(double at) const { return at >= 0 && clock_.since_start() >= at; }
  fakes::TestClock& clock_;
};

// The scripted moments bound every wait; the looks due by a wait's end are taken then.
class MomentWaiter : public platform::Waiter {
 public:
  MomentWaiter(fakes::FakeWaiter& inner, fakes::TestClock& clock) : inner_(inner), clock_(clock) {}
  void wake_at(double at) { moments_.push_back(at); }
  // A look is a wake moment too, otherwise a long wait would run past it and show a later screen.
  // Looks must be added in time order, because take_due_looks stops at the first that is not due.
  void look_at(double at) {
    wake_at(at);
    looks_.push_back(at);
  }
  void wait(std::span<const int> fds, double timeout_seconds) override {
    const double now = clock_.since_start();
    // The wait is cut to the nearest moment still ahead. At 10 with a timeout of 60 and moments 5,
    // 25 and 40, the step is 15. Moments already reached are left out; counting them would give a
    // step of zero or less, and the clock could not get past them.
    double step = timeout_seconds;
    for (double at : moments_)
      if (at > now) step = std::min(step, at - now);
    inner_.wait(fds, step);
    take_due_looks();
  }
  bool look_due() override { return inner_.look_due(); }
  // Looks the visit never waited for are taken as it ended.
  void take_all_looks() {
    while (next_look_ < looks_.size()) take_look();
  }
  // Must be set before the first look is taken, since calling an empty std::function throws.
  std::function<void(double)> on_look;

 private:
  void take_due_looks() {
    while (next_look_ < looks_.size() && looks_[next_look_] <= clock_.since_start()) take_look();
  }
  // The index moves on before the callback runs, so each look is taken once.
  void take_look() { on_look(looks_[next_look_++]); }
  fakes::FakeWaiter& inner_;
  fakes::TestClock& clock_;
  std::vector<double> moments_;
  std::vector<double> looks_;
  std::size_t next_look_ = 0;
};

// Everything a visit touches, with the fakes in place of the machine. Members are built in the
// order they are declared, and later ones hold references to earlier ones: the clock must precede
// the keyboard, line and waiters, and all of these must precede `machine`. The rig must also stay
// where it was built, as the line opener captures `this`.
struct VisitRig {
  explicit VisitRig(double start) : clock(start) {
    inner.watch(&keyboard);
    inner.watch(&line);
  }
  fakes::TempDir dir;
  fakes::TestClock clock;
  platform::ScreenModel screen;
  fakes::FakeDisplay display;
  fakes::ScriptedKeyboard keyboard{clock};
  fakes::ScriptedLine line{clock};
  fakes::FakeWaiter inner{clock};
  MomentWaiter waiter{inner, clock};
  platform::FileSystem files{dir.path()};
  TimedSignals signals{clock};
  fakes::ScriptedRandom random;
  std::vector<std::string> opened;
  door::Machine machine{
      term::Devices{clock, screen, display, keyboard, waiter, signals},
      files,
      random,
      [this](const std::string& port, const std::string& speed) -> std::unique_ptr<platform::SerialLine> {
        // The door gets its own proxy to hold and destroy, while the scripted line stays in the
        // rig. That lets run_case read what was sent and how the line was left after the visit is
        // over.
        opened.push_back(port + " " + speed);
        return std::make_unique<fakes::LineProxy>(line);
      },
      {},
      true};
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Changes a to z only, whatever the locale, so other bytes of a name stay as they are.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// One row of the screen in the escaped form, trailing blanks cut.
std::string row_line(const platform::ScreenModel& screen, int row) {
  // Blanks are cut before escaping; afterwards the last one would already have become \x20.
  std::string text = screen.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string line = escape_bytes(text);
  // escape_bytes ends its last line with a layout newline, and screen_text adds its own.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The 25 rows, then the colours of each row that is not all grey on black, as runs
// "first-last:attribute" (background and foreground as two hex digits).
std::string screen_text(const platform::ScreenModel& screen) {
  std::string out;
  for (int row = 1; row <= platform::ScreenModel::rows; ++row) {
    char head[8];
    std::snprintf(head, sizeof head, "%02d|", row);
    out += head + row_line(screen, row) + "\n";
  }
  out += "colours\n";
  for (int row = 1; row <= platform::ScreenModel::rows; ++row) {
    std::string runs;
    int first = 1;
    bool plain = true;
    for (int col = 1; col <= platform::ScreenModel::cols; ++col) {
      const unsigned char attr = screen.cell(row, col).attr;
      if (attr != 0x07) plain = false;
      // The last column is tested first, so the cell beyond it is never asked for. A run closes
      // where the next cell differs: 07 in columns 1 to 10 and 1F up to 80 give "1-10:07
      // 11-80:1F".
      if (col == platform::ScreenModel::cols || screen.cell(row, col + 1).attr != attr) {
        char run[24];
        std::snprintf(run, sizeof run, " %d-%d:%02X", first, col, attr);
        runs += run;
        first = col + 1;
      }
    }
    if (plain) continue;
    char head[8];
    std::snprintf(head, sizeof head, "%02d|", row);
    // Each run starts with a blank, and the first one is dropped. There is always a run here,
    // because the last column closes one.
    out += head + runs.substr(1) + "\n";
  }
  return out;
}

// Six significant digits keep 0.5 and 300 short and hide the rounding noise of added doubles from
// the expected files.
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Which readable form a file of the door's folder takes under after/.
std::string dumped(const std::string& name, const std::string& bytes, std::string& suffix) {
  const std::string base = upper(fs::path(name).filename().string());
  if (base == "PCBOARD.SYS") {
    suffix = ".fields";
    return dump_caller_record(bytes);
  }
  // Only a whole number of records takes the record form; a .DAT file of any other size is shown
  // as escaped bytes. PCBOARD.DAT keeps the escaped form even when its size divides by 45.
  if (base.ends_with(".DAT") && base != "PCBOARD.DAT" && bytes.size() % 45 == 0) {
    suffix = ".records";
    return dump_player_file(bytes);
  }
  suffix = "";
  return escape_bytes(bytes);
}

// The case's given/ folder in the door's folder: dumps read back, the rest unescaped.
CaseFiles hand_over(const fs::path& given, const fakes::TempDir& dir) {
  CaseFiles handed;
  if (!fs::exists(given)) return handed;
  for (const auto& [rel, text] : read_tree(given)) {
    std::string name = rel;
    std::string bytes;
    if (name.ends_with(".fields")) {
      // Cuts the seven characters of ".fields", so PCBOARD.SYS.fields lands in the door's folder
      // as PCBOARD.SYS; the eight of ".records" go the same way below.
      name.resize(name.size() - 7);
      bytes = read_caller_record(text);
    } else if (name.ends_with(".records")) {
      name.resize(name.size() - 8);
      bytes = read_player_file(text);
    } else {
      bytes = unescape_bytes(text);
    }
    const fs::path path = fs::path(dir.path()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    // The real bytes are kept under the door's name, so run_case can later tell changed and
    // removed files from untouched ones.
    handed[name] = bytes;
  }
  return handed;
}

}  // namespace

CaseFiles read_tree(const fs::path& folder) {
  CaseFiles files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // generic_string writes forward slashes on every platform, so the keys match between runs.
    // Folders themselves are not listed, so an empty one leaves no trace.
    files[fs::relative(entry.path(), folder).generic_string()] = read_file(entry.path());
  }
  return files;
}

CaseFiles run_case(const fs::path& folder) {
  const VisitScript script = parse_script(read_file(folder / "script"));
  VisitRig rig(script.start);
  const CaseFiles handed = hand_over(folder / "given", rig.dir);
  rig.machine.environment = script.environment;
  rig.display.watched = script.watched;
  // Each face becomes the lower edge of its sixth of the range from 0 to 1: face 1 gives 0, face 4
  // gives 0.5.
  for (int face : script.dice) rig.random.values.push_back((face - 1) / 6.0);
  rig.line.fail_sends(script.failing_sends, script.sends_before_failing);

  // The fakes schedule input from now; the moments are on the clock's own scale.
  const double started = rig.clock.since_start();
  CaseFiles out;
  int looks = 0;
  // The callback holds references to `out`, `looks` and `started`, all of which outlive the visit.
  // Looks are numbered from 1 in the order they are taken.
  rig.waiter.on_look = [&](double at) {
    char name[32];
    std::snprintf(name, sizeof name, "look-%d.txt", ++looks);
    out[name] = "at +" + seconds_text(at - started) + "s\n" + screen_text(rig.screen);
  };
  for (const ScriptStep& step : script.steps) {
    using Kind = ScriptStep::Kind;
    // The scripted line and keyboard take the delay `step.at`, the waiter and the signals take
    // this moment. If the clock read 2 here, a step at 5 would be 5 for the former and 7 for the
    // latter.
    const double moment = started + step.at;
    switch (step.kind) {
      case Kind::caller:
        rig.line.type(step.bytes, step.at);
        break;
      case Kind::console:
        rig.keyboard.type(step.bytes, step.at);
        break;
      case Kind::sysop:
        rig.keyboard.press(step.bytes[0], step.at);
        break;
      case Kind::hangup:
        rig.line.drop_carrier_after(step.at);
        rig.waiter.wake_at(moment);
        break;
      // Each signal has one moment, so a second script line for the same signal replaces the
      // first.
      case Kind::signal:
        (step.bytes == "HUP" ? rig.signals.hangup_at : rig.signals.terminate_at) = moment;
        rig.waiter.wake_at(moment);
        break;
      case Kind::look:
        rig.waiter.look_at(moment);
        break;
    }
  }

  platform::RecordFile other_node;
  // The lock lives in this local until run_case returns, so the other node keeps its seat for the
  // whole visit. It is declared after the file it locks and is therefore released first.
  std::optional<platform::FileLock> other_seat;
  if (!script.seated_file.empty()) {
    other_node = platform::RecordFile(rig.dir.file(script.seated_file));
    other_seat = accounts::take_seat(other_node, static_cast<std::uint64_t>(script.seated_record));
    // Without the seat the visit would run as if nobody else were playing and test something else,
    // so the case stops here.
    if (!other_seat) throw std::invalid_argument("the other node could not take its seat");
  }

  door::Visit visit(rig.machine, script.command);
  visit.run();
  // These looks come after the door's last wait; they carry their scripted time but show the final
  // screen.
  rig.waiter.take_all_looks();

  out["caller.txt"] = escape_bytes(rig.line.sent);
  out["screen.txt"] = screen_text(rig.screen);
  std::string ending = "exit status " + std::to_string(visit.exit_status()) + "\n";
  ending += "visit took " + seconds_text(rig.clock.since_start() - started) + "s\n";
  if (rig.opened.empty()) ending += "no line opened\n";
  for (const std::string& opening : rig.opened) ending += "line opened " + opening + "\n";
  if (!rig.opened.empty()) {
    ending += rig.line.closed ? "line closed" : "line left open";
    // Bit 0 of a UART's modem control register is DTR.
    ending += (rig.line.mcr & 1) != 0 ? ", DTR raised\n" : ", DTR low\n";
  }
  const std::string report = visit.sysop_report();
  ending += report.empty() ? "no sysop report\n" : "sysop report:\n" + escape_bytes(report);

  const CaseFiles after = read_tree(rig.dir.path());
  for (const auto& [name, bytes] : handed) {
    if (!after.contains(name)) ending += "removed " + name + "\n";
  }
  for (const auto& [name, bytes] : after) {
    const auto given = handed.find(name);
    // Files left as they were handed over are omitted, so after/ holds only what the visit made or
    // changed.
    if (given != handed.end() && given->second == bytes) continue;
    std::string suffix;
    // `dumped` also sets the suffix, so it has to run before the key below is put together.
    std::string text = dumped(name, bytes, suffix);
    out["after/" + name + suffix] = std::move(text);
  }
  out["ending.txt"] = ending;
  return out;
}

}  // namespace visits
