// The connect-back line: the door connects to a port the host opened for it and plays
// on that connection; an address that is wrong or not listening is a failure.
#include "platform/line/connect_line.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/line/serial_line_factory.h"
#include "platform/os/unique_fd.h"
#include "support/failure_code.h"
#include "support/sockets.h"

namespace {

using platform::UniqueFd;

using Listener = fakes::LoopbackListener;

TEST(ConnectLine, PlaysOnTheConnectionItMakes) {
  Listener host;
  auto line = platform::connect_line(host.address());
  UniqueFd caller(::accept(host.fd.get(), nullptr, nullptr));
  ASSERT_TRUE(caller);
  line->send("Hi", true);
  char buf[16];
  ASSERT_EQ(::read(caller.get(), buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "Hi\r");
  ASSERT_EQ(::write(caller.get(), "q", 1), 1);
  for (int i = 0; i < 100 && line->chars_waiting() == 0; ++i) ::usleep(1000);
  ASSERT_EQ(line->chars_waiting(), 1);
  EXPECT_EQ(line->read_char(), 'q');
  EXPECT_NE(line->modem_status() & platform::msr_dcd, 0);
  caller.reset();
  for (int i = 0; i < 100 && (line->modem_status() & platform::msr_dcd) != 0; ++i) ::usleep(1000);
  EXPECT_EQ(line->modem_status() & platform::msr_dcd, 0);  // the host hung up
}

TEST(ConnectLine, TheEnvironmentNamesIt) {
  Listener host;
  for (const char* kind : {"connect:", "telnet-connect:"}) {
    const std::vector<std::string> env{std::string("DICEY_COM1=") + kind + host.address()};
    auto line = platform::open_serial_line("COM1:", "2400", env);
    UniqueFd caller(::accept(host.fd.get(), nullptr, nullptr));
    ASSERT_TRUE(caller) << kind;
    line->send("x", false);
    char buf[16];
    const ssize_t n = ::read(caller.get(), buf, sizeof buf);
    // The telnet kind opens with its offer before the text.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0))).back(), 'x') << kind;
    EXPECT_EQ(n > 1, std::string(kind) == "telnet-connect:") << kind;
  }
}

TEST(ConnectLine, AWrongOrSilentAddressFails) {
  int closed_port = 0;
  {
    Listener gone;
    closed_port = gone.port;
  }
  using fakes::failure_code;
  EXPECT_EQ(failure_code([&] { platform::connect_line("127.0.0.1:" + std::to_string(closed_port)); }),
            platform::failure_device_unavailable);
  for (const char* bad : {"localhost", ":23", "localhost:"}) {
    EXPECT_EQ(failure_code([&] { platform::connect_line(bad); }), platform::failure_bad_file_name) << bad;
  }
}

}  // namespace
