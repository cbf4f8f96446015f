#include "pix/names.h"

#include <algorithm>
#include <string_view>

#include "console/failure.h"

namespace pix {

namespace {

#ifdef _WIN32
constexpr char kQuote = '"';
constexpr char kSeparator = '\\';
// What cmd.exe and PowerShell read as something else than a name.
constexpr std::string_view kSpecial = "\"&|<>^%()!;,=`'$@{}";
#else
constexpr char kQuote = '\'';
constexpr char kSeparator = '/';
// What a POSIX shell reads as something else than a name.
constexpr std::string_view kSpecial = "'\"\\$`!*?[]{}()<>|&;#~";
#endif

}  // namespace

std::string ShownName(const std::string& path) {
  const std::string shown = console::Shown(path);
  const bool plain = !path.empty() && shown == path && std::none_of(path.begin(), path.end(), [](char c) {
    return c == ' ' || kSpecial.find(c) != std::string_view::npos;
  });
  if (plain) return path;
  return kQuote + shown + kQuote;
}

std::string JoinedPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  const char last = dir.back();
  if (last == kSeparator || last == '/') return dir + name;
  return dir + kSeparator + name;
}

}  // namespace pix
