// What the Windows side needs again and again, each in one place: the
// system's headers, a handle that closes itself, the conversions between
// the program's narrow text and the system's wide text, and failures that
// carry the system's reason.
//
// Narrow text given to the system (file names, settings, the directory) is
// in the ANSI code page, as the C runtime hands over the command line and
// the environment; the program's own text (a command line) is code page
// 437.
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

// Narrow text of the ANSI code page as the system's wide text, and back.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// Code page 437 text as its Unicode characters (the bytes below 128 as
// themselves).
std::wstring WidenCp437(std::string_view text);

// The system's words for an error code, without the final full stop.
std::string SystemReason(DWORD error);

// "subject: the system's reason for `error`", and " (hint)" when there is one.
[[noreturn]] void FailWithSystemError(std::string_view subject, DWORD error, std::string_view hint = {});

}  // namespace console::windows
