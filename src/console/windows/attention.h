// Waiting for something outside the program (a printer that takes its time,
// a command that runs) without losing sight of the console: while the
// console back-end is in charge it names the handles that mean "attend to
// me" (its control events, the console's input, its blink timer), and every
// such wait sleeps on them too, so that a Ctrl+Break, the console's close
// or a key is seen at once.
#pragma once

#include <span>

#include "console/windows/system.h"

namespace console::windows {

struct Attention {
  HANDLE wake = nullptr;   // signalled when a control event has come
  HANDLE input = nullptr;  // the console's input
  HANDLE timer = nullptr;  // the blink timer, while cells blink
};

// Set by the console back-end while it is in charge; empty otherwise.
void SetAttention(const Attention& attention);
const Attention& CurrentAttention();

// Sleeps until one of `handles` is signalled, a control event comes, the
// console has input (only when `input` is true), the blink timer is due or
// `timeout_ms` passes (INFINITE: no limit). With no console in charge
// nothing else can wake it, so it sleeps at most a short slice. Returns
// the index in `handles` of one that is signalled, or -1.
int SleepUntil(std::span<const HANDLE> handles, bool input, DWORD timeout_ms);

// SleepUntil on behalf of the console's operations, with the console's
// input while the keyboard has room, and then attending to what came: the
// end of the program throws ProgramEnd, a Ctrl+Break ends the program.
int AwaitOutside(std::span<const HANDLE> handles, DWORD timeout_ms);

}  // namespace console::windows
