// The descriptor half of every real caller line: input read without waiting into a
// small buffer, output written whole, and the carrier as the descriptors show it.
// Once lost (end of input, a hang-up, a reset) the carrier stays lost, and output
// after that is dropped, as a UART's output is once the modem has let the call go.
// A send that waits for a full line watches the host's signals: a hang-up loses the
// carrier at once, and a request to end gives the line only a short while more.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/process_signals.h"

struct iovec;

namespace platform {

// How long a send may go with the line taking no byte and what waits for the caller
// not shrinking before the line counts as failed.
inline constexpr std::chrono::milliseconds line_stall_limit{30000};
// How long a send may wait for a full line once the host has asked the door to end.
// After that the line drops its output, so the leaving sequence can run on and save
// the wallet in seconds instead of waiting out ten stalls.
inline constexpr std::chrono::milliseconds line_leave_limit{2000};

struct LineOptions {
  ProcessSignals* signals = nullptr;  // the host's signals; none when null
  std::chrono::milliseconds stall_limit = line_stall_limit;
  std::chrono::milliseconds leave_limit = line_leave_limit;
};

class LineIo {
 public:
  // Borrows the descriptors (they may be one and the same) and makes them non-blocking
  // until close(), which puts their flags back. `name` is how failures name the line.
  LineIo(int in_fd, int out_fd, std::string name, const LineOptions& options = {});
  ~LineIo() { close(); }
  LineIo(const LineIo&) = delete;
  LineIo& operator=(const LineIo&) = delete;

  int chars_waiting();
  int read_char();
  // One write (sendmsg(2) on a socket, writev(2) else) where the line takes it all; the rest follows
  // as soon as the line can take it, never lost. A send that fails keeps the rest the
  // line did not take, for finish_send(); the next send forgets it.
  void send(std::string_view bytes, bool line_end);
  // As send() of the parts joined, in the same one write, without joining them first.
  static constexpr std::size_t max_parts = 4;
  void send(std::span<const std::string_view> parts, bool line_end);
  // Sends the rest the last failed send left; nothing when none is left.
  void finish_send();
  // False once the caller has gone; looks at the input without waiting. A line that
  // drops its output after a request to end still has its carrier.
  bool carrier();
  // Gives the descriptors back; the carrier keeps its last state.
  void close();

  int in_fd() const { return in_fd_; }
  const std::string& name() const { return name_; }

 private:
  void fill();
  // One write of the `count` pieces (`total` bytes), without waiting: the bytes the
  // line took, all of them where the caller has gone.
  std::size_t write_once(iovec* iov, int count, std::size_t total);
  // Keeps what the line did not take of the pieces, `done` bytes having gone.
  void keep_unsent(const iovec* iov, int count, std::size_t done);
  void write_unsent();
  // Bytes sent that the caller has yet to receive or read, or -1 where the line cannot tell.
  long queued_out() const;
  void wait_writable(std::chrono::steady_clock::time_point started,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::steady_clock::time_point wake);

  int in_fd_;
  int out_fd_;
  std::string name_;
  NoSignals no_signals_;  // what signals_ points at when the line was given none
  ProcessSignals* signals_;
  std::chrono::milliseconds stall_limit_;
  std::chrono::milliseconds leave_limit_;
  // When a waiting send first saw the host's request to end.
  std::optional<std::chrono::steady_clock::time_point> leave_seen_;
  // Flags to put back at close, or -1 where the descriptor was non-blocking already.
  int in_flags_ = -1;
  int out_flags_ = -1;
  std::string buffer_;
  std::size_t next_ = 0;  // the next unread byte of buffer_
  std::string unsent_;    // what the line has yet to take of the last send
  bool out_is_socket_ = false;
  bool out_is_local_stream_ = false;  // a Unix stream socket
  bool lost_ = false;
  bool dropping_ = false;  // output goes nowhere, the carrier stays
  bool closed_ = false;
};

}  // namespace platform
