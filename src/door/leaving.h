// Leaving the door and the close-down, given the session the start-up built and the
// failure trap that every step runs through.
#pragma once

#include "door/failure_trap.h"
#include "door/session.h"
#include "door/visit_record.h"

namespace door {

// The wallet saved and the high rollers rebuilt when the visit had started, PCBOARD.SYS
// written back, the sign-off and the leaving line with their pauses.
void leave_door(Session& session, FailureTrap& trap, VisitRecord& record);
// The sysop's F8: whatever was being prepared is dropped, and the caller is told.
void return_to_pcboard(Session& session);
// The error log's line after a failure, the line closed with DTR left raised for the
// BBS, a lost carrier noted on the local screen, and the visit log's line.
void close_down(Session& session, FailureTrap& trap, VisitRecord& record);

}  // namespace door
