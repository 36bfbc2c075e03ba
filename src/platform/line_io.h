// The descriptor half of every real caller line: input read without waiting into a
// small buffer, output written whole, and the carrier as the descriptors show it.
// Once lost (end of input, a hang-up, a reset) the carrier stays lost, and output
// after that is dropped, as a UART's output is once the modem has let the call go.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

// How long a send may go without the line taking a byte before the line counts as failed.
inline constexpr std::chrono::milliseconds line_stall_limit{30000};

class LineIo {
 public:
  // Borrows the descriptors (they may be one and the same) and makes them non-blocking
  // until close(), which puts their flags back. `name` is how failures name the line.
  LineIo(int in_fd, int out_fd, std::string name, std::chrono::milliseconds stall_limit = line_stall_limit);
  ~LineIo() { close(); }
  LineIo(const LineIo&) = delete;
  LineIo& operator=(const LineIo&) = delete;

  int chars_waiting();
  int read_char();
  // One write(2) (send(2) on a socket) where the line takes it all; the rest follows
  // as soon as the line can take it, never lost. A send that fails keeps the rest the
  // line did not take, for finish_send(); the next send forgets it.
  void send(std::string_view bytes, bool line_end);
  // Sends the rest the last failed send left; nothing when none is left.
  void finish_send();
  // False once the caller has gone; looks at the input without waiting.
  bool carrier();
  // Gives the descriptors back; the carrier keeps its last state.
  void close();

  int in_fd() const { return in_fd_; }
  const std::string& name() const { return name_; }

 private:
  void fill();
  void write_unsent();
  void wait_writable(std::chrono::steady_clock::time_point deadline);

  int in_fd_;
  int out_fd_;
  std::string name_;
  std::chrono::milliseconds stall_limit_;
  // Flags to put back at close, or -1 where the descriptor was non-blocking already.
  int in_flags_ = -1;
  int out_flags_ = -1;
  std::string buffer_;
  std::size_t next_ = 0;  // the next unread byte of buffer_
  std::string unsent_;    // what the line has yet to take of the last send
  bool out_is_socket_ = false;
  bool lost_ = false;
  bool closed_ = false;
};

}  // namespace platform
