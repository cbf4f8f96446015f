// The printer on the first parallel port, as the console's printer
// operations (PrintText, EndPrintLine) reach it: a job of bytes sent and
// then finished. Where the bytes go is the system's business (port.h).
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

namespace console {

class Printer {
 public:
  virtual ~Printer() = default;
  // Both throw Failure when the printer fails. Either may wait for the
  // printer, attending to the user meanwhile.
  virtual void Send(std::string_view bytes) = 0;
  // Completes what has been sent (closes a pipe and checks its command).
  virtual void Finish() = 0;
  // Gives up the job in hand at once: nothing more is sent or waited for,
  // and a print command is ended.
  virtual void Abandon() {}
};

// What a printer's failure tells the user to change.
inline constexpr char kPrinterHint[] = "set TORVANEL_PRINTER";

// A printer that takes no byte for this long, or a print command that has
// not ended this long after its job, is not ready.
inline constexpr std::chrono::milliseconds kPrinterTimeout{30000};

// The printer that TORVANEL_PRINTER names: a path (appended to), or
// "|command" to pipe into; unset, the first parallel port.
std::unique_ptr<Printer> MakeConfiguredPrinter(std::chrono::milliseconds timeout = kPrinterTimeout);

}  // namespace console
