// Driving a program on the benchmark's pseudo-terminal: a key and the
// complete answer to it, read by the terminal, with what the answer cost
// and the least it could have cost; the program left waiting with no key.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench.h"

namespace bench {

// The environment of every program the benchmark starts: the disk in
// `dir`, the printer a file in the scratch directory.
std::vector<std::string> Environment(const Setup& setup, const std::string& dir);

// Nanoseconds of processor time the program has used so far.
std::uint64_t RunTimeNs(pid_t pid);

// One key and the program's complete answer to it.
struct Answer {
  double ms;
  double cpu_ms;  // the program's processor time for the answer
  std::size_t bytes;
  std::size_t bound;
  std::string text;
};

// Types `key`, reads the complete answer and feeds it to `vt`.
Answer Step(Pty& c, Vt& vt, std::string_view key);
// With `on`, Step shows on standard error what was sent for every key.
void DumpAnswers(bool on);

// The bytes and the processor time of the program waiting kIdleMs with no
// key, as the figures "idle bytes PLACE" and "idle cpu PLACE".
void RecordIdle(const char* place, Pty& c);

// What a running program's pages cost, from its smaps_rollup (KB):
// resident; proportional (each shared page divided among the processes
// that map it); its own (private), and of those, the pages it wrote.
struct Memory {
  double rss, pss, own, written;
};
Memory MemoryOf(pid_t pid);
// Its peak resident memory since it started (VmHWM, KB), read while it
// runs: the peak that waiting for it gives would count the pages of the
// benchmark, of which its process was a copy until it started the program.
double PeakKb(pid_t pid);
// As the figures "NAME rss", "NAME pss", "NAME private" and "NAME written".
void RecordMemory(const std::string& name, pid_t pid);

// A byte through a `cat` in raw mode, paced as the program's keys are (a
// pause first): ms until it came back.
double CatEcho(Pty& cat);

// The least a frame could send to turn `before` into `after`.
std::size_t FrameBound(const Vt& before, const Vt& after);

}  // namespace bench
