// What program.h says alike on every system.
#include "console/program.h"

#include <cerrno>
#include <cstring>

#include "console/failure.h"
#include "console/port.h"

namespace console {

bool WriteStandard(std::FILE* stream, std::string_view text, std::string& reason) {
  try {
    if (platform::WriteToConsole(stream, text)) return true;
  } catch (const Failure& failure) {
    reason = failure.what;
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
  errno = 0;
  const bool flushed = std::fflush(stream) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stream)) return true;
  // An error from an earlier write leaves no reason behind.
  reason = !flushed && error != 0 ? std::strerror(error) : "";
  return false;
}

}  // namespace console
