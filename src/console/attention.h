// Waiting for something outside the program (a printer that takes its time,
// a command that runs) without losing sight of the user. While a back-end
// is in charge it names what is to wake such a wait (`Wakers`: in its
// port's terms, what says that a signal or control event came, its input,
// its timers), and every such wait sleeps on them too, so that a
// Ctrl+Break, the end of the program or a key is seen at once.
#pragma once

#include <functional>

namespace console {

// What wakes a wait while a back-end is in charge: set by the back-end,
// empty (value-initialised) otherwise.
template <typename Wakers>
class Attention {
 public:
  static void Set(const Wakers& wakers) { current_ = wakers; }
  static const Wakers& Current() { return current_; }

 private:
  static inline Wakers current_{};
};

// How long a sleep of `timeout_ms` (negative: no limit) may last. With
// nothing to wake it (no back-end in charge) a signal or control event
// cannot end it, so it lasts at most a short slice, after which the caller
// looks again (at a child that may have ended, say).
int SleepLimit(int timeout_ms, bool can_wake);

// A wait on behalf of the console's operations: `sleep` sleeps on what the
// caller waits for and on the back-end's wakers, with the back-end's input
// only when `input` (the keyboard has room for what would be read); then
// what came is attended to (Backend::Attend): the end of the program
// throws ProgramEnd, a Ctrl+Break ends the program.
void AwaitOutside(const std::function<void(bool input)>& sleep);

}  // namespace console
