// What the Windows back-end's tests share: the helper program they run as
// a child (test_helper.cpp), found beside the tests, and a virtual console
// that attends to control events.
#pragma once

#include <functional>
#include <string>

#include "console/windows/system.h"
#include "virtual_console.h"

namespace windows_testing {

// The helper's full path, beside the running test program.
std::wstring HelperPath();

// A copy of the helper in the current directory under a name of this test
// process's own, so that its running copies can be counted while other
// tests run theirs; its full path.
std::wstring PrivateHelper();

// How many processes of the program at `path` (by its file name) run.
int RunningCopies(const std::wstring& path);

// A wide text as the program's narrow text (UTF-8), for settings.
std::string Setting(const std::wstring& text);

// Runs `body` in a session on a virtual console that attends to control
// events as the console window does (the console's close ends the program;
// while the console is lent, Ctrl+C and Ctrl+Break are the child's), while
// the system's thread calls the control handler with `event` after a
// moment; how the program ended.
console::RunResult RunWithControlEvent(DWORD event, const std::function<void()>& body);

}  // namespace windows_testing
