// The ways a lower layer ends the visit without returning. The visit driver catches
// them: LeaveDoor runs the leaving sequence, SysopReturn the sysop's return to the
// BBS, CarrierLost goes straight to the close-down.
#pragma once

namespace term {

struct LeaveDoor {};
struct SysopReturn {};
struct CarrierLost {};

}  // namespace term
