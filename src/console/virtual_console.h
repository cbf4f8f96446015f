// An in-process back-end for tests: scripted keys, the screen memory kept
// at every wait, lent/reclaimed counts. Keys given before the first Pause()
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

  // The screen memory as it stood at each wait for input.
  const std::vector<Screen::Memory>& waits() const { return waits_; }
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
  std::vector<Screen::Memory> waits_;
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
