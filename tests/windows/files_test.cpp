// Files of the disk's directory on Windows: found whatever their case,
// regular files only (a directory or a device name is a failure that never
// blocks), a missing SCREEN.PIX made empty but never through a link, and
// failures that carry the system's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/failure.h"
#include "console/port.h"
#include "console/windows/system.h"
#include "test_support.h"

namespace {

using console::platform::OpenDosFile;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// What opening says when it fails, or "" when it opens.
std::string OpenFailure(const std::string& name, bool create_missing) {
  try {
    OpenDosFile(name, create_missing);
  } catch (const console::Failure& failure) {
    return failure.what;
  }
  return "";
}

std::string ReadAll(console::platform::File& file) {
  std::string text;
  char buffer[7];
  while (const std::size_t n = file.Read(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

TEST(DosFiles, AreFoundWhateverTheirCase) {
  TempDir dir;
  WriteFile("screen.pix", "image bytes");
  const auto file = OpenDosFile("SCREEN.PIX", true);
  EXPECT_EQ(ReadAll(*file), "image bytes");
  EXPECT_EQ(ReadAll(*file), "") << "at the end, nothing more";
}

TEST(DosFiles, AMissingScreenImageIsMadeEmpty) {
  TempDir dir;
  const auto file = OpenDosFile("SCREEN.PIX", true);
  EXPECT_EQ(ReadAll(*file), "");
  EXPECT_TRUE(std::filesystem::is_regular_file("SCREEN.PIX"));
  EXPECT_EQ(std::filesystem::file_size("SCREEN.PIX"), 0u);
}

TEST(DosFiles, AMissingFileIsAFailureWithTheSystemsReason) {
  TempDir dir;
  const std::string what = OpenFailure("3.TXT", false);
  const std::string reason = console::windows::SystemReason(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(what, "3.TXT: " + reason);
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(std::filesystem::exists("3.TXT")) << "nothing is made without being asked";
}

TEST(DosFiles, ADirectoryIsNoFile) {
  TempDir dir;
  std::filesystem::create_directory("SCREEN.PIX");
  EXPECT_EQ(OpenFailure("SCREEN.PIX", true), "SCREEN.PIX: a directory, not a file");
  EXPECT_EQ(OpenFailure("SCREEN.PIX", false), "SCREEN.PIX: a directory, not a file");
}

TEST(DosFiles, ADeviceNameIsNoFileAndNeverBlocks) {
  TempDir dir;
  testing_support::Watchdog watchdog;
  // NUL reads as empty and CON waits for the keyboard: both are refused
  // before anything is read, whether they open or not.
  for (const char* name : {"NUL", "nul", "NUL.PIX", "CON", "COM1", "AUX", "LPT1"}) {
    const std::string what = OpenFailure(name, true);
    EXPECT_FALSE(what.empty()) << name;
    EXPECT_EQ(what.rfind(std::string(name) + ": ", 0), 0u) << what;
  }
  EXPECT_EQ(OpenFailure("NUL", false), "NUL: not a regular file");
}

TEST(DosFiles, AMissingImageIsNeverMadeThroughALink) {
  TempDir dir;
  std::filesystem::create_directory("elsewhere");
  // (Windows lets a user make links in developer mode, or with the right.)
  if (!CreateSymbolicLinkW(L"SCREEN.PIX", L"elsewhere\\target.pix",
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "no symbolic link can be made here: " << console::windows::SystemReason(GetLastError());
  }
  const DWORD attributes = GetFileAttributesW(L"SCREEN.PIX");
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "a link whose target is missing is not there as a link here (Wine hides it)";
  }
  // The link is there, its target missing: opening fails, and never makes
  // the target.
  EXPECT_NE(OpenFailure("SCREEN.PIX", true), "");
  EXPECT_FALSE(std::filesystem::exists("elsewhere\\target.pix"));
  EXPECT_TRUE(GetFileAttributesW(L"SCREEN.PIX") & FILE_ATTRIBUTE_REPARSE_POINT) << "the link stays";
}

}  // namespace
