// The session's parts: the terminal and the table built on the machine, and the few
// facts of the start-up that the leaving needs again.
#include "door/session.h"

namespace door {

Session::Session(Machine& machine)
    : machine_(machine), terminal_(machine.devices, machine.files), table_(terminal_, machine.random) {}

void Session::begin_visit(std::string program_name, std::string program_version) {
  visit_started_ = true;
  program_name_ = std::move(program_name);
  terminal_.set_program(program_name_, std::move(program_version));
}

void Session::keep_caller_record(std::string path, SysRecord record) {
  sys_path_ = std::move(path);
  sys_record_.emplace(std::move(record));
}

void Session::write_back_caller_record() {
  if (!sys_record_) return;
  sys_record_->set_field(sys::display, terminal_.display_on() ? "-1" : " 0");
  machine_.files.write_in_place(sys_path_, 0, sys_record_->bytes());
}

void Session::attach_line(std::unique_ptr<platform::SerialLine> line) {
  line_ = std::move(line);
  terminal_.attach_line(line_.get());
}

void Session::drop_line() {
  terminal_.attach_line(nullptr);
  line_.reset();
}

void Session::pause_for_reader(double seconds) {
  if (machine_.has_console || terminal_.line_usable()) {
    terminal_.pause(seconds);
  } else {
    terminal_.present();
  }
}

}  // namespace door
