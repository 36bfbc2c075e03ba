// A caller on a raw telnet connection (telnet:N, telnet:stdio): a descriptor line
// carries the bytes, the telnet filter takes the protocol out of the input and answers
// it, and output leaves with its 0xFF bytes doubled, still in one write per send.
#pragma once

#include <memory>
#include <string>

#include "platform/serial_line.h"
#include "platform/telnet_filter.h"

namespace platform {

class TelnetLine : public SerialLine {
 public:
  // Sends the server's opening offer on `wire` at once.
  explicit TelnetLine(std::unique_ptr<SerialLine> wire);

  int chars_waiting() override;
  int read_char() override;
  void send(std::string_view bytes, bool line_end) override;
  // The wire keeps the rest already escaped, so it is sent as it stands.
  void finish_send() override { wire_->finish_send(); }
  int modem_status() override { return wire_->modem_status(); }
  int modem_control() override { return wire_->modem_control(); }
  void set_modem_control(int value) override { wire_->set_modem_control(value); }
  void close() override { wire_->close(); }
  int poll_fd() const override { return wire_->poll_fd(); }

 private:
  void pump();

  std::unique_ptr<SerialLine> wire_;
  TelnetFilter filter_;
  std::string raw_;       // bytes from the wire, about to be filtered
  std::string data_;      // the caller's characters, filtered
  std::size_t next_ = 0;  // the next unread character of data_
  std::string replies_;   // answers not yet sent; kept until a send succeeds
};

}  // namespace platform
