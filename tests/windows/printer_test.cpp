// The printer on Windows: a file appended to, a print command that takes
// the job on its standard input, and every way a printer keeps the program
// waiting ended: the not-ready time-out, Ctrl+Break, the console's close.
#include "console/printer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

// Runs `job` (printer operations) and ends the job, on the printer
// TORVANEL_PRINTER names with the given patience; what failed, or "".
std::string PrintJob(std::chrono::milliseconds patience, const std::function<void()>& job) {
  console::VirtualConsole vc;
  std::string what;
  RunProgram(vc, [&] {
    try {
      console::SetPrinter(console::MakeConfiguredPrinter(patience));
      job();
      console::ClearScreen();  // the job ends with the next other operation
    } catch (const console::Failure& failure) {
      what = failure.what + (failure.details.empty() ? "" : " / " + failure.details);
    }
  });
  return what;
}

// Prints `text` as one line.
std::string Print(const std::string& text, std::chrono::milliseconds patience = kShortPatience) {
  return PrintJob(patience, [&] {
    console::PrintText(text);
    console::EndPrintLine();
  });
}

// What the printer gets for a line of printable text, one PrintText from
// column 0 and its EndPrintLine: a line end after every 80 columns, and the
// line's own.
std::string Printed(const std::string& line) {
  std::string printed;
  for (std::size_t i = 0; i < line.size(); i += 80) {
    printed += line.substr(i, 80);
    if (i + 80 <= line.size()) printed += "\r\n";
  }
  return printed + "\r\n";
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
  EXPECT_EQ(ReadFile("printed.txt"), Printed(form));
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

TEST(Printer, ACommandThatReadsSlowlyButSteadilyIsNeverNotReady) {
  TempDir dir;
  // About 10 KB a second: each piece the pipe holds is taken well within
  // the patience, the whole job (several times the pipe) not.
  ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("slow 512 50 printed.txt").c_str());
  const std::string rest(64000, 'x');
  // The rest is sent once the command has started taking the job, however
  // long Wine took to start it.
  const auto job = [&] {
    console::PrintText("ORDER FORM");
    for (int i = 0; i < 6000 && !std::filesystem::exists("printed.txt"); ++i) Sleep(10);
    ASSERT_TRUE(std::filesystem::exists("printed.txt")) << "the command never started";
    console::PrintText(rest);
    console::EndPrintLine();
  };
  EXPECT_EQ(PrintJob(3s, job), "");
  const std::string printed = ReadFile("printed.txt");
  EXPECT_EQ(printed.size(), Printed("ORDER FORM" + rest).size());
  EXPECT_TRUE(printed == Printed("ORDER FORM" + rest));
}

TEST(Printer, AChattyCommandsOutputIsReadWhileItTakesTheJobAndEnds) {
  TempDir dir;
  // 8 KB said for every read and at the end: more than its output pipe
  // holds, so it would wait to say it, taking nothing, unless read.
  ScopedEnv printer("TORVANEL_PRINTER", HelperCommand("chatty 8192 printed.txt").c_str());
  const std::string form(20000, 'x');
  EXPECT_EQ(Print(form, kLongPatience), "");
  const std::string printed = ReadFile("printed.txt");
  EXPECT_EQ(printed.size(), Printed(form).size());
  EXPECT_TRUE(printed == Printed(form));
}

// A device that a thread of the test serves: a named pipe read `piece`
// bytes at a time, `pause` apart, to its end, or never again once
// `stop_after` bytes are read (0: never stops).
class PipeDevice {
 public:
  PipeDevice(DWORD piece, DWORD pause, std::size_t stop_after = 0)
      : name_("\\\\.\\pipe\\torvanel-test-device-" + std::to_string(GetCurrentProcessId())),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_INBOUND,
                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE);
    reader_ = std::thread([this, piece, pause, stop_after] {
      if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
      char buffer[4096];
      DWORD got = 0;
      while (::ReadFile(pipe_, buffer, piece, &got, nullptr) && got > 0) {
        read_ += got;
        if (stop_after != 0 && read_ >= stop_after) {
          WaitForSingleObject(stop_, INFINITE);
          return;
        }
        Sleep(pause);
      }
    });
  }
  ~PipeDevice() {
    SetEvent(stop_);
    // A reader still waiting for the printer to open the device: it is.
    const HANDLE client = CreateFileA(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    if (reader_.joinable()) reader_.join();
    CloseHandle(pipe_);
    CloseHandle(stop_);
  }
  const std::string& name() const { return name_; }
  // The bytes read, once the printer has closed the device.
  std::size_t ReadToTheEnd() {
    reader_.join();
    return read_;
  }

 private:
  std::string name_;
  HANDLE stop_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::atomic<std::size_t> read_{0};
  std::thread reader_;
};

TEST(Printer, ADeviceThatTakesBytesSlowlyButSteadilyIsNeverNotReady) {
  TempDir dir;
  PipeDevice device(512, 50);
  ScopedEnv printer("TORVANEL_PRINTER", device.name().c_str());
  EXPECT_EQ(Print(std::string(64000, 'x'), 3s), "");
  EXPECT_EQ(device.ReadToTheEnd(), Printed(std::string(64000, 'x')).size());
}

TEST(Printer, ADeviceThatStopsTakingBytesIsNotReady) {
  TempDir dir;
  PipeDevice device(512, 0, 1024);
  ScopedEnv printer("TORVANEL_PRINTER", device.name().c_str());
  EXPECT_EQ(Print(std::string(20000, 'x')),
            "printer " + device.name() +
                ": not ready: it took nothing for 300 milliseconds (set TORVANEL_PRINTER)");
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
