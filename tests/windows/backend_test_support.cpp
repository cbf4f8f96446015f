/*
 * Finds, copies and counts the helper program, and runs a test body in a virtual session while a
 * second thread plays the system and raises a control event. The event goes through
 * ControlRelay::Handle; Attend asks the relay for it and throws ProgramEnd when an end is due,
 * which takes control out of the body.
 */
#include "backend_test_support.h"
//
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>
#include <thread>

#include "console/console.h"
#include "console/windows/attention.h"
#include "console/windows/event_relay.h"
#include "test_support.h"

namespace windows_testing {

std::wstring HelperPath() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, n);
  // C:\t\tests.exe gives C:\t\test-helper.exe; without a separator npos + 1 wraps to 0 and the
  // bare name is left.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"test-helper.exe";
}

std::wstring PrivateHelper() {
  const std::wstring name = L"helper-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  CopyFileW(HelperPath().c_str(), name.c_str(), FALSE);
  wchar_t path[MAX_PATH];
  const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, path, nullptr);
  return std::wstring(path, n);
}

// Compares file names alone, ignoring folder and letter case; -1 tells a failed snapshot from no
// copies.
int RunningCopies(const std::wstring& path) {
  const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set first.
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name.c_str()) == 0) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

std::string Setting(const std::wstring& text) { return console::windows::Narrow(text); }

namespace {

using console::windows::ControlRelay;

class AttendingConsole : public console::VirtualConsole {
 public:
  explicit AttendingConsole(ControlRelay& relay) : relay_(relay) {}
  void Attend(console::Keyboard& keyboard) override {
    // An end goes before keys: when one is due, this call delivers no scripted step.
    if (const int end = relay_.Take().end) throw console::ProgramEnd{0, end, {}};
    VirtualConsole::Attend(keyboard);
  }
  void Lend(const console::Screen& screen) override {
    VirtualConsole::Lend(screen);
    ControlRelay::Lend();
  }
  void Reclaim(const console::Screen& screen) override {
    ControlRelay::Reclaim();
    VirtualConsole::Reclaim(screen);
  }

 private:
  ControlRelay& relay_;
};

}  // namespace

console::RunResult RunWithControlEvent(DWORD event, const std::function<void()>& body) {
  ControlRelay relay;
  console::windows::SetAttention({relay.wake_event(), nullptr, nullptr});
  std::thread system([event] {
    Sleep(300);
    ControlRelay::Handle(event);
  });
  AttendingConsole vc(relay);
  const console::RunResult result = testing_support::RunProgram(vc, [&] {
    relay.BreakInto(&console::CurrentKeyboard());
    body();
  });
  relay.BreakInto(nullptr);
  // A close holds the handler until the console is given back: it is now.
  ControlRelay::GiveUp();
  // Joining before GiveUp could wait forever, since on a close this thread may still be held
  // inside Handle.
  system.join();
  // The attention settings were given the relay's event, so they are cleared before relay goes out
  // of scope.
  console::windows::SetAttention({});
  return result;
}

}  // namespace windows_testing
