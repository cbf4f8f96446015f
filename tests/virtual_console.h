// An in-process back-end for the tests: scripted keys, the screen memory
// kept at every wait, lent/reclaimed counts. Keys given before the first Pause()
// are typed ahead; each Pause() holds the keys after it back until the
// program waits for input. When the program waits with nothing left to
// give, Wait throws ScriptEnd.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/failure.h"

namespace console {

struct ScriptEnd {};

// Thrown when the program polls the keyboard again and again without ever
// waiting: a busy wait, which on a terminal would burn the processor.
struct BusyWait {};

class VirtualConsole : public Backend {
 public:
  VirtualConsole& Key(std::string key);          // one key as ReadKey gives it
  VirtualConsole& Keys(std::string_view chars);  // one key per character
  VirtualConsole& Scan(int scan_code);           // a function or cursor key
  VirtualConsole& Break();                       // Ctrl+Break
  VirtualConsole& Pause();                       // later keys come when the program waits

  void Flush(const Screen& screen) override;
  void Collect(Keyboard& keyboard) override;
  void Wait(Keyboard& keyboard, const Screen& screen) override;
  void Lend(const Screen& screen) override;
  void Reclaim(const Screen& screen) override;
  void Attend(Keyboard& keyboard) override;

  // The most polls for a key in a row, with no wait between them, before
  // the program counts as busy waiting (BusyWait).
  static constexpr int kMaxPollsWithoutWait = 100000;

  // The screen memory as it stood at each wait for input.
  const std::vector<Screen::Memory>& waits() const { return waits_; }
  // The screen memory as each display update showed it, when it had changed
  // since the one before.
  const std::vector<Screen::Memory>& frames() const { return frames_; }
  int lends() const { return lends_; }
  // Keys of the script not yet handed to the program.
  std::size_t keys_left() const;

 private:
  struct Step {
    std::string key;  // empty: Ctrl+Break
  };
  std::vector<std::vector<Step>> batches_{1};
  std::size_t batch_ = 0;  // the batch being handed out
  std::size_t next_ = 0;   // its next step
  void Deliver(Keyboard& keyboard);

  std::vector<Screen::Memory> waits_;
  std::vector<Screen::Memory> frames_;
  int polls_without_wait_ = 0;
  int lends_ = 0;
};

// How a run of the program in-process ended.
struct RunResult {
  bool ended = false;         // through EndProgram
  int status = 0;             // its exit status
  bool cleared = false;       // it ended on a page it had just cleared
  bool script_ended = false;  // it was still waiting for keys
  bool failed = false;        // a Failure escaped
  Failure failure;            // what the end reports (the error screen's reason)
};

}  // namespace console
