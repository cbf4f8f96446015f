// What the Windows side takes from the system, in any script: names and
// settings as UTF-8 made from the system's UTF-16 and back, the arguments
// of the program's entry, the directory it is given, and the program that
// a bare COMSPEC names.
#include "console/windows/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend_test_support.h"
#include "console/failure.h"
#include "console/port.h"
#include "console/program.h"
#include "console/windows/process.h"
#include "test_support.h"

namespace {

using console::windows::Narrow;
using console::windows::Widen;
using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(Utf8, NamesGoThroughWholeBothWays) {
  struct Case {
    const char* name;
    std::wstring wide;
    std::string utf8;
  };
  for (const Case& c : {
           Case{"ASCII", L"C:\\disk\\SCREEN.PIX", "C:\\disk\\SCREEN.PIX"},
           Case{"two bytes", L"\u00E9disk",
                "\xC3\xA9"
                "disk"},
           Case{"three bytes", L"\u03A9disk \u2592",
                "\xCE\xA9"
                "disk \xE2\x96\x92"},
           Case{"a surrogate pair", L"\U0001F4BE", "\xF0\x9F\x92\xBE"},
           // A name may hold a half of a pair alone: it is kept (WTF-8).
           Case{"a lone high surrogate", std::wstring{L'a', wchar_t(0xD83D), L'b'},
                "a\xED\xA0\xBD"
                "b"},
           Case{"a lone low surrogate", std::wstring{wchar_t(0xDCBE)}, "\xED\xB2\xBE"},
           Case{"nothing", L"", ""},
       }) {
    EXPECT_EQ(Narrow(c.wide), c.utf8) << c.name;
    EXPECT_EQ(Widen(c.utf8), c.wide) << c.name;
  }
}

TEST(Utf8, BytesThatAreNoCharacterBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
  };
  for (const Case& c : {
           Case{"a lone continuation byte",
                "a\x80"
                "b",
                L"a\uFFFDb"},
           Case{"a lead byte at the end", "a\xC3", L"a\uFFFD"},
           Case{"an overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
           Case{"an overlong three-byte form", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
           Case{"past U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
           Case{"an ANSI e acute",
                "\xE9"
                "disk",
                L"\uFFFDdisk"},
       }) {
    EXPECT_EQ(Widen(c.bytes), c.wide) << c.name;
  }
}

TEST(Settings, AreReadAsTheSystemHoldsThem) {
  SetEnvironmentVariableW(L"TORVANEL_TEST_SETTING", L"C:\\Zo\u00EB\\\u03A9\\cmd.exe");
  EXPECT_EQ(console::platform::Setting("TORVANEL_TEST_SETTING"), "C:\\Zo\xC3\xAB\\\xCE\xA9\\cmd.exe");
  SetEnvironmentVariableW(L"TORVANEL_TEST_SETTING", L"");
  EXPECT_EQ(console::platform::Setting("TORVANEL_TEST_SETTING"), "") << "set to nothing is set";
  const std::wstring long_value(5000, L'x');
  SetEnvironmentVariableW(L"TORVANEL_TEST_SETTING", long_value.c_str());
  EXPECT_EQ(console::platform::Setting("TORVANEL_TEST_SETTING"), std::string(5000, 'x'));
  SetEnvironmentVariableW(L"TORVANEL_TEST_SETTING", nullptr);
  EXPECT_EQ(console::platform::Setting("TORVANEL_TEST_SETTING"), std::nullopt);
}

// What RunProgram hands the program's main.
std::vector<std::string> g_arguments;
int KeepArguments(const std::vector<std::string>& args) {
  g_arguments = args;
  return 0;
}

TEST(ProgramEntry, GivesTheArgumentsAsUtf8AndTakesSlashQuestionMarkForHelp) {
  std::vector<std::wstring> given = {
      L"torvanel-menu.exe", L"\u03A9disk", L"\u00E9\\SCREEN.PIX", L"/?", L"--", L"/?", L"-"};
  std::vector<wchar_t*> argv;
  for (std::wstring& arg : given) argv.push_back(arg.data());
  argv.push_back(nullptr);
  EXPECT_EQ(console::RunProgram(static_cast<int>(given.size()), argv.data(), KeepArguments), 0);
  // After "--" a /? is an operand like any other.
  EXPECT_EQ(g_arguments, (std::vector<std::string>{"\xCE\xA9"
                                                   "disk",
                                                   "\xC3\xA9\\SCREEN.PIX", "--help", "--", "/?", "-"}));
}

TEST(DiskDirectory, IsEnteredByItsOwnName) {
  TempDir dir;
  // The name's best fit in an ANSI code page is there too, and is not the
  // one entered.
  ASSERT_TRUE(CreateDirectoryW(L"\u03A9disk", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"Odisk", nullptr));
  console::ChangeDirectory(
      "\xCE\xA9"
      "disk");
  EXPECT_EQ(std::filesystem::current_path().filename().wstring(), L"\u03A9disk");
  std::filesystem::current_path(dir.path());
  std::string what;
  try {
    console::ChangeDirectory(
        "\xCE\xA9"
        "missing");
  } catch (const console::Failure& failure) {
    what = failure.what;
  }
  EXPECT_EQ(what, console::windows::SystemReason(ERROR_FILE_NOT_FOUND));
}

class FindProgram : public testing::Test {
 protected:
  // The folder of the running test program, with its separator.
  static std::wstring OwnFolder() {
    const std::wstring helper = windows_testing::HelperPath();
    return helper.substr(0, helper.find_last_of(L"\\/") + 1);
  }
  static std::wstring SystemFolder() {
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, n) + L"\\";
  }
  static bool SameFile(const std::wstring& a, const std::wstring& b) {
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b));
  }

