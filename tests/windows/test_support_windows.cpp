// The test helpers' Windows side.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "console/windows/system.h"
#include "test_support.h"

namespace testing_support {

std::string system::MakeTempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "torvanel-test-%08x", static_cast<unsigned>(random()));
    const std::filesystem::path path = base / name;
    // Fails when the name is taken: another try.
    if (CreateDirectoryW(path.wstring().c_str(), nullptr)) return path.string();
  }
  throw std::runtime_error("cannot make a temporary directory");
}

std::string BuildTreePath(const std::string& path) {
  // Wine shows the Unix file system as drive Z:.
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& ch : windows) {
    if (ch == '/') ch = '\\';
  }
  return windows;
}

void system::SetEnv(const char* name, const char* value) {
  // The C runtime's copy, and the process's own, which the program reads:
  // UTF-8, as the program's settings are.
  _putenv_s(name, value ? value : "");
  SetEnvironmentVariableW(console::windows::Widen(name).c_str(),
                          value ? console::windows::Widen(value).c_str() : nullptr);
}

namespace {

// The watchdog's thread: ends the process when a test is still running a
// minute after it began.
struct Alarm {
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  std::chrono::steady_clock::time_point deadline;

  Alarm() {
    std::thread([this] {
      std::unique_lock lock(mutex);
      for (;;) {
        if (armed && changed.wait_until(lock, deadline) == std::cv_status::timeout && armed &&
            std::chrono::steady_clock::now() >= deadline) {
          std::fputs("watchdog: the test still runs after 60 s\n", stderr);
          std::fflush(stderr);
          ExitProcess(3);
        }
        if (!armed) changed.wait(lock);
      }
    }).detach();
  }
};

Alarm& TheAlarm() {
  static Alarm* alarm = new Alarm;
  return *alarm;
}

}  // namespace

Watchdog::Watchdog() {
  Alarm& alarm = TheAlarm();
  const std::lock_guard lock(alarm.mutex);
  alarm.armed = true;
  alarm.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  alarm.changed.notify_all();
}

Watchdog::~Watchdog() {
  Alarm& alarm = TheAlarm();
  const std::lock_guard lock(alarm.mutex);
  alarm.armed = false;
  alarm.changed.notify_all();
}

}  // namespace testing_support
