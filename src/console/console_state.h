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

}  // namespace console