  TempDir dir_;
};

TEST_F(FindProgram, KeepsANameWithAFolderAsItIs) {
  for (const std::wstring name : {L".\\shell.exe", L"C:\\no\\such\\cmd.exe", L"c:cmd.exe", L"tools/sh.exe"}) {
    EXPECT_EQ(console::windows::FindProgram(name), name);
  }
}

TEST_F(FindProgram, LooksBesideThisProgramThenInTheSystemFolders) {
  // Beside the running program, with ".exe" added to a name without one.
  EXPECT_TRUE(SameFile(console::windows::FindProgram(L"test-helper"), OwnFolder() + L"test-helper.exe"));
  EXPECT_TRUE(SameFile(console::windows::FindProgram(L"TEST-HELPER.EXE"), OwnFolder() + L"test-helper.exe"));
  // cmd.exe is the system's, though the disk's folder, the current one,
  // holds one of its own.
  std::filesystem::copy_file(windows_testing::HelperPath(), "cmd.exe");
  const std::wstring cmd = console::windows::FindProgram(L"cmd.exe");
  EXPECT_TRUE(SameFile(cmd, SystemFolder() + L"cmd.exe")) << Narrow(cmd);
}

TEST_F(FindProgram, LooksInThePathLastAndSaysWhenItIsNowhere) {
  std::filesystem::create_directory("tools dir");
  std::filesystem::copy_file(windows_testing::HelperPath(), "tools dir\\torvanel-test-shell.exe");
  const std::string folder = dir_.path() + "\\tools dir";
  ScopedEnv path(
      "PATH", ("C:\\nowhere;;\"" + folder + "\";" + console::platform::Setting("PATH").value_or("")).c_str());
  EXPECT_TRUE(SameFile(console::windows::FindProgram(L"torvanel-test-shell"),
                       Widen(folder) + L"\\torvanel-test-shell.exe"));
  SetLastError(0);
  EXPECT_EQ(console::windows::FindProgram(L"torvanel-no-such-shell.exe"), L"");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Not a folder of that name.
  std::filesystem::create_directory("tools dir\\torvanel-folder.exe");
  EXPECT_EQ(console::windows::FindProgram(L"torvanel-folder.exe"), L"");
}

}  // namespace
