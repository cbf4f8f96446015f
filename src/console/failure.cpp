#include "console/failure.h"

#include <cstring>

#include "console/cp437.h"

namespace console {

void FailWithError(std::string_view subject, int error, std::string_view hint) {
  std::string what(subject);
  what += ": ";
  what += std::strerror(error);
  if (!hint.empty()) {
    what += " (";
    what += hint;
    what += ')';
  }
  Fail(std::move(what));
}

std::string Told(std::string_view program, std::string_view context, const Failure& failure) {
  if (failure.what.empty()) return {};
  std::string line(program);
  line += ": ";
  if (!context.empty()) {
    line += context;
    line += ": ";
  }
  line += failure.what;
  line += '\n';
  line += failure.details;
  return line;
}

namespace {

// The length of the UTF-8 character at the start of `s` that is text
// (well-formed, and no C1 control), or 0.
std::size_t TextCharacter(std::string_view s) {
  const Utf8Step step = FrontCharacter(s);
  return step.kind == Utf8Step::Kind::kDone && step.character >= 0xA0 ? step.length : 0;
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t lines, std::size_t width) {
  std::string out;
  std::size_t kept = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string line;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < raw.size() && characters < width; ++characters) {
      const auto ch = static_cast<unsigned char>(raw[i]);
      if (ch >= 0x20 && ch < 0x7F) {
        line += static_cast<char>(ch);
        ++i;
      } else if (ch == '\t') {
        line += ' ';
        ++i;
      } else if (ch == '\r') {
        ++i;  // a line redrawn in place
        --characters;
      } else if (const std::size_t n = ch >= 0x80 ? TextCharacter(raw.substr(i)) : 0) {
        line.append(raw.substr(i, n));
        i += n;
      } else {
        line += '?';
        ++i;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    if (kept == lines) {
      out += "...\n";
      break;
    }
    out += line;
    out += '\n';
    ++kept;
  }
  return out;
}

std::string Count(long long n, std::string_view one, std::string_view many) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  if (n < 0) digits.insert(0, "-");
  digits += ' ';
  digits += n == 1 ? one : many;
  return digits;
}

std::string Duration(std::chrono::milliseconds time) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(time).count();
  if (whole * 1000 == time.count()) return Count(whole, "second", "seconds");
  return Count(time.count(), "millisecond", "milliseconds");
}

}  // namespace console
