// Waiting for something outside the program on a POSIX system
// (console/attention.h): while the terminal is in charge, its signal pipe
// and its input wake every such wait, so that a signal, a typed Ctrl+Break
// or a hangup is seen at once.
#pragma once

#include <poll.h>

#include <span>

#include "console/attention.h"

namespace console::posix {

struct Wakers {
  int signal_fd = -1;  // readable when a signal has come
  int input_fd = -1;   // the terminal's input
};

// Set by the terminal while it is in charge; {-1, -1} otherwise.
inline void SetAttention(const Wakers& wakers) { Attention<Wakers>::Set(wakers); }
inline const Wakers& CurrentAttention() { return Attention<Wakers>::Current(); }

// Sleeps until one of `fds` has an event, a signal comes, the terminal has
// input (only when `input` is true; a hangup always counts) or `timeout_ms`
// passes (-1: no limit; see SleepLimit). The caller then attends to
// whatever came and looks at its own descriptors' revents.
void SleepUntil(std::span<pollfd> fds, bool input, int timeout_ms);

// SleepUntil on behalf of the console's operations (console::AwaitOutside).
void AwaitOutside(std::span<pollfd> fds, int timeout_ms);

}  // namespace console::posix
