// How work in hand is abandoned. A failed operation throws Failure, which
// the menu's error screen catches; the end of the program throws
// ProgramEnd, which only the program's entry catches.
#pragma once

namespace console {

struct Failure {};

struct ProgramEnd {
  int status = 0;  // exit status
  int signal = 0;  // non-zero: end by this signal once the terminal is restored
};

[[noreturn]] inline void Fail() { throw Failure{}; }

}  // namespace console
