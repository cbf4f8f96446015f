// What the console's parts share about the session attached. Not for use
// outside console/.
#pragma once

#include "console/console.h"
#include "console/session.h"

namespace console {

// The state of the session attached; with none attached the program is at
// fault and aborts.
State& Current();

// Ends the program through EndProgram when a break is pending (the
// waiting keys are dropped).
void CheckBreak();

// Before an operation that may block or that has effects outside the
// screen: the printer is finished and the display brought up to date, and
// the next empty poll counts as fresh.
void Settle();

// Completes a print job in progress (throws Failure when the printer fails).
void EndPrintJob();

// The user has answered on the page a command left (a line read, a key
// taken) or the program has cleared it: the display is the program's alone
// again (Backend::ChildPageDone).
void LeaveChildPage();

}  // namespace console
