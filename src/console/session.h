// A session of the console: one run of the program (or of a part of it, in
// a test) on one back-end. The session owns the console's state, by value,
// for its life; the console's operations reach it while it is attached,
// and calling them with no session attached is a fault of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/backend.h"
#include "console/dos_file.h"
#include "console/failure.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"

namespace console {

// What the console keeps for a session.
struct State {
  Backend* backend = nullptr;
  Screen screen;
  Keyboard keyboard;

  // Set when a poll found no key; a later poll that finds none while the
  // screen is still at generation_at_empty is a busy poll and may sleep.
  bool polled_empty = false;
  std::uint64_t generation_at_empty = 0;

  std::unique_ptr<Printer> printer;  // the configured one, made when first used
  bool printer_busy = false;         // bytes sent since the printer was last finished
  int printer_column = 0;

  DosFile file;

  // The display shows what a command wrote, until the user has answered
  // on it (Backend::ChildPageDone).
  bool child_page = false;

  Failure failure;  // what the end is to report
};

class Session {
 public:
  // Attaches a fresh console on `backend`: a blank light grey page,
  // position (1, 1), no keys, no break. At most one session is attached at
  // a time.
  explicit Session(Backend& backend);
  // Detaches: the open file is closed, a print job cut short is given up.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs `body` (the program, or a part of it) in the session. The
  // program's end (EndProgram, an ending signal, a lost terminal) is caught
  // and returned; nothing is returned when the body returns. Any other
  // exception passes.
  std::optional<ProgramEnd> Run(const std::function<void()>& body);

  const Screen& screen() const { return state_.screen; }

 private:
  State state_;
};

}  // namespace console
