// The test helpers' POSIX side.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  // mkdtemp fills in the six X's in the string's own buffer, so after the call pattern holds the
  // real path; the directory is made for its owner alone.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern;
}

// Null removes the variable; an empty string sets it to empty.
void system::SetEnv(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

std::string NotRefused(Forbidden what) {
  const std::string dir = system::MakeTempDir();
  const std::string file = dir + "/probe";
  int fd = -1;
  const char* let_through = "";
  switch (what) {
    case Forbidden::kReadingMode000:
      // The mode given at creation binds later opens only, so this one can create the file and the
      // second open does the testing.
      close(open(file.c_str(), O_WRONLY | O_CREAT, 0000));
      fd = open(file.c_str(), O_RDONLY);
      let_through = "a file of mode 000 can be read";
      break;
    case Forbidden::kWritingMode444:
      close(open(file.c_str(), O_WRONLY | O_CREAT, 0444));
      fd = open(file.c_str(), O_WRONLY);
      let_through = "a file of mode 444 can be written";
      break;
    case Forbidden::kCreatingInMode555:
      chmod(dir.c_str(), 0555);
      fd = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
      // Write permission must be back before the clean-up can delete a probe that was created
      // after all.
      chmod(dir.c_str(), 0700);
      let_through = "a file can be made in a directory of mode 555";
      break;
  }
  // Decided before the clean-up, whose calls may overwrite errno.
  const bool refused = fd < 0 && errno == EACCES;
  if (fd >= 0) close(fd);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (refused) return "";
  return std::string(let_through) + " here (root with CAP_DAC_OVERRIDE" +
         (what == Forbidden::kReadingMode000 ? " or CAP_DAC_READ_SEARCH" : "") +
         "; scripts/test.sh drops them)";
}

std::string BuildTreePath(const std::string& path) { return path; }

// Left unhandled, SIGALRM ends a test process that hangs for 60 seconds. A process has one alarm,
// so a second Watchdog would restart the count.
Watchdog::Watchdog() { alarm(60); }
Watchdog::~Watchdog() { alarm(0); }

}  // namespace testing_support
