// The seam between the PC console and the system it runs on. The console's
// operations (console.h) are written once, over the screen memory and the
// keyboard; what only the system can do (files, the printer, the command
// interpreter) each port provides by implementing this header, in a folder
// of its own (posix/ today). The console offers the port, in turn, the
// means to attend to the user while the system keeps the program waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace console::platform {

// ---- What a port provides ----

// A file of the disk's directory, open for reading from its start.
class File {
 public:
  virtual ~File() = default;
  // Up to `size` bytes into `buffer`; 0 at the end. Throws Failure on a
  // read error.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The name it was found under (for what a failure says).
  virtual const std::string& name() const = 0;
};

// The file of the current directory with this DOS name, whatever the letter
// case of its name, opened for reading. Only a regular file opens, and
// opening never hangs (on a FIFO, say). With `create_missing`, a file that
// does not exist is first created empty (never through a symbolic link).
// Throws Failure saying why it cannot be opened.
std::unique_ptr<File> OpenDosFile(std::string_view name, bool create_missing);

// The entry of the current directory that OpenDosFile would open for this
// DOS name, as the system names it; nothing when there is none.
std::optional<std::string> FindDosFile(std::string_view name);

// The printer that TORVANEL_PRINTER names: a path (appended to), or
// "|command" to pipe into; unset, the first parallel port. A printer that
// takes nothing for `timeout` is not ready.
std::unique_ptr<Printer> MakeConfiguredPrinter(std::chrono::milliseconds timeout);

// Runs the command interpreter `interpreter` with the arguments "/C" and
// `line`, while the display and keyboard are lent to it, and waits for it
// to end, attending to the user meanwhile. The end of the program while it
// runs (a signal, a lost terminal) ends it too, with everything it started,
// and passes on as ProgramEnd. Throws Failure when it cannot be started.
void RunInterpreter(const std::string& interpreter, const std::string& line);

// The command interpreter installed for the program, for a hint when
// COMSPEC names none: its path, or "" when none is found.
std::string InstalledInterpreter();

// ---- What the console offers a port ----

// While the system keeps the program waiting: attends to signals and input
// (Backend::Attend); a Ctrl+Break then ends the program by the break rule,
// unless `defer_break`, when it is only left pending.
void Attend(bool defer_break = false);

// Whether the keyboard has room for input that waits.
bool KeyboardHasRoom();

}  // namespace console::platform
