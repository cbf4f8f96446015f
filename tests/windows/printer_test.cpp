// The printer on Windows: a file appended to, a print command that takes
// the job on its standard input, and every way a printer keeps the program
// waiting ended: the not-ready time-out, Ctrl+Break, the console's close.
#include "console/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "backend_test_support.h"
#include "console/console.h"
#include "test_support.h"
#include "virtual_console.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::chrono_literals;

constexpr auto kShortPatience = 300ms;
// For a command that never ends, found not ready: long enough for Wine to
// have started it. Wine's console host for a command ended while it was
// still starting can be left running, holding the test's output open.
constexpr auto kStartedPatience = 5s;
// For a command that takes its job and ends: Wine may take seconds to start
// one on a busy machine, and a short patience would call that not ready.
constexpr auto kLongPatience = 30s;

// A print command running the helper (copied to the current directory).
std::string HelperCommand(const std::string& arguments) {
  return "|\"" + windows_testing::Setting(windows_testing::PrivateHelper()) + "\" " + arguments;
}

// Prints `text` and ends the job on the printer TORVANEL_PRINTER names,
// with the given patience; what failed, or "".
std::string Print(const std::string& text, std::chrono::milliseconds patience = kShortPatience) {
  console::VirtualConsole vc;
  std::string what;
  RunProgram(vc, [&] {
    try {
      console::SetPrinter(console::MakeConfiguredPrinter(patience));
      console::PrintText(text);
      console::EndPrintLine();
      console::ClearScreen();  // the job ends with the next other operation
    } catch (const console::Failure& failure) {
      what = failure.what + (failure.details.empty() ? "" : " / " + failure.details);
    }
  });
  return what;
}

TEST(Printer, AFileIsAppendedTo) {
  TempDir dir;
  WriteFile("form.prn", "before\r\n");
  ScopedEnv printer("TORVANEL_PRINTER", "form.prn");
  EXPECT_EQ(Print("ORDER FORM"), "");
  EXPECT_EQ(Print("\x0c"), "");
  EXPECT_EQ(ReadFile("form.prn"), "before\r\nORDER FORM\r\n\x0c\r\n");
}

TEST(Printer, APrintCommandGetsTheJobOnItsInput) {
  TempDir dir;
  ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("copy printed.txt").c_str());
  const std::string form(5000, 'x');  // more than a pipe holds at once
  EXPECT_EQ(Print(form, kLongPatience), "");
  // A line end after every 80 columns, and the line's own.
  std::string expected;
  for (std::size_t i = 0; i < form.size(); i += 80) {
    expected += form.substr(i, 80);
    if (i + 80 <= form.size()) expected += "\r\n";
  }
  expected += "\r\n";
  EXPECT_EQ(ReadFile("printed.txt"), expected);
}

TEST(Printer, AFailingPrintCommandSaysItsStatusAndWhatItSaid) {
  TempDir dir;
  ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("fail 3 \"out of paper\"").c_str());
  EXPECT_EQ(Print("ORDER FORM", kLongPatience),
            "print command: exited with status 3 (set TORVANEL_PRINTER) / out of paper\n");
}

TEST(Printer, ACommandThatTakesNothingIsNotReady) {
  TempDir dir;
  // It never reads: once the pipe is full, nothing is taken.
  ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("sleep 60000").c_str());
  EXPECT_EQ(Print(std::string(20000, 'x'), kStartedPatience),
            "print command: not ready: it took nothing for 5 seconds (set TORVANEL_PRINTER)");
}

TEST(Printer, ACommandThatDoesNotEndAfterTheJobIsNotReady) {
  TempDir dir;
  // The job fits in the pipe; the command never ends.
  ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("sleep 60000").c_str());
  EXPECT_EQ(Print("ORDER FORM", kStartedPatience),
            "print command: not ready: it had not ended 5 seconds after the job (set TORVANEL_PRINTER)");
}

TEST(Printer, AMissingDeviceIsAFailureSayingWhy) {
  TempDir dir;
  ScopedEnv printer("TORVANEL_PRINTER", "Q:\\no\\such\\printer");
  const std::string what = Print("ORDER FORM");
  EXPECT_EQ(what.rfind("printer Q:\\no\\such\\printer: ", 0), 0u) << what;
  EXPECT_TRUE(what.ends_with(" (set TORVANEL_PRINTER)")) << what;
}

// A print stuck on a command that takes nothing, with a patience far
// longer than the test: only the control event can end it, and it ends the
// command.
class StuckPrint : public testing::Test {
 protected:
  // Runs the print while `event` comes from the system's thread after a
  // moment; how the program ended.
  console::RunResult PrintUntil(DWORD event) {
    ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("sleep 60000").c_str());
    const console::RunResult result = windows_testing::RunWithControlEvent(event, [] {
      console::SetPrinter(console::MakeConfiguredPrinter(60s));
      console::PrintText(std::string(20000, 'x'));
    });
    EXPECT_EQ(windows_testing::RunningCopies(windows_testing::PrivateHelper()), 0)
        << "the print command is ended";
    return result;
  }
  TempDir dir_;
};

TEST_F(StuckPrint, CtrlBreakEndsIt) {
  const console::RunResult result = PrintUntil(CTRL_BREAK_EVENT);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
}

TEST_F(StuckPrint, TheConsolesCloseEndsIt) {
  const console::RunResult result = PrintUntil(CTRL_CLOSE_EVENT);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
}

}  // namespace
