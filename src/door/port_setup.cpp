// Choosing the caller's line at start-up: local or remote, the port name, the layout
// check of PCBOARD.DAT, the speed to open at, and the opening itself.
#include <algorithm>
#include <limits>

#include "door/command_line.h"
#include "door/visit.h"
#include "platform/text/number_text.h"
#include "term/visit_end.h"

namespace door {
namespace {

// Modem control register addresses: base 0x3F8 or 0x2F8, plus 4.
constexpr int com1_control = 0x3FC;
constexpr int com2_control = 0x2FC;

// The whole part of a speed's number value. The caller record's four characters can
// spell numbers no long holds ("1E19", "8D43"); such a speed is above every cap.
long whole_speed(double value) {
  constexpr double lowest = static_cast<double>(std::numeric_limits<long>::min());
  constexpr double beyond = static_cast<double>(std::numeric_limits<long>::max());
  if (value >= lowest && value < beyond) return static_cast<long>(value);
  return std::numeric_limits<long>::max();
}

bool one_of(const std::string& text, std::initializer_list<const char*> spellings) {
  return std::any_of(spellings.begin(), spellings.end(), [&](const char* s) { return text == s; });
}

}  // namespace

void Visit::set_up_port() {
  std::string& port = door_.config_port;
  if (port.size() > 4 && port[4] == ':') {
    port[4] = ' ';
    port = trim_trailing_blanks(port);
  }
  if (one_of(port, {"COM1", "com1", "Com1"})) {
    door_.modem_control_port = com1_control;
  } else if (one_of(port, {"COM2", "com2", "Com2"})) {
    door_.modem_control_port = com2_control;
  }

  const std::string speed_field = door_.sys_record->field(sys::speed);
  door_.speed_text = speed_field;
  if (one_of(speed_field, {"LOCA", "loca", "Loca"})) {
    door_.speed_text = "Local";
    terminal_.set_local_mode(true);
  } else {
    terminal_.set_local_mode(false);
    if (one_of(port.substr(0, 4), {"COM1", "com1", "COM2", "com2"})) {
      if (port.back() != ':') port += ':';
    } else {
      terminal_.set_output_line("Invalid Communications port [" + port + "] specified");
      terminal_.show_line();
      door_.port_refused = true;
      throw term::LeaveDoor{};
    }
  }
  terminal_.set_speed_text(door_.speed_text);
  terminal_.enable_sysop_keys();
  if (terminal_.local_mode()) {
    // Nobody could see the door or type to it: the visit ends at once instead.
    place_ = Place::console;
    if (!machine_.has_console) {
      throw platform::RuntimeFailure(platform::failure_device_unavailable,
                                     "the caller is at the sysop's console, and the door has none: "
                                     "its input or output is no terminal, or TERM names none it can draw on");
    }
    return;
  }

  place_ = Place::system_file;
  check_pcboard_dat();
  choose_speed();
  terminal_.set_speed_text(door_.speed_text);
  place_ = Place::line;
  line_ = machine_.open_line(port, door_.speed_text);
  terminal_.attach_line(line_.get());
}

void Visit::check_pcboard_dat() {
  platform::TextReader dat(terminal_.files().open_text(door_.dat_path));
  dat.read_item();
  for (int i = 0; i < 42; ++i) dat.read_line();
  const std::string layout = dat.read_line().substr(0, 4);
  if (!one_of(layout, {"COM1", "COM2", "NONE"})) {
    terminal_.set_output_line("Out of Sync in PCBOARD.DAT");
    terminal_.show_line();
    terminal_.set_output_line("Door inoperable NOTIFY SYSOP");
    terminal_.show_line();
    throw platform::RuntimeFailure(platform::failure_layout, "PCBOARD.DAT out of sync");
  }
  door_.dte_speed = dat.read_line();
}

void Visit::choose_speed() {
  std::string& speed = door_.speed_text;
  // The caller record has room for four characters of the speed.
  if (speed == "1440") speed = "14400";
  if (speed == "1920") speed = "19200";
  if (speed == "3840") speed = "38400";
  door_.speed_value = whole_speed(platform::number_value(speed));

  for (const std::string& entry : machine_.environment) {
    if (entry.compare(0, 4, "PCB=") == 0) door_.dte_option = entry.find("/DTE", 4) != std::string::npos;
  }

  if (door_.dte_option) {
    if (door_.sys_record->field(sys::fixed_speed) == "-1") speed = door_.dte_speed;
  } else if (door_.dte_speed == "19200") {
    speed = "19200";
  } else if (door_.dte_speed == "9600" && door_.speed_value > 9600) {
    speed = "9600";
  }
}

}  // namespace door
