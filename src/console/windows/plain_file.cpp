/*
 * Reads files, reports their kind and size, and replaces a file's contents through Win32 handles.
 * Paths are widened before each open, and StatusOf and PlainFile share one way of opening and one
 * way of reading status. The three read methods of PlainFile all go through ReadAll, differing in
 * whether it continues after a short read and whether it is given an offset. System errors end in
 * FailWithReason, except a missing path in StatusOf and the end of the data in ReadAll.
 */
#include "console/plain_file.h"

#include "console/failure.h"
#include "console/windows/system.h"

namespace console {

using windows::UniqueHandle;

namespace {

[[noreturn]] void FailWithReason(DWORD error) { Fail(windows::SystemReason(error)); }

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A handle for looking at a file (a directory too), or for reading it.
UniqueHandle Open(const std::string& path, DWORD access) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory could not be opened at all. The sharing flags
  // let others write, rename or delete the file meanwhile.
  return UniqueHandle(CreateFileW(windows::Widen(path).c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool StatusFrom(HANDLE handle, FileStatus& status) {
  status = FileStatus{};
  if (GetFileType(handle) != FILE_TYPE_DISK) return true;  // a device or a pipe
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.kind = FileStatus::Kind::kDirectory;
  } else {
    status.kind = FileStatus::Kind::kRegular;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The cast comes first,
    // since shifting a DWORD by 32 is undefined.
    status.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return true;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path) {
  const UniqueHandle handle = Open(path, FILE_READ_ATTRIBUTES);
  FileStatus status;
  if (!handle || !StatusFrom(handle.get(), status)) {
    // The handle is still open here, so closing it cannot replace the error being read.
    const DWORD error = GetLastError();
    if (Missing(error)) return std::nullopt;
    FailWithReason(error);
  }
  return status;
}

struct PlainFile::Impl {
  UniqueHandle handle;
};

PlainFile::PlainFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->handle = Open(path, GENERIC_READ);
  if (!impl_->handle) FailWithReason(GetLastError());
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
PlainFile::~PlainFile() = default;

FileStatus PlainFile::Status() const {
  FileStatus status;
  if (!StatusFrom(impl_->handle.get(), status)) FailWithReason(GetLastError());
  return status;
}

namespace {

// Reads through short reads (`full`) or once; with an offset, there.
std::size_t ReadAll(HANDLE handle, char* into, std::size_t count, const unsigned long long* offset,
                    bool full) {
  std::size_t done = 0;
  // Without `full` the loop ends after one successful read, however short; a count of 0 reads
  // nothing.
  while (done < count && (full || done == 0)) {
    // ReadFile counts in a DWORD, so a full read of 3 GiB takes at least three calls.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    OVERLAPPED at{};
    if (offset != nullptr) {
      const unsigned long long where = *offset + done;
      at.Offset = static_cast<DWORD>(where);
      at.OffsetHigh = static_cast<DWORD>(where >> 32);
    }
    if (!ReadFile(handle, into + done, want, &got, offset != nullptr ? &at : nullptr)) {
      const DWORD error = GetLastError();
      // The end of a file read at an offset, or a pipe whose writer has closed, is no failure:
      // what was read so far is returned.
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      FailWithReason(error);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

std::size_t PlainFile::Read(char* into, std::size_t count) {
  return ReadAll(impl_->handle.get(), into, count, nullptr, false);
}

std::size_t PlainFile::ReadFull(char* into, std::size_t count) {
  return ReadAll(impl_->handle.get(), into, count, nullptr, true);
}

std::size_t PlainFile::ReadAt(char* into, std::size_t count, unsigned long long offset) {
  // A read at an offset moves the file pointer too: it is put back.
  LARGE_INTEGER zero{}, was{};
  SetFilePointerEx(impl_->handle.get(), zero, &was, FILE_CURRENT);
  const std::size_t n = ReadAll(impl_->handle.get(), into, count, &offset, true);
  SetFilePointerEx(impl_->handle.get(), was, nullptr, FILE_BEGIN);
  return n;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  // CREATE_ALWAYS empties an existing file, so empty `bytes` leave a file of length 0.
  const UniqueHandle file(CreateFileW(windows::Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD error = 0;
  if (!file) {
    error = GetLastError();
  } else {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      // A write that takes nothing counts as an error, or the loop would never end.
      if (!WriteFile(file.get(), bytes.data(), piece, &written, nullptr) || written == 0) {
        error = written == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
        break;
      }
      bytes.remove_prefix(written);
    }
  }
  if (error != 0) FailWithReason(error);
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so output redirected to a file or pipe gives
  // false.
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace console
