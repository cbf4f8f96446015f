#include "console/windows/system.h"

#include "console/cp437.h"
#include "console/failure.h"

namespace console::windows {

void UniqueHandle::reset(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
  if (handle_ != nullptr && handle_ != handle) CloseHandle(handle_);
  handle_ = handle;
}

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::wstring WidenCp437(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (char ch : text) {
    const auto code = static_cast<std::uint8_t>(ch);
    wide += code < 0x80 ? static_cast<wchar_t>(code) : static_cast<wchar_t>(GlyphOf(code));
  }
  return wide;
}

std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason(text != nullptr ? text : L"", n);
  LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ' ||
                             reason.back() == L'.')) {
    reason.pop_back();
  }
  if (reason.empty()) return "error " + std::to_string(error);
  return Narrow(reason);
}

void FailWithSystemError(std::string_view subject, DWORD error, std::string_view hint) {
  std::string what(subject);
  what += ": ";
  what += SystemReason(error);
  if (!hint.empty()) {
    what += " (";
    what += hint;
    what += ')';
  }
  Fail(std::move(what));
}

}  // namespace console::windows
