// The PC console and system services the program is written against: the
// colour text screen and keyboard, the printer, files of the current
// directory, the command interpreter and the end of the program.
//
// Every operation that fails throws Failure; EndProgram throws ProgramEnd.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/failure.h"
#include "console/keyboard.h"
#include "console/printer.h"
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

// ---- Printer (the printer itself: printer.h) ----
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

// ---- For the session's owner, back-ends and tests (see session.h) ----

// The printer of the session from now on, in place of the configured one.
void SetPrinter(std::unique_ptr<Printer> printer);

// The screen memory and the keyboard of the session.
const Screen& CurrentScreen();
Keyboard& CurrentKeyboard();

// Brings the display up to date; the console does this itself before waits
// and blocking operations.
void FlushScreen();

}  // namespace console
