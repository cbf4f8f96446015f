// What the Windows back-end's tests share: the helper program they run as
// a child (test_helper.cpp), found beside the tests.
#pragma once

#include <string>

#include "console/windows/system.h"

namespace windows_testing {

// The helper's full path, beside the running test program.
std::wstring HelperPath();

// How many helper processes are running.
int RunningHelpers();

// A narrow (ANSI code page) text of a wide one, for settings.
std::string Setting(const std::wstring& text);

}  // namespace windows_testing
