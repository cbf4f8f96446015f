// The PC console and system services the program is written against: the
// colour text screen and keyboard, the printer, files of the current
// directory, the command interpreter and the end of the program.
//
// Every operation that fails throws Failure; EndProgram throws ProgramEnd.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/failure.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

// Single-byte code page 437 text.
using Text = std::string;

// ---- Text screen and keyboard ----
void SetColours(int foreground, int background);
void ClearScreen();
void MoveCursor(int row, int column);
void WriteText(std::string_view text);
void EndLine();
bool KeyWaiting();
Key ReadKey();
Text ReadLine(std::string_view prompt);
Text UpperCase(std::string_view text);
Text CharText(int code);

// ---- Printer ----
class Printer {
 public:
  virtual ~Printer() = default;
  // Both throw Failure when the printer fails. Either may wait for the
  // printer, attending to the terminal meanwhile.
  virtual void Send(std::string_view bytes) = 0;
  // Completes what has been sent (closes a pipe and checks its command).
  virtual void Finish() = 0;
  // Gives up the job in hand at once: nothing more is sent or waited for,
  // and a print command is ended.
  virtual void Abandon() {}
};

// A printer that takes no byte for this long, or a print command that has
// not ended this long after its job, is not ready.
inline constexpr std::chrono::milliseconds kPrinterTimeout{30000};

// The printer that TORVANEL_PRINTER names: a path (appended to), or
// "|command" to pipe into; unset, the first parallel port.
std::unique_ptr<Printer> MakeConfiguredPrinter(std::chrono::milliseconds timeout = kPrinterTimeout);

void PrintText(std::string_view text);
void EndPrintLine();

// ---- Files of the current directory (one open at a time) ----
void OpenForBytes(std::string_view name);
Text ReadBytes(int count);
void OpenForLines(std::string_view name);
Text ReadFileLine();
bool AtEndOfFile();
void CloseFiles();

// The longest line ReadFileLine hands back; the rest of a longer line is
// read and skipped, so memory never grows with a file's size.
constexpr std::size_t kMaxLineKept = 1024;

// ---- Command interpreter and the end of the program ----
void RunCommand(std::string_view command_line);
[[noreturn]] void EndProgram(int status = 0);

// The failure that the program's end is to report (ProgramEnd::failure),
// once the terminal is the user's again.
void ReportFailure(const Failure& failure);

// ---- Setting up ----
// Puts a back-end in charge of the display and keyboard and starts a fresh
// console: a blank light grey page, position (1, 1), no keys, no break. The
// printer is the configured one until SetPrinter says otherwise.
void Attach(Backend& backend);
void Detach();
void SetPrinter(std::unique_ptr<Printer> printer);

// The screen memory, for back-ends and tests.
const Screen& CurrentScreen();
Keyboard& CurrentKeyboard();

// Brings the display up to date; the console does this itself before waits
// and blocking operations.
void FlushScreen();

}  // namespace console
