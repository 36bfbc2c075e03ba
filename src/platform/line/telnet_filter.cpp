// The server wants only ECHO and SUPPRESS-GO-AHEAD on its own side, and accepts the
// caller's SUPPRESS-GO-AHEAD, and NAWS only when it asks for it; every other option is
// refused, once. No answer is given to a request for the state an option is already
// in, so two ends cannot loop.
#include "platform/line/telnet_filter.h"

#include <algorithm>

namespace platform {
namespace {

using namespace telnet;

void reply(std::string& replies, unsigned char verb, unsigned char opt) {
  replies += static_cast<char>(iac);
  replies += static_cast<char>(verb);
  replies += static_cast<char>(opt);
}

constexpr char offer_bytes[] = {static_cast<char>(iac), static_cast<char>(will), static_cast<char>(echo),
                                static_cast<char>(iac), static_cast<char>(will), static_cast<char>(sga),
                                static_cast<char>(iac), static_cast<char>(do_),  static_cast<char>(naws)};
constexpr std::size_t plain_offer_size = 6;

// An option byte and two 16-bit sides; anything longer is no report.
constexpr std::size_t naws_size = 5;

}  // namespace

TelnetFilter::TelnetFilter(bool ask_window_size)
    : ask_window_size_(ask_window_size), him_naws_(ask_window_size ? Side::want_yes : Side::no) {}

std::string_view TelnetFilter::offer() const {
  return {offer_bytes, ask_window_size_ ? sizeof offer_bytes : plain_offer_size};
}

void TelnetFilter::receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::data:
        if (byte == iac) {
          state_ = State::command;
        } else {
          data_byte(byte, data);
        }
        break;
      case State::command:
        if (byte == iac) {
          state_ = State::data;
          data_byte(byte, data);
        } else {
          command(byte);
        }
        break;
      case State::option:
        option(byte, replies);
        state_ = State::data;
        break;
      case State::subnegotiation:
        if (byte == iac) {
          state_ = State::subnegotiation_command;
        } else {
          subnegotiation_byte(byte);
        }
        break;
      case State::subnegotiation_command:
        if (byte == iac) {
          state_ = State::subnegotiation;  // an escaped 0xFF inside the parameters
          subnegotiation_byte(byte);
        } else if (byte == se) {
          state_ = State::data;
          end_subnegotiation();
        } else {
          // A subnegotiation left open by a broken client must not swallow the rest of
          // the visit: any other command ends it.
          command(byte);
        }
        break;
    }
  }
}

void TelnetFilter::command(unsigned char byte) {
  if (byte == will || byte == wont || byte == do_ || byte == dont) {
    verb_ = byte;
    state_ = State::option;
  } else if (byte == sb) {
    state_ = State::subnegotiation;
    parameters_.clear();
  } else {
    // NOP, data mark, break, interrupt, AYT, erase, go-ahead: nothing a door acts on.
    state_ = State::data;
  }
}

void TelnetFilter::option(unsigned char opt, std::string& replies) {
  Side* ours = opt == echo ? &us_echo_ : opt == sga ? &us_sga_ : nullptr;
  switch (verb_) {
    case do_:
      if (!ours) {
        if (!refused_do_.test(opt)) reply(replies, wont, opt);
        refused_do_.set(opt);
      } else {
        if (*ours == Side::no) reply(replies, will, opt);
        *ours = Side::yes;  // from want_yes the DO is the answer to the offer
      }
      break;
    case dont:
      if (ours) {
        if (*ours == Side::yes) reply(replies, wont, opt);
        *ours = Side::no;  // from want_yes the DONT is a refusal, owed no answer
      }
      break;
    case will:
      if (opt == naws && (ask_window_size_ || him_naws_ != Side::no)) {
        if (him_naws_ == Side::no) reply(replies, do_, opt);
        him_naws_ = Side::yes;  // from want_yes the WILL is the answer to the request
      } else if (opt != sga) {
        // The caller's own echo is refused too: the door echoes.
        if (!refused_will_.test(opt)) reply(replies, dont, opt);
        refused_will_.set(opt);
      } else if (him_sga_ == Side::no) {
        him_sga_ = Side::yes;
        reply(replies, do_, opt);
      }
      break;
    case wont:
      if (opt == naws) {
        if (him_naws_ == Side::yes) reply(replies, dont, opt);
        him_naws_ = Side::no;
      } else if (opt == sga && him_sga_ == Side::yes) {
        him_sga_ = Side::no;
        reply(replies, dont, opt);
      }
      break;
  }
}

void TelnetFilter::data_byte(unsigned char byte, std::string& data) {
  if (after_cr_) {
    after_cr_ = false;
    if (byte == '\n' || byte == '\0') return;
  }
  if (byte == '\r') after_cr_ = true;
  data += static_cast<char>(byte);
}

void TelnetFilter::subnegotiation_byte(unsigned char byte) {
  if (parameters_.size() <= naws_size) parameters_ += static_cast<char>(byte);
}

// A report comes unasked too (some clients send one with their WILL): it changes no
// answer, so it is taken whenever it arrives.
void TelnetFilter::end_subnegotiation() {
  if (parameters_.size() != naws_size || static_cast<unsigned char>(parameters_[0]) != naws) return;
  const auto side = [&](std::size_t at) {
    return static_cast<unsigned char>(parameters_[at]) * 256 +
           static_cast<unsigned char>(parameters_[at + 1]);
  };
  const int columns = side(1);
  const int rows = side(3);
  if (columns == 0 || rows == 0) {
    window_size_.reset();
  } else {
    window_size_ = ScreenSize{columns, rows};
  }
}

void TelnetFilter::escape(std::string_view bytes, std::string& out) {
  const auto doubled =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), static_cast<char>(iac)));
  out.reserve(out.size() + bytes.size() + doubled);
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == iac) out += c;
  }
}

}  // namespace platform
