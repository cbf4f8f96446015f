// The command interpreter of Windows: cmd.exe in the system's directory.
#include "console/port.h"
#include "console/windows/system.h"

namespace console::platform {

std::string InstalledInterpreter() {
  wchar_t directory[MAX_PATH];
  const UINT n = GetSystemDirectoryW(directory, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  const std::wstring path = std::wstring(directory, n) + L"\\cmd.exe";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "";
  return windows::Narrow(path);
}

}  // namespace console::platform
