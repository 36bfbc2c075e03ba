// What every caller line on descriptors shares: reading, sending and the carrier go to
// the descriptor half (LineIo). A subclass says how its line opens, whether it has
// modem lines and what close() puts back; without modem lines the carrier is what the
// descriptors show and the control register is only remembered.
#pragma once

#include <string>

#include "platform/line/line_io.h"
#include "platform/line/serial_line.h"
#include "platform/os/unique_fd.h"

namespace platform {

class DescriptorLine : public SerialLine {
 public:
  int chars_waiting() override { return io_.chars_waiting(); }
  int read_char() override { return io_.read_char(); }
  void send(std::string_view bytes, bool line_end) override { io_.send(bytes, line_end); }
  void send_parts(std::span<const std::string_view> parts, bool line_end) override {
    io_.send(parts, line_end);
  }
  void finish_send() override { io_.finish_send(); }
  bool carrier() override { return io_.carrier(); }
  int modem_control() override { return control_; }
  void set_modem_control(int value) override { control_ = value; }
  // Gives the descriptors back; an owned one is closed after its flags are put back.
  void close() override;
  int poll_fd() const override { return io_.in_fd(); }
  // A pseudo-terminal or tty knows its size, as a host that runs doors under one of
  // the caller's size sets it; a socket or pipe does not.
  std::optional<ScreenSize> screen_size() override;

 protected:
  // A line on one descriptor that it owns from now on.
  DescriptorLine(UniqueFd fd, std::string name, const LineOptions& options);
  // A line on borrowed descriptors, never closed.
  DescriptorLine(int in_fd, int out_fd, std::string name, const LineOptions& options);

  // The owned descriptor, or -1 (borrowed, or closed).
  int owned_fd() const { return owned_.get(); }
  LineIo& io() { return io_; }

 private:
  UniqueFd owned_;  // declared before io_, so it is closed after the flags are put back
  LineIo io_;
  int control_ = mcr_dtr | mcr_rts;
};

}  // namespace platform
