// Waiting for something outside the program on Windows
// (console/attention.h): while the console back-end is in charge, its
// control events, the console's input and its blink timer wake every such
// wait, so that a Ctrl+Break, the console's close or a key is seen at once.
#pragma once

#include <span>

#include "console/attention.h"
#include "console/windows/system.h"

namespace console::windows {

struct Wakers {
  HANDLE wake = nullptr;   // signalled when a control event has come
  HANDLE input = nullptr;  // the console's input
  HANDLE timer = nullptr;  // the blink timer, while cells blink
};

// Set by the console back-end while it is in charge; empty otherwise.
inline void SetAttention(const Wakers& wakers) { Attention<Wakers>::Set(wakers); }
inline const Wakers& CurrentAttention() { return Attention<Wakers>::Current(); }

// Sleeps until one of `handles` is signalled, a control event comes, the
// console has input (only when `input` is true), the blink timer is due or
// `timeout_ms` passes (INFINITE: no limit; see SleepLimit). Returns
// the index in `handles` of one that is signalled, or -1.
int SleepUntil(std::span<const HANDLE> handles, bool input, DWORD timeout_ms);

// SleepUntil on behalf of the console's operations (console::AwaitOutside);
// the index of the handle that woke it, or -1.
int AwaitOutside(std::span<const HANDLE> handles, DWORD timeout_ms);

}  // namespace console::windows
