// The printer's patience, with a print command on the terminal back-end
// (whose signal handling is the program's): a printer that keeps taking
// bytes, however slowly, is never "not ready", and one that takes nothing
// is, signals or not; the command's input never holds the program (an end
// still ends it), and its output is read while it is waited for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/posix/display.h"
#include "console/printer.h"
#include "console/session.h"
#include "test_support.h"
#include "testkit/pty.h"

using namespace console;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

// The job: one text of 128,000 characters (a line end after every 80 of
// them), then a line end: twice what a pipe holds, in one printer text.
constexpr int kJobCharacters = 128000;
constexpr int kJobBytes = kJobCharacters + 2 * (kJobCharacters / 80) + 2;

// A printer that takes a page of 4,096 bytes every 200 ms or so, and says
// how much it took in all: the job keeps it busy for twice the time-out it
// is given below, both while the job is written and after (the pipe's 16
// pages).
constexpr char kSlowButSteady[] =
    "n=0; while c=$(head -c 4096 | wc -c) && [ $c -gt 0 ]; do n=$((n + c)); sleep 0.2; done; echo $n "
    ">received";

enum class Outcome { kPrinted, kNotReady, kEnded };

struct Case {
  const char* name;
  const char* command;  // the print command (its pid is written first)
  int patience_ms;
  int signal;  // sent meanwhile: SIGWINCH again and again, another once
  Outcome outcome;
  bool counted = false;  // the command writes how much it took to "received"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PrinterPatience : public ::testing::TestWithParam<Case> {};

TEST_P(PrinterPatience, WaitsAsLongAsThePrinterTakesBytes) {
  const Case& c = GetParam();
  TempDir dir;
  testing_support::Watchdog watchdog;
  const std::string setting = std::string("|echo $$ >pid; ") + c.command;
  ScopedEnv printer("TORVANEL_PRINTER", setting.c_str());
  testkit::Pty pty;
  posix::Terminal terminal(pty.slave(), pty.slave());
  std::atomic<bool> done{false};
  std::thread outside([&] {
    while (!done && !std::filesystem::exists("pid"))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (c.signal == SIGWINCH) {
      while (!done) {
        kill(getpid(), SIGWINCH);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    } else if (c.signal != 0 && !done) {
      kill(getpid(), c.signal);
    }
  });
  std::string why;
  bool running_after_failure = false;
  std::optional<ProgramEnd> end;
  {
    Session session(terminal);
    end = session.Run([&] {
      SetPrinter(MakeConfiguredPrinter(std::chrono::milliseconds(c.patience_ms)));
      try {
        PrintText(std::string(kJobCharacters, 'x'));
        EndPrintLine();
        WriteText("printed");  // ends the job
      } catch (const Failure& failure) {
        why = failure.what;
        // A job found not ready is over there and then: its command is
        // ended at once, not when the program ends.
        const pid_t command = std::stoi(ReadFile("pid"));
        waitpid(command, nullptr, WNOHANG);
        running_after_failure = kill(command, 0) == 0;
      }
    });
    done = true;
    outside.join();
    terminal.Close(session.screen());
  }

  switch (c.outcome) {
    case Outcome::kPrinted:
      EXPECT_FALSE(end.has_value());
      EXPECT_EQ(why, "");
      if (c.counted) {
        EXPECT_EQ(ReadFile("received"), std::to_string(kJobBytes) + "\n");
      }
      break;
    case Outcome::kNotReady:
      EXPECT_FALSE(end.has_value());
      EXPECT_NE(why.find("not ready: it took nothing for"), std::string::npos) << why;
      EXPECT_FALSE(running_after_failure) << "the print command outlives the failure";
      break;
    case Outcome::kEnded:
      ASSERT_TRUE(end.has_value()) << why;
      EXPECT_EQ(end->signal, c.signal);
      break;
  }
  // Nothing the job started is left.
  const pid_t command = std::stoi(ReadFile("pid"));
  waitpid(command, nullptr, WNOHANG);
  EXPECT_NE(kill(command, 0), 0) << "the print command still runs";
}

INSTANTIATE_TEST_SUITE_P(
    , PrinterPatience,
    ::testing::Values(
        // Slow but steady, while the window says it was resized again and
        // again.
        Case{"SlowButSteady", kSlowButSteady, 1500, SIGWINCH, Outcome::kPrinted, true},
        // Taking nothing, it is not ready on time, however many signals
        // wake the wait meanwhile.
        Case{"TakesNothing", "exec sleep 600", 300, SIGWINCH, Outcome::kNotReady},
        // A command that says more than a pipe holds before it reads, and
        // again once its input ends: what it says is read while it is
        // written to and while it is waited for, so it never stops for want
        // of room.
        Case{"Chatty", "head -c 200000 /dev/zero; cat >/dev/null; head -c 200000 /dev/zero", 5000, 0,
             Outcome::kPrinted},
        // Its input never blocks the program: an end that comes while the
        // command takes nothing ends it, long before the time-out.
        Case{"EndWhileItTakesNothing", "exec sleep 600", 50000, SIGTERM, Outcome::kEnded}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
