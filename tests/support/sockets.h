// Socket helpers shared by the line and launcher tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/os/unique_fd.h"

namespace fakes {

// Everything the peer can read on `fd` now, without waiting.
inline std::string read_waiting(int fd) {
  std::string data;
  char buffer[65536];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
    data.append(buffer, static_cast<std::size_t>(n));
  return data;
}

// A listening socket on a free port of the loopback address.
struct LoopbackListener {
  platform::UniqueFd fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  sockaddr_in where{};  // with the port the system chose
  int port = 0;
  LoopbackListener() {
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
    EXPECT_EQ(::listen(fd.get(), 1), 0);
    socklen_t size = sizeof where;
    EXPECT_EQ(::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&where), &size), 0);
    port = ntohs(where.sin_port);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
};

}  // namespace fakes
