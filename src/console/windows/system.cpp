/*
 * Converts text between UTF-8, code page 437 and UTF-16, closes kernel handles, finds consoles and
 * turns system error codes into failures. Widen decodes with SequenceLength's help, and passing
 * Narrow's result to it gives back the same wide text, unpaired surrogates included. A failure
 * runs from FailWithSystemError through SystemReason, whose wide message Narrow makes UTF-8. The
 * functions keep nothing between calls.
 */
#include "console/windows/system.h"

#include "console/cp437.h"
#include "console/failure.h"

namespace console::windows {

void UniqueHandle::reset(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
  // Giving the handle already held leaves it open; closing it here would store a dead handle.
  if (handle_ != nullptr && handle_ != handle) CloseHandle(handle_);
  handle_ = handle;
}

namespace {

// The length of the UTF-8 sequence that starts with `lead`, and the bits of
// its first byte; 0 for a byte that starts none.
std::size_t SequenceLength(std::uint8_t lead, char32_t& bits) {
  if (lead < 0x80) {
    bits = lead;
    return 1;
  }
  // C0 and C1 could only begin an overlong form of a code below 0x80, and F5 and above would pass
  // 0x10FFFF, so neither starts a sequence.
  if (lead >= 0xC2 && lead < 0xE0) {
    bits = lead & 0x1F;
    return 2;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    bits = lead & 0x0F;
    return 3;
  }
  if (lead >= 0xF0 && lead < 0xF5) {
    bits = lead & 0x07;
    return 4;
  }
  return 0;
}

}  // namespace

std::wstring Widen(std::string_view text) {
  // The least code of each length: a longer form than needed is no
  // character.
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  std::wstring wide;
  // Enough for any input: no sequence makes more UTF-16 units than it has bytes.
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = SequenceLength(static_cast<std::uint8_t>(text[i]), code);
    bool whole = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    // Only the first byte is given up, and the next is tried afresh: E2 41 gives U+FFFD and then
    // A. E0 80 80 decodes to 0, below the 0x800 of its length, and becomes three U+FFFD.
    if (!whole || code < kLeast[length] || code > 0x10FFFF) {
      wide += L'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, make D83D and its low ten, 0x200,
      // make DE00.
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      // (A surrogate's three bytes give it back, unpaired as it was.)
      wide += static_cast<wchar_t>(code);
    }
    i += length;
  }
  return wide;
}

std::string Narrow(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char16_t>(text[i]);
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Joins a pair and steps over its second unit: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600. A surrogate without its partner stays as it is and takes the three-byte branch
      // below.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    }
    if (code < 0x80) {
      narrow += static_cast<char>(code);
    } else if (code < 0x800) {
      narrow += static_cast<char>(0xC0 | code >> 6);
      narrow += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      narrow += static_cast<char>(0xE0 | code >> 12);
      narrow += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      narrow += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      narrow += static_cast<char>(0xF0 | code >> 18);
      narrow += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      narrow += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      narrow += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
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

HANDLE ConsoleOf(int fd) {
  const HANDLE handle = fd == 1   ? GetStdHandle(STD_OUTPUT_HANDLE)
                        : fd == 2 ? GetStdHandle(STD_ERROR_HANDLE)
                                  : nullptr;
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, so a redirected stream gives nullptr. The handle
  // stays the process's own and must not go into a UniqueHandle, which would close it.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When no message is found, n is 0 and text stays null, which leaves the reason empty and brings
  // the numbered fallback below. LocalFree accepts null.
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
