// The command interpreter installed with the program on a POSIX system:
// torvanel-command, on PATH or beside the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/port.h"

namespace console::platform {

namespace {

constexpr char kInterpreter[] = "torvanel-command";

bool Executable(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string InstalledInterpreter() {
  if (const char* search = std::getenv("PATH")) {
    std::string_view rest(search);
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string directory(rest.substr(0, colon));
      if (!directory.empty() && directory.front() == '/') {
        const std::string path = directory + (directory.back() == '/' ? "" : "/") + kInterpreter;
        if (Executable(path)) return path;
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Beside the program (where the system tells where that is).
  std::vector<char> self(4096);
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  if (n > 0 && static_cast<std::size_t>(n) < self.size()) {
    std::string path(self.data(), static_cast<std::size_t>(n));
    path.erase(path.rfind('/') + 1);
    path += kInterpreter;
    if (Executable(path)) return path;
  }
  return "";
}

}  // namespace console::platform
