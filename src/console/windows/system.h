// What the Windows side needs again and again, each in one place: the
// system's headers, a handle that closes itself, the conversions between
// the program's narrow text and the system's wide text, and failures that
// carry the system's reason.
//
// Narrow text given to or taken from the system (file names, settings, the
// directory, the arguments, what a failure says) is UTF-8, taken from and
// made into the system's UTF-16, so that every name Windows can hold goes
// through whole: a UTF-16 unit left unpaired, which a name may hold, is
// kept as the three bytes UTF-8 would give it (WTF-8). The program's own
// text (a command line) is code page 437.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace console::windows {

// A kernel handle, closed when it goes; empty when it holds none (neither
// nullptr nor INVALID_HANDLE_VALUE).
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr);

 private:
  HANDLE handle_ = nullptr;
};

// UTF-8 text as the system's wide text, and back. A byte that is no part of
// a UTF-8 character becomes U+FFFD.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// Code page 437 text as its Unicode characters (the bytes below 128 as
// themselves).
std::wstring WidenCp437(std::string_view text);

// The console of a standard stream (file descriptor 1, output, or 2,
// error), or nullptr when the stream is no console.
HANDLE ConsoleOf(int fd);

// The system's words for an error code, without the final full stop.
std::string SystemReason(DWORD error);

// "subject: the system's reason for `error`", and " (hint)" when there is one.
[[noreturn]] void FailWithSystemError(std::string_view subject, DWORD error, std::string_view hint = {});

}  // namespace console::windows
