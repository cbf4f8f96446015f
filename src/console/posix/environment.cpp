// What the program takes from its surroundings on a POSIX system: its
// settings, and standard streams that take bytes as they are.
#include <cstdlib>

#include "console/port.h"

namespace console::platform {

std::optional<std::string> Setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

bool WriteToConsole(std::FILE* /*stream*/, std::string_view /*text*/) {
  return false;  // a terminal takes the bytes
}

}  // namespace console::platform
