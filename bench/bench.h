// What the parts of torvanel-bench share: its settings, the waits that
// decide when an answer is complete, and the measurements each part makes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "testkit/pty.h"
#include "testkit/vt.h"

namespace bench {

using Clock = testkit::Pty::Clock;
using testkit::Cell;
using testkit::Failure;
using testkit::Pty;
using testkit::Vt;

// The terminal the programs run in (TERM=xterm-256color, Environment) as
// the bench reads it: it erases in the background in force.
inline constexpr testkit::Abilities kTerminal = testkit::kXtermAbilities;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How long the program must stay silent before its answer counts as
// complete; the silence itself is never counted in a time.
constexpr int kQuietMs = 50;
// A start-up counts as complete after a longer silence, as a loaded machine
// may pause a program between the writes of its first screen.
constexpr int kStartQuietMs = 250;
constexpr int kIdleMs = 2000;
constexpr int kLimitMs = 20000;

inline void Expect(bool condition, const char* what) {
  if (!condition) throw Failure(what);
}

struct Setup {
  std::string self;
  std::string menu;
  // Another build of the menu, run beside it in every run (--baseline).
  std::string baseline;
  std::string scratch;
  std::string dialog;
  // The sample disk the walk copies (--sample).
  std::string sample;
  int runs = 5;
  int keys = 20;
  int big_runs = 3;
  bool big = true;
};

// ---- Our program (scenarios.cpp) ----

struct Disk {
  std::string dir;
  std::string pix;
};

Disk MakeDisk(const std::string& dir);
// A disk beside `disk` whose description 6 has a first line of 1 GiB (a
// sparse file); returns the description's path.
std::string MakeBigDisk(const std::string& dir, const Disk& disk);
// A build of the menu that a session runs: its path, the prefix of the
// names of its figures, and where all that it sent goes, when anywhere.
struct Program {
  std::string menu;
  std::string prefix;
  std::string* output = nullptr;
};

// A whole session: the start-up screens, the menu, item panels, the path
// field, a command and the Return prompt; with `idle`, the waits between.
void OurSession(const Setup& setup, const Disk& disk, bool idle, const Program& program);
// The menu, one description shown (key 6), back, quit: the time to the
// complete panel and the session's peak memory.
void DescriptionSession(const Setup& setup, const std::string& dir, std::string_view marker,
                        const char* name);

// ---- Peers and floors (peers.cpp) ----

std::string FindProgram(const std::string& name);
// A byte through `cat` in the same kind of pseudo-terminal and back.
void CatRoundTrip(const Setup& setup, int count);
// The floor for an answer of `bytes`: this program itself, answering each
// byte it reads with that many bytes in one write (AnswerBytes).
void AnswerFloor(const Setup& setup, std::size_t bytes, int count, const std::string& name);
int AnswerBytes(std::size_t bytes);
void PrintfStart(const Setup& setup, std::size_t bytes);
void HeadStart(const std::string& file, off_t size);
void DialogSessions(const Setup& setup);

}  // namespace bench
