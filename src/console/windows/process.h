// Starting programs with a command line given whole, in a job of their own
// so that ending one ends everything it started, waiting for them without
// losing sight of the console, and the command line that cmd.exe reads as
// the text given and nothing more.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/windows/system.h"

namespace console::windows {

struct ChildSetup {
  HANDLE input = nullptr;   // when set, the child's standard input
  HANDLE output = nullptr;  // when set, its standard output and error
  // A console of its own, never shown, instead of the program's: the
  // child can neither draw on the screen nor read the keyboard.
  bool hidden_console = false;
};

class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { End(); }

  // Starts `application` with `command_line` (its first word the program,
  // as the child reads it) and the program's environment. False, with the
  // system's error in GetLastError(), when it could not be started.
  bool Start(const std::wstring& application, std::wstring command_line, const ChildSetup& setup = {});

  HANDLE process() const { return process_.get(); }
  bool started() const { return static_cast<bool>(process_); }

  // Waits for the child to end and returns its exit code. `attend` runs
  // whenever something may need attention (a control event) and may throw
  // to stop waiting; the console's input is not watched.
  DWORD Wait(const std::function<void()>& attend = {});

  // Ends the child and everything it started (its job), and waits a short
  // while for it to be gone. Never throws.
  void End();

  // Forgets a child that has ended by itself: what it started lives on.
  void Release();

 private:
  UniqueHandle job_;
  UniqueHandle process_;
};

// The program that COMSPEC's `name` stands for, as CreateProcess is to be
// given it. A name with a folder in it (a backslash, a slash or a drive's
// colon) stands as it is, relative to the current directory. A bare name,
// with ".exe" added when it has no extension, is looked for where the
// system looks for the programs it runs: the folder of this program, the
// system folders (System32, System, Windows), then the folders of PATH.
// The current directory, the disk's, is not among them: nothing a disk
// holds stands in for the system's programs. Empty, with
// ERROR_FILE_NOT_FOUND as the system's error, when it is nowhere.
std::wstring FindProgram(const std::wstring& name);

// Text for cmd.exe's command line that it reads as exactly that text: its
// operators & | < > and the caret and quote that would change how it reads
// them are escaped with a caret. Parentheses and ! pass as they are (no
// delayed expansion); %NAME% of a defined variable is expanded by cmd.exe
// in any command line and nothing here stops that.
std::wstring EscapeForCmd(std::wstring_view text);

// "INTERPRETER" /C LINE, LINE escaped, for cmd.exe (or whatever COMSPEC
// names, started as cmd.exe is).
std::wstring InterpreterCommandLine(const std::wstring& interpreter, const std::wstring& line);

}  // namespace console::windows
