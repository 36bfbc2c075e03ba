// The host's signals as the door sees them: SIGHUP is a hang-up, SIGTERM and SIGINT a
// request to end, and SIGPIPE and SIGXFSZ are ignored (a send to a caller who has gone
// is the line's business, a file past the size limit a failed write). Every one of them also makes poll_fd()
// readable, so a wait wakes at once. At most one PosixSignals exists at a time; it puts the old handlers
// back.
#pragma once

#include <signal.h>

#include "platform/os/process_signals.h"
#include "platform/os/unique_fd.h"

namespace platform {

class PosixSignals : public ProcessSignals {
 public:
  PosixSignals();
  ~PosixSignals() override;
  PosixSignals(const PosixSignals&) = delete;
  PosixSignals& operator=(const PosixSignals&) = delete;

  // Both stay true once a signal has come.
  bool hangup_received() override;
  bool terminate_received() override;
  int poll_fd() const override { return read_end_.get(); }

 private:
  void drain();

  unsigned drained_arrivals_ = 0;  // signals come by the last drain
  UniqueFd read_end_;
  UniqueFd write_end_;
  struct sigaction old_hup_ {};
  struct sigaction old_term_ {};
  struct sigaction old_int_ {};
  struct sigaction old_pipe_ {};
  struct sigaction old_xfsz_ {};
};

}  // namespace platform
