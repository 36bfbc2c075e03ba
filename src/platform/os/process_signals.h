// What the host tells the door through signals: a hang-up (the carrier is gone) or a
// request to end (the visit leaves through the leaving sequence, so the wallet is saved).
#pragma once

namespace platform {

class ProcessSignals {
 public:
  virtual ~ProcessSignals() = default;
  virtual bool hangup_received() = 0;
  virtual bool terminate_received() = 0;
  // A descriptor that becomes readable when a signal arrives, or -1.
  virtual int poll_fd() const = 0;
};

class NoSignals : public ProcessSignals {
 public:
  bool hangup_received() override { return false; }
  bool terminate_received() override { return false; }
  int poll_fd() const override { return -1; }
};

}  // namespace platform
