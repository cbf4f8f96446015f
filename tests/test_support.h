// Shared helpers for the in-process tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/session.h"
#include "virtual_console.h"

namespace testing_support {

// A fresh temporary directory made the current one for the test's life.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);

// Attaches `vc` as the console, runs `body` (the whole program or a part of
// it) and says how it ended. The console is detached afterwards but the
// last screen stays readable through LastScreen().
console::RunResult RunProgram(console::VirtualConsole& vc, const std::function<void()>& body);
const console::Screen& LastScreen();

// The characters of a screen row (1-25), columns `from` to `to`, as bytes.
std::string RowText(const console::Screen& screen, int row, int from = 1, int to = 80);
std::string RowText(const console::Screen::Memory& memory, int row, int from = 1, int to = 80);

// Row 1 of the error screen: the message, padded with blanks to 80 columns.
std::string ErrorRow();

// A printer that keeps every byte sent, in a buffer the test still holds
// after the console has dropped the printer.
class CapturePrinter : public console::Printer {
 public:
  explicit CapturePrinter(std::shared_ptr<std::string> sink) : sink_(std::move(sink)) {}
  void Send(std::string_view bytes) override { sink_->append(bytes); }
  void Finish() override {}

 private:
  std::shared_ptr<std::string> sink_;
};

// Ends the test process after a minute, so that an operation that blocked
// (on a FIFO or a device) fails the test instead of hanging it.
class Watchdog {
 public:
  Watchdog();
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

// What each system does its own way (test_support_posix.cpp,
// windows/test_support_windows.cpp).
namespace system {
// Makes a fresh directory in the system's temporary directory; its path.
std::string MakeTempDir();
// Sets (value nullptr: removes) an environment variable of the process.
void SetEnv(const char* name, const char* value);
}  // namespace system

// Sets an environment variable for the test's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr: unset
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// What file modes forbid, which the cases of unreadable files and read-only
// directories rely on. Root with CAP_DAC_OVERRIDE (or CAP_DAC_READ_SEARCH,
// for reading) is let through, so each is tried in a scratch directory
// rather than guessed from the user. (POSIX: test_support_posix.cpp)
enum class Forbidden { kReadingMode000, kWritingMode444, kCreatingInMode555 };
// "" when the system refuses it to this process; otherwise why a case that
// relies on it cannot be tried here.
std::string NotRefused(Forbidden what);

// A path of the source or build tree, given when the tests were built, as
// the tests see it when they run: under Wine, where a Windows build runs
// here, a Unix path is on drive Z:. (test_support_posix.cpp,
// windows/test_support_windows.cpp)
std::string BuildTreePath(const std::string& path);

}  // namespace testing_support
