// The test helpers' POSIX side.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "test_support.h"

namespace testing_support {

namespace {

// A print command that stops reading makes the write fail, as in the
// program, where the terminal's signal handling has SIGPIPE ignored.
const bool g_pipe_signal_ignored = [] {
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace

std::string system::MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "torvanel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

void system::SetEnv(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

std::string BuildTreePath(const std::string& path) { return path; }

Watchdog::Watchdog() { alarm(60); }
Watchdog::~Watchdog() { alarm(0); }

}  // namespace testing_support
