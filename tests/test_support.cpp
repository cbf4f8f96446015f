#include "test_support.h"

#ifdef _WIN32
#include <process.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  previous_ = fs::current_path().string();
#ifdef _WIN32
  // A name no other test process or directory has: the process and a count.
  static std::atomic<unsigned> count{0};
  for (;;) {
    const fs::path candidate = fs::temp_directory_path() /
                               ("torvanel-test-" + std::to_string(_getpid()) + "-" + std::to_string(++count));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      break;
    }
  }
#else
  std::string pattern = (fs::temp_directory_path() / "torvanel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
#endif
  fs::current_path(path_);
}

TempDir::~TempDir() {
  fs::current_path(previous_);
  std::error_code ignored;
  // Give back write and search rights that a test may have taken away.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

namespace {
console::Screen g_last;
}

console::RunResult RunProgram(console::VirtualConsole& vc, const std::function<void()>& body) {
  console::RunResult result;
  console::Session session(vc);
  try {
    if (const std::optional<console::ProgramEnd> end = session.Run(body)) {
      result.ended = true;
      result.status = end->status;
      result.failure = end->failure;
    }
  } catch (const console::ScriptEnd&) {
    result.script_ended = true;
  } catch (const console::Failure&) {
    result.failed = true;
  }
  g_last = session.screen();
  return result;
}

#ifndef _WIN32
namespace {

// A print command that stops reading makes the write fail, as in the
// program, where the terminal's signal handling has SIGPIPE ignored.
const bool g_pipe_signal_ignored = [] {
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace
#endif

const console::Screen& LastScreen() { return g_last; }

std::string RowText(const console::Screen::Memory& memory, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) {
    text += static_cast<char>(console::CharAt(memory, row, c));
  }
  return text;
}

std::string RowText(const console::Screen& screen, int row, int from, int to) {
  return RowText(screen.memory(), row, from, to);
}

std::string ErrorRow() {
  std::string row = "Sorry, an error has occured while running this program";
  row.resize(80, ' ');
  return row;
}

#ifdef _WIN32
namespace {

// Windows has no alarm(): a thread ends the process unless told in time.
struct Alarm {
  std::mutex mutex;
  std::condition_variable told;
  bool called_off = false;
  std::thread thread;
};
Alarm* g_alarm = nullptr;

}  // namespace

Watchdog::Watchdog() {
  g_alarm = new Alarm;
  g_alarm->thread = std::thread([alarm = g_alarm] {
    std::unique_lock lock(alarm->mutex);
    if (!alarm->told.wait_for(lock, std::chrono::seconds(60), [alarm] { return alarm->called_off; })) {
      std::fputs("watchdog: the test blocked for a minute\n", stderr);
      std::_Exit(14);
    }
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(g_alarm->mutex);
    g_alarm->called_off = true;
  }
  g_alarm->told.notify_one();
  g_alarm->thread.join();
  delete g_alarm;
  g_alarm = nullptr;
}

namespace {
// An empty value unsets a variable on Windows.
void SetVariable(const std::string& name, const char* value) { _putenv_s(name.c_str(), value ? value : ""); }
}  // namespace
#else
Watchdog::Watchdog() { alarm(60); }
Watchdog::~Watchdog() { alarm(0); }

namespace {
void SetVariable(const std::string& name, const char* value) {
  if (value) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}
}  // namespace
#endif

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  SetVariable(name_, value);
}

ScopedEnv::~ScopedEnv() { SetVariable(name_, had_ ? old_.c_str() : nullptr); }

std::string BuildTreePath(const std::string& path) {
#ifdef _WIN32
  // Wine shows the Unix file system as drive Z:.
  if (!path.empty() && path[0] == '/') {
    std::string windows = "Z:" + path;
    for (char& ch : windows) {
      if (ch == '/') ch = '\\';
    }
    return windows;
  }
#endif
  return path;
}

}  // namespace testing_support
