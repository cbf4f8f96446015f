// A long session in-process: item views, path edits and command runs, with
// the process's memory measured early and at the end. Its peak must not
// grow with the number of views. The figures are printed; LeakSanitizer (in
// the sanitizer build) and valgrind (ctest memory.valgrind) check that
// nothing leaks. TORVANEL_SESSION_VIEWS sets the number of views (1,000),
// and leaves the memory figures unchecked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/run_menu.h"
#include "test_support.h"
#include "virtual_console.h"

#if defined(__SANITIZE_ADDRESS__)
#define TORVANEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVANEL_ASAN 1
#endif
#endif

using namespace console;
using testing_support::RunProgram;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct Memory {
  long rss_kb = 0;
  long peak_kb = 0;  // VmHWM
};

Memory Measure() {
  Memory m;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) m.rss_kb = std::atol(line.c_str() + 6);
    if (line.rfind("VmHWM:", 0) == 0) m.peak_kb = std::atol(line.c_str() + 6);
  }
  return m;
}

// Hands out one view's keys each time the menu waits, made as they are
// needed, so the script itself takes no memory that grows with the views:
// an item key, Y, a path edit (Backspace, a letter, Return) and Return after
// the command. Records the memory after `early` views and after the last.
class SessionConsole : public VirtualConsole {
 public:
  SessionConsole(int views, int early) : views_(views), early_(early) {}

  void Flush(const Screen&) override {}
  void Collect(Keyboard& keyboard) override {
    while (next_ < batch_.size() && !keyboard.Full()) keyboard.Push(std::string(1, batch_[next_++]));
  }
  void Wait(Keyboard& keyboard, const Screen&) override {
    if (next_ >= batch_.size()) NextBatch();
    Collect(keyboard);
  }
  void Lend(const Screen&) override { ++commands; }
  void Reclaim(const Screen&) override {}

  int views_done = 0;
  int commands = 0;
  Memory early, last;

 private:
  void NextBatch() {
    next_ = 0;
    if (step_ < 2) {
      batch_ = step_++ == 0 ? " " : "M";  // the two start-up screens
      return;
    }
    if (step_++ > 2) ++views_done;  // the menu waits again: a view is over
    if (views_done == early_) early = Measure();
    if (views_done == views_) {
      last = Measure();
      batch_ = "q";
      return;
    }
    batch_.clear();
    batch_ += static_cast<char>('1' + views_done % 6);
    batch_ += "y\b";
    batch_ += static_cast<char>('a' + views_done % 26);
    batch_ += "\r\r";
  }

  int views_;
  int early_;
  int step_ = 0;
  std::string batch_;
  std::size_t next_ = 0;
};

int Views() {
  const char* setting = std::getenv("TORVANEL_SESSION_VIEWS");
  const int views = setting ? std::atoi(setting) : 1000;
  return views >= 10 ? views : 1000;
}

TEST(MemorySession, ViewsEditsAndCommandsLeaveTheMemoryFlat) {
  TempDir dir;
  std::string image(4000, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13);
  WriteFile("SCREEN.PIX", image);
  // Descriptions of all kinds: short, many lines, one long line, binary.
  std::string many, binary;
  for (int i = 0; i < 40; ++i) many += "Line " + std::to_string(i) + " of a long description\r\n";
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919) % 256 == 26 ? 27 : (i * 7919) % 256);
  const std::string texts[6] = {"Short\r\n", many,      std::string(200000, 'L') + "\r\nafter",
                                binary,      "a\nb\nc", "\r\n\r\n\r\n"};
  for (int i = 0; i < 6; ++i) WriteFile(std::to_string(i + 1) + ".TXT", texts[i]);
  const char* interpreter = access("/bin/true", X_OK) == 0 ? "/bin/true" : "/usr/bin/true";
  ScopedEnv comspec("COMSPEC", interpreter);

  const int views = Views();
  SessionConsole session(views, views / 10);
  const RunResult r = RunProgram(session, app::RunMenu);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(session.views_done, views);
  EXPECT_EQ(session.commands, views);

  const long growth = session.last.peak_kb - session.early.peak_kb;
  std::printf("memory: %d views, %d path edits, %d command runs\n", views, views, session.commands);
  std::printf("memory: after view %d: VmRSS %ld kB, VmHWM %ld kB\n", views / 10, session.early.rss_kb,
              session.early.peak_kb);
  std::printf("memory: after view %d: VmRSS %ld kB, VmHWM %ld kB (peak growth %ld kB)\n", views,
              session.last.rss_kb, session.last.peak_kb, growth);
#ifndef TORVANEL_ASAN
  // Checked in the plain run only: AddressSanitizer holds freed memory back
  // on purpose, and valgrind (which sets the number of views) adds its own,
  // so the figures grow there without a leak.
  if (std::getenv("TORVANEL_SESSION_VIEWS") == nullptr) {
    EXPECT_LT(growth, 1024) << "the peak memory grew with the number of views";
  }
#endif
}

}  // namespace
