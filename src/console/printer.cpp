// The printer's operations: the column rule of the printer's line, and the
// print job, which lasts while printer operations follow one another.
#include <cstdint>
#include <string>

#include "console/console_state.h"
#include "console/port.h"

namespace console {

// A print job lasts while printer operations follow one another; the first
// other operation completes it, so a printer that fails only when the job is
// closed (a pipe whose command fails) is reported right after the printing.
void EndPrintJob() {
  State& s = Current();
  if (s.printer_busy) {
    s.printer_busy = false;
    s.printer->Finish();
  }
}

namespace {

// Sends bytes of the print job, which starts with the first of them: the
// display is brought up to date first, since a printer may keep us waiting.
void SendToPrinter(std::string_view bytes) {
  State& s = Current();
  if (!s.printer) s.printer = MakeConfiguredPrinter();
  if (!s.printer_busy) s.backend->Flush(s.screen);
  s.polled_empty = false;
  s.printer_busy = true;
  s.printer->Send(bytes);
}

}  // namespace

void PrintText(std::string_view text) {
  CheckBreak();
  State& s = Current();
  std::string bytes;
  bytes.reserve(text.size() + 8);
  const int length = static_cast<int>(text.size());
  if (s.printer_column + length > 80 && length <= 80) {
    bytes += "\r\n";
    s.printer_column = 0;
  }
  for (char ch : text) {
    bytes += ch;
    if (static_cast<std::uint8_t>(ch) >= 32 && ++s.printer_column == 80) {
      bytes += "\r\n";
      s.printer_column = 0;
    }
  }
  SendToPrinter(bytes);
}

void EndPrintLine() {
  SendToPrinter("\r\n");
  Current().printer_column = 0;
}

}  // namespace console
