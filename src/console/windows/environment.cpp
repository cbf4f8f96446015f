// What the program takes from its surroundings on Windows: its settings,
// read as the system holds them (UTF-16), and standard streams that may be a
// console, which takes characters rather than bytes.
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/port.h"
#include "console/windows/system.h"

namespace console::platform {

std::optional<std::string> Setting(const char* name) {
  const std::wstring wide_name = windows::Widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(0);
    const DWORD n =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // (0 is also the length of a variable set to nothing.)
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (n < value.size()) {
      value.resize(n);
      return windows::Narrow(value);
    }
    value.resize(n);
  }
}

bool WriteToConsole(std::FILE* stream, std::string_view text) {
  const HANDLE console = windows::ConsoleOf(_fileno(stream));
  if (console == nullptr) return false;
  // What went through the stream before comes first.
  std::fflush(stream);
  const std::wstring wide = windows::Widen(text);
  std::wstring_view rest = wide;
  // In pieces: an old console takes only so much at once.
  constexpr std::size_t kPiece = 8192;
  while (!rest.empty()) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min(rest.size(), kPiece));
    if (!WriteConsoleW(console, rest.data(), piece, &written, nullptr) || written == 0) {
      Fail(windows::SystemReason(GetLastError()));
    }
    rest.remove_prefix(written);
  }
  return true;
}

}  // namespace console::platform
