// A whole visit on fakes: a scratch directory with the door configuration, PCBOARD.SYS
// and PCBOARD.DAT, the scripted console and line, and a test clock.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bbs/pcboard_sys.h"
#include "door/visit.h"
#include "support/line_proxy.h"
#include "support/term_rig.h"

namespace fakes {

// What PCBoard writes for the caller.
struct Caller {
  std::string display = "-1";
  std::string speed = "LOCA";
  std::string full_name = "JOHN DOE";
  std::string first_name = "JOHN";
  std::string ansi = "-1";
  float logon = 12 * 3600;
  float allowed = 3600;
  std::optional<int> extra_1;
  std::optional<int> extra_2;
  std::string fixed_speed = " 0";
};

door::SysRecord make_sys_record(const Caller& caller);

// One 45-byte record of the player account file, saved on 01-02-1996.
std::string account_record(const std::string& name, float wallet);

struct DoorRig {
  TermRig io;
  ScriptedRandom random;
  std::vector<std::string> environment;
  std::vector<std::string> opened;  // "port speed" of every opening
  door::Machine machine{
      term::Devices{io.clock, io.screen, io.display, io.keyboard, io.waiter, io.signals},
      io.files,
      random,
      [this](const std::string& port, const std::string& speed) -> std::unique_ptr<platform::SerialLine> {
        opened.push_back(port + " " + speed);
        return std::make_unique<LineProxy>(io.line);
      },
      environment,
      true};

  DoorRig();
  void write_config(const std::string& port = "NONE", const std::string& accounts = "PLAYERS.DAT");
  void write_caller(const Caller& caller);
  // PCBOARD.DAT with the given lines 44 and 45.
  void write_dat(const std::string& line44 = "COM1", const std::string& line45 = "19200");

  // Runs one visit to its end, inside `run_wrapper` when one is set (to change the
  // machine for the visit alone).
  std::unique_ptr<door::Visit> run(const std::string& command_line = "DOOR.CFG");
  std::function<void(const std::function<void()>& run)> run_wrapper;
  // Every later `call` on the rig's file `name` fails with `err`.
  void fail(platform::DiskCall call, const std::string& name, int err) {
    io.disk.faults.fail(call, io.dir.file(name), err);
  }
  std::string sent() { return io.take_sent(); }
  // DOORPCH.ERR, or empty when the visit logged nothing.
  std::string error_log() const { return io.dir.exists("DOORPCH.ERR") ? io.dir.read("DOORPCH.ERR") : ""; }
  std::string screen() const { return io.screen_text(1, 25); }
};

}  // namespace fakes
