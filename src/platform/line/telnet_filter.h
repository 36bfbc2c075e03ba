// Telnet as a plain character-mode server speaks it (RFC 854, 857, 858; option states
// after RFC 1143): commands and option negotiation are taken out of the caller's input
// and answered, and what is left is what the caller typed. A pure core: bytes in,
// bytes out, state kept between calls, so a sequence split across reads comes out the same.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "platform/line/screen_size.h"

namespace platform {

namespace telnet {
inline constexpr unsigned char se = 240;
inline constexpr unsigned char sb = 250;
inline constexpr unsigned char will = 251;
inline constexpr unsigned char wont = 252;
inline constexpr unsigned char do_ = 253;
inline constexpr unsigned char dont = 254;
inline constexpr unsigned char iac = 255;
inline constexpr unsigned char echo = 1;
inline constexpr unsigned char sga = 3;    // suppress go-ahead
inline constexpr unsigned char naws = 31;  // negotiate about window size (RFC 1073)
}  // namespace telnet

class TelnetFilter {
 public:
  // With `ask_window_size` the server also asks the caller for window-size reports;
  // without it, a report the caller sends unasked is still taken.
  explicit TelnetFilter(bool ask_window_size = false);

  // What the server says as the connection opens: it will echo and will not send
  // go-ahead, and, when asking, do NAWS. The filter starts out waiting for the caller
  // to agree.
  std::string_view offer() const;

  // The caller's last window-size report; nothing before one, or while it said 0.
  std::optional<ScreenSize> window_size() const { return window_size_; }

  // Appends the caller's data to `data` and the answers owed to the caller to `replies`.
  // CR LF and CR NUL arrive as a single CR; IAC IAC is one 0xFF.
  void receive(std::string_view bytes, std::string& data, std::string& replies);

  // Appends `bytes` as they must go on the wire: every 0xFF doubled.
  static void escape(std::string_view bytes, std::string& out);

 private:
  enum class State : unsigned char { data, command, option, subnegotiation, subnegotiation_command };
  // One side of one option: RFC 1143's states without its queue, since this side
  // never changes its mind while a request is open.
  enum class Side : unsigned char { no, yes, want_yes };

  void command(unsigned char byte);
  void option(unsigned char byte, std::string& replies);
  void data_byte(unsigned char byte, std::string& data);
  void subnegotiation_byte(unsigned char byte);
  void end_subnegotiation();

  State state_ = State::data;
  unsigned char verb_ = 0;  // WILL, WONT, DO or DONT, waiting for its option byte
  bool after_cr_ = false;   // an LF or NUL next is the second half of a line end
  Side us_echo_ = Side::want_yes;
  Side us_sga_ = Side::want_yes;
  Side him_sga_ = Side::no;
  bool ask_window_size_ = false;
  Side him_naws_ = Side::no;
  std::string parameters_;  // of the open subnegotiation, its option first; kept short
  std::optional<ScreenSize> window_size_;
  // Options already refused, by the verb that asked: each is refused once, so the
  // answers stay bounded whatever the other end sends.
  std::bitset<256> refused_do_;
  std::bitset<256> refused_will_;
};

}  // namespace platform
