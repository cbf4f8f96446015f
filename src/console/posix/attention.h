// Waiting for something outside the program (a printer that takes its time,
// a command that runs) without losing sight of the terminal: while the
// terminal is in charge it names the descriptors that mean "attend to me",
// its signal pipe and its input, and every such wait sleeps on them too, so
// that a signal, a typed Ctrl+Break or a hangup is seen at once.
#pragma once

#include <poll.h>

#include <span>

namespace console::posix {

struct Attention {
  int signal_fd = -1;  // readable when a signal has come
  int input_fd = -1;   // the terminal's input
};

// Set by the terminal while it is in charge; {-1, -1} otherwise.
void SetAttention(const Attention& attention);
const Attention& CurrentAttention();

// Sleeps until one of `fds` has an event, a signal comes, the terminal has
// input (only when `input` is true; a hangup always counts) or `timeout_ms`
// passes (-1: no limit). With no terminal in charge a signal cannot wake
// it, so it sleeps at most a short slice. The caller then attends to
// whatever came and looks at its own descriptors' revents.
void SleepUntil(std::span<pollfd> fds, bool input, int timeout_ms);

// SleepUntil on behalf of the console's operations, reading input while
// the keyboard has room, and then attending to what came: an ending signal
// or a lost terminal throws ProgramEnd, a Ctrl+Break ends the program.
void AwaitOutside(std::span<pollfd> fds, int timeout_ms);

}  // namespace console::posix
