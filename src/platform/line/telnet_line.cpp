// Input is filtered a read at a time and only when the filtered characters are used
// up. A read made of negotiation alone leaves nothing waiting, and the wait goes back
// to poll(): the bytes were taken off the descriptor, so it does not spin.
#include "platform/line/telnet_line.h"

#include "platform/line/line_failure.h"

namespace platform {
namespace {

// Reads of negotiation alone taken in one go; a flood of it returns to the wait after this.
constexpr int reads_per_pump = 4;

}  // namespace

TelnetLine::TelnetLine(std::unique_ptr<SerialLine> wire, bool ask_window_size)
    : WrappedLine(std::move(wire)), filter_(ask_window_size) {
  this->wire().send(filter_.offer(), false);
}

// A report the client sent as the connection opened is read now, so that the opening
// screen already fits it.
std::optional<ScreenSize> TelnetLine::screen_size() {
  pump();
  if (const auto reported = filter_.window_size()) return reported;
  return wire().screen_size();
}

void TelnetLine::pump() {
  for (int round = 0; round < reads_per_pump && next_ == data_.size(); ++round) {
    const int waiting = wire().chars_waiting();
    if (waiting <= 0) break;
    raw_.clear();
    for (int i = 0; i < waiting; ++i) raw_ += static_cast<char>(wire().read_char());
    data_.clear();
    next_ = 0;
    filter_.receive(raw_, data_, replies_);
  }
  if (!replies_.empty()) {
    wire().send(replies_, false);
    replies_.clear();
  }
}

int TelnetLine::chars_waiting() {
  pump();
  return static_cast<int>(data_.size() - next_);
}

int TelnetLine::read_char() {
  pump();
  if (next_ == data_.size()) throw_line_failure("telnet", "no character waiting");
  return static_cast<unsigned char>(data_[next_++]);
}

void TelnetLine::send(std::string_view bytes, bool line_end) {
  std::string wire_bytes;
  TelnetFilter::escape(bytes, wire_bytes);
  wire().send(wire_bytes, line_end);
}

// The doubling copies the bytes anyway, so the parts are joined as they are escaped.
void TelnetLine::send_parts(std::span<const std::string_view> parts, bool line_end) {
  std::string wire_bytes;
  for (const std::string_view part : parts) TelnetFilter::escape(part, wire_bytes);
  wire().send(wire_bytes, line_end);
}

}  // namespace platform
