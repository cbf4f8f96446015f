// Files of the disk's directory on Windows: the file system finds DOS names
// whatever their letter case; only regular files open, and a device name
// (CON, NUL, LPT1) or a directory is refused before anything waits on it.
#include "console/failure.h"
#include "console/port.h"
#include "console/windows/system.h"

namespace console::platform {

namespace {

using windows::UniqueHandle;

class WindowsFile : public File {
 public:
  WindowsFile(UniqueHandle handle, std::string name) : handle_(std::move(handle)), name_(std::move(name)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(handle_.get(), buffer, want, &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
      windows::FailWithSystemError(name_, error);
    }
    return got;
  }
  const std::string& name() const override { return name_; }

 private:
  UniqueHandle handle_;
  std::string name_;
};

}  // namespace

std::optional<std::string> FindDosFile(std::string_view name) {
  // The file system itself finds the name in any letter case.
  const std::string path(name);
  if (GetFileAttributesW(windows::Widen(path).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return path;
}

std::unique_ptr<File> OpenDosFile(std::string_view name, bool create_missing) {
  const std::string path(name);
  const std::wstring wide = windows::Widen(path);
  if (create_missing) {
    // A missing file is created empty; never through a reparse point (a
    // link whose target is missing counts as there, and is not followed).
    UniqueHandle created(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
    const DWORD error = GetLastError();
    if (!created && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
      windows::FailWithSystemError(path + " (missing, and cannot be made)", error);
    }
  }
  // A directory opens too (to be told apart), and a device is refused
  // before it is read.
  UniqueHandle file(
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) windows::FailWithSystemError(path, GetLastError());
  if (GetFileType(file.get()) != FILE_TYPE_DISK) Fail(path + ": not a regular file");
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) windows::FailWithSystemError(path, GetLastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Fail(path + ": a directory, not a file");
  return std::make_unique<WindowsFile>(std::move(file), path);
}

}  // namespace console::platform
