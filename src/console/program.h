// What a program that shows the console calls, the same on every system:
// its entry (its arguments and its standard output and error), its run on
// the system's console (a terminal on POSIX), and the directory it works
// in. The run on the console is the core's (run.cpp); each port implements
// the rest (port.h's list).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace console {

// A program's own main: the arguments after its name, as UTF-8 text; the
// exit status.
using ProgramMain = int (*)(const std::vector<std::string>& args);

// The program's entry, on every system: runs `main` on the arguments that
// the system's entry point was given, and returns its exit status.
// Standard output and error take the program's text as it is written, line
// ends too: a line feed alone on every system. On Windows the arguments are
// the command line's own UTF-16 (wmain's), "/?" asks for help as --help
// does, and a program that ends with a status other than 0 in a console
// window made for it alone (started from Explorer, which closes the window
// when the program ends) waits for a key first, so that what the window
// shows can be read.
int RunProgram(int argc, char** argv, ProgramMain main);     // POSIX
int RunProgram(int argc, wchar_t** argv, ProgramMain main);  // Windows

// Writes `text` to `stream`, standard output or error, as the user is to
// read it, and flushes it: a Windows console is given the characters of
// the UTF-8 text; anything else takes its bytes as they are. False, with
// the reason (empty when the system gave none), when not all of it arrived.
// (The same on every system, in program.cpp.)
bool WriteStandard(std::FILE* stream, std::string_view text, std::string& reason);

// Whether standard output is a console that holds cells, a character and
// its colours each, rather than text with escape sequences (Windows'
// console).
bool StandardOutputHoldsCells();

// Prints a screen image on standard output, a console that holds cells, as
// the text of its 25 rows would go: from the start of a line, scrolling as
// needed, the cursor left at the start of the line after it. The console
// has no blink: a blinking cell's text shows steadily. Throws Failure with
// the reason when it cannot (a console less than 80 columns wide).
void PrintCells(const Screen::Memory& cells);

// Runs `body` in a session of the console on the terminal of standard input
// and output. A terminal that cannot be used is refused before anything is
// drawn: a line on standard error ("PROGRAM: [CONTEXT: ]why") and status 2.
// Otherwise the session ends by the program's end, by a body that returns
// (status 0) or by a Failure that escapes it (status 1); the terminal is
// then given back, the failure told on standard error (the one that led to
// an error screen, or the escaped one), and a signal that ended the program
// raised again. Returns the exit status.
int RunOnConsole(std::string_view program, std::string_view context, const std::function<void()>& body);

// Makes `dir` the current directory, as a shell's cd does, so that files
// are read, made and run there. Throws Failure with the system's reason
// when it cannot.
void ChangeDirectory(const std::string& dir);

}  // namespace console
