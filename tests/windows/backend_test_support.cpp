#include "backend_test_support.h"
//
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>

namespace windows_testing {

std::wstring HelperPath() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, n);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"test-helper.exe";
}

std::wstring PrivateHelper() {
  const std::wstring name = L"helper-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  CopyFileW(HelperPath().c_str(), name.c_str(), FALSE);
  wchar_t path[MAX_PATH];
  const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, path, nullptr);
  return std::wstring(path, n);
}

int RunningCopies(const std::wstring& path) {
  const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name.c_str()) == 0) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

std::string Setting(const std::wstring& text) { return console::windows::Narrow(text); }

void AttendingConsole::Attend(console::Keyboard& keyboard) {
  if (const int end = relay_.Take().end) throw console::ProgramEnd{0, end, {}};
  VirtualConsole::Attend(keyboard);
}

void AttendingConsole::Lend(const console::Screen& screen) {
  VirtualConsole::Lend(screen);
  console::windows::ControlRelay::Lend();
}

void AttendingConsole::Reclaim(const console::Screen& screen) {
  console::windows::ControlRelay::Reclaim();
  VirtualConsole::Reclaim(screen);
}

}  // namespace windows_testing
