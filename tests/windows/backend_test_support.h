// What the Windows back-end's tests share: the helper program they run as
// a child (test_helper.cpp), found beside the tests, and a virtual console
// that attends to control events.
#pragma once

#include <string>

#include "console/virtual_console.h"
#include "console/windows/control_relay.h"
#include "console/windows/system.h"

namespace windows_testing {

// The helper's full path, beside the running test program.
std::wstring HelperPath();

// A copy of the helper in the current directory under a name of this test
// process's own, so that its running copies can be counted while other
// tests run theirs; its full path.
std::wstring PrivateHelper();

// How many processes of the program at `path` (by its file name) run.
int RunningCopies(const std::wstring& path);

// A narrow (ANSI code page) text of a wide one, for settings.
std::string Setting(const std::wstring& text);

// The virtual console, attending to the control events as the console
// window does: the console's close ends the program, and while the console
// is lent its Ctrl+C and Ctrl+Break are the child's.
class AttendingConsole : public console::VirtualConsole {
 public:
  explicit AttendingConsole(console::windows::ControlRelay& relay) : relay_(relay) {}
  void Attend(console::Keyboard& keyboard) override;
  void Lend(const console::Screen& screen) override;
  void Reclaim(const console::Screen& screen) override;

 private:
  console::windows::ControlRelay& relay_;
};

}  // namespace windows_testing
