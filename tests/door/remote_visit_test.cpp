// A caller on the line: the port choice, PCBOARD.DAT, the opening speed, line failures
// and the host's request to end. Whole visits of a caller on the line, to the byte,
// are the golden cases in tests/visits.
#include <gtest/gtest.h>

#include "door/door_rig.h"

namespace {

using fakes::Caller;
using fakes::DoorRig;

Caller remote_caller(const std::string& speed = "2400") {
  Caller caller;
  caller.speed = speed;
  return caller;
}

struct Remote : ::testing::Test {
  DoorRig rig;
  void SetUp() override {
    rig.write_caller(remote_caller());
    rig.write_config("COM1");
  }
};

TEST_F(Remote, PortNamesForARemoteCaller) {
  struct Case {
    std::string port;
    std::string opened;  // empty: refused
  };
  for (const Case& c :
       {Case{"COM1", "COM1: 19200"}, Case{"COM2", "COM2: 19200"}, Case{"COM2:", "COM2: 19200"},
        Case{"com1", "com1: 19200"}, Case{"Com1", ""}, Case{"NONE", ""}, Case{"COM3", ""}}) {
    DoorRig r;
    r.write_caller(remote_caller());
    r.write_config(c.port);
    r.io.line.type("q\r");
    auto visit = r.run();
    // DTR is raised again at the close only on a port whose registers were chosen.
    EXPECT_EQ(r.io.line.mcr & 1, c.opened.empty() ? 0 : 1) << c.port;
    if (c.opened.empty()) {
      EXPECT_TRUE(r.opened.empty()) << c.port;
      EXPECT_NE(r.screen().find("Invalid Communications port [" + c.port + "] specified"), std::string::npos);
      EXPECT_NE(r.screen().find("Leaving The  table..."), std::string::npos);
      EXPECT_TRUE(r.io.line.sent.empty());
      EXPECT_FALSE(r.io.dir.exists("PLAYERS.DAT"));
      EXPECT_FALSE(r.io.dir.exists("DOORPCH.ERR"));
    } else {
      ASSERT_EQ(r.opened.size(), 1u) << c.port;
      EXPECT_EQ(r.opened[0], c.opened);
    }
  }
}

TEST_F(Remote, OpeningSpeed) {
  struct Case {
    std::string speed_field;
    std::vector<std::string> env;
    std::string fixed;
    std::string line45;
    std::string opened;
  };
  for (const Case& c : {
           Case{"2400", {}, " 0", "19200", "19200"},
           Case{"1440", {}, " 0", "9600", "9600"},
           Case{"1440", {}, " 0", "2400", "14400"},
           Case{"3840", {}, " 0", "38400", "38400"},
           Case{"2400", {"PCB=/DTE"}, "-1", "38400", "38400"},
           Case{"2400", {"PCB=/DTE"}, " 0", "38400", "2400"},
           Case{"2400", {"PCB=/dte"}, "-1", "38400", "2400"},
           Case{"9600", {"PCB=/DTE", "PCB=/X"}, "-1", "38400", "9600"},
           Case{"9600", {"PATH=/bin", "PCB=x /DTE"}, "-1", "57600", "57600"},
       }) {
    DoorRig r;
    Caller caller = remote_caller(c.speed_field);
    caller.fixed_speed = c.fixed;
    r.write_caller(caller);
    r.write_config("COM1");
    r.write_dat("COM1", c.line45);
    r.environment = c.env;
    r.machine.environment = c.env;
    r.io.line.type("q\r");
    auto visit = r.run();
    ASSERT_EQ(r.opened.size(), 1u);
    EXPECT_EQ(r.opened[0], "COM1: " + c.opened) << c.speed_field << " " << c.line45;
  }
}

TEST_F(Remote, ASpeedBeyondAnyWholeNumberIsAboveTheCap) {
  for (const char* speed : {"1E19", "8D43", "9E99"}) {
    DoorRig r;
    r.write_caller(remote_caller(speed));
    r.write_config("COM1");
    r.write_dat("COM1", "9600");
    r.io.line.type("q\r");
    auto visit = r.run();
    ASSERT_EQ(r.opened.size(), 1u);
    EXPECT_EQ(r.opened[0], "COM1: 9600") << speed;
  }
}

TEST_F(Remote, APcboardDatOutOfSyncEndsTheVisitWithFailure255) {
  rig.write_dat("COM3", "19200");
  rig.run();
  const std::string screen = rig.screen();
  EXPECT_NE(screen.find("Out of Sync in PCBOARD.DAT\nDoor inoperable NOTIFY SYSOP\n\n"
                        "Please notify SYSOP: Pgm failure in\nError  255 in line "),
            std::string::npos)
      << screen;
  EXPECT_TRUE(rig.opened.empty());
  EXPECT_TRUE(rig.io.line.sent.empty());
  EXPECT_EQ(rig.io.dir.read("DOORPCH.ERR").substr(0, 13), " ERROR  255  ");
}

TEST_F(Remote, TheTenthLineFailureIsReportedAndTheWalletStillSaved) {
  rig.io.line.type("d\r10\r");
  rig.io.line.fail_sends(9);
  rig.run();
  // Nine failures in a row are retried without a trace.
  EXPECT_FALSE(rig.io.dir.exists("DOORPCH.ERR"));

  // A line that stays broken: once the retries are used up nothing more is sent to it,
  // so the report reaches the sysop and the wallet and the log are still written.
  DoorRig broken;
  broken.write_caller(remote_caller());
  broken.write_config("COM1");
  broken.io.line.type("d\r10\r");
  broken.io.line.fail_sends(1000000, 40);  // past the opening screen and the bet
  broken.run();
  const std::string screen = broken.screen();
  EXPECT_NE(screen.find("Comm Port I/O Error\nPlease notify SYSOP: Pgm failure in DICEY\nError  57 in line "),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Leaving The DICEY table..."), std::string::npos);
  EXPECT_EQ(broken.io.dir.read("DOORPCH.ERR").substr(0, 17), "DICEY ERROR  57  ");
  EXPECT_EQ(broken.io.dir.read("PLAYERS.DAT").substr(25, 4), std::string("\x00\xe0\x3a\x45", 4));  // 2990
  EXPECT_EQ(broken.io.line.failed_sends, 10);
}

TEST_F(Remote, TheHostsTerminateRequestLeavesThroughTheLeavingSequence) {
  rig.io.line.type("d\r10\r");
  rig.io.signals.terminate = true;
  rig.run();
  EXPECT_NE(rig.screen().find("Leaving The DICEY table..."), std::string::npos);
  // The request is heard before the waiting keys are read, so no stake is placed.
  EXPECT_EQ(rig.io.dir.read("PLAYERS.DAT").substr(25, 4), std::string("\x00\x80\x3b\x45", 4));  // 3000
}

}  // namespace
